// The seven knobs: their ranges, how a position maps to a value, how a mouse
// drag moves them and what their centre readout shows.
import { MINUS, clamp, round2 } from './numbers.js';
import { STARTING_LAYOUT, entryFor, rangeOf } from './parameters.js';

const DRAG_TRAVEL_PX = 160;
const DETENT = 0.6;
const RELEASE_AUTO_POS = 0.985;
const RELEASE_AUTO_MS = 2000;

const gainKnob = { size: 128, arc: 'bipolar', assisted: true };

// The page's own part of each knob; its range, default and scale come from the layout.
const PAGE_KNOBS = [
  { ...gainKnob, bind: 'input.gain', field: 'inputGain', label: 'INPUT GAIN' },
  { ...gainKnob, bind: 'output.gain', field: 'outputGain', label: 'OUTPUT GAIN' },
  { bind: 'comp.threshold', field: 'threshold', label: 'THRESH', size: 64, assisted: true },
  { bind: 'comp.attack', field: 'attackMs', label: 'ATTACK', size: 64 },
  { bind: 'comp.release', field: 'releaseMs', label: 'RELEASE', size: 64 },
  { bind: 'sc.hpfilter', field: 'hpFreq', label: 'HP FILTER', size: 64 },
  { bind: 'mix.wetdry', field: 'wetDry', label: 'MIX', size: 48 },
  { bind: 'sc.link', field: 'stereoLink', label: 'LINK', size: 40 },
];

export const KNOBS = Object.fromEntries(PAGE_KNOBS.map((knob) =>
  [knob.bind, { scale: 'linear', ...knob, ...rangeOf(entryFor(STARTING_LAYOUT, knob.bind, 'number')) }]));

const isRelease = (knob) => knob.bind === 'comp.release';

// Position 0…1 along the travel for the knob's present value.
export function knobPosition(knob, state) {
  if (isRelease(knob) && state.relAuto) return 1;
  const v = state[knob.field];
  const t = knob.scale === 'log'
    ? Math.log(v / knob.min) / Math.log(knob.max / knob.min)
    : (v - knob.min) / (knob.max - knob.min);
  return clamp(t, 0, 1);
}

// What a drag remembers from the press: the value (linear) or the position
// (logarithmic) it started from, whether RELEASE started in AUTO and whether
// signed knobs snap to 0 (not in fine adjust, which must reach small values).
export function beginDrag(knob, state, fine = false) {
  return {
    origin: knob.scale === 'log' ? knobPosition(knob, state) : state[knob.field],
    inAuto: isRelease(knob) && !!state.relAuto,
    snap: !fine,
  };
}

// Fine adjust (Shift held) moves the knob a tenth as far for the same mouse travel.
export const FINE_SCALE = 0.1;

// One mouse movement, dy pixels above the press point (upwards positive).
// Returns { patch, report, inAuto }, or null when the movement changes nothing.
// The state keeps the exact value; the host is told it to two decimals.
export function dragStep(knob, drag, dy) {
  const travel = dy / DRAG_TRAVEL_PX;
  if (knob.scale === 'linear') {
    let v = clamp(drag.origin + travel * (knob.max - knob.min), knob.min, knob.max);
    if (drag.snap !== false && knob.min < 0 && Math.abs(v) < DETENT) v = 0;
    return { patch: { [knob.field]: v }, report: round2(v), inAuto: false };
  }
  const t = clamp(drag.origin + travel, 0, 1);
  if (isRelease(knob) && t > RELEASE_AUTO_POS) {
    if (drag.inAuto) return null;
    return { patch: { relAuto: true, releaseMs: RELEASE_AUTO_MS }, report: 'AUTO', inAuto: true };
  }
  const v = knob.min * Math.pow(knob.max / knob.min, t);
  const patch = isRelease(knob) ? { relAuto: false, releaseMs: v } : { [knob.field]: v };
  return { patch, report: round2(v), inAuto: false };
}

// One wheel notch in pixels of drag travel: 2.5 % of the range, Shift a tenth of that.
const WHEEL_NOTCH_PX = 4;

// One wheel notch up (direction 1) or down (-1), moved as a short drag from the
// present value. Returns { patch, report }, or null when the knob is already at
// that end.
export function wheelStep(knob, state, direction, fine) {
  const step = dragStep(knob, beginDrag(knob, state, true), direction * WHEEL_NOTCH_PX * (fine ? FINE_SCALE : 1));
  if (!step) return null;
  const moved = isRelease(knob) ? step.patch.relAuto !== !!state.relAuto || step.patch.releaseMs !== state.releaseMs
    : step.patch[knob.field] !== state[knob.field];
  return moved ? step : null;
}

export function defaultPatch(knob) {
  return isRelease(knob) ? { relAuto: false, releaseMs: knob.def } : { [knob.field]: knob.def };
}

const whole = (v) => String(Math.round(v));
const PINK = '#ED93B1';

// Centre readout: text, its unit, font size in px and colour.
export function readout(knob, state) {
  const v = state[knob.field];
  switch (knob.bind) {
    case 'input.gain':
    case 'output.gain': {
      const mag = Math.abs(v);
      if (mag < 0.05) return { text: '0', unit: 'dB', size: 32, color: PINK };
      return { text: (v > 0 ? '+' : MINUS) + mag.toFixed(1), unit: 'dB', size: mag < 10 ? 24 : 20, color: PINK };
    }
    case 'comp.attack':
      return { text: v < 10 ? v.toFixed(1) : whole(v), unit: 'ms', size: 13, color: PINK };
    case 'comp.release':
      return state.relAuto ? { text: 'AUTO', unit: '', size: 10, color: PINK } : { text: whole(v), unit: 'ms', size: 13, color: PINK };
    case 'sc.hpfilter':
      // the side-chain filter is out of the path at the bottom of its travel
      return v <= knob.min ? { text: 'OFF', unit: '', size: 10, color: PINK } : { text: whole(v), unit: 'Hz', size: 13, color: PINK };
    case 'mix.wetdry':
      return { text: whole(100 * v) + '%', unit: '', size: 11, color: '#F4C0D1' };
    case 'sc.link':
      return { text: whole(v) + '%', unit: '', size: 10, color: '#F4C0D1' };
    default: // THRESH
      return { text: whole(v), unit: 'dB', size: 13, color: PINK };
  }
}
