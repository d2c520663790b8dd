// The programs (factory presets) and the A/B slots as the page shows them. The processor
// applies both: the page asks, and the host's values come back like any other change.
import { toNumber } from './numbers.js';

// The programs' names, "Default" first, as the build writes them from the factory presets.
/* global __PROGRAM_NAMES__ */
export const PROGRAM_NAMES = __PROGRAM_NAMES__;

export const SLOTS = ['A', 'B'];

// The slot that is not `slot`.
export const otherSlot = (slot) => (slot === SLOTS[0] ? SLOTS[1] : SLOTS[0]);

// A program's index from the host, or null for anything that names no program.
export function programPatch(v) {
  const n = toNumber(v);
  return Number.isInteger(n) && n >= 0 && n < PROGRAM_NAMES.length ? { program: n } : null;
}

export function slotPatch(v) {
  return SLOTS.includes(v) ? { abSlot: v } : null;
}
