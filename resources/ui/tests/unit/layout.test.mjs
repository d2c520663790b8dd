import { test } from 'node:test';
import assert from 'node:assert/strict';
import { applyLayout } from '../../src/layout.js';
import { KNOBS } from '../../src/knobs.js';
import { OS_LIVE_ITEMS, OS_RENDER_ITEMS, RATIOS, VU_REF_ITEMS } from '../../src/menus.js';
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
  return layout;
}

test('the host\'s own layout is what the page starts with', () => {
  const knobs = structuredClone(KNOBS);
  const lists = structuredClone([RATIOS, OS_LIVE_ITEMS, OS_RENDER_ITEMS, VU_REF_ITEMS]);
  const layout = hostLayout();
  applyLayout(layout);
  // The host's numbers are single precision: 0.1 arrives as 0.10000000149.
  const close = (a, b) => Math.abs(a - b) <= 1e-6 * Math.max(1, Math.abs(b));
  for (const [bind, knob] of Object.entries(KNOBS)) {
    for (const field of ['min', 'max', 'def']) assert.ok(close(knob[field], knobs[bind][field]), `${bind} ${field}: ${knob[field]}`);
    assert.equal(knob.scale, knobs[bind].scale, bind);
  }
  assert.deepEqual([RATIOS, OS_LIVE_ITEMS, OS_RENDER_ITEMS, VU_REF_ITEMS], lists);
  // Every knob shows a parameter of the host's.
  const binds = Object.values(layout).map((p) => p.bind);
  for (const bind of Object.keys(KNOBS)) assert.ok(binds.includes(bind), bind);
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
});

test('anything that is not a layout changes nothing', () => {
  for (const junk of [null, undefined, 3, 'x', []]) assert.doesNotThrow(() => applyLayout(junk));
});
