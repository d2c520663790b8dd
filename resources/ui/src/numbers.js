// Small numeric helpers shared by the knob, meter and guidance logic.

export const MINUS = '\u2212';

export function clamp(v, lo, hi) {
  return Math.min(hi, Math.max(lo, v));
}

export function round2(v) {
  return Math.round(v * 100) / 100;
}

// "+3.5" / "−3.5" with the typographic minus; zero counts as positive.
export function signed1(v) {
  return (v < 0 ? MINUS : '+') + Math.abs(v).toFixed(1);
}

// Host values arrive as numbers or numeric text; anything else is NaN.
export function toNumber(v) {
  if (typeof v === 'number') return v;
  if (typeof v === 'string' && v.trim() !== '') return Number(v);
  return NaN;
}
