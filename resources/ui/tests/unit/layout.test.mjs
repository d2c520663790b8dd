import { test } from 'node:test';
import assert from 'node:assert/strict';
import { applyLayout, defaultState } from '../../src/layout.js';
import { ASSIST_GR } from '../../src/depths.js';
import { KNOBS } from '../../src/knobs.js';
import { DEPTHS, OS_LIVE_ITEMS, OS_RENDER_ITEMS, RATIOS, VU_REF_ITEMS } from '../../src/menus.js';
import { hostParamPatch } from '../../src/hostParams.js';
import { hostLayout } from '../support/hostLayout.mjs';

// As the editor sends it, for a processor with other ranges than the page's own.
function otherLayout() {
  const layout = hostLayout();
  Object.assign(layout.inputGain, { min: -12, max: 12, def: 1 });
  Object.assign(layout.threshold, { min: -60, max: 0, def: -20 });
  Object.assign(layout.attack, { min: 0.5, max: 200, def: 8 });
  Object.assign(layout.release, { min: 40, max: 3000, def: 250 });
  layout.scHpFreq.min = 'x';
  Object.assign(layout.ratio, { max: 3, def: 1, choices: ['2', '3', '6', '20'] });
  layout.osLive.choices = ['Off', '2x', '4x'];
  layout.osRender.choices = [];
  layout.vuRef.choices = ['-14 dBFS', '-20 dBFS'];
  Object.assign(layout.assistDepth, { def: 0, targets: [1, 3, 5] });
  layout.releaseAuto.def = 1;
  return layout;
}

test('the page starts with the host\'s own layout: ranges, choices, defaults and depth targets', () => {
  const layout = hostLayout();
  const knobs = structuredClone(KNOBS);
  const lists = structuredClone([RATIOS, OS_LIVE_ITEMS, OS_RENDER_ITEMS, VU_REF_ITEMS, DEPTHS]);
  const defaults = defaultState();
  // Every knob shows a parameter of the host's, with its range and default.
  for (const [bind, knob] of Object.entries(KNOBS)) {
    const p = Object.values(layout).find((e) => e.bind === bind && e.kind === 'number');
    assert.ok(p, bind);
    assert.deepEqual([knob.min, knob.max, knob.def, knob.scale], [p.min, p.max, p.def, p.scale], bind);
    assert.equal(defaults[knob.field], p.def, bind);
  }
  assert.deepEqual([RATIOS[layout.ratio.def], DEPTHS[layout.assistDepth.def]], [defaults.ratio, defaults.assistInt]);
  assert.equal(defaults.relAuto, layout.releaseAuto.def === 1);
  assert.deepEqual(DEPTHS.map((name) => ASSIST_GR[name]), layout.assistDepth.targets);
  // The host sending the same layout again changes nothing.
  applyLayout(layout);
  assert.deepEqual(KNOBS, knobs);
  assert.deepEqual([RATIOS, OS_LIVE_ITEMS, OS_RENDER_ITEMS, VU_REF_ITEMS, DEPTHS], lists);
});

test('a layout from the host replaces the ranges, defaults and choices the page starts with', () => {
  const renderBefore = [...OS_RENDER_ITEMS];
  const hpBefore = { ...KNOBS['sc.hpfilter'] };
  applyLayout(otherLayout());
  assert.deepEqual([KNOBS['input.gain'].min, KNOBS['input.gain'].max, KNOBS['input.gain'].def], [-12, 12, 1]);
  assert.deepEqual([KNOBS['comp.attack'].min, KNOBS['comp.attack'].max, KNOBS['comp.attack'].scale], [0.5, 200, 'log']);
  assert.deepEqual(RATIOS, ['2', '3', '6', '20']);
  assert.deepEqual(OS_LIVE_ITEMS, ['Off', '2\u00d7', '4\u00d7']);
  assert.deepEqual(VU_REF_ITEMS, [-14, -20]);
  // Malformed or empty entries keep what the page had.
  assert.deepEqual(KNOBS['sc.hpfilter'], hpBefore);
  assert.deepEqual(OS_RENDER_ITEMS, renderBefore);
  // Host values are clamped to the new ranges.
  assert.deepEqual(hostParamPatch('comp.threshold', -55), { threshold: -55 });
  assert.deepEqual(hostParamPatch('comp.release', 5000), { relAuto: false, releaseMs: 3000 });
  assert.deepEqual(hostParamPatch('comp.release', 'AUTO'), { relAuto: true, releaseMs: 3000 });
  assert.deepEqual(hostParamPatch('comp.ratio', '20'), { ratio: '20' });
  // Defaults and the depths' targets come from it too.
  assert.deepEqual(ASSIST_GR, { MILD: 1, MODERATE: 3, AGGRESSIVE: 5 });
  const defaults = defaultState();
  assert.deepEqual([defaults.inputGain, defaults.ratio, defaults.relAuto, defaults.assistInt, defaults.osLive], [1, '3', true, 'MILD', '4\u00d7']);
  assert.deepEqual(hostParamPatch('comp.ratio', 'x'), { ratio: '3' });
});

test('anything that is not a layout changes nothing', () => {
  for (const junk of [null, undefined, 3, 'x', []]) assert.doesNotThrow(() => applyLayout(junk));
});
