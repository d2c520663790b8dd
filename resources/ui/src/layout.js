// The processor's parameters as the host describes them when the page announces
// itself (see parameters.js). They replace the ranges, defaults and choices the page
// started with, in the same objects, so the page never disagrees with the processor.
import { KNOBS } from './knobs.js';
import { CHOICE_LISTS, choicesIn } from './menus.js';
import { takeDepthTargets } from './depths.js';
import { takeKneeWidth } from './transfer.js';
import { STARTING_LAYOUT, defaultIndexOf, entryFor, rangeOf } from './parameters.js';

// The state fields of the page's switches, by bind key; knobs name theirs in KNOBS.
const SWITCH_FIELDS = { 'comp.release': 'relAuto', 'os.global': 'global', 'sc.listen': 'scListen' };
// The state fields of the page's choice lists, by bind key.
const CHOICE_FIELDS = {
  'comp.ratio': 'ratio', 'os.live': 'osLive', 'os.render': 'osRender', 'vu.ref': 'vuRef', 'assist.intensity': 'assistInt', 'sc.source': 'scSource',
};

let current = STARTING_LAYOUT;

// Applies a layout { parameterId: { min, max, step, def, scale, kind, bind, choices } };
// entries that are missing or malformed leave the page's own values in place.
export function applyLayout(layout) {
  if (!layout || typeof layout !== 'object' || Array.isArray(layout)) return;
  for (const [bind, knob] of Object.entries(KNOBS)) Object.assign(knob, rangeOf(entryFor(layout, bind, 'number')));
  for (const [bind, list] of Object.entries(CHOICE_LISTS)) {
    const choices = choicesIn(layout, bind);
    if (choices) list.splice(0, list.length, ...choices);
  }
  takeDepthTargets(layout);
  takeKneeWidth(layout);
  current = layout;
}

// The state of every control at its parameter's default, in the layout taken last.
export function defaultState() {
  const state = {};
  for (const knob of Object.values(KNOBS)) state[knob.field] = knob.def;
  for (const [bind, field] of Object.entries(SWITCH_FIELDS)) state[field] = defaultIndexOf(entryFor(current, bind, 'switch')) !== 0;
  for (const [bind, field] of Object.entries(CHOICE_FIELDS)) {
    const list = CHOICE_LISTS[bind];
    state[field] = list[Math.min(list.length - 1, Math.max(0, defaultIndexOf(entryFor(current, bind, 'choice'))))];
  }
  return state;
}
