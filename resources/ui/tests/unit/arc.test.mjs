import { test } from 'node:test';
import assert from 'node:assert/strict';
import { arcColour, bipolarArc, unipolarArc } from '../../src/arc.js';

const UNLIT = '#4F4F4F';
const litIndices = (segments) => segments.flatMap((s, k) => (s.color === UNLIT ? [] : [k]));
const range = (from, to) => Array.from({ length: to - from + 1 }, (_, i) => from + i);

test('gradient colour is rounded per channel between its two ends', () => {
  for (const [g, colour] of [[0, '#f4c0d1'], [1, '#993556'], [0.5, '#c77b94']]) {
    assert.equal(arcColour(g), colour, `g=${g}`);
  }
});

test('33 segments, 8.4375 degrees apart, from -135 to +135', () => {
  const angles = unipolarArc(0).map((s) => s.angle);
  assert.equal(angles.length, 33);
  assert.equal(angles[0], -135);
  assert.equal(angles[16], 0);
  assert.equal(angles[32], 135);
  assert.equal(angles[1] - angles[0], 8.4375);
});

test('unipolar arc lights from the left end up to the value, within the tolerance', () => {
  const cases = [
    [0, [0]],
    [0.5, range(0, 16)],
    [0.5 + 5.2 / 270, range(0, 17)], // 5.2 degrees short of segment 17 is within 0.62 of a step
    [0.5 + 3 / 270, range(0, 16)],
    [1, range(0, 32)],
    [-1, [0]],
    [2, range(0, 32)],
  ];
  for (const [t, lit] of cases) assert.deepEqual(litIndices(unipolarArc(t)), lit, `t=${t}`);
});

test('unipolar lit segments take the gradient at k/32', () => {
  const segments = unipolarArc(1);
  assert.equal(segments[0].color, '#f4c0d1');
  assert.equal(segments[16].color, '#c77b94');
  assert.equal(segments[32].color, '#993556');
});

test('bipolar arc lights outwards from the centre to the value', () => {
  const cases = [
    [24, range(16, 32)],
    [-24, range(0, 16)],
    [12, range(16, 24)],
    [-12, range(8, 16)],
    [0.07, [16]],
    [0, [16]],
  ];
  for (const [v, lit] of cases) assert.deepEqual(litIndices(bipolarArc(v, 24)), lit, `v=${v}`);
});

test('bipolar colours grow with the distance from the centre', () => {
  const segments = bipolarArc(-24, 24);
  assert.equal(segments[0].color, '#993556');
  assert.equal(segments[8].color, arcColour(0.5));
});

test('bipolar centre segment is light accent only near zero, lit or not', () => {
  const cases = [[0, '#ED93B1'], [0.04, '#ED93B1'], [0.07, '#ED93B1'], [-0.09, '#ED93B1'], [0.1, '#727272'], [-3, '#727272'], [24, '#727272']];
  for (const [v, colour] of cases) assert.equal(bipolarArc(v, 24)[16].color, colour, `v=${v}`);
});
