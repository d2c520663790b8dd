import { TIPS } from '../tooltips.js';

// The explanation of the control under the mouse, anchored at (x, y) in the
// panel: by its top centre when below the control, else by its bottom centre.
export function Tooltip({ tipKey, x, y, below }) {
  const [title, body] = TIPS[tipKey];
  return (
    <div className="tooltip" style={{ left: x, top: y, transform: below ? 'translate(-50%, 0)' : 'translate(-50%, -100%)' }}>
      <div className="tip-title">{title}</div>
      <div className="tip-body">{body}</div>
    </div>
  );
}
