import { memo } from 'react';
import { SLOTS, otherSlot } from '../programs.js';
// A and B, the slot heard lit, and the copies from each into the other.
export const SlotSwitch = memo(function SlotSwitch({ slot, onSelect, onCopy }) {
  return (
    <div className="slots">
      <div className="slot-pair" data-bind="ab.slot">
        {SLOTS.map((name) => (
          <button type="button" key={name} className={'slot-btn' + (name === slot ? ' on' : '')} onClick={() => onSelect(name)}>{name}</button>
        ))}
      </div>
      <div className="slot-copies" data-bind="ab.copy">
        {SLOTS.map((name) => (
          <button type="button" key={name} className="slot-copy" onClick={() => onCopy(name)}>{name + '\u2192' + otherSlot(name)}</button>
        ))}
      </div>
    </div>
  );
});
