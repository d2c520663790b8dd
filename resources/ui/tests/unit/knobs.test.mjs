import { test } from 'node:test';
import assert from 'node:assert/strict';
import { FINE_SCALE, KNOBS, beginDrag, defaultPatch, dragStep, knobPosition, readout, wheelStep } from '../../src/knobs.js';
import { INITIAL_KNOB_STATE as BASE } from './fixtures.mjs';

const MINUS = '\u2212';

test('centre readouts', () => {
  const cases = [
    ['input.gain', { inputGain: 0 }, '0', 32],
    ['input.gain', { inputGain: 0.04 }, '0', 32],
    ['input.gain', { inputGain: -0.04 }, '0', 32],
    ['input.gain', { inputGain: 0.07 }, '+0.1', 24],
    ['input.gain', { inputGain: -3.5 }, MINUS + '3.5', 24],
    ['output.gain', { outputGain: 12 }, '+12.0', 20],
    ['output.gain', { outputGain: -24 }, MINUS + '24.0', 20],
    ['comp.threshold', { threshold: -18 }, '-18', 13],
    ['comp.threshold', { threshold: -0.4 }, '0', 13],
    ['comp.attack', { attackMs: 0.1 }, '0.1', 13],
    ['comp.attack', { attackMs: 9.94 }, '9.9', 13],
    ['comp.attack', { attackMs: 9.96 }, '10.0', 13],
    ['comp.attack', { attackMs: 10 }, '10', 13],
    ['comp.attack', { attackMs: 35.4 }, '35', 13],
    ['comp.release', { releaseMs: 200, relAuto: false }, '200', 13],
    ['comp.release', { releaseMs: 2000, relAuto: true }, 'AUTO', 10],
    ['sc.hpfilter', { hpFreq: 99.6 }, '100', 13],
    ['mix.wetdry', { wetDry: 0.456 }, '46%', 11],
  ];
  for (const [bind, values, text, size] of cases) {
    const shown = readout(KNOBS[bind], { ...BASE, ...values });
    assert.deepEqual([shown.text, shown.size], [text, size], `${bind} ${JSON.stringify(values)}`);
  }
  assert.equal(readout(KNOBS['mix.wetdry'], BASE).color, '#F4C0D1');
  assert.equal(readout(KNOBS['comp.attack'], BASE).color, '#ED93B1');
});

test('knob positions follow linear and logarithmic scales', () => {
  const cases = [
    ['comp.threshold', { threshold: -18 }, 30 / 48],
    ['comp.attack', { attackMs: 0.1 }, 0],
    ['comp.attack', { attackMs: 100 }, 1],
    ['comp.attack', { attackMs: 10 }, 2 / 3],
    ['sc.hpfilter', { hpFreq: 100 }, 0.5],
    ['comp.release', { releaseMs: 2000, relAuto: false }, 1],
    ['comp.release', { releaseMs: 50, relAuto: true }, 1],
    ['mix.wetdry', { wetDry: 0.25 }, 0.25],
  ];
  for (const [bind, values, t] of cases) {
    assert.ok(Math.abs(knobPosition(KNOBS[bind], { ...BASE, ...values }) - t) < 1e-12, `${bind} ${JSON.stringify(values)}`);
  }
});

// Drags a knob from a state by dy pixels (upwards positive), one movement.
function dragOnce(bind, values, dy) {
  const knob = KNOBS[bind];
  return dragStep(knob, beginDrag(knob, { ...BASE, ...values }), dy);
}

test('linear drags cover the range in 160 px, clamp, and snap near 0 on signed knobs', () => {
  const cases = [
    ['input.gain', { inputGain: 0 }, 3, 0.9],
    ['input.gain', { inputGain: 0 }, 2, 0.6],
    ['input.gain', { inputGain: 0 }, 1, 0],
    ['input.gain', { inputGain: 0 }, -1, 0],
    ['input.gain', { inputGain: 0 }, -3, -0.9],
    ['output.gain', { outputGain: 0 }, 400, 24],
    ['comp.threshold', { threshold: -18 }, 200, 0],
    ['comp.threshold', { threshold: -18 }, 58.5, 0], // lands on -0.45
    ['comp.threshold', { threshold: -18 }, -200, -48],
    ['mix.wetdry', { wetDry: 1 }, -100, 0.38], // 0.375 stays: no detent on MIX
    ['mix.wetdry', { wetDry: 1 }, 10, 1],
  ];
  for (const [bind, values, dy, reported] of cases) {
    const step = dragOnce(bind, values, dy);
    assert.equal(step.report, reported, `${bind} by ${dy}px`);
    assert.ok(Math.abs(step.patch[KNOBS[bind].field] - reported) < 0.006);
  }
});

test('logarithmic drags move the position, not the value, by 1/160 per pixel', () => {
  const cases = [
    ['comp.attack', { attackMs: 5 }, 0, 5],
    ['comp.attack', { attackMs: 0.1 }, 160, 100],
    ['comp.attack', { attackMs: 100 }, -500, 0.1],
    ['sc.hpfilter', { hpFreq: 20 }, 80, 100],
    ['comp.release', { releaseMs: 2000, relAuto: false }, -160, 50],
  ];
  for (const [bind, values, dy, reported] of cases) {
    assert.equal(dragOnce(bind, values, dy).report, reported, `${bind} by ${dy}px`);
  }
});

test('RELEASE reports AUTO once on entering the top of its travel', () => {
  const knob = KNOBS['comp.release'];
  const drag = beginDrag(knob, { ...BASE, releaseMs: 200 });
  const reports = [];
  for (const dy of [20, 60, 90, 130, 150, 300, 80, 150]) { // the zone starts near 97.5 px
    const step = dragStep(knob, drag, dy);
    if (!step) continue;
    drag.inAuto = step.inAuto;
    reports.push(step.report);
  }
  const pos200 = Math.log(4) / Math.log(40);
  const at = (dy) => Math.round(50 * Math.pow(40, pos200 + dy / 160) * 100) / 100;
  assert.deepEqual(reports, [at(20), at(60), at(90), 'AUTO', at(80), 'AUTO']);
});

test('RELEASE entering AUTO stores 2000 ms; leaving AUTO switches it off', () => {
  assert.deepEqual(dragOnce('comp.release', { releaseMs: 200 }, 160).patch, { relAuto: true, releaseMs: 2000 });
  const leaving = dragOnce('comp.release', { releaseMs: 2000, relAuto: true }, -10);
  assert.equal(leaving.report, Math.round(50 * Math.pow(40, 0.9375) * 100) / 100);
  assert.equal(leaving.patch.relAuto, false);
  assert.equal(dragOnce('comp.release', { releaseMs: 2000, relAuto: true }, 1), null);
});

test('the largest time a drag can set lies just under the AUTO point', () => {
  const step = dragOnce('comp.release', { releaseMs: 50 }, 0.985 * 160);
  assert.equal(step.report, Math.round(50 * Math.pow(40, 0.985) * 100) / 100);
  assert.ok(step.report < 1900);
});

test('double-click defaults', () => {
  const cases = [
    ['input.gain', { inputGain: 0 }],
    ['output.gain', { outputGain: 0 }],
    ['comp.threshold', { threshold: -18 }],
    ['comp.attack', { attackMs: 5 }],
    ['comp.release', { relAuto: false, releaseMs: 200 }],
    ['sc.hpfilter', { hpFreq: 20 }],
    ['mix.wetdry', { wetDry: 1 }],
  ];
  for (const [bind, patch] of cases) assert.deepEqual(defaultPatch(KNOBS[bind]), patch, bind);
});

test('readout units; HP FILTER reads OFF at the bottom of its travel', () => {
  const cases = [
    ['input.gain', { inputGain: -3.5 }, MINUS + '3.5', 'dB'],
    ['output.gain', { outputGain: 0 }, '0', 'dB'],
    ['comp.threshold', { threshold: -18 }, '-18', 'dB'],
    ['comp.attack', { attackMs: 5 }, '5.0', 'ms'],
    ['comp.release', { releaseMs: 200, relAuto: false }, '200', 'ms'],
    ['comp.release', { releaseMs: 2000, relAuto: true }, 'AUTO', ''],
    ['sc.hpfilter', { hpFreq: 20 }, 'OFF', ''],
    ['sc.hpfilter', { hpFreq: 20.4 }, '20', 'Hz'],
    ['mix.wetdry', { wetDry: 0.5 }, '50%', ''],
  ];
  for (const [bind, values, text, unit] of cases) {
    const shown = readout(KNOBS[bind], { ...BASE, ...values });
    assert.deepEqual([shown.text, shown.unit], [text, unit], `${bind} ${JSON.stringify(values)}`);
  }
});

test('fine drags move a tenth as far and do not snap to 0', () => {
  const knob = KNOBS['input.gain'];
  const fine = beginDrag(knob, BASE, true);
  assert.equal(dragStep(knob, fine, 10 * FINE_SCALE).report, 0.3);
  assert.deepEqual(dragStep(knob, beginDrag(knob, BASE), 10 * FINE_SCALE).patch, { inputGain: 0 });
});

test('a wheel notch moves 2.5 % of the travel, Shift a tenth of that; nothing past the ends', () => {
  const cases = [
    ['input.gain', {}, 1, false, { inputGain: 1.2 }, 1.2],
    ['input.gain', {}, -1, true, { inputGain: -0.12 }, -0.12],
    ['comp.threshold', { threshold: 0 }, 1, false, null],
    ['comp.threshold', { threshold: 0 }, -1, false, { threshold: -1.2 }, -1.2],
    ['sc.hpfilter', { hpFreq: 20 }, -1, false, null],
    ['sc.hpfilter', { hpFreq: 20 }, 1, false, { hpFreq: 20 * Math.pow(25, 0.025) }, 21.68],
    ['comp.release', { releaseMs: 2000, relAuto: true }, 1, false, null],
    ['comp.release', { releaseMs: 2000, relAuto: true }, -1, false, { relAuto: false, releaseMs: 50 * Math.pow(40, 0.975) }, 1823.81],
    ['comp.release', { releaseMs: 1823.81, relAuto: false }, 1, false, { relAuto: true, releaseMs: 2000 }, 'AUTO'],
    ['mix.wetdry', { wetDry: 1 }, 1, false, null],
  ];
  for (const [bind, values, direction, fine, patch, report] of cases) {
    const step = wheelStep(KNOBS[bind], { ...BASE, ...values }, direction, fine);
    const name = `${bind} ${JSON.stringify(values)} ${direction} ${fine}`;
    if (patch === null) assert.equal(step, null, name);
    else {
      for (const [k, v] of Object.entries(patch)) assert.ok(typeof v === 'boolean' ? step.patch[k] === v : Math.abs(step.patch[k] - v) < 1e-9, name);
      assert.equal(step.report, report, name);
    }
  }
});
