import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { launch, openSurface, recordReports } from '../support/browser.mjs';
import { knobSvg } from '../support/surface.mjs';
import { TIPS } from '../../src/tooltips.js';

let session;
before(async () => { session = await launch(); });
after(async () => { await session.close(); });

const tooltip = (page) => page.locator('.tooltip');

async function hover(page, locator) {
  const box = await locator.boundingBox();
  await page.mouse.move(box.x + box.width / 2, box.y + box.height / 2);
  return box;
}

async function tooltipsOn() {
  const opened = await openSurface(session.context);
  const reports = await recordReports(opened.page);
  await opened.page.locator('[data-bind="help.tooltips"]').click();
  assert.deepEqual(await reports.take(), [['help.tooltips', true]]);
  return opened.page;
}

test('help button tips and those of controls under their meter hang below, others stand above', async () => {
  const page = await tooltipsOn();
  const cases = [
    ['help.manual', page.locator('[data-bind="help.manual"]'), 'below'],
    ['help.tooltips', page.locator('[data-bind="help.tooltips"]'), 'below'],
    ['comp.threshold', knobSvg(page, 'comp.threshold'), 'below'],
    ['comp.ratio', page.locator('.ratio-btn').nth(2), 'above'],
    ['assist', page.locator('[data-bind="assist"]'), 'above'],
    ['assist.intensity', page.locator('.assist-arrow'), 'above'],
    ['mix.wetdry', page.locator('.mix-label'), 'above'],
    ['os.global', page.locator('[data-bind="os.global"] .switch-label'), 'above'],
    ['sc.listen', page.locator('[data-bind="sc.listen"] .switch-label'), 'above'],
    ['sc.link', page.locator('.link-label'), 'above'],
  ];
  for (const [key, control, side] of cases) {
    const box = await hover(page, control);
    const controlBox = await page.locator(`[data-bind="${key}"]`).first().boundingBox();
    const tip = await tooltip(page).boundingBox();
    assert.equal(await tooltip(page).locator('.tip-title').textContent(), TIPS[key][0], key);
    assert.equal(await tooltip(page).locator('.tip-body').textContent(), TIPS[key][1], key);
    if (side === 'below') assert.ok(Math.abs(tip.y - (controlBox.y + controlBox.height + 8)) <= 1, `${key} below`);
    else assert.ok(Math.abs(tip.y + tip.height - (controlBox.y - 8)) <= 1, `${key} above`);
    assert.ok(box.width > 0);
  }
  await page.close();
});

test('near the edges the tip is pushed inside the panel', async () => {
  const page = await tooltipsOn();
  const panel = await page.locator('#op-root').boundingBox();
  for (const bind of ['os.live', 'vu.ref', 'help.manual']) {
    await hover(page, page.locator(`[data-bind="${bind}"] .menu-head, button[data-bind="${bind}"]`).first());
    const tip = await tooltip(page).boundingBox();
    assert.equal(Math.round(tip.width), 210);
    assert.ok(tip.x >= panel.x + 4 - 0.5 && tip.x + tip.width <= panel.x + panel.width - 4 + 0.5, `${bind}: ${tip.x}..${tip.x + tip.width}`);
  }
  await page.close();
});

test('the tip follows controls, not the mouse within one, and leaves with the mouse', async () => {
  const page = await tooltipsOn();
  const svg = knobSvg(page, 'input.gain');
  const box = await hover(page, svg);
  const first = await tooltip(page).boundingBox();
  await page.mouse.move(box.x + 20, box.y + 30);
  assert.deepEqual(await tooltip(page).boundingBox(), first);
  await page.locator('.menu[data-bind="os.live"] .menu-head').click();
  await hover(page, page.locator('.menu-list .menu-item').first());
  assert.equal(await tooltip(page).locator('.tip-title').textContent(), 'OS LIVE');
  await page.mouse.move(500, 20);
  assert.equal(await tooltip(page).count(), 0, 'no tip over the header');
  await hover(page, svg);
  await page.mouse.move(5, 5);
  assert.equal(await tooltip(page).count(), 0, 'gone once the mouse leaves the panel');
  await page.close();
});

test('no tips while the overlay is switched off', async () => {
  const page = await tooltipsOn();
  await page.locator('[data-bind="help.tooltips"]').click();
  await hover(page, knobSvg(page, 'comp.attack'));
  assert.equal(await tooltip(page).count(), 0);
  await page.evaluate(() => window.SV.setParam('help.tooltips', true));
  await page.mouse.move(1, 1);
  await hover(page, knobSvg(page, 'comp.attack'));
  assert.equal(await tooltip(page).locator('.tip-title').textContent(), 'ATTACK');
  await page.close();
});

test('a tip never covers the meter its control drives, and only the page shows tips', async () => {
  const page = await tooltipsOn();
  const cases = [['input.gain', 'in'], ['output.gain', 'out'], ['comp.threshold', 'gr'], ['comp.attack', 'gr'],
    ['comp.release', 'gr'], ['sc.hpfilter', 'gr']];
  for (const [bind, meter] of cases) {
    await hover(page, knobSvg(page, bind));
    const tip = await tooltip(page).boundingBox();
    const face = await page.locator(`[data-meter="${meter}"]`).boundingBox();
    const apart = tip.y >= face.y + face.height || tip.y + tip.height <= face.y
      || tip.x >= face.x + face.width || tip.x + tip.width <= face.x;
    assert.ok(apart, `${bind} tip ${JSON.stringify(tip)} over ${JSON.stringify(face)}`);
  }
  assert.deepEqual(await page.locator('#op-root [title]').count(), 0, 'no browser tips beside the page\'s own');
  await page.close();
});
