import { test } from 'node:test';
import assert from 'node:assert/strict';
import { hostParamPatch } from '../../src/hostParams.js';

test('setParam acceptance', () => {
  const cases = [
    ['input.gain', 3.25, { inputGain: 3.25 }],
    ['input.gain', -30, { inputGain: -30 }], // gains are stored unchanged
    ['output.gain', '-1.5', { outputGain: -1.5 }],
    ['comp.threshold', -60, { threshold: -48 }],
    ['comp.threshold', 3, { threshold: 0 }],
    ['comp.threshold', -20.5, { threshold: -20.5 }],
    ['comp.attack', 0, { attackMs: 0.1 }],
    ['comp.attack', 250, { attackMs: 100 }],
    ['comp.release', 'AUTO', { relAuto: true, releaseMs: 2000 }],
    ['comp.release', 'Auto', { relAuto: true, releaseMs: 2000 }],
    ['comp.release', 'auto', { relAuto: true, releaseMs: 2000 }],
    ['comp.release', 10, { relAuto: false, releaseMs: 50 }],
    ['comp.release', 2000, { relAuto: false, releaseMs: 2000 }],
    ['comp.release', 300, { relAuto: false, releaseMs: 300 }],
    ['sc.hpfilter', 5, { hpFreq: 20 }],
    ['sc.hpfilter', 900, { hpFreq: 500 }],
    ['mix.wetdry', 1.5, { wetDry: 1 }],
    ['mix.wetdry', 0.25, { wetDry: 0.25 }],
    ['comp.ratio', 4, { ratio: '4' }],
    ['comp.ratio', 1.5, { ratio: '1.5' }],
    ['comp.ratio', '10', { ratio: '10' }],
    ['comp.ratio', '3', { ratio: '4' }],
    ['comp.ratio', 3, { ratio: '4' }],
    ['os.live', '2\u00d7', { osLive: '2\u00d7' }],
    ['os.live', 'x', { osLive: 'x' }],
    ['os.render', '128\u00d7', { osRender: '128\u00d7' }],
    ['os.global', true, { global: true }],
    ['os.global', 1, { global: true }],
    ['os.global', false, { global: false }],
    ['vu.ref', -24, { vuRef: -24 }],
    ['vu.ref', '-20', { vuRef: -20 }],
    ['assist.intensity', 0, { assistInt: 'MILD' }],
    ['assist.intensity', 2, { assistInt: 'AGGRESSIVE' }],
    ['assist.intensity', 'moderate', { assistInt: 'MODERATE' }],
    ['assist.intensity', 'Mild', { assistInt: 'MILD' }],
    ['assist.intensity', 3, null],
    ['assist.intensity', '1', null],
    ['assist.intensity', 'HARD', null],
    ['sc.source', 'External', { scSource: 'External' }],
    ['sc.source', 'EXT', null],
    ['sc.listen', true, { scListen: true }],
    ['sc.link', 140, { stereoLink: 100 }],
    ['sc.link', '35', { stereoLink: 35 }],
    ['sc.missing', true, { scMissing: true }],
    ['help.tooltips', true, { tooltips: true }],
    ['help.tooltips', 0, { tooltips: false }],
    ['ui.fits', [75, 100, 125, 150], { uiFits: [75, 100, 125, 150] }],
    ['ui.fits', [150, '100', 75, 110], { uiFits: [75, 100, 150] }],
    ['ui.fits', [75], { uiFits: [75] }],
    ['ui.fits', [], null],
    ['ui.fits', [110], null],
    ['ui.fits', 150, null],
    ['ui.fits', '75,100', null],
    ['skin', 'light', null],
    ['help.manual', 1, null],
    ['assist.run', 1, null],
    ['Input.Gain', 3, null],
    ['toString', 3, null],
  ];
  for (const [bind, value, patch] of cases) {
    assert.deepEqual(hostParamPatch(bind, value), patch, `${bind} ${JSON.stringify(value)}`);
  }
});

test('values that are no numbers or labels are dropped, never thrown', () => {
  const hostile = { toString() { throw new Error('no text'); } };
  const cases = [
    ['input.gain', 'loud'],
    ['input.gain', undefined],
    ['comp.threshold', NaN],
    ['comp.release', {}],
    ['vu.ref', null],
    ['os.live', { label: '2x' }],
    ['os.render', undefined],
    ['comp.ratio', hostile],
    ['assist.intensity', hostile],
  ];
  for (const [i, [bind, value]] of cases.entries()) assert.equal(hostParamPatch(bind, value), null, `case ${i}: ${bind}`);
});
