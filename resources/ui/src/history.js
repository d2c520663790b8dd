// The level history the graph draws: the last 6 s in 10 ms frames (input and output
// level in dBFS, gain reduction in dB), from the host's frames or, while none have
// come (a page in a browser, the tests), from the meters' readings.
import { toNumber } from './numbers.js';
import { vuToDbfs } from './meters.js';

export const FRAME_MS = 10;
export const HISTORY_FRAMES = 600;
export const SILENCE_DB = -120;
// The drawn end trails the newest frame by at most this many frames, so that frames
// arriving in bursts scroll by at an even pace.
const MAX_LAG_FRAMES = 10;

export function createHistory() {
  return {
    inDb: new Float32Array(HISTORY_FRAMES).fill(SILENCE_DB),
    outDb: new Float32Array(HISTORY_FRAMES).fill(SILENCE_DB),
    grDb: new Float32Array(HISTORY_FRAMES),
    end: 0, // frames taken in all; the newest is at (end - 1) % HISTORY_FRAMES
    shown: 0, // where the drawing ends, in frames, fractional
    live: false, // host frames have come: the meters no longer feed it
    epoch: 0, // counts the clearings: a drawing of an earlier epoch is stale
  };
}

function addFrame(h, inDb, outDb, grDb) {
  const i = h.end % HISTORY_FRAMES;
  h.inDb[i] = inDb;
  h.outDb[i] = outDb;
  h.grDb[i] = Math.abs(grDb);
  h.end++;
}

// The host's frames since its last tick, as flat [in, out, reduction] triples. A triple
// with a value that is no number is dropped.
export function takeFrames(h, flat) {
  if (!Array.isArray(flat)) return;
  for (let i = 0; i + 2 < flat.length; i += 3) {
    const [a, b, c] = [toNumber(flat[i]), toNumber(flat[i + 1]), toNumber(flat[i + 2])];
    if (Number.isFinite(a) && Number.isFinite(b) && Number.isFinite(c)) addFrame(h, a, b, c);
  }
  h.live = true;
}

// One page tick of `ms` without host frames: the meters' levels as the tick's frames.
export function followMeters(h, m, vuRef, ms) {
  if (h.live) return;
  const level = (vu) => vuToDbfs(vu, vuRef);
  for (let n = Math.round(ms / FRAME_MS); n > 0; n--) addFrame(h, level(m.shown.in), level(m.shown.out), m.shown.gr);
}

// Moves the drawn end on by `ms`, never past the newest frame nor far behind it.
export function advance(h, ms) {
  h.shown = Math.min(h.end, Math.max(h.shown + ms / FRAME_MS, h.end - MAX_LAG_FRAMES));
}

// Forgets every frame: a page shown again refills its graph from then on.
export function clearHistory(h) {
  h.inDb.fill(SILENCE_DB);
  h.outDb.fill(SILENCE_DB);
  h.grDb.fill(0);
  h.shown = h.end;
  h.epoch++;
}

// The frame `age` frames before the newest one.
export const frameIndex = (h, age) => (((h.end - 1 - age) % HISTORY_FRAMES) + HISTORY_FRAMES) % HISTORY_FRAMES;
