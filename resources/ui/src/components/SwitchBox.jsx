import { memo } from 'react';
// A small square switch with its label, lit while on.
export const SwitchBox = memo(function SwitchBox({ bind, label, on, onFlip }) {
  return (
    <div className={'switch' + (on ? ' on' : '')} data-bind={bind} onClick={onFlip}>
      <span className="switch-box"><span className="switch-mark" /></span>
      <span className="switch-label">{label}</span>
    </div>
  );
});
