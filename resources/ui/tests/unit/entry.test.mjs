import { test } from 'node:test';
import assert from 'node:assert/strict';
import { KNOBS } from '../../src/knobs.js';
import { entryChange, parseEntry } from '../../src/entry.js';

test('typed values: with or without the unit, k for thousands, clamped to the range', () => {
  const cases = [
    ['comp.threshold', '-24', -24],
    ['comp.threshold', '-24 dB', -24],
    ['comp.threshold', ' \u221224dB ', -24],
    ['comp.threshold', '-99', -48],
    ['comp.threshold', '+6', 0],
    ['input.gain', '3,5', 3.5],
    ['input.gain', '.5 db', 0.5],
    ['sc.hpfilter', '120 Hz', 120],
    ['sc.hpfilter', '0.2k', 200],
    ['sc.hpfilter', '1.2k', 500],
    ['sc.hpfilter', '0.15 kHz', 150],
    ['sc.hpfilter', 'off', 'OFF'],
    ['comp.attack', '0.5 ms', 0.5],
    ['comp.attack', '0.02 s', 20],
    ['comp.release', '1.5s', 1500],
    ['comp.release', 'Auto', 'AUTO'],
    ['mix.wetdry', '50%', 0.5],
    ['mix.wetdry', '75', 0.75],
    ['mix.wetdry', '150', 1],
  ];
  for (const [bind, text, value] of cases) assert.equal(parseEntry(KNOBS[bind], text), value, `${bind} "${text}"`);
});

test('text that is no value for the knob gives nothing', () => {
  const cases = [['comp.threshold', ''], ['comp.threshold', 'abc'], ['comp.threshold', '-24 Hz'], ['comp.threshold', '1e3'],
    ['comp.threshold', '--3'], ['comp.attack', 'auto'], ['input.gain', 'off'], ['sc.hpfilter', '12 dB'], ['mix.wetdry', '5 ms']];
  for (const [bind, text] of cases) assert.equal(parseEntry(KNOBS[bind], text), null, `${bind} "${text}"`);
});

test('entries change the state and report as a drag does', () => {
  const cases = [
    ['comp.release', 'AUTO', { relAuto: true, releaseMs: 2000 }, 'AUTO'],
    ['comp.release', 123.456, { relAuto: false, releaseMs: 123.456 }, 123.46],
    ['sc.hpfilter', 'OFF', { hpFreq: 20 }, 20],
    ['mix.wetdry', 0.5, { wetDry: 0.5 }, 0.5],
  ];
  for (const [bind, parsed, patch, report] of cases) assert.deepEqual(entryChange(KNOBS[bind], parsed), { patch, report }, bind);
});
