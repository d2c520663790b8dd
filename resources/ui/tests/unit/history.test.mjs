import { test } from 'node:test';
import assert from 'node:assert/strict';
import { HISTORY_FRAMES, advance, clearHistory, createHistory, followMeters, frameIndex, takeFrames } from '../../src/history.js';
import { createMeters } from '../../src/meters.js';

const newest = (h, age = 0) => [h.inDb[frameIndex(h, age)], h.outDb[frameIndex(h, age)], h.grDb[frameIndex(h, age)]];

test('host frames are kept in order past the end of the buffer; malformed triples are dropped', () => {
  const h = createHistory();
  const count = HISTORY_FRAMES + 7;
  for (let k = 0; k < count; k++) takeFrames(h, [-k / 10, -k / 20, k / 100]);
  takeFrames(h, [-1, 'x', 2, -3, -4]); // a bad triple and an incomplete one
  takeFrames(h, 'not a list');
  assert.equal(h.end, count);
  for (const age of [0, 1, HISTORY_FRAMES - 1]) {
    const k = count - 1 - age;
    assert.deepEqual(newest(h, age), [-k / 10, -k / 20, k / 100].map(Math.fround), `age ${age}`);
  }
});

test('without host frames the meters feed the history, 10 ms a frame, until the host sends some', () => {
  const h = createHistory();
  const m = createMeters();
  Object.assign(m.shown, { in: 3, out: -2, gr: 4.5 });
  followMeters(h, m, -18, 50);
  assert.equal(h.end, 5);
  // VU to dBFS: plus the reference, less the sine's 3.01 dB
  assert.deepEqual(newest(h), [3 - 18 - 3.0103, -2 - 18 - 3.0103, 4.5].map(Math.fround));
  takeFrames(h, [-6, -9, 3]);
  followMeters(h, m, -18, 50);
  assert.equal(h.end, 6);
});

test('the drawn end moves with the clock, never past the newest frame nor 100 ms behind it', () => {
  const h = createHistory();
  const cases = [
    // [frames arriving, ms passing, shown after]
    [4, 20, 2], [0, 20, 4], [0, 50, 4], [30, 10, 24], [0, 30, 27],
  ];
  for (const [frames, ms, shown] of cases) {
    for (let k = 0; k < frames; k++) takeFrames(h, [-10, -10, 0]);
    advance(h, ms);
    assert.equal(h.shown, shown, `${frames} frames, ${ms} ms`);
  }
  clearHistory(h);
  assert.deepEqual(newest(h), [-120, -120, 0]);
});
