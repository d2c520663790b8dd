// How a value sent by the host through SV.setParam becomes surface state.
// Returns the state patch, or null when the value is ignored. Never throws.
import { clamp, toNumber } from './numbers.js';
import { RATIOS } from './menus.js';
import { KNOBS } from './knobs.js';
import { DEPTHS } from './depths.js';

const number = (field) => (v) => {
  const n = toNumber(v);
  return Number.isFinite(n) ? { [field]: n } : null;
};

// Clamped to the knob's range as it is when the value arrives (see layout.js).
const clamped = (field, bind) => (v) => {
  const n = toNumber(v);
  return Number.isFinite(n) ? { [field]: clamp(n, KNOBS[bind].min, KNOBS[bind].max) } : null;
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
  return { ratio: RATIOS.includes(text) ? text : '4' };
}

// A number picks by index; text must name a depth in any letter case.
function depth(v) {
  const name = typeof v === 'number' ? DEPTHS[v] : String(v).toUpperCase();
  return DEPTHS.includes(name) ? { assistInt: name } : null;
}

// Sizes of the surface in percent; the host sends the one it opened at.
export const SIZES = [75, 100, 125, 150, 200];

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
  'input.gain': number('inputGain'),
  'output.gain': number('outputGain'),
  'comp.threshold': clamped('threshold', 'comp.threshold'),
  'comp.attack': clamped('attackMs', 'comp.attack'),
  'comp.release': release,
  'sc.hpfilter': clamped('hpFreq', 'sc.hpfilter'),
  'mix.wetdry': clamped('wetDry', 'mix.wetdry'),
  'comp.ratio': ratio,
  'os.live': label('osLive'),
  'os.render': label('osRender'),
  'os.global': flag('global'),
  'vu.ref': number('vuRef'),
  'assist.intensity': depth,
  'help.tooltips': flag('tooltips'),
  'ui.size': size,
  'ui.fits': fits,
};

export function hostParamPatch(bind, value) {
  if (!Object.prototype.hasOwnProperty.call(ACCEPT, bind)) return null;
  try {
    return ACCEPT[bind](value);
  } catch {
    return null; // e.g. an object whose toString throws
  }
}
