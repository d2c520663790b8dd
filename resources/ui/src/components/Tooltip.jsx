import { useLayoutEffect, useRef, useState } from 'react';
import { TIPS, clearOf } from '../tooltips.js';

// The explanation of the control under the mouse, anchored at (tipX, tipY) in
// the panel: by its top centre when below the control, else by its bottom
// centre. Once its height is known it moves to the control's other side if it
// would cover the meter the control drives (`avoid`).
export function Tooltip({ tipKey, place, control, avoid }) {
  const [title, body] = TIPS[tipKey];
  const tip = useRef(null);
  const [height, setHeight] = useState(null);
  useLayoutEffect(() => setHeight(tip.current.offsetHeight), [tipKey]);
  const { tipX, tipY, tipBelow } = height === null ? place : clearOf(place, control, avoid, height);
  return (
    <div className="tooltip" ref={tip} style={{
      left: tipX, top: tipY, transform: tipBelow ? 'translate(-50%, 0)' : 'translate(-50%, -100%)',
      visibility: height === null ? 'hidden' : 'visible',
    }}>
      <div className="tip-title">{title}</div>
      <div className="tip-body">{body}</div>
    </div>
  );
}
