import { memo } from 'react';
import { SIZES } from '../hostParams.js';
import { UNFIT_TIP } from '../tooltips.js';

// The surface's size in percent: the editor window follows, and the page zooms to fill it.
// Sizes larger than the screen (not in `fits`) are disabled; their own tooltip says why.
export const SizeChoice = memo(function SizeChoice({ size, fits, onPick }) {
  return (
    <div className="size-choice" data-bind="ui.size">
      <span className="size-caption">SIZE</span>
      {SIZES.map((n) => fits.includes(n) ? (
        <button type="button" key={n} className={'size-btn' + (n === size ? ' on' : '')} onClick={() => onPick(n)}>{n}</button>
      ) : (
        <button type="button" key={n} className="size-btn unfit" aria-disabled="true" data-bind={UNFIT_TIP}>{n}</button>
      ))}
    </div>
  );
});
