import { memo } from 'react';
import { cardsFor } from '../guidance.js';

// The strip of three guidance cards; dimmed while an assisted value is stale.
export const GuidanceRow = memo(function GuidanceRow({ reading, depth, fresh, dimmed }) {
  return (
    <div className="guidance" style={{ opacity: dimmed ? 0.55 : 1 }}>
      <div className="guidance-sheen" />
      {cardsFor(reading, depth, fresh).map((card) => (
        <div className="card" key={card.name}>
          <div className="card-name">{card.name}</div>
          <div className="card-row">
            <div className="card-value">
              <span className="card-number">{card.value}</span>
              <span className="card-unit">{card.unit}</span>
            </div>
            <div className="card-status">
              <span className="card-state" style={{ color: card.state[1] }}>{card.state[0]}</span>
              <span className="card-hint" style={{ color: card.hint[1] }}>{card.hint[0]}</span>
            </div>
          </div>
        </div>
      ))}
    </div>
  );
});
