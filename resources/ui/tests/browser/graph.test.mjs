import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { launch, openClockedSurface, recordReports, SCREENSHOT_DIR } from '../support/browser.mjs';
import { pushMeters } from '../support/surface.mjs';
import { curvePoint, staticOutputDb } from '../../src/transfer.js';
import { mkdirSync } from 'node:fs';
import { join } from 'node:path';

let session;
before(async () => { session = await launch(); });
after(async () => { await session.close(); });

const clockedSurface = () => openClockedSurface(session.context);

const historyImage = (page) => page.locator('canvas.graph-history').evaluate((c) => c.toDataURL());

test('the graph switch opens a canvas that follows the meters, is reported, and the host can set it', async () => {
  const { page } = await clockedSurface();
  const reports = await recordReports(page);
  assert.equal(await page.locator('.graph-panel').count(), 0);
  await page.locator('[data-bind="view.graph"]').click();
  assert.deepEqual(await reports.take(), [['view.graph', true]]);
  await pushMeters(page, 1);
  const first = await historyImage(page);
  await pushMeters(page, 1);
  assert.notEqual(await historyImage(page), first, 'the history scrolls with the meters');
  await page.locator('[data-bind="view.graph"]').click();
  assert.deepEqual(await reports.take(), [['view.graph', false]]);
  assert.equal(await page.locator('.graph-panel').count(), 0);
  await page.evaluate(() => window.SV.setParam('view.graph', true));
  assert.equal(await page.locator('canvas.graph-history').count(), 1);
  assert.deepEqual(await reports.take(), []);
  await page.close();
});

test('with the graph open and frames arriving, the page lays out at most once a second', async () => {
  const { page } = await clockedSurface();
  await page.evaluate(() => window.SV.setParam('view.graph', true));
  await pushMeters(page, 2, true); // past the first card refresh
  const cdp = await page.context().newCDPSession(page);
  await cdp.send('Performance.enable');
  const layouts = async () => (await cdp.send('Performance.getMetrics')).metrics.find((m) => m.name === 'LayoutCount').value;
  const before = await layouts();
  const image = await historyImage(page);
  await pushMeters(page, 10, true);
  const layoutCount = (await layouts()) - before;
  console.log(`graph open: ${layoutCount} layouts in 10 s`);
  assert.ok(layoutCount <= 10, `${layoutCount} layouts in 10 s`);
  assert.notEqual(await historyImage(page), image);
  await page.close();
});

// The history canvas's pixels, and its plot's left edge in them.
const historyPixels = (page) => page.locator('canvas.graph-history').evaluate((c) => ({
  width: c.width, data: Array.from(c.getContext('2d').getImageData(0, 0, c.width, c.height).data),
}));
const PLOT_LEFT = 30;

test('the scrolled history is the picture the panel draws whole from the same frames', async () => {
  const { page } = await clockedSurface();
  await page.evaluate(() => window.SV.setParam('view.graph', true));
  for (const [size, other] of [[100, 125], [150, 100]]) {
    await page.evaluate((n) => window.SV.setParam('ui.size', n), size);
    await pushMeters(page, 4, true);
    await page.clock.runFor(300); // every frame drawn
    const scrolled = await historyPixels(page);
    for (const n of [other, size]) {
      await page.evaluate((to) => window.SV.setParam('ui.size', to), n);
      await page.clock.runFor(100);
    }
    const whole = await historyPixels(page);
    // The first column joins its output line to a frame no longer kept: it may differ.
    const firstColumns = Math.ceil(((PLOT_LEFT + 3) * size) / 100);
    const differing = new Set();
    for (let i = 0; i < whole.data.length; i++) {
      const x = (i >> 2) % whole.width;
      if (whole.data[i] !== scrolled.data[i] && x >= firstColumns) differing.add(x);
    }
    assert.equal(differing.size, 0, `${size} %: columns ${[...differing].slice(0, 8)} differ`);
  }
  await page.close();
});

// Input level to output level (dB) for a 6 dB knee, worked out by hand from the law:
// unchanged below the knee, 1/ratio above it, (over + 3)^2 (1/ratio - 1) / 12 across it.
const LAWS = [
  { threshold: -18, ratio: '4', points: [[-40, -40], [-18, -18.5625], [-6, -15], [0, -13.5]] },
  { threshold: -30, ratio: '10', points: [[-50, -50], [-30, -30.675], [-20, -29], [0, -27]] },
];

// Whether the curve's colour is at a point of the curve canvas (CSS pixels) or a pixel next to it.
const curveAt = (page, { x, y }) => page.locator('canvas.graph-curve').evaluate((canvas, [px, py]) => {
  const scale = canvas.width / canvas.clientWidth;
  const data = canvas.getContext('2d').getImageData(Math.round(px * scale) - 1, Math.round(py * scale) - 1, 3, 3).data;
  for (let i = 0; i < data.length; i += 4)
    if (data[i] > 180 && data[i + 1] < 170 && data[i + 2] > 120 && data[i + 3] > 200) return true;
  return false;
}, [x, y]);

test('the transfer curve follows the static law of the threshold and ratio it is sent', async () => {
  const { page } = await clockedSurface();
  await page.evaluate(() => {
    window.SV.setParam('view.graph', true);
    window.SV.addHistory([-120, -120, 0]); // silence: no operating point over the curve
  });
  for (const law of LAWS) {
    await page.evaluate(({ threshold, ratio }) => {
      window.SV.setParam('comp.threshold', threshold);
      window.SV.setParam('comp.ratio', ratio);
    }, law);
    await page.clock.runFor(200); // the curve is drawn every other tick
    for (const [input, output] of law.points) {
      assert.ok(await curveAt(page, curvePoint(input, output)), `${law.threshold} dB ${law.ratio}:1, ${input} dB in`);
      if (output < input - 3)
        assert.ok(!(await curveAt(page, curvePoint(input, input))), `${law.threshold} dB ${law.ratio}:1, ${input} dB in is reduced`);
    }
  }
  await page.close();
});

// Whether the operating point's white is at a point of the curve canvas (CSS pixels).
const pointAt = (page, { x, y }) => page.locator('canvas.graph-curve').evaluate((canvas, [px, py]) => {
  const scale = canvas.width / canvas.clientWidth;
  const [r, g, b] = canvas.getContext('2d').getImageData(Math.round(px * scale), Math.round(py * scale), 1, 1).data;
  return r > 240 && g > 240 && b > 240;
}, [x, y]);

test('the operating point moves along the curve and leaves the curve whole where it was', async () => {
  const { page } = await clockedSurface();
  await page.evaluate(() => window.SV.setParam('view.graph', true));
  const at = (db) => curvePoint(db, staticOutputDb(db, -18, 4));
  for (const size of [100, 150]) {
    await page.evaluate((n) => window.SV.setParam('ui.size', n), size);
    let last = null;
    for (const level of [-6, -30, -6]) {
      await page.evaluate((db) => window.SV.addHistory([db, db, 0]), level);
      await page.clock.runFor(200); // the curve is drawn every other tick
      assert.ok(await pointAt(page, at(level)), `${size} %: the point at ${level} dB`);
      if (last !== null) {
        assert.ok(!(await pointAt(page, at(last))), `${size} %: nothing left at ${last} dB`);
        assert.ok(await curveAt(page, at(last)), `${size} %: the curve through ${last} dB again`);
      }
      last = level;
    }
  }
  await page.close();
});

test('the open panel at 100 % and 200 %', async () => {
  const { page } = await clockedSurface();
  mkdirSync(SCREENSHOT_DIR, { recursive: true });
  await page.setViewportSize({ width: 2200, height: 1600 });
  await page.evaluate(() => window.SV.setParam('view.graph', true));
  for (const size of [100, 200]) {
    await page.evaluate((n) => window.SV.setParam('ui.size', n), size);
    await pushMeters(page, 3, true);
    const box = await page.locator('.graph-panel').boundingBox();
    assert.deepEqual([Math.round(box.width), Math.round(box.height)], [1024 * size / 100, 200 * size / 100]);
    await page.locator('#wrap').screenshot({ path: join(SCREENSHOT_DIR, `graph-${size}.png`) });
  }
  await page.close();
});
