import { test } from 'node:test';
import assert from 'node:assert/strict';
import { staticOutputDb, takeKneeWidth } from '../../src/transfer.js';
import { hostLayout } from '../support/hostLayout.mjs';

// Worked out by hand for a 6 dB knee: unchanged below threshold - 3, 1/ratio above
// threshold + 3, in between in + (over + 3)^2 (1/ratio - 1) / 12.
test('the static law below, across and above the knee', () => {
  const cases = [
    // [threshold, ratio, in, out]
    [-18, 4, -40, -40], [-18, 4, -21, -21], [-18, 4, -19.5, -19.5 - 2.25 * 0.75 / 12], [-18, 4, -18, -18.5625],
    [-18, 4, -15, -17.25], [-18, 4, 0, -13.5],
    [-30, 10, -30, -30.675], [-30, 10, -20, -29], [-30, 1.5, -6, -14],
  ];
  for (const [threshold, ratio, input, output] of cases)
    assert.ok(Math.abs(staticOutputDb(input, threshold, ratio) - output) < 1e-9, `${threshold} dB ${ratio}:1 at ${input} dB`);
});

test('the knee\'s width comes from the host\'s layout', () => {
  const layout = hostLayout();
  try {
    layout.threshold.knee = 12;
    takeKneeWidth(layout);
    // A 12 dB knee starts bending 6 dB below the threshold.
    assert.ok(Math.abs(staticOutputDb(-18, -18, 4) - (-18 - 36 * 0.75 / 24)) < 1e-9);
    layout.threshold.knee = 'wide';
    takeKneeWidth(layout);
    assert.ok(Math.abs(staticOutputDb(-18, -18, 4) - (-18 - 36 * 0.75 / 24)) < 1e-9, 'a malformed width is ignored');
  } finally {
    takeKneeWidth(hostLayout());
  }
});
