import { test } from 'node:test';
import assert from 'node:assert/strict';
import {
  NOTE_MS, assistLook, assistPress, assistShadow, demoProposal, glideAt, hostAssistPatch, proposalFrom,
} from '../../src/assist.js';

test('demonstration threshold follows depth and ratio', () => {
  const cases = [
    ['MODERATE', '4', -4.65],
    ['MILD', '2', -2.2],
    ['AGGRESSIVE', '1.5', -27.92],
    ['MODERATE', 'x', -4.65],
    ['MILD', '10', 0], // would be above 0: clamped
  ];
  for (const [depth, ratio, threshold] of cases) {
    const p = demoProposal(depth, ratio);
    assert.equal(Math.round(p.threshold * 100) / 100 + 0, threshold, `${depth} ${ratio}`);
    assert.deepEqual([p.inputGain, p.outputGain], [3, 6.8]);
  }
});

test('host results: first present field, numbers only, threshold clamped', () => {
  const present = { inputGain: 1, threshold: -10, outputGain: 2 };
  const cases = [
    [{ inputGain: 3.25, threshold: -18, 'comp.threshold': -18, outputGain: 5.5 }, { inputGain: 3.25, threshold: -18, outputGain: 5.5 }],
    [{ threshold: null, 'comp.threshold': -20 }, { inputGain: 1, threshold: -20, outputGain: 2 }],
    [{}, present],
    [{ 'input.gain': -4, 'output.gain': 30 }, { inputGain: -4, threshold: -10, outputGain: 30 }],
    [{ inputGain: '3', threshold: NaN, outputGain: Infinity }, present],
    [{ threshold: -60 }, { ...present, threshold: -48 }],
    [{ threshold: 6 }, { ...present, threshold: 0 }],
    [null, present],
    ['bad', present],
  ];
  for (const [result, expected] of cases) assert.deepEqual(proposalFrom(result, present), expected, JSON.stringify(result));
});

test('the glide eases out over 500 ms and ends exactly on the targets', () => {
  const from = { inputGain: 0, threshold: -18, outputGain: 0 };
  const to = { inputGain: 3, threshold: -4.65, outputGain: 6.8 };
  const cases = [[0, 0, false], [100, 1 - 0.8 ** 3, false], [250, 0.875, false], [499, 1 - 0.002 ** 3, false], [500, 1, true], [900, 1, true]];
  for (const [ms, e, done] of cases) {
    const g = glideAt(from, to, ms);
    assert.equal(g.done, done, `${ms} ms`);
    assert.ok(Math.abs(g.values.inputGain - 3 * e) < 1e-9, `${ms} ms`);
  }
  assert.deepEqual(glideAt(from, to, 500).values, to);
});

test('ASSIST presses by state', () => {
  assert.deepEqual(assistPress('idle'), {
    patch: { assist: 'listening', assistStale: false, asMenu: false, assistNote: '' }, report: 'assist.run', timeout: 'arm',
  });
  assert.deepEqual(assistPress('listening'), { patch: { assist: 'idle' }, report: 'assist.cancel', timeout: 'cancel' });
  assert.deepEqual(assistPress('set'), { patch: { assist: 'idle', assistStale: false, asFlashAt: 0, asMenu: false } });
});

test('ASSIST look: pulse while listening, flash after a glide, halos while fresh', () => {
  const t = Math.PI / 14; // sin(7t) = 1
  const cases = [
    [{ assist: 'listening', t }, 0, { label: 'LISTENING\u2026', lit: 1, highlight: 0.4, dot: 1, halo: 0.4 }],
    [{ assist: 'listening', t: 0 }, 0, { label: 'LISTENING\u2026', lit: 0.5, highlight: 0.26, dot: 0.65, halo: 0.4 }],
    [{ assist: 'set', assistStale: false, asFlashAt: 1000 }, 1000, { label: 'ASSIST \u2713', lit: 1, highlight: 0.8, dot: 1, halo: 1 }],
    [{ assist: 'set', assistStale: false, asFlashAt: 1000 }, 1225, { label: 'ASSIST \u2713', lit: 0.5, highlight: 0.4, dot: 1, halo: 1 }],
    [{ assist: 'set', assistStale: true, asFlashAt: 1000 }, 2000, { label: 'ASSIST \u2713', lit: 0, highlight: 0, dot: 1, halo: 0 }],
    [{ assist: 'idle', asFlashAt: 0 }, 5000, { label: 'ASSIST', lit: 0, highlight: 0, dot: 1, halo: 0 }],
  ];
  for (const [state, now, look] of cases) {
    const got = assistLook(state, now);
    for (const key of Object.keys(look)) {
      if (typeof look[key] === 'number') assert.ok(Math.abs(got[key] - look[key]) < 1e-9, `${key} of ${JSON.stringify(state)}`);
      else assert.equal(got[key], look[key]);
    }
  }
});

test('the group glow brightens with the lit value', () => {
  assert.equal(assistShadow(0), '0 0 0 1px rgba(212,83,126,0.45), 0 4px 16px rgba(212,83,126,0.30)');
  assert.equal(assistShadow(1), '0 0 0 1px rgba(212,83,126,0.45), 0 4px 16px rgba(212,83,126,0.60)');
});

test('the host sets the ASSIST state; a failure back to idle carries its reason', () => {
  const long = 'x'.repeat(200);
  const cases = [
    [['idle'], { assist: 'idle', assistNote: '' }],
    [['listening'], { assist: 'listening', assistNote: '' }],
    [['idle', 'clipped input: peak 0.00 dBFS'], { assist: 'idle', assistNote: 'clipped input: peak 0.00 dBFS', assistNoteAt: 7 }],
    [['idle', '  too quiet  '], { assist: 'idle', assistNote: 'too quiet', assistNoteAt: 7 }],
    [['idle', long], { assist: 'idle', assistNote: 'x'.repeat(120), assistNoteAt: 7 }],
    [['idle', ''], { assist: 'idle', assistNote: '' }],
    [['idle', 42], { assist: 'idle', assistNote: '' }],
    [['listening', 'no audio arrived'], { assist: 'listening', assistNote: '' }],
    [['set', 'no audio arrived'], null],
    [[undefined], null],
  ];
  for (const [[name, reason], patch] of cases) assert.deepEqual(hostAssistPatch(name, reason, 7), patch, JSON.stringify([name, reason]));
});

test('the reason shows for a few seconds, fading at the end, and never while listening', () => {
  const failed = { assist: 'idle', asFlashAt: 0, assistNote: 'no audio arrived', assistNoteAt: 1000 };
  const cases = [
    [failed, 1000, 'no audio arrived', 1],
    [failed, 1000 + NOTE_MS - 600, 'no audio arrived', 1],
    [failed, 1000 + NOTE_MS - 300, 'no audio arrived', 0.5],
    [failed, 1000 + NOTE_MS, '', 0],
    [failed, 999, '', 0],
    [{ ...failed, assistNote: '' }, 1500, '', 0],
    [{ ...failed, assist: 'listening', t: 0 }, 1500, '', 0],
  ];
  for (const [state, now, note, opacity] of cases) {
    const look = assistLook(state, now);
    assert.equal(look.note, note, `${now}`);
    assert.ok(Math.abs(look.noteOpacity - opacity) < 1e-9, `${now}: ${look.noteOpacity}`);
  }
});
