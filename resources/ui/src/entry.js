// Values typed into a knob's field: a number in the knob's own unit, with or
// without the unit ("-24", "-24 dB", "1.2k" for Hz, "1.5 s" for a time).
import { clamp, round2 } from './numbers.js';

const NUMBER = /^([+-]?(?:\d+(?:\.\d*)?|\.\d+))\s*(k?)\s*([a-z%]*)$/;

// Per knob: the unit words it accepts with their factor to the knob's value,
// and the words that name a special setting.
const UNITS = {
  'input.gain': { db: 1, '': 1 },
  'output.gain': { db: 1, '': 1 },
  'comp.threshold': { db: 1, '': 1 },
  'comp.attack': { ms: 1, s: 1000, '': 1 },
  'comp.release': { ms: 1, s: 1000, '': 1 },
  'sc.hpfilter': { hz: 1, '': 1 },
  'mix.wetdry': { '%': 0.01, '': 0.01 },
};
const WORDS = { 'comp.release': { auto: 'AUTO' }, 'sc.hpfilter': { off: 'OFF' } };

// The typed text as the knob's value (clamped to its range), 'AUTO' or 'OFF';
// null for anything that is not a number in one of the knob's units.
export function parseEntry(knob, text) {
  const typed = String(text).trim().toLowerCase().replace(/\u2212/g, '-').replace(',', '.');
  const word = (WORDS[knob.bind] || {})[typed];
  if (word) return word;
  const match = NUMBER.exec(typed);
  if (!match) return null;
  const [, digits, kilo, unit] = match;
  const factor = UNITS[knob.bind][unit];
  if (factor === undefined) return null;
  const v = Number(digits) * (kilo ? 1000 : 1) * factor;
  return Number.isFinite(v) ? clamp(v, knob.min, knob.max) : null;
}

// The state patch and the report for a parsed entry, as a drag would send them.
export function entryChange(knob, parsed) {
  if (parsed === 'AUTO') return { patch: { relAuto: true, releaseMs: 2000 }, report: 'AUTO' };
  const v = parsed === 'OFF' ? knob.min : parsed;
  const patch = knob.bind === 'comp.release' ? { relAuto: false, releaseMs: v } : { [knob.field]: v };
  return { patch, report: round2(v) };
}
