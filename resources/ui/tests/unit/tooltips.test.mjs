import { test } from 'node:test';
import assert from 'node:assert/strict';
import { tipPlacement } from '../../src/tooltips.js';

const root = { left: 40, top: 40, width: 1024 };
const box = (left, top, width, height) => ({ left: 40 + left, top: 40 + top, width, bottom: 40 + top + height });

test('tooltip placement', () => {
  const cases = [
    ['help button near the top hangs below', box(958, 80, 26, 26), { tipBelow: true, tipX: 915, tipY: 114 }],
    ['a control at 119 px still hangs below', box(400, 119, 20, 20), { tipBelow: true, tipX: 410, tipY: 147 }],
    ['a control at 120 px stands above', box(400, 120, 20, 20), { tipBelow: false, tipX: 410, tipY: 112 }],
    ['left edge pushed inwards', box(44, 430, 64, 47), { tipBelow: false, tipX: 109, tipY: 422 }],
    ['right edge pushed inwards', box(894, 430, 64, 47), { tipBelow: false, tipX: 915, tipY: 422 }],
    ['centre rounds to whole pixels', box(500.3, 300.6, 33, 10), { tipBelow: false, tipX: 517, tipY: 293 }],
  ];
  for (const [name, control, place] of cases) assert.deepEqual(tipPlacement(control, root), place, name);
});
