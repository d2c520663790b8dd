// The processor's parameters as the page starts with them: the layout message the editor
// sends when the page announces itself, written into the page by its build from the
// parameter table. Each entry (by parameter id): min, max, step, def, scale, kind
// ("number", "switch" or "choice"), bind (the page control's key), choices.
/* global __PARAMETER_LAYOUT__ */
export const STARTING_LAYOUT = __PARAMETER_LAYOUT__;

const isEntry = (p) => !!p && typeof p === 'object';

// The entry of the parameter of `kind` that the control `bind` shows, or null.
export function entryFor(layout, bind, kind) {
  if (!isEntry(layout)) return null;
  return Object.values(layout).find((p) => isEntry(p) && p.bind === bind && p.kind === kind) || null;
}

// A number's range and default, or null when the entry does not give a usable range.
export function rangeOf(p) {
  if (!isEntry(p) || !Number.isFinite(p.min) || !Number.isFinite(p.max) || !(p.min < p.max)) return null;
  const range = { min: p.min, max: p.max, def: Number.isFinite(p.def) ? Math.min(p.max, Math.max(p.min, p.def)) : p.min };
  if (p.scale === 'log' && p.min > 0) range.scale = 'log';
  if (p.scale === 'linear') range.scale = 'linear';
  return range;
}

// A choice's names, or null when the entry has none.
export function choiceNamesOf(p) {
  return isEntry(p) && Array.isArray(p.choices) && p.choices.length > 0 ? p.choices : null;
}

// A choice's or a switch's default: the index of the default choice, or whether it is on.
export function defaultIndexOf(p) {
  return isEntry(p) && Number.isInteger(p.def) ? p.def : 0;
}
