import { memo } from 'react';
import { PROGRAM_NAMES } from '../programs.js';
// The header's preset menu: the live program's name, marked once a value it sets has
// moved, and the list of programs opening downwards. Whether it is open is surface state.
export const PresetMenu = memo(function PresetMenu({ program, modified, open, onToggle, onPick }) {
  return (
    <div className="menu preset-menu" data-bind="preset.current">
      <div className="menu-caption">PRESET</div>
      <div className="menu-anchor">
        <button type="button" className="menu-head" onClick={onToggle}>
          <span className="menu-value">{PROGRAM_NAMES[program]}</span>
          {modified && <span className="preset-mark" aria-label="modified">*</span>}
          <span className="menu-arrow">{'\u25be'}</span>
        </button>
        {open && (
          <div className="menu-list">
            {PROGRAM_NAMES.map((name, i) => (
              <div key={name} className={'menu-item preset-item' + (i === program ? ' current' : '')} onClick={() => onPick(i)}>
                {name}
              </div>
            ))}
          </div>
        )}
      </div>
    </div>
  );
});
