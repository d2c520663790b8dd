import { memo } from 'react';
export const HelpButtons = memo(function HelpButtons({ tooltips, onTooltips, onManual }) {
  return (
    <div className="help">
      <button type="button" className={'help-btn tips' + (tooltips ? ' on' : '')} data-bind="help.tooltips"
        aria-label="Tooltips" onClick={onTooltips}>!</button>
      <button type="button" className="help-btn manual" data-bind="help.manual" aria-label="Manual" onClick={onManual}>?</button>
    </div>
  );
});
