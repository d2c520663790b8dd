import { test } from 'node:test';
import assert from 'node:assert/strict';
import { createMeters, demoTargets, faces, grAngle, stepMeters, takeGR, takeVU, vuAngle } from '../../src/meters.js';

test('VU map at its points, between them and beyond its ends', () => {
  const cases = [[-30, -40], [-20, -40], [-15, -33.5], [-10, -27], [-7, -19.1], [-5, -12.2], [-3, -3.4], [-1.5, 5.4], [0, 14.2], [3, 39], [9, 39]];
  for (const [vu, angle] of cases) assert.equal(vuAngle(vu), angle, `${vu} VU`);
});

test('GR map at its points, between them and beyond its ends', () => {
  const cases = [[-2, 39], [0, 39], [2.5, 22.3], [5, 5.6], [10, -12.5], [15, -27.7], [20, -40], [35, -40]];
  for (const [db, angle] of cases) assert.equal(grAngle(db), angle, `${db} dB`);
});

// Ticks a live meter after a step of its reading until the needle is within
// 1 % of the step.
function ticksToSettle(key, from, to) {
  const m = createMeters();
  m.shown[key] = from;
  m.live = true;
  m.target[key] = to;
  let ticks = 0;
  while (Math.abs(m.shown[key] - to) >= 0.01 * Math.abs(to - from)) {
    stepMeters(m, ticks * 50, null);
    ticks++;
  }
  return ticks;
}

test('needle ballistics: 27 ticks for IN and OUT, 37 for GR', () => {
  assert.equal(ticksToSettle('in', -20, 0), 27);
  assert.equal(ticksToSettle('out', 3, -17), 27);
  assert.equal(ticksToSettle('gr', 0, 10), 37);
});

test('the peak holds 900 ms, then falls 0.4 dB a tick until it meets the needle', () => {
  const m = createMeters();
  takeVU(m, 2, 2);
  m.shown.in = 2;
  stepMeters(m, 0, null);
  assert.equal(m.peak.in, 2);
  takeVU(m, -10, -10);
  const peaks = [];
  for (let tick = 1; tick <= 60; tick++) {
    stepMeters(m, tick * 50, null);
    peaks.push([tick, m.peak.in, m.shown.in]);
  }
  for (const [tick, peak] of peaks.filter(([tick]) => tick <= 18)) assert.equal(peak, 2, `held at tick ${tick}`);
  assert.ok(Math.abs(peaks[18][1] - 1.6) < 1e-9, 'first fall at tick 19');
  assert.ok(Math.abs(peaks[19][1] - 1.2) < 1e-9);
  for (const [tick, peak, shown] of peaks) assert.ok(peak >= shown, `never below the needle at tick ${tick}`);
  const [, lastPeak, lastShown] = peaks[peaks.length - 1];
  assert.equal(lastPeak, lastShown, 'rides the needle once it has caught up');
});

test('a rising needle pushes the peak up with it', () => {
  const m = createMeters();
  takeVU(m, 0, 0);
  for (let tick = 0; tick < 5; tick++) stepMeters(m, tick * 50, null);
  assert.equal(m.peak.in, m.shown.in);
});

test('host readings: numeric text, the sign of GR ignored, bad values dropped, live for good', () => {
  const a = createMeters();
  const b = createMeters();
  takeGR(a, -4.5);
  takeGR(b, 4.5);
  assert.equal(a.target.gr, b.target.gr);
  assert.equal(a.live, true);
  takeVU(a, '-2.5', 'x');
  assert.deepEqual([a.target.in, a.target.out], [-2.5, -2.7]);
  stepMeters(a, 0, { in: 9, out: 9, gr: 9 });
  assert.equal(a.target.in, -2.5, 'demonstration targets no longer apply');
});

test('demonstration targets follow the knobs', () => {
  const knobs = { threshold: -18, ratio: '4', inputGain: 0, outputGain: 0 };
  const cases = [
    [0, knobs, { in: -1.2, out: -2.7 + 0.45 * Math.sin(0.5), gr: 9.45 + 0.4 * Math.sin(1) }],
    [0, { ...knobs, inputGain: 5, outputGain: -5 }, { in: 0.8, out: -4.7 + 0.45 * Math.sin(0.5) }],
    [0, { ...knobs, threshold: 0, ratio: 'x' }, { gr: 2 * 0.75 * 1.4 + 0.4 * Math.sin(1) }],
    [0, { ...knobs, threshold: -48, ratio: '10' }, { gr: 20 }], // 20.5 clamped
    [0, { ...knobs, threshold: 0, ratio: '1.5' }, { gr: 2 / 3 * 1.4 + 0.4 * Math.sin(1) }],
  ];
  for (const [t, s, expected] of cases) {
    const got = demoTargets(t, s);
    for (const key of Object.keys(expected)) assert.ok(Math.abs(got[key] - expected[key]) < 1e-9, `${key} for ${JSON.stringify(s)}`);
  }
});

test('faces light the over arc above 0 VU and dim the peak below -18 VU', () => {
  const m = createMeters();
  Object.assign(m.shown, { in: 0.5, out: -0.5, gr: 20 });
  Object.assign(m.peak, { in: 1, out: -19 });
  const f = faces(m);
  assert.deepEqual([f.in.overOpacity, f.out.overOpacity], [1, 0.35]);
  assert.deepEqual([f.in.peakOpacity, f.out.peakOpacity], [0.7, 0.2]);
  assert.deepEqual([f.in.peakAngle, f.gr.angle, f.gr.peakOpacity], [vuAngle(1), -40, 0]);
  assert.deepEqual([f.in.tag, f.gr.tag, f.out.tag], ['INPUT', 'GAIN REDUCTION', 'OUTPUT']);
});
