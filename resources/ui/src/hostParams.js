// How a value sent by the host through SV.setParam becomes surface state.
// Returns the state patch, or null when the value is ignored. Never throws.
import { clamp, toNumber } from './numbers.js';
import { DEPTHS, RATIOS, SC_SOURCES } from './menus.js';
import { KNOBS } from './knobs.js';
import { defaultState } from './layout.js';
import { programPatch, slotPatch } from './programs.js';

const number = (field) => (v) => {
  const n = toNumber(v);
  return Number.isFinite(n) ? { [field]: n } : null;
};

// A knob's value as it is: the gains are stored unchanged.
const knobValue = (bind) => number(KNOBS[bind].field);

// Clamped to the knob's range as it is when the value arrives (see layout.js).
const clamped = (bind) => (v) => {
  const knob = KNOBS[bind];
  const n = toNumber(v);
  return Number.isFinite(n) ? { [knob.field]: clamp(n, knob.min, knob.max) } : null;
};

const label = (field) => (v) => (typeof v === 'string' || typeof v === 'number' ? { [field]: String(v) } : null);

const flag = (field) => (v) => ({ [field]: !!v });

function release(v) {
  const { min, max } = KNOBS['comp.release'];
  if (v === 'AUTO' || v === 'Auto' || v === 'auto') return { relAuto: true, releaseMs: max };
  const n = toNumber(v);
  return Number.isFinite(n) ? { relAuto: false, releaseMs: clamp(n, min, max) } : null;
}

function ratio(v) {
  const text = String(v);
  return { ratio: RATIOS.includes(text) ? text : defaultState().ratio };
}

function scSource(v) {
  const text = String(v);
  return SC_SOURCES.includes(text) ? { scSource: text } : null;
}

// A number picks by index; text must name a depth in any letter case.
function depth(v) {
  const name = typeof v === 'number' ? DEPTHS[v] : String(v).toUpperCase();
  return DEPTHS.includes(name) ? { assistInt: name } : null;
}

// Sizes of the surface in percent, as the editor offers them (the build writes them into
// the page); the host sends the one it opened at.
/* global __EDITOR_SIZES__ */
export const SIZES = __EDITOR_SIZES__;

function size(v) {
  const n = toNumber(v);
  return SIZES.includes(n) ? { uiSize: n } : null;
}

// The sizes that fit the screen the editor is on, as a list; the others are shown disabled.
function fits(v) {
  if (!Array.isArray(v)) return null;
  const offered = SIZES.filter((n) => v.some((f) => toNumber(f) === n));
  return offered.length ? { uiFits: offered } : null;
}

const ACCEPT = {
  'input.gain': knobValue('input.gain'),
  'output.gain': knobValue('output.gain'),
  'comp.threshold': clamped('comp.threshold'),
  'comp.attack': clamped('comp.attack'),
  'comp.release': release,
  'sc.hpfilter': clamped('sc.hpfilter'),
  'mix.wetdry': clamped('mix.wetdry'),
  'sc.link': clamped('sc.link'),
  'sc.source': scSource,
  'sc.listen': flag('scListen'),
  'sc.missing': flag('scMissing'),
  'comp.ratio': ratio,
  'os.live': label('osLive'),
  'os.render': label('osRender'),
  'os.global': flag('global'),
  'vu.ref': number('vuRef'),
  'assist.intensity': depth,
  'help.tooltips': flag('tooltips'),
  'ui.size': size,
  'ui.fits': fits,
  'preset.current': programPatch,
  'preset.modified': flag('programModified'),
  'ab.slot': slotPatch,
  'view.graph': flag('graphOpen'),
};

export function hostParamPatch(bind, value) {
  if (!Object.prototype.hasOwnProperty.call(ACCEPT, bind)) return null;
  try {
    return ACCEPT[bind](value);
  } catch {
    return null; // e.g. an object whose toString throws
  }
}
