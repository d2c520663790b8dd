import { useEffect, useRef } from 'react';
import { wantKeyboard } from '../bridge.js';

// The small field a click on a knob's readout opens. It holds the keyboard only
// while open, asking the host for it: Enter commits, Escape or a click elsewhere
// cancels, and the keyboard goes back to the host.
export function KnobEntry({ initial, onCommit, onCancel, onReset }) {
  const field = useRef(null);
  useEffect(() => {
    const el = field.current;
    wantKeyboard(true);
    el.focus();
    el.select();
    return () => {
      el.blur();
      wantKeyboard(false);
    };
  }, []);
  const keyDown = (e) => {
    e.stopPropagation();
    if (e.key === 'Enter') onCommit(e.currentTarget.value);
    else if (e.key === 'Escape') onCancel();
  };
  return (
    <input ref={field} className="knob-entry" type="text" defaultValue={initial} spellCheck={false} autoComplete="off"
      onKeyDown={keyDown} onBlur={onCancel} onDoubleClick={onReset} onMouseDown={(e) => e.stopPropagation()} />
  );
}
