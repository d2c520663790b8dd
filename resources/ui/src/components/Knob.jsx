import { memo } from 'react';
import { bipolarArc, unipolarArc } from '../arc.js';
import { knobPosition, readout } from '../knobs.js';
import { wheelDirection } from '../wheel.js';
import { KnobEntry } from './KnobEntry.jsx';

const C = 60;

function Ring({ r, width, paint, opacity }) {
  return <circle cx={C} cy={C} r={r} fill="none" stroke={paint} strokeWidth={width} opacity={opacity} />;
}

function Gradient({ id, stops, x1 = 0, y1 = 0, x2 = 0, y2 = 1 }) {
  return (
    <linearGradient id={id} x1={x1} y1={y1} x2={x2} y2={y2}>
      {stops.map(([offset, color]) => <stop key={offset} offset={offset} stopColor={color} />)}
    </linearGradient>
  );
}

// Gradient ids carry the bind key so that the seven knobs never share one.
function KnobDefs({ prefix }) {
  return (
    <defs>
      <radialGradient id={prefix + 'glass'} cx="0.5" cy="0.36" r="0.75">
        <stop offset="0" stopColor="#3f3f3f" />
        <stop offset="0.55" stopColor="#363636" />
        <stop offset="1" stopColor="#282828" />
      </radialGradient>
      <Gradient id={prefix + 'well'} stops={[[0, '#060606'], [0.5, '#0B0B0B'], [1, '#1A1A1A']]} />
      <Gradient id={prefix + 'bevel'} x1={0.18} x2={0.82} stops={[[0, '#5a5a5a'], [0.42, '#393939'], [0.72, '#131313'], [1, '#282828']]} />
      <Gradient id={prefix + 'cap'} stops={[[0, '#2e2e2e'], [1, '#252525']]} />
      <Gradient id={prefix + 'fillet'} x1={0.2} x2={0.8} stops={[[0, '#757575'], [0.35, '#494949'], [0.7, '#202020'], [1, '#3b3b3b']]} />
    </defs>
  );
}

function KnobBody({ prefix }) {
  const url = (name) => `url(#${prefix}${name})`;
  return (
    <>
      <circle cx={C} cy={C} r={52} fill={url('glass')} />
      <circle cx={C} cy={C} r={42} fill={url('well')} />
      <circle cx={C} cy={62.6} r={41} fill="#000" opacity={0.42} />
      <circle cx={C} cy={61.4} r={39.6} fill="#000" opacity={0.6} />
      <Ring r={37.5} width={3} paint={url('bevel')} />
      <circle cx={C} cy={C} r={36} fill={url('cap')} />
      <Ring r={35.25} width={1.5} paint={url('fillet')} />
      <Ring r={36} width={0.75} paint="#0D0D0D" opacity={0.55} />
      <Ring r={52} width={2} paint="#000" opacity={0.7} />
    </>
  );
}

function AssistHalo({ opacity }) {
  return (
    <g opacity={opacity}>
      <Ring r={57} width={7} paint="rgba(212,83,126,0.22)" />
      <Ring r={57} width={1.5} paint="#ED93B1" />
    </g>
  );
}

function ValueArc({ knob, state }) {
  const segments = knob.arc === 'bipolar'
    ? bipolarArc(state[knob.field], knob.max)
    : unipolarArc(knobPosition(knob, state));
  return segments.map(({ angle, color }) => (
    <rect key={angle} x={58.7} y={8} width={2.6} height={10} rx={2} fill={color}
      transform={`rotate(${angle.toFixed(1)} ${C} ${C})`} />
  ));
}

// One knob: the drawing, the centre readout and the mouse entry points. The
// drag itself is followed by the surface, which owns the state. It redraws
// only when its own value, AUTO, halo or field changes. A click on the readout
// opens the field for a typed value (entering: true).
export const Knob = memo(function Knob({
  knob, value, auto = false, halo, bound = true, entering = false, onPress, onReset, onWheel, onEntry, onCommit, onCancel,
}) {
  const prefix = 'kn-' + knob.bind.replace('.', '-') + '-';
  const state = { [knob.field]: value, relAuto: auto };
  const shown = readout(knob, state);
  const wheel = (e) => onWheel(knob, wheelDirection(e), e.shiftKey);
  const press = (e) => {
    e.preventDefault();
    onPress(knob, e.clientY, e.shiftKey);
  };
  return (
    <div className="knob" style={{ width: knob.size, height: knob.size }}>
      <svg className="knob-svg" data-bind={bound ? knob.bind : undefined} width={knob.size} height={knob.size}
        viewBox="0 0 120 120"
        onMouseDown={press}
        onDoubleClick={() => onReset(knob)} onWheel={wheel}>
        <KnobDefs prefix={prefix} />
        <KnobBody prefix={prefix} />
        {knob.assisted && <AssistHalo opacity={halo} />}
        <ValueArc knob={knob} state={state} />
      </svg>
      <div className="knob-readout" data-bind={bound ? knob.bind : undefined} style={{ fontSize: shown.size, color: shown.color }}>
        {entering
          ? <KnobEntry initial={shown.text.replace('\u2212', '-')} onCommit={(text) => onCommit(knob, text)}
              onCancel={() => onCancel(knob)} onReset={() => { onCancel(knob); onReset(knob); }} />
          : (
            <span className="knob-shown" onMouseDown={press} onClick={() => onEntry(knob)} onDoubleClick={() => onReset(knob)} onWheel={wheel}>
              <span className="knob-value">{shown.text}</span>
              {shown.unit && <span className="knob-unit">{shown.unit}</span>}
            </span>
          )}
      </div>
    </div>
  );
});
