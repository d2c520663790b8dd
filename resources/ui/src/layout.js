// The processor's parameters as the host describes them when the page announces
// itself: per parameter its range, default, scale, kind, the bind key of the page
// control that shows it and its choices. They replace the starting values the page
// shows on its own, so the page never disagrees with the processor.
import { KNOBS } from './knobs.js';
import { OS_LIVE_ITEMS, OS_RENDER_ITEMS, RATIOS, VU_REF_ITEMS } from './menus.js';
import { clamp } from './numbers.js';

// The page's choice lists by bind key, each with how the page writes an entry: factors
// with a multiplication sign and references as whole dB.
const factor = (name) => String(name).replace('x', '\u00d7');
const CHOICE_LISTS = {
  'comp.ratio': [RATIOS, String],
  'os.live': [OS_LIVE_ITEMS, factor],
  'os.render': [OS_RENDER_ITEMS, factor],
  'vu.ref': [VU_REF_ITEMS, (name) => parseInt(name, 10)],
};

const own = (table, key) => typeof key === 'string' && Object.prototype.hasOwnProperty.call(table, key);

function applyRange(knob, p) {
  if (!Number.isFinite(p.min) || !Number.isFinite(p.max) || !(p.min < p.max)) return;
  knob.min = p.min;
  knob.max = p.max;
  if (Number.isFinite(p.def)) knob.def = clamp(p.def, p.min, p.max);
  if (p.scale === 'log' && p.min > 0) knob.scale = 'log';
  if (p.scale === 'linear') knob.scale = 'linear';
}

// Applies a layout { parameterId: { min, max, step, def, scale, kind, bind, choices } };
// entries that are missing or malformed leave the page's own values in place.
export function applyLayout(layout) {
  if (!layout || typeof layout !== 'object') return;
  for (const p of Object.values(layout)) {
    if (!p || typeof p !== 'object') continue;
    if (p.kind === 'number' && own(KNOBS, p.bind)) applyRange(KNOBS[p.bind], p);
    if (p.kind === 'choice' && own(CHOICE_LISTS, p.bind) && Array.isArray(p.choices) && p.choices.length > 0) {
      const [list, convert] = CHOICE_LISTS[p.bind];
      list.splice(0, list.length, ...p.choices.map(convert));
    }
  }
}
