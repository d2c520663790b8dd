// The compressor's static law and the scale the graph panel draws levels on.
import { clamp } from './numbers.js';
import { STARTING_LAYOUT, entryFor } from './parameters.js';

// The knee's width in dB, from the threshold's layout entry.
let kneeDb = 0;

// Takes the knee's width from a layout; a layout without a usable one changes nothing.
export function takeKneeWidth(layout) {
  const knee = entryFor(layout, 'comp.threshold', 'number')?.knee;
  if (Number.isFinite(knee) && knee >= 0) kneeDb = knee;
}

export const kneeWidthDb = () => kneeDb;

takeKneeWidth(STARTING_LAYOUT);

// The output level for a steady input level, both in dB: unchanged below the knee,
// 1/ratio above it, a quadratic blend across it.
export function staticOutputDb(inDb, thresholdDb, ratio) {
  const over = inDb - thresholdDb;
  const slope = 1 / ratio;
  if (2 * over <= -kneeDb) return inDb;
  if (2 * over >= kneeDb) return inDb + over * (slope - 1);
  const t = over + kneeDb / 2;
  return inDb + (t * t * (slope - 1)) / (2 * kneeDb);
}

// Levels from LEVEL_FLOOR_DB to 0 dBFS, on every graph.
export const LEVEL_FLOOR_DB = -60;

// A level's distance up a span of `size` pixels, 0 at the floor.
export const levelPosition = (db, size) => (clamp(db, LEVEL_FLOOR_DB, 0) - LEVEL_FLOOR_DB) / -LEVEL_FLOOR_DB * size;

// The transfer curve's square, in the panel's CSS pixels inside its canvas.
export const CURVE_SIZE = 168;
export const CURVE_INSET = { left: 26, top: 8 };

// Where an input and output level lie on the transfer canvas, in its CSS pixels.
export function curvePoint(inDb, outDb) {
  return {
    x: CURVE_INSET.left + levelPosition(inDb, CURVE_SIZE),
    y: CURVE_INSET.top + CURVE_SIZE - levelPosition(outDb, CURVE_SIZE),
  };
}
