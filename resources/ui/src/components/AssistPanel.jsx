import { ASSIST_GR } from '../depths.js';
import { DEPTHS } from '../menus.js';
import { assistShadow } from '../assist.js';
import { wheelDirection } from '../wheel.js';

// The ASSIST button with its depth arrow, the depth menu above it and, after a
// failed pass, the reason above the button.
export function AssistPanel({ look, depth, menuOpen, onPress, onToggleMenu, onPickDepth, onStepDepth }) {
  return (
    <div className="assist" style={{ boxShadow: assistShadow(look.lit) }}>
      {look.note && <div className="assist-note" role="status" style={{ opacity: look.noteOpacity }}>{look.note}</div>}
      <button type="button" className="assist-btn" data-bind="assist" onClick={onPress}>
        <span className="assist-highlight" style={{ opacity: look.highlight }} />
        <span className="assist-dot" style={{ opacity: look.dot }} />
        <span className="assist-label">{look.label}</span>
      </button>
      <div className="assist-depth" data-bind="assist.intensity" onWheel={(e) => onStepDepth(wheelDirection(e))}>
        {menuOpen && (
          <div className="depth-menu">
            {DEPTHS.map((name) => (
              <div key={name} className={'depth-item' + (name === depth ? ' current' : '')} onClick={() => onPickDepth(name)}>
                <span>{name}</span>
                <span className="depth-target">{ASSIST_GR[name]} dB GR</span>
              </div>
            ))}
          </div>
        )}
        <button type="button" className="assist-arrow" aria-label="Depth" onClick={onToggleMenu}>{'\u25be'}</button>
      </div>
    </div>
  );
}
