// Choice lists of the ratio buttons and drop-down menus, and which open menu
// closes which.
import { MINUS } from './numbers.js';
import { STARTING_LAYOUT, choiceNamesOf, entryFor } from './parameters.js';

// How the page writes a choice of each list: factors with a multiplication sign,
// references as whole dB, depths in capitals.
const factor = (name) => String(name).replace('x', '\u00d7');
const CHOICE_FORMS = {
  'comp.ratio': String,
  'os.live': factor,
  'os.render': factor,
  'vu.ref': (name) => parseInt(name, 10),
  'assist.intensity': (name) => String(name).toUpperCase(),
  'sc.source': String,
};

// The page's entries for the choices of the control `bind` in a layout, or null.
export function choicesIn(layout, bind) {
  const names = choiceNamesOf(entryFor(layout, bind, 'choice'));
  return names && names.map(CHOICE_FORMS[bind]);
}

// The lists as the page starts; a layout from the host replaces their entries in place.
const startingList = (bind) => choicesIn(STARTING_LAYOUT, bind) || [];
export const RATIOS = startingList('comp.ratio');
export const OS_LIVE_ITEMS = startingList('os.live');
export const OS_RENDER_ITEMS = startingList('os.render');
export const VU_REF_ITEMS = startingList('vu.ref');
export const DEPTHS = startingList('assist.intensity');
export const SC_SOURCES = startingList('sc.source');

// The lists by the bind key of the control that shows them.
export const CHOICE_LISTS = {
  'comp.ratio': RATIOS,
  'os.live': OS_LIVE_ITEMS,
  'os.render': OS_RENDER_ITEMS,
  'vu.ref': VU_REF_ITEMS,
  'assist.intensity': DEPTHS,
  'sc.source': SC_SOURCES,
};

// The side-chain source as its menu shows it: "Internal" reads INT.
export const scSourceLabel = (name) => String(name).slice(0, 3).toUpperCase();

export function vuRefLabel(db) {
  return (db < 0 ? MINUS : '') + Math.abs(db) + ' dB';
}

// Opening a menu closes these others; closing one touches nothing else.
const CLOSES_ON_OPEN = {
  osLiveOpen: ['osRenderOpen', 'scSourceOpen', 'presetOpen'],
  osRenderOpen: ['osLiveOpen', 'scSourceOpen', 'presetOpen'],
  scSourceOpen: ['osLiveOpen', 'osRenderOpen', 'presetOpen'],
  refOpen: ['presetOpen'],
  asMenu: ['osLiveOpen', 'osRenderOpen', 'scSourceOpen', 'refOpen', 'presetOpen'],
  presetOpen: ['osLiveOpen', 'osRenderOpen', 'scSourceOpen', 'refOpen', 'asMenu'],
};

// Each menu's open flag and the bind key of the control that holds it.
const MENU_OF_FLAG = {
  osLiveOpen: 'os.live', osRenderOpen: 'os.render', scSourceOpen: 'sc.source', refOpen: 'vu.ref', asMenu: 'assist.intensity',
  presetOpen: 'preset.current',
};

// State patch closing every open menu except the one of the control `keepBind`
// (a click inside that menu is its own business); null when nothing changes.
export function closeMenus(state, keepBind = null) {
  const patch = {};
  for (const [flag, bind] of Object.entries(MENU_OF_FLAG)) if (state[flag] && bind !== keepBind) patch[flag] = false;
  return Object.keys(patch).length ? patch : null;
}

// State patch for a click on a menu header; `openFlag` names the state field.
export function toggleMenu(state, openFlag) {
  const open = !state[openFlag];
  const patch = { [openFlag]: open };
  if (open) for (const other of CLOSES_ON_OPEN[openFlag]) patch[other] = false;
  return patch;
}

// The item one wheel notch away: up (direction 1) is the larger value for
// numeric lists and the later item otherwise. null at either end.
export function menuStep(items, value, direction) {
  const numeric = typeof items[0] === 'number';
  const order = numeric ? [...items].sort((a, b) => a - b) : items;
  const at = order.indexOf(value);
  if (at < 0) return null;
  const next = order[at + direction];
  return next === undefined ? null : next;
}
