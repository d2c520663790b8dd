import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { launch, openSurface, recordReports, screenshot } from '../support/browser.mjs';
import { assistLabel, dragKnob, haloOpacities, needleAngles, pressKnob, readoutOf } from '../support/surface.mjs';

const MINUS = '\u2212';
let session;
before(async () => { session = await launch(); });
after(async () => { await session.close(); });

// A surface on the browser's fake clock, paused so that only runFor moves
// it, with the host's hook recorded.
async function clockedSurface() {
  const opened = await openSurface(session.context, async (p) => {
    await p.clock.install({ time: 0 });
    await p.clock.pauseAt(1000);
  });
  return { ...opened, reports: await recordReports(opened.page) };
}

const assistButton = (page) => page.locator('[data-bind="assist"]');
const guidanceOpacity = (page) => page.locator('.guidance').evaluate((e) => e.style.opacity);

// ASSIST without a host: listen 3.2 s, then glide to the demonstration result.
async function runDemoAssist(page, reports) {
  await assistButton(page).click();
  assert.deepEqual(await reports.take(), [['assist.run', 1]]);
  await page.clock.runFor(3200 + 250);
  await page.clock.runFor(400);
  return reports.take();
}

describe('ASSIST', () => {
  test('without a host it pulses, then glides to the demonstration result and reports it once', async () => {
    const { page, reports } = await clockedSurface();
    await assistButton(page).click();
    assert.deepEqual(await reports.take(), [['assist.run', 1]]);
    const dots = [];
    for (let i = 0; i < 6; i++) {
      await page.clock.runFor(150);
      assert.equal(await assistLabel(page), 'LISTENING\u2026');
      dots.push(await page.locator('.assist-dot').evaluate((e) => Number(e.style.opacity)));
    }
    assert.ok(Math.max(...dots) - Math.min(...dots) > 0.3, `pulsing dot: ${dots}`);
    await page.clock.runFor(3200 - 900 + 250); // half-way through the glide
    assert.equal(await assistLabel(page), 'LISTENING\u2026');
    assert.deepEqual(await reports.take(), []);
    const midway = await readoutOf(page, 'output.gain').textContent();
    assert.notEqual(midway, '+6.8');
    await page.clock.runFor(400);
    assert.equal(await assistLabel(page), 'ASSIST \u2713');
    assert.deepEqual(await reports.take(), [['input.gain', 3], ['comp.threshold', -4.65], ['output.gain', 6.8]]);
    assert.deepEqual(await Promise.all(['input.gain', 'comp.threshold', 'output.gain'].map((b) => readoutOf(page, b).textContent())),
      ['+3.0', '-5', '+6.8']);
    assert.deepEqual(await haloOpacities(page), [1, 1, 1]);
    await page.clock.runFor(5000);
    assert.deepEqual(await reports.take(), []);
    await page.close();
  });

  test('with live meters and no answer it gives up after 20 s without a report', async () => {
    const { page, reports } = await clockedSurface();
    await page.evaluate(() => window.SV.setVU(-3, -4));
    await assistButton(page).click();
    await page.clock.runFor(19900);
    assert.equal(await assistLabel(page), 'LISTENING\u2026');
    await page.clock.runFor(200);
    assert.equal(await assistLabel(page), 'ASSIST');
    await page.clock.runFor(1000);
    assert.deepEqual(await reports.take(), [['assist.run', 1]]);
    await page.close();
  });

  test('a failed pass shows its reason above the button for a few seconds; a new press clears it', async () => {
    const { page, reports } = await clockedSurface();
    const note = page.locator('.assist-note');
    await page.evaluate(() => window.SV.setVU(-3, -4));
    await assistButton(page).click();
    await page.clock.runFor(1000);
    await page.evaluate(() => window.SV.setAssist('idle', 'clipped input: peak 0.00 dBFS (limit -0.01)'));
    assert.equal(await assistLabel(page), 'ASSIST');
    assert.equal(await note.textContent(), 'clipped input: peak 0.00 dBFS (limit -0.01)');
    assert.equal(await note.evaluate((e) => getComputedStyle(e).textTransform), 'uppercase');
    const [noteBox, buttonBox] = await Promise.all([note.boundingBox(), assistButton(page).boundingBox()]);
    assert.ok(noteBox.y + noteBox.height <= buttonBox.y, 'above the button');
    await screenshot(page, 'assist-failure.png');
    await page.clock.runFor(4000);
    assert.equal(await note.count(), 1);
    await page.clock.runFor(1100);
    assert.equal(await note.count(), 0);

    await page.evaluate(() => window.SV.setAssist('idle', 'no audio arrived'));
    assert.equal(await note.textContent(), 'no audio arrived');
    await assistButton(page).click();
    assert.equal(await note.count(), 0);
    assert.deepEqual(await reports.take(), [['assist.run', 1], ['assist.run', 1]]);
    await page.close();
  });

  test('a host result while listening glides there; while idle or set it changes nothing', async () => {
    const { page, reports } = await clockedSurface();
    const result = () => window.SV.assistResult({ inputGain: 1.5, threshold: null, 'comp.threshold': -20, outputGain: -2 });
    await page.evaluate(result);
    await page.clock.runFor(1000);
    assert.equal(await readoutOf(page, 'input.gain').textContent(), '0');
    await page.evaluate(() => window.SV.setGR(3));
    await assistButton(page).click();
    await page.evaluate(result);
    await page.clock.runFor(600);
    assert.deepEqual(await reports.take(), [['assist.run', 1], ['input.gain', 1.5], ['comp.threshold', -20], ['output.gain', -2]]);
    await page.evaluate(() => window.SV.assistResult({ inputGain: 9, threshold: -30, outputGain: 9 }));
    await page.clock.runFor(1000);
    assert.equal(await readoutOf(page, 'input.gain').textContent(), '+1.5');
    assert.deepEqual(await reports.take(), []);
    await page.close();
  });

  test('cancelling while listening reports the cancel and arms nothing', async () => {
    const { page, reports } = await clockedSurface();
    await assistButton(page).click();
    await page.clock.runFor(1000);
    await assistButton(page).click();
    assert.equal(await assistLabel(page), 'ASSIST');
    await page.clock.runFor(5000);
    assert.deepEqual(await reports.take(), [['assist.run', 1], ['assist.cancel', 1]]);
    assert.equal(await readoutOf(page, 'input.gain').textContent(), '0');
    await page.close();
  });

  test('cancelling during the glide puts the knobs back and reports only the cancel', async () => {
    const { page, reports } = await clockedSurface();
    await assistButton(page).click();
    await page.clock.runFor(3200 + 250);
    assert.notEqual(await readoutOf(page, 'output.gain').textContent(), '0');
    await assistButton(page).click();
    await page.clock.runFor(1000);
    assert.equal(await assistLabel(page), 'ASSIST');
    assert.deepEqual(await Promise.all(['input.gain', 'comp.threshold', 'output.gain'].map((b) => readoutOf(page, b).textContent())),
      ['0', '-18', '0']);
    assert.deepEqual(await reports.take(), [['assist.run', 1], ['assist.cancel', 1]]);
    await page.close();
  });

  test('touching ATTACK keeps the result fresh; touching INPUT GAIN hands it back', async () => {
    const { page, reports } = await clockedSurface();
    await runDemoAssist(page, reports);
    await dragKnob(page, 'comp.attack', [5]);
    await page.clock.runFor(100);
    assert.deepEqual(await haloOpacities(page), [1, 1, 1]);
    assert.equal(await guidanceOpacity(page), '1');
    await pressKnob(page, 'input.gain');
    await page.clock.runFor(100);
    assert.deepEqual(await haloOpacities(page), [0, 0, 0]);
    assert.equal(await guidanceOpacity(page), '0.55');
    await reports.take();
    await assistButton(page).click();
    assert.equal(await assistLabel(page), 'ASSIST');
    assert.equal(await guidanceOpacity(page), '1');
    assert.equal(await readoutOf(page, 'input.gain').textContent(), '+3.0');
    assert.deepEqual(await reports.take(), []);
    await page.close();
  });

  test('the depth menu closes the other menus and sets the REDUCTION card', async () => {
    const { page, reports } = await clockedSurface();
    await page.locator('.menu[data-bind="os.live"] .menu-head').click();
    await page.locator('.menu[data-bind="vu.ref"] .menu-head').click();
    await page.locator('.assist-arrow').click();
    assert.equal(await page.locator('.menu-list').count(), 0);
    await page.locator('.depth-item', { hasText: 'AGGRESSIVE' }).click();
    assert.equal(await page.locator('.depth-menu').count(), 0);
    assert.deepEqual(await reports.take(), [['assist.intensity', 'AGGRESSIVE']]);
    assert.equal(await page.locator('.card').nth(1).locator('.card-state').textContent(), 'AGGRESSIVE');
    await page.close();
  });
});

describe('meters', () => {
  test('live readings settle the needles; the sign of GR does not matter', async () => {
    const { page } = await clockedSurface();
    await page.evaluate(() => { window.SV.setVU(3, -25); window.SV.setGR(-4.5); });
    await page.clock.runFor(5000);
    const [inAngle, grFromNegative, outAngle] = await needleAngles(page);
    assert.deepEqual([inAngle, outAngle], [39, -40]);
    await page.evaluate(() => window.SV.setGR(4.5));
    await page.clock.runFor(5000);
    const [, grFromPositive] = await needleAngles(page);
    assert.equal(grFromPositive, grFromNegative);
    assert.equal(grFromNegative, 8.94); // 4.5 dB on the GR scale
    await page.close();
  });

  test('each face has gradient ids of its own', async () => {
    const { page } = await clockedSurface();
    const ids = await page.locator('.vu linearGradient').evaluateAll((els) => els.map((e) => e.id));
    assert.equal(ids.length, 6);
    assert.equal(new Set(ids).size, 6);
    assert.ok(ids.every((id) => /^vf[0-9a-z]{6}(bezel|glass)$/.test(id)), ids.join());
    await page.close();
  });

  test('the demonstration swings the needles until the first reading', async () => {
    const { page } = await clockedSurface();
    await page.clock.runFor(1000);
    const first = await needleAngles(page);
    await page.clock.runFor(2000);
    const second = await needleAngles(page);
    assert.ok(first.every((a, i) => a !== second[i]), `${first} / ${second}`);
    await page.evaluate(() => window.SV.setGR(2));
    await page.clock.runFor(5000);
    const held = await needleAngles(page);
    await page.clock.runFor(2000);
    assert.deepEqual(await needleAngles(page), held);
    await page.close();
  });
});

describe('screenshots', () => {
  test('demonstration and live surfaces', async () => {
    const demo = await clockedSurface();
    await demo.page.evaluate(() => document.fonts.ready);
    await demo.page.clock.runFor(2000);
    await screenshot(demo.page, 'surface-demo.png');
    await demo.page.close();

    const live = await clockedSurface();
    await live.page.evaluate(() => {
      const sv = window.SV;
      for (const [b, v] of [['input.gain', 2.5], ['comp.threshold', -24], ['comp.attack', 12], ['comp.release', 'AUTO'],
        ['sc.hpfilter', 80], ['mix.wetdry', 0.8], ['comp.ratio', '8'], ['os.global', true], ['output.gain', 3.1]]) sv.setParam(b, v);
      sv.setVU(0.3, -0.4);
      sv.setGR(4.2);
    });
    await live.page.evaluate(() => document.fonts.ready);
    await live.page.clock.runFor(3000);
    const cards = await live.page.locator('.card-number').allTextContents();
    assert.deepEqual(cards, ['+0.3', MINUS + '4.2', MINUS + '0.4']);
    await screenshot(live.page, 'surface-live.png');
    await live.page.close();
  });
});
