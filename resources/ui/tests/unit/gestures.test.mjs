import { test } from 'node:test';
import assert from 'node:assert/strict';
import { createIdleGestures } from '../../src/gestures.js';

test('a burst is one gesture per control, closed once the control rests', (t) => {
  t.mock.timers.enable({ apis: ['setTimeout'] });
  const sent = [];
  const gestures = createIdleGestures((bind, phase) => sent.push([bind, phase]), 400);
  gestures.touch('a');
  t.mock.timers.tick(300);
  gestures.touch('a');
  gestures.touch('b');
  t.mock.timers.tick(399);
  assert.deepEqual(sent, [['a', 'begin'], ['b', 'begin']]);
  t.mock.timers.tick(1);
  assert.deepEqual(sent.splice(0), [['a', 'begin'], ['b', 'begin'], ['a', 'end'], ['b', 'end']]);
  gestures.touch('a');
  gestures.endAll();
  t.mock.timers.tick(1000);
  assert.deepEqual(sent, [['a', 'begin'], ['a', 'end']]);
});
