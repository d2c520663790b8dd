// The 33-segment value arc drawn around every knob.
import { clamp } from './numbers.js';

const SEGMENTS = 33;
const STEP = 270 / (SEGMENTS - 1);
const EPS = 0.62 * STEP;
const UNLIT = '#4F4F4F';
const CENTRE_AT_ZERO = '#ED93B1';
const CENTRE_OFF_ZERO = '#727272';
const GRADIENT_FROM = [0xf4, 0xc0, 0xd1];
const GRADIENT_TO = [0x99, 0x35, 0x56];

const hex2 = (n) => n.toString(16).padStart(2, '0');

// Colour at position g (0…1) of the arc gradient, rounded per channel.
export function arcColour(g) {
  return '#' + GRADIENT_FROM.map((from, i) => hex2(Math.round(from + (GRADIENT_TO[i] - from) * g))).join('');
}

const segmentAngle = (k) => -135 + STEP * k;

// Segments of a knob whose arc starts at the left end; t is the position 0…1.
export function unipolarArc(t) {
  const a = -135 + 270 * clamp(t, 0, 1);
  return Array.from({ length: SEGMENTS }, (_, k) => {
    const angle = segmentAngle(k);
    return { angle, color: angle <= a + EPS ? arcColour(k / (SEGMENTS - 1)) : UNLIT };
  });
}

// Segments of a knob lit outwards from the centre, for a value v of a knob
// with the given half range.
export function bipolarArc(v, halfRange) {
  const a = (v / halfRange) * 135;
  const [lo, hi] = a >= 0 ? [-EPS, a + EPS] : [a - EPS, EPS];
  return Array.from({ length: SEGMENTS }, (_, k) => {
    const angle = segmentAngle(k);
    if (angle === 0) return { angle, color: Math.abs(v) < 0.1 ? CENTRE_AT_ZERO : CENTRE_OFF_ZERO };
    const lit = angle >= lo && angle <= hi;
    return { angle, color: lit ? arcColour(Math.min(1, Math.abs(angle) / 135)) : UNLIT };
  });
}
