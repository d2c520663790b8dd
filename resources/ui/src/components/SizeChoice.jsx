import { memo } from 'react';
import { SIZES } from '../hostParams.js';

// The surface's size in percent: the editor window follows, and the page zooms to fill it.
export const SizeChoice = memo(function SizeChoice({ size, onPick }) {
  return (
    <div className="size-choice" data-bind="ui.size">
      <span className="size-caption">SIZE</span>
      {SIZES.map((n) => (
        <button type="button" key={n} className={'size-btn' + (n === size ? ' on' : '')} onClick={() => onPick(n)}>{n}</button>
      ))}
    </div>
  );
});
