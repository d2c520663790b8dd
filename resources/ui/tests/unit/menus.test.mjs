import { test } from 'node:test';
import assert from 'node:assert/strict';
import { DEPTHS, OS_LIVE_ITEMS, VU_REF_ITEMS, closeMenus, menuStep, toggleMenu, vuRefLabel } from '../../src/menus.js';

const closed = { osLiveOpen: false, osRenderOpen: false, scSourceOpen: false, refOpen: false, asMenu: false, presetOpen: false };

test('opening and closing menus', () => {
  const cases = [
    ['OS LIVE opens alone', closed, 'osLiveOpen', { osLiveOpen: true, osRenderOpen: false, scSourceOpen: false, presetOpen: false }],
    ['OS LIVE closes OS RENDER', { ...closed, osRenderOpen: true, refOpen: true }, 'osLiveOpen', { osLiveOpen: true, osRenderOpen: false, scSourceOpen: false, presetOpen: false }],
    ['OS RENDER closes OS LIVE', { ...closed, osLiveOpen: true }, 'osRenderOpen', { osRenderOpen: true, osLiveOpen: false, scSourceOpen: false, presetOpen: false }],
    ['SC SOURCE closes both OS menus', { ...closed, osLiveOpen: true, refOpen: true }, 'scSourceOpen', { scSourceOpen: true, osLiveOpen: false, osRenderOpen: false, presetOpen: false }],
    ['0 VU REF leaves the footer\'s others', { ...closed, osLiveOpen: true }, 'refOpen', { refOpen: true, presetOpen: false }],
    ['depth menu closes all five', { ...closed, osLiveOpen: true, refOpen: true }, 'asMenu', { asMenu: true, osLiveOpen: false, osRenderOpen: false, scSourceOpen: false, refOpen: false, presetOpen: false }],
    ['PRESET, opening over the panel, closes every other', { ...closed, refOpen: true, asMenu: true }, 'presetOpen', { presetOpen: true, osLiveOpen: false, osRenderOpen: false, scSourceOpen: false, refOpen: false, asMenu: false }],
    ['a second click closes only itself', { ...closed, osLiveOpen: true, refOpen: true }, 'osLiveOpen', { osLiveOpen: false }],
  ];
  for (const [name, state, flag, patch] of cases) assert.deepEqual(toggleMenu(state, flag), patch, name);
});

test('0 VU REF labels use the minus sign', () => {
  assert.equal(vuRefLabel(-18), '\u221218 dB');
  assert.equal(vuRefLabel(-30), '\u221230 dB');
});

test('a wheel notch picks the neighbouring item, up to the larger value', () => {
  const cases = [
    [OS_LIVE_ITEMS, '4\u00d7', 1, '8\u00d7'],
    [OS_LIVE_ITEMS, '4\u00d7', -1, '2\u00d7'],
    [OS_LIVE_ITEMS, '16\u00d7', 1, null],
    [OS_LIVE_ITEMS, 'Off', -1, null],
    [VU_REF_ITEMS, -21, 1, -18],
    [VU_REF_ITEMS, -21, -1, -24],
    [VU_REF_ITEMS, -18, 1, null],
    [DEPTHS, 'MODERATE', 1, 'AGGRESSIVE'],
    [DEPTHS, 'MILD', -1, null],
    [OS_LIVE_ITEMS, 'nonsense', 1, null],
  ];
  for (const [items, value, direction, next] of cases) assert.equal(menuStep(items, value, direction), next, `${value} ${direction}`);
});

test('closing menus from outside keeps only the one pressed in', () => {
  const cases = [
    [closed, null, null],
    [{ ...closed, osLiveOpen: true }, null, { osLiveOpen: false }],
    [{ ...closed, osLiveOpen: true }, 'os.live', null],
    [{ ...closed, osLiveOpen: true, refOpen: true }, 'vu.ref', { osLiveOpen: false }],
    [{ ...closed, asMenu: true }, 'os.render', { asMenu: false }],
    [{ ...closed, asMenu: true }, 'assist.intensity', null],
    [{ ...closed, presetOpen: true }, null, { presetOpen: false }],
    [{ ...closed, presetOpen: true }, 'preset.current', null],
  ];
  for (const [state, keep, patch] of cases) assert.deepEqual(closeMenus(state, keep), patch, `${JSON.stringify(state)} ${keep}`);
});
