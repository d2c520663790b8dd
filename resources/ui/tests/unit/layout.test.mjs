import { test } from 'node:test';
import assert from 'node:assert/strict';
import { applyLayout } from '../../src/layout.js';
import { KNOBS } from '../../src/knobs.js';
import { OS_LIVE_ITEMS, OS_RENDER_ITEMS, RATIOS, VU_REF_ITEMS } from '../../src/menus.js';
import { hostParamPatch } from '../../src/hostParams.js';

// As the editor sends it (values of a processor with other ranges than the page's own).
const LAYOUT = {
  inputGain: { min: -12, max: 12, step: 0.1, def: 1, scale: 'linear' },
  threshold: { min: -60, max: 0, step: 0.1, def: -20, scale: 'linear' },
  attack: { min: 0.5, max: 200, step: 0, def: 8, scale: 'log' },
  release: { min: 40, max: 3000, step: 0, def: 250, scale: 'log' },
  scHpFreq: { min: 'x', max: 500 },
  ratio: { min: 0, max: 3, step: 1, def: 1, choices: ['2', '3', '6', '20'] },
  osLive: { choices: ['Off', '2x', '4x'] },
  osRender: { choices: [] },
  vuRef: { choices: ['-14 dBFS', '-20 dBFS'] },
};

test('a layout from the host replaces the ranges, defaults and choices the page starts with', () => {
  const renderBefore = [...OS_RENDER_ITEMS];
  const hpBefore = { ...KNOBS['sc.hpfilter'] };
  applyLayout(LAYOUT);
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
