import { test } from 'node:test';
import assert from 'node:assert/strict';
import { cardsFor, guidanceCards, guidanceReading, sameReading } from '../../src/guidance.js';

const M = '\u2212';
const ACCENT = '#D4537E';
const LIGHT = '#ED93B1';
const GREY = '#888888';

test('guidance cards', () => {
  // [meters, depth, fresh, card index, value, state, hint]
  const cases = [
    [{ in: 0.4, out: 0, gr: 4 }, 'MODERATE', false, 0, '+0.4', ['ON TARGET', LIGHT], ['\u2713 staged', GREY]],
    [{ in: -0.69, out: 0, gr: 4 }, 'MODERATE', false, 0, M + '0.7', ['ON TARGET', LIGHT], ['\u2713 staged', GREY]],
    [{ in: -3.24, out: 0, gr: 4 }, 'MODERATE', false, 0, M + '3.2', ['LOW', GREY], ['push input +3.2', ACCENT]],
    [{ in: 0.7, out: 0, gr: 4 }, 'MODERATE', false, 0, '+0.7', ['HOT', GREY], ['trim input ' + M + '0.7', ACCENT]],
    [{ in: 0, out: 0, gr: 4.5 }, 'MODERATE', false, 1, M + '4.5', ['MODERATE', LIGHT], ['\u00b7 on target', GREY]],
    [{ in: 0, out: 0, gr: 4.5 }, 'MODERATE', true, 1, M + '4.5', ['MODERATE', LIGHT], ['\u00b7 hold \u2713', LIGHT]],
    [{ in: 0, out: 0, gr: 5.0 }, 'MODERATE', false, 1, M + '5.0', ['MODERATE', LIGHT], ['\u00b7 raise thresh', ACCENT]],
    [{ in: 0, out: 0, gr: 0.5 }, 'MILD', false, 1, M + '0.5', ['MILD', LIGHT], ['\u00b7 lower thresh', ACCENT]],
    [{ in: 0, out: 0, gr: 5.5 }, 'AGGRESSIVE', false, 1, M + '5.5', ['AGGRESSIVE', LIGHT], ['\u00b7 on target', GREY]],
    [{ in: 0.4, out: -0.5, gr: 4 }, 'MODERATE', false, 2, M + '0.5', ['ON TARGET', LIGHT], ['trim output +0.5', ACCENT]],
    [{ in: 0, out: -0.5, gr: 4 }, 'MODERATE', false, 2, M + '0.5', ['ON TARGET', LIGHT], ['IN/OUT matched \u2713', LIGHT]],
    [{ in: -2, out: -2.5, gr: 4 }, 'MODERATE', false, 2, M + '2.5', ['LOW', GREY], ['IN/OUT matched \u2713', LIGHT]],
    [{ in: 0, out: 1.2, gr: 4 }, 'MODERATE', false, 2, '+1.2', ['HOT', ACCENT], ['trim output ' + M + '1.2', ACCENT]],
    [{ in: 0, out: 0, gr: 4 }, 'MODERATE', false, 2, '+0.0', ['ON TARGET', LIGHT], ['IN/OUT matched \u2713', LIGHT]],
  ];
  for (const [meters, depth, fresh, index, value, state, hint] of cases) {
    const card = guidanceCards(meters, depth, fresh)[index];
    assert.deepEqual({ value: card.value, state: card.state, hint: card.hint }, { value, state, hint }, `${card.name} ${JSON.stringify(meters)}`);
  }
});

test('card names and units', () => {
  const cards = guidanceCards({ in: 0, out: 0, gr: 0 }, 'MILD', false);
  assert.deepEqual(cards.map((c) => [c.name, c.unit]), [['STAGE IN', 'VU'], ['REDUCTION', 'dB'], ['STAGE OUT', 'VU']]);
});

test('cards stay blank until audio above -60 dBFS arrives', () => {
  // [live, input reading in VU, 0 VU reference, heard]
  const cases = [[false, 0, -18, false], [true, -39, -18, false], [true, -38.9, -18, true], [true, -27, -30, false],
    [true, -26.9, -30, true], [true, 3, -18, true]];
  for (const [live, vu, ref, heard] of cases) {
    const m = { live, shown: { in: vu, out: vu, gr: 1 }, target: { in: vu, out: vu, gr: 1 } };
    const reading = guidanceReading(m, ref);
    assert.equal(reading.heard, heard, `${live} ${vu} VU at ${ref}`);
    const cards = cardsFor(reading, 'MILD', false);
    assert.equal(cards[0].value === '', !heard);
    assert.deepEqual(cards[1].state, ['MILD', LIGHT], 'the depth is a setting and always shows');
    if (!heard) assert.deepEqual(cards.map((c) => [c.value, c.hint[0]]), [['', ''], ['', ''], ['', '']]);
  }
});

test('a reading keeps what the cards show, so an unchanged one draws nothing', () => {
  const m = { live: true, shown: { in: -1.04, out: 0.26, gr: 3.95 }, target: { in: -1, out: 0, gr: 4 } };
  const a = guidanceReading(m, -18);
  assert.deepEqual(a, { in: -1, out: 0.3, gr: 4, heard: true });
  assert.equal(sameReading(a, guidanceReading({ ...m, shown: { in: -0.96, out: 0.34, gr: 4.01 } }, -18)), true);
  assert.equal(sameReading(a, guidanceReading({ ...m, shown: { in: -1.1, out: 0.3, gr: 4 } }, -18)), false);
  assert.equal(sameReading(a, null), false);
});
