import { memo } from 'react';
import { RATIOS } from '../menus.js';

export const RatioButtons = memo(function RatioButtons({ ratio, onPick }) {
  return (
    <div className="ratio-row" data-bind="comp.ratio">
      {RATIOS.map((r) => (
        <button type="button" key={r} className={'ratio-btn' + (r === ratio ? ' on' : '')} onClick={() => onPick(r)}>
          <span className="ratio-led"><span className="ratio-glow" /></span>
          <span className="ratio-label">{r}</span>
        </button>
      ))}
    </div>
  );
});
