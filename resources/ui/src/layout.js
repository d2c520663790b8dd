// The processor's parameters as the host describes them when the page announces
// itself: ranges, defaults, scales and choices. They replace the starting values
// the page shows on its own, so the page never disagrees with the processor.
import { KNOBS } from './knobs.js';
import { OS_LIVE_ITEMS, OS_RENDER_ITEMS, RATIOS, VU_REF_ITEMS } from './menus.js';
import { clamp } from './numbers.js';

const KNOB_PARAMETERS = {
  'input.gain': 'inputGain',
  'output.gain': 'outputGain',
  'comp.threshold': 'threshold',
  'comp.attack': 'attack',
  'comp.release': 'release',
  'sc.hpfilter': 'scHpFreq',
  'mix.wetdry': 'mixWetDry',
};

// The page writes factors with a multiplication sign and references as whole dB.
const factor = (name) => String(name).replace('x', '\u00d7');
const CHOICE_LISTS = [
  [RATIOS, 'ratio', String],
  [OS_LIVE_ITEMS, 'osLive', factor],
  [OS_RENDER_ITEMS, 'osRender', factor],
  [VU_REF_ITEMS, 'vuRef', (name) => parseInt(name, 10)],
];

// Applies a layout { parameterId: { min, max, step, def, scale, choices } }; entries
// that are missing or malformed leave the page's own values in place.
export function applyLayout(layout) {
  if (!layout || typeof layout !== 'object') return;
  for (const [bind, id] of Object.entries(KNOB_PARAMETERS)) {
    const p = layout[id];
    if (!p || !Number.isFinite(p.min) || !Number.isFinite(p.max) || !(p.min < p.max)) continue;
    const knob = KNOBS[bind];
    knob.min = p.min;
    knob.max = p.max;
    if (Number.isFinite(p.def)) knob.def = clamp(p.def, p.min, p.max);
    if (p.scale === 'log' && p.min > 0) knob.scale = 'log';
    if (p.scale === 'linear') knob.scale = 'linear';
  }
  for (const [list, id, convert] of CHOICE_LISTS) {
    const choices = layout[id] && layout[id].choices;
    if (Array.isArray(choices) && choices.length > 0) list.splice(0, list.length, ...choices.map(convert));
  }
}
