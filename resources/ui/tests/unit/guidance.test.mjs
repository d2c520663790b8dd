import { test } from 'node:test';
import assert from 'node:assert/strict';
import { guidanceCards } from '../../src/guidance.js';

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
