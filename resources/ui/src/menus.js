// Choice lists of the ratio buttons and drop-down menus, and which open menu
// closes which.
import { MINUS } from './numbers.js';

export const RATIOS = ['1.5', '2', '4', '8', '10'];
export const OS_LIVE_ITEMS = ['Off', '2\u00d7', '4\u00d7', '8\u00d7', '16\u00d7'];
export const OS_RENDER_ITEMS = [...OS_LIVE_ITEMS, '32\u00d7', '64\u00d7', '128\u00d7'];
export const VU_REF_ITEMS = [-18, -21, -24, -27, -30];

export function vuRefLabel(db) {
  return (db < 0 ? MINUS : '') + Math.abs(db) + ' dB';
}

// Opening a menu closes these others; closing one touches nothing else.
const CLOSES_ON_OPEN = {
  osLiveOpen: ['osRenderOpen'],
  osRenderOpen: ['osLiveOpen'],
  refOpen: [],
  asMenu: ['osLiveOpen', 'osRenderOpen', 'refOpen'],
};

// Each menu's open flag and the bind key of the control that holds it.
const MENU_OF_FLAG = { osLiveOpen: 'os.live', osRenderOpen: 'os.render', refOpen: 'vu.ref', asMenu: 'assist.intensity' };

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
