import { memo } from 'react';
export const GlobalBox = memo(function GlobalBox({ on, onFlip }) {
  return (
    <div className={'global' + (on ? ' on' : '')} data-bind="os.global" onClick={onFlip}>
      <span className="global-box"><span className="global-mark" /></span>
      <span className="global-label">GLOBAL</span>
    </div>
  );
});
