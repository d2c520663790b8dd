// ASSIST: what a press does in each state, the glide to a proposal and the
// values that animate the button.
import { ASSIST_GR } from './depths.js';
import { clamp } from './numbers.js';
import { ratioValue } from './meters.js';
import { KNOBS } from './knobs.js';

export const LIVE_TIMEOUT_MS = 20000;
export const DEMO_TIMEOUT_MS = 3200;
const GLIDE_MS = 500;
const FLASH_MS = 450;
export const NOTE_MS = 5000;
const NOTE_FADE_MS = 600;
const NOTE_MAX_CHARS = 120;
export const ASSISTED = [['inputGain', 'input.gain'], ['threshold', 'comp.threshold'], ['outputGain', 'output.gain']];

// The proposal shown without a host: what a typical pass would suggest.
export function demoProposal(depth, ratioText) {
  const slope = 1 - 1 / ratioValue(ratioText);
  const { min, max } = KNOBS['comp.threshold'];
  return {
    inputGain: 3,
    threshold: clamp(-((ASSIST_GR[depth] / (slope * 1.4) - 2) / 14) * 36, min, max),
    outputGain: 6.8,
  };
}

// Targets from a host result: per value the first field present and not
// null, when it is a finite number; otherwise the knob stays where it is.
export function proposalFrom(result, present) {
  const r = result && typeof result === 'object' ? result : {};
  const pick = (field, alias) => {
    const v = [r[field], r[alias]].find((x) => x !== undefined && x !== null);
    return typeof v === 'number' && Number.isFinite(v) ? v : present[field];
  };
  return {
    inputGain: pick('inputGain', 'input.gain'),
    threshold: clamp(pick('threshold', 'comp.threshold'), KNOBS['comp.threshold'].min, KNOBS['comp.threshold'].max),
    outputGain: pick('outputGain', 'output.gain'),
  };
}

// Values part-way through a glide, with an ease-out cubic over 500 ms.
export function glideAt(from, to, elapsedMs) {
  const k = Math.min(1, elapsedMs / GLIDE_MS);
  const e = 1 - Math.pow(1 - k, 3);
  const values = {};
  for (const [field] of ASSISTED) values[field] = k < 1 ? from[field] + (to[field] - from[field]) * e : to[field];
  return { values, done: k >= 1 };
}

// What a press on the ASSIST button does: a state patch, an optional report
// and what happens to the pending time-out ('arm', 'cancel' or nothing).
export function assistPress(assist) {
  switch (assist) {
    case 'idle':
      return { patch: { assist: 'listening', assistStale: false, asMenu: false, assistNote: '' }, report: 'assist.run', timeout: 'arm' };
    case 'listening':
      return { patch: { assist: 'idle' }, report: 'assist.cancel', timeout: 'cancel' };
    default:
      return { patch: { assist: 'idle', assistStale: false, asFlashAt: 0, asMenu: false } };
  }
}

export const isFresh = (s) => s.assist === 'set' && !s.assistStale;

// The host's SV.setAssist(name, reason): a state patch, or null for an unknown
// name. A failed pass comes back to idle with the reason, shown for a few seconds.
export function hostAssistPatch(name, reason, now) {
  if (name !== 'idle' && name !== 'listening') return null;
  const note = name === 'idle' && typeof reason === 'string' ? reason.trim().slice(0, NOTE_MAX_CHARS) : '';
  return note ? { assist: name, assistNote: note, assistNoteAt: now } : { assist: name, assistNote: '' };
}

// The reason line under way and how visible it is: fully, then fading out.
function noteLook(s, now) {
  const age = now - s.assistNoteAt;
  if (!s.assistNote || !(age >= 0 && age < NOTE_MS)) return { note: '', noteOpacity: 0 };
  return { note: s.assistNote, noteOpacity: Math.min(1, (NOTE_MS - age) / NOTE_FADE_MS) };
}

// The animated look of the ASSIST group and the three knob halos.
export function assistLook(s, now) {
  if (s.assist === 'listening') {
    const pulse = 0.5 + 0.5 * Math.sin(7 * s.t);
    return {
      label: 'LISTENING\u2026', lit: pulse, highlight: 0.12 + 0.28 * pulse, dot: 0.3 + 0.7 * pulse, halo: 0.4, note: '', noteOpacity: 0,
    };
  }
  const flash = s.asFlashAt ? Math.max(0, 1 - (now - s.asFlashAt) / FLASH_MS) : 0;
  return {
    label: s.assist === 'set' ? 'ASSIST \u2713' : 'ASSIST',
    lit: flash, highlight: 0.8 * flash, dot: 1, halo: isFresh(s) ? 1 : 0, ...noteLook(s, now),
  };
}

export function assistShadow(lit) {
  return `0 0 0 1px rgba(212,83,126,0.45), 0 4px 16px rgba(212,83,126,${(0.3 + 0.3 * lit).toFixed(2)})`;
}
