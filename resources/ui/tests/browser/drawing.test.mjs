import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { launch, openClockedSurface } from '../support/browser.mjs';
import { pushMeters } from '../support/surface.mjs';

let session;
before(async () => { session = await launch(); });
after(async () => { await session.close(); });

const clockedSurface = () => openClockedSurface(session.context);

test('moving meters change only layer transforms and opacities, and the cards about once a second', async () => {
  const { page } = await clockedSurface();
  await pushMeters(page, 2); // past the first card refresh
  await page.evaluate(() => {
    window.__changes = [];
    new MutationObserver((records) => {
      for (const r of records) {
        const el = r.type === 'characterData' ? r.target.parentElement : r.target;
        window.__changes.push(r.type === 'attributes' ? `${el.getAttribute('class')} @${r.attributeName}` : el.getAttribute('class'));
      }
    }).observe(document.getElementById('op-root'), { subtree: true, attributes: true, childList: true, characterData: true });
  });
  const cdp = await page.context().newCDPSession(page);
  await cdp.send('Performance.enable');
  const layouts = async () => (await cdp.send('Performance.getMetrics')).metrics.find((m) => m.name === 'LayoutCount').value;
  const before = await layouts();
  await pushMeters(page, 10);
  const layoutCount = (await layouts()) - before;
  assert.ok(layoutCount <= 10, `${layoutCount} layouts in 10 s`);
  const changed = new Set(await page.evaluate(() => window.__changes));
  const allowed = ['vu-layer vu-needle @style', 'vu-layer vu-peak @style', 'vu-layer vu-over @style',
    'card-number', 'card-hint', 'card-state', 'card-hint @style', 'card-state @style'];
  assert.deepEqual([...changed].filter((c) => !allowed.includes(c)), []);
  assert.ok(changed.has('vu-layer vu-needle @style') && changed.has('card-number'), [...changed].join());
  await page.close();
});

test('needles sit on their own compositor layers', async () => {
  const { page } = await clockedSurface();
  const layers = await page.locator('.vu-needle').evaluateAll((els) => els.map((e) => getComputedStyle(e).willChange));
  assert.deepEqual(layers, ['transform', 'transform', 'transform']);
  await page.close();
});

test('guidance cards stay blank with no audio or an input below -60 dBFS', async () => {
  const { page } = await clockedSurface();
  const cardTexts = () => page.locator('.card-row').allTextContents();
  const blank = ['', 'MODERATE', ''];
  await page.clock.runFor(3000);
  assert.deepEqual(await cardTexts(), blank, 'no audio yet');
  // 0 VU reference -18 dBFS: -39 VU is -60 dBFS, -38.9 VU just above it
  const cases = [[-39, blank], [-45, blank], [-38.9, null], [-60, blank]];
  for (const [vu, expected] of cases) {
    await page.evaluate((v) => { window.SV.setVU(v, v); window.SV.setGR(0); }, vu);
    await page.clock.runFor(3000);
    const texts = await cardTexts();
    if (expected) assert.deepEqual(texts, expected, `${vu} VU`);
    else assert.match(texts[0], /LOW/, `${vu} VU`);
  }
  await page.close();
});
