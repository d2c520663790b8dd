import { memo } from 'react';
export const HelpButtons = memo(function HelpButtons({ tooltips, onTooltips, onManual }) {
  return (
    <div className="help">
      <button type="button" className={'help-btn tips' + (tooltips ? ' on' : '')} data-bind="help.tooltips"
        title="Tooltips" onClick={onTooltips}>!</button>
      <button type="button" className="help-btn manual" data-bind="help.manual" title="Manual" onClick={onManual}>?</button>
    </div>
  );
});
