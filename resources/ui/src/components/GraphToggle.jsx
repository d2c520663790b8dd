import { memo } from 'react';
import './GraphPanel.css';

// Opens and closes the graph panel under the surface.
export const GraphToggle = memo(function GraphToggle({ open, onFlip }) {
  return (
    <button type="button" className={'help-btn graph-toggle' + (open ? ' on' : '')} data-bind="view.graph"
      aria-label="Graph" aria-pressed={open} onClick={onFlip}>
      <svg width="16" height="12" viewBox="0 0 16 12" aria-hidden="true">
        <polyline points="1,9 4,9 6,3 9,7 11,5 15,5" fill="none" stroke="currentColor" strokeWidth="1.6" strokeLinejoin="round" />
      </svg>
    </button>
  );
});
