import { memo } from 'react';
import { wheelDirection } from '../wheel.js';
// A drop-down menu whose list opens upwards above its header. Whether it is
// open is surface state.
export const Dropdown = memo(function Dropdown({ bind, label, items, value, show = String, open, itemClass, onToggle, onPick, onStep }) {
  return (
    <div className="menu" data-bind={bind} onWheel={(e) => onStep(wheelDirection(e))}>
      <div className="menu-caption">{label}</div>
      <div className="menu-anchor">
        {open && (
          <div className="menu-list">
            {items.map((item) => (
              <div key={item} className={'menu-item ' + itemClass + (item === value ? ' current' : '')}
                onClick={() => onPick(item)}>
                {show(item)}
              </div>
            ))}
          </div>
        )}
        <button type="button" className="menu-head" onClick={onToggle}>
          <span className="menu-value">{show(value)}</span>
          <span className="menu-arrow">{'\u25be'}</span>
        </button>
      </div>
    </div>
  );
});
