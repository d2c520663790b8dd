// The gain reduction each ASSIST depth aims for, in dB, by the depth's name as the page
// writes it; from the layout's depth entry.
import { STARTING_LAYOUT, entryFor } from './parameters.js';
import { choicesIn } from './menus.js';

export const ASSIST_GR = {};

// Takes the depths' targets from a layout; a layout without a target for each depth
// changes nothing.
export function takeDepthTargets(layout) {
  const names = choicesIn(layout, 'assist.intensity');
  const targets = entryFor(layout, 'assist.intensity', 'choice')?.targets;
  if (!names || !Array.isArray(targets) || targets.length !== names.length || !targets.every(Number.isFinite)) return;
  for (const name of Object.keys(ASSIST_GR)) delete ASSIST_GR[name];
  names.forEach((name, i) => { ASSIST_GR[name] = targets[i]; });
}

takeDepthTargets(STARTING_LAYOUT);
