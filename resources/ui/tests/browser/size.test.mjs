import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { launch, openSurface, recordReports, screenshot } from '../support/browser.mjs';
import { knobSvg } from '../support/surface.mjs';

let session;
before(async () => { session = await launch(); });
after(async () => { await session.close(); });

const panelBox = (page) => page.locator('#op-root').boundingBox();
const sizeButton = (page, n) => page.locator('.size-btn', { hasText: new RegExp(`^${n}$`) });

test('a size choice zooms the whole panel and is reported; the host sets it too', async () => {
  const { page } = await openSurface(session.context);
  const reports = await recordReports(page);
  await page.setViewportSize({ width: 2200, height: 1200 });
  for (const n of [150, 75, 200, 100]) {
    await sizeButton(page, n).click();
    const box = await panelBox(page);
    assert.deepEqual([Math.round(box.width), Math.round(box.height)], [1024 * n / 100, 512 * n / 100], `${n} %`);
  }
  assert.deepEqual(await reports.take(), [150, 75, 200, 100].map((n) => ['ui.size', n]));
  await page.evaluate(() => { window.SV.setParam('ui.size', 125); window.SV.setParam('ui.size', 110); });
  assert.equal(Math.round((await panelBox(page)).width), 1280);
  assert.deepEqual(await page.locator('.size-btn.on').allTextContents(), ['125']);
  assert.deepEqual(await reports.take(), []);
  await page.close();
});

test('at 150 % drags, tips and menus work in the zoomed panel, and nothing is clipped', async () => {
  const { page } = await openSurface(session.context);
  const reports = await recordReports(page);
  await page.evaluate(() => window.SV.setParam('ui.size', 150));
  await page.setViewportSize({ width: 1536 + 80, height: 768 + 120 });
  await page.locator('[data-bind="help.tooltips"]').click();
  await reports.take();
  // the drag travel is the same on screen at any size
  const knob = await knobSvg(page, 'comp.threshold').boundingBox();
  await page.mouse.move(knob.x + knob.width / 2, knob.y + knob.height / 2);
  await page.mouse.down();
  await page.mouse.move(knob.x + knob.width / 2, knob.y + knob.height / 2 - 40);
  await page.mouse.up();
  assert.deepEqual(await reports.take(), [['comp.threshold', -6]]);
  const panel = await panelBox(page);
  const tip = await page.locator('.tooltip').boundingBox();
  assert.ok(tip.x >= panel.x && tip.x + tip.width <= panel.x + panel.width && tip.y >= panel.y, JSON.stringify(tip));
  assert.ok(Math.abs(tip.y - (knob.y + knob.height + 8 * 1.5)) <= 2, 'hangs under THRESH, clear of its meter');
  // every element of the surface lies inside the panel
  const outside = await page.evaluate(() => {
    const root = document.getElementById('op-root').getBoundingClientRect();
    return [...document.querySelectorAll('#op-root *')].filter((el) => {
      const r = el.getBoundingClientRect();
      return r.width > 0 && (r.left < root.left - 0.5 || r.right > root.right + 0.5 || r.top < root.top - 0.5 || r.bottom > root.bottom + 0.5);
    }).map((el) => el.className.baseVal ?? el.className);
  });
  assert.deepEqual(outside, []);
  await page.locator('[data-bind="help.tooltips"]').click();
  await screenshot(page, 'surface-150.png');
  await page.close();
});

test('sizes larger than the screen are disabled, say why on hover and cannot be picked', async () => {
  const { page } = await openSurface(session.context);
  const reports = await recordReports(page);
  await page.evaluate(() => { window.SV.setParam('ui.fits', [75, 100, 125]); window.SV.setParam('ui.size', 125); });
  const disabled = async () => {
    const states = {};
    for (const n of [75, 100, 125, 150, 200]) states[n] = await sizeButton(page, n).isDisabled();
    return states;
  };
  assert.deepEqual(await disabled(), { 75: false, 100: false, 125: false, 150: true, 200: true });
  await sizeButton(page, 150).click({ force: true });
  assert.deepEqual(await reports.take(), []);
  assert.deepEqual(await page.locator('.size-btn.on').allTextContents(), ['125']);
  // the tooltip overlay is off: the reason shows anyway, and goes with the mouse
  await sizeButton(page, 200).hover();
  assert.match(await page.locator('.tooltip').innerText(), /larger than this screen/);
  await sizeButton(page, 100).hover();
  assert.equal(await page.locator('.tooltip').count(), 0);
  // a larger screen offers every size again
  await page.evaluate(() => window.SV.setParam('ui.fits', [75, 100, 125, 150, 200]));
  assert.deepEqual(Object.values(await disabled()), [false, false, false, false, false]);
  await page.close();
});
