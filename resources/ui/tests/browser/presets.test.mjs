import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { PROGRAMS } from '../../build.mjs';
import { launch, openRecorded, openSurface, screenshot } from '../support/browser.mjs';
import { menu, menuHead, menuList } from '../support/surface.mjs';

const NAMES = JSON.parse(readFileSync(PROGRAMS, 'utf8'));
let session;
before(async () => { session = await launch(); });
after(async () => { await session.close(); });

const surfaceWithRecorder = () => openRecorded(session.context);

const hostSets = (page, bind, value) => page.evaluate(([b, v]) => window.SV.setParam(b, v), [bind, value]);
const shownName = (page) => menuHead(page, 'preset.current').locator('.menu-value').textContent();
const markShown = (page) => menuHead(page, 'preset.current').locator('.preset-mark').count().then((n) => n === 1);
const litSlot = (page) => page.locator('.slot-btn.on').allTextContents();

describe('preset menu', () => {
  test('lists every program and asks the host for the one picked', async () => {
    const { page, reports, errors } = await surfaceWithRecorder();
    assert.ok(NAMES.length >= 9, 'Default and at least eight presets');
    assert.equal(await shownName(page), 'Default');
    await menuHead(page, 'preset.current').click();
    assert.deepEqual(await menuList(page, 'preset.current').locator('.menu-item').allTextContents(), NAMES);
    await screenshot(page, 'presets-open.png');

    await menuList(page, 'preset.current').locator('.menu-item', { hasText: NAMES[3] }).click();
    assert.deepEqual(await reports.take(), [['preset.current', 3]]);
    assert.equal(await shownName(page), NAMES[3]);
    assert.equal(await menuList(page, 'preset.current').count(), 0, 'the list closes on a pick');
    assert.deepEqual(errors, []);
    await page.close();
  });

  test('shows the host\'s program, and a mark while a value has moved from it', async () => {
    const { page } = await openSurface(session.context);
    const steps = [
      // [bind, value from the host, name shown, mark shown]
      ['preset.current', 5, NAMES[5], false],
      ['preset.modified', true, NAMES[5], true],
      ['preset.current', NAMES.length, NAMES[5], true], // no such program: ignored
      ['preset.current', 'Default', NAMES[5], true],
      ['preset.modified', false, NAMES[5], false],
      ['preset.current', 0, 'Default', false],
    ];
    for (const [bind, value, name, mark] of steps) {
      await hostSets(page, bind, value);
      assert.equal(await shownName(page), name, `${bind} ${value}`);
      assert.equal(await markShown(page), mark, `${bind} ${value}`);
    }
    await hostSets(page, 'preset.modified', true);
    await screenshot(page, 'preset-modified.png');
    await page.close();
  });

  test('a pick clears the mark at once, and the menu closes the other menus it opens over', async () => {
    const { page, reports } = await surfaceWithRecorder();
    await hostSets(page, 'preset.modified', true);
    await menuHead(page, 'os.live').click();
    await menuHead(page, 'preset.current').click();
    assert.equal(await menuList(page, 'os.live').count(), 0);
    await menuList(page, 'preset.current').locator('.menu-item', { hasText: 'Default' }).click();
    assert.equal(await markShown(page), false);
    assert.deepEqual(await reports.take(), [['preset.current', 0]]);

    await menuHead(page, 'preset.current').click();
    await page.keyboard.press('Escape');
    assert.equal(await menuList(page, 'preset.current').count(), 0, 'Escape closes it');
    await menuHead(page, 'preset.current').click();
    await page.mouse.click(500, 400);
    assert.equal(await menuList(page, 'preset.current').count(), 0, 'a press elsewhere closes it');
    assert.equal(await menu(page, 'preset.current').count(), 1);
    await page.close();
  });
});

describe('A/B', () => {
  test('switching and copying ask the host; the slot it reports is the one lit', async () => {
    const { page, reports } = await surfaceWithRecorder();
    assert.deepEqual(await litSlot(page), ['A']);
    await page.locator('.slot-btn', { hasText: 'B' }).click();
    assert.deepEqual(await litSlot(page), ['B']);
    await page.locator('.slot-copy', { hasText: 'A\u2192B' }).click();
    await page.locator('.slot-copy', { hasText: 'B\u2192A' }).click();
    await page.locator('.slot-btn', { hasText: 'B' }).click();
    assert.deepEqual(await reports.take(), [['ab.slot', 'B'], ['ab.copy', 'A'], ['ab.copy', 'B']], 'the lit slot again asks nothing');

    for (const [value, lit] of [['A', ['A']], ['C', ['A']], [1, ['A']], ['B', ['B']]]) {
      await hostSets(page, 'ab.slot', value);
      assert.deepEqual(await litSlot(page), lit, `host sends ${value}`);
    }
    await page.close();
  });
});
