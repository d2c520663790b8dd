import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { launch, openSurface } from '../support/browser.mjs';
import { hostLayout } from '../support/hostLayout.mjs';
import { doubleClickKnob, dragKnob, entryOf, knobSvg, menuHead, menuList, readoutOf } from '../support/surface.mjs';

let session;
before(async () => { session = await launch(); });
after(async () => { await session.close(); });

// A surface with a fake native backend, as the web view helper installs it, that
// records every event the page emits.
async function hostedSurface(beforeLoad) {
  return openSurface(session.context, async (p) => {
    await p.addInitScript(() => {
      window.__events = [];
      window.__JUCE__ = { backend: { emitEvent: (id, payload) => window.__events.push([id, payload]) } };
    });
    if (beforeLoad) await beforeLoad(p);
  });
}

// Records reports and gestures in one ordered log, as the editor's hook would emit them.
async function recordBridge(page) {
  await page.evaluate(() => {
    window.__log = [];
    window.SV.onParam = (bind, value) => window.__log.push([bind, value]);
    window.SV.onGesture = (bind, phase) => window.__log.push([bind, phase]);
  });
  return { take: () => page.evaluate(() => window.__log.splice(0)) };
}

const announcements = (page) => page.evaluate(() => window.__events.filter(([id]) => id === 'svready').length);

describe('announcement', () => {
  test('the page announces itself once, and again when the host asks', async () => {
    const { page } = await hostedSurface();
    assert.equal(await announcements(page), 1);
    await page.waitForTimeout(300);
    assert.equal(await announcements(page), 1);
    await page.evaluate(() => window.SV.announce());
    assert.equal(await announcements(page), 2);
    await page.close();
  });
});

describe('keyboard', () => {
  // The host hands the web view the keyboard only between these two events.
  const keyboardEvents = (page) => page.evaluate(() =>
    window.__events.splice(0).filter(([id]) => id === 'svkeyboard').map(([, p]) => p.wanted));

  test('the page asks for the keyboard only while a typed value is being edited', async () => {
    const { page } = await hostedSurface();
    await dragKnob(page, 'comp.threshold', [-20]);
    await menuHead(page, 'os.live').click();
    await page.keyboard.press('Escape');
    assert.deepEqual(await keyboardEvents(page), [], 'knobs and menus leave the keyboard to the host');

    const closings = [
      ['Enter', async () => { await entryOf(page, 'output.gain').fill('3'); await entryOf(page, 'output.gain').press('Enter'); }],
      ['Escape', () => page.keyboard.press('Escape')],
      ['a click elsewhere', () => page.mouse.click(500, 20)],
    ];
    for (const [how, close] of closings) {
      await readoutOf(page, 'output.gain').click();
      assert.equal(await entryOf(page, 'output.gain').count(), 1);
      assert.deepEqual(await keyboardEvents(page), [true], `${how}: the open field asks for the keyboard`);
      await close();
      assert.equal(await entryOf(page, 'output.gain').count(), 0);
      assert.deepEqual(await keyboardEvents(page), [false], `${how}: the closed field gives it back`);
    }
    await page.close();
  });
});

describe('layout', () => {
  test('the host\'s ranges, defaults and choices replace the page\'s own', async () => {
    const { page } = await hostedSurface();
    const log = await recordBridge(page);
    const layout = hostLayout();
    Object.assign(layout.threshold, { min: -60, def: -30 });
    layout.ratio.choices = ['2', '3', '6'];
    await page.evaluate((l) => window.SV.setLayout(l), layout);
    await page.evaluate(() => window.SV.setParam('comp.threshold', -55));
    assert.equal(await readoutOf(page, 'comp.threshold').textContent(), '-55');
    await doubleClickKnob(page, 'comp.threshold');
    assert.deepEqual((await log.take()).filter(([, v]) => typeof v === 'number'), [['comp.threshold', -30]]);
    assert.deepEqual(await page.locator('.ratio-btn').allTextContents(), ['2', '3', '6']);
    await page.close();
  });
});

describe('gestures', () => {
  test('a drag is one gesture around its reports', async () => {
    const { page } = await hostedSurface();
    const log = await recordBridge(page);
    await dragKnob(page, 'input.gain', [3, 2]);
    assert.deepEqual(await log.take(), [['input.gain', 'begin'], ['input.gain', 0.9], ['input.gain', 0.6], ['input.gain', 'end']]);
    await page.close();
  });

  test('a reset, a ratio click, a switch and a menu pick are one gesture each', async () => {
    const { page } = await hostedSurface();
    const log = await recordBridge(page);
    await doubleClickKnob(page, 'comp.threshold');
    const reset = await log.take();
    // The two presses of a double click are empty gestures; the reset is the last one.
    assert.deepEqual(reset.slice(-3), [['comp.threshold', 'begin'], ['comp.threshold', -18], ['comp.threshold', 'end']]);
    assert.equal(reset.filter(([, p]) => p === 'begin').length, reset.filter(([, p]) => p === 'end').length);

    await page.locator('.ratio-btn', { hasText: '8' }).click();
    assert.deepEqual(await log.take(), [['comp.ratio', 'begin'], ['comp.ratio', '8'], ['comp.ratio', 'end']]);

    await page.locator('[data-bind="os.global"]').click();
    assert.deepEqual(await log.take(), [['os.global', 'begin'], ['os.global', true], ['os.global', 'end']]);

    await menuHead(page, 'os.live').click();
    await menuList(page, 'os.live').locator('.os-item', { hasText: '8\u00d7' }).click();
    assert.deepEqual(await log.take(), [['os.live', 'begin'], ['os.live', '8\u00d7'], ['os.live', 'end']]);
    await page.close();
  });

  test('an ASSIST glide holds each assisted knob in one gesture', async () => {
    const { page } = await hostedSurface(async (p) => {
      await p.clock.install({ time: 0 });
      await p.clock.pauseAt(1000);
    });
    const log = await recordBridge(page);
    await page.locator('[data-bind="assist"]').click();
    await page.clock.runFor(3200 + 250 + 400);
    const binds = ['input.gain', 'comp.threshold', 'output.gain'];
    const entries = await log.take();
    assert.deepEqual(entries.slice(0, 4), [['assist.run', 1], ...binds.map((b) => [b, 'begin'])]);
    for (const bind of binds) {
      const mine = entries.filter(([b]) => b === bind).map(([, v]) => v);
      assert.equal(mine.length, 3, bind);
      assert.equal(mine[0], 'begin');
      assert.equal(typeof mine[1], 'number');
      assert.equal(mine[2], 'end');
    }
    await page.close();
  });
});

describe('host values', () => {
  test('wait while their knob is held and show on release', async () => {
    const { page } = await hostedSurface();
    await recordBridge(page);
    const knob = await knobSvg(page, 'output.gain').boundingBox();
    // On the ring: a click on the readout in the middle would open its typed-value field.
    await page.mouse.move(knob.x + knob.width / 2, knob.y + knob.height * 0.15);
    await page.mouse.down();
    await page.evaluate(() => window.SV.setParam('output.gain', 5));
    await page.evaluate(() => window.SV.setParam('input.gain', -2));
    assert.equal(await readoutOf(page, 'output.gain').textContent(), '0');
    assert.equal(await readoutOf(page, 'input.gain').textContent(), '\u22122.0');
    await page.mouse.up();
    assert.equal(await readoutOf(page, 'output.gain').textContent(), '+5.0');
    await page.close();
  });

  test('a value the page reports after a held host value wins', async () => {
    const { page } = await hostedSurface();
    await recordBridge(page);
    const knob = await knobSvg(page, 'output.gain').boundingBox();
    const x = knob.x + knob.width / 2, y = knob.y + knob.height / 2;
    await page.mouse.move(x, y);
    await page.mouse.down();
    await page.evaluate(() => window.SV.setParam('output.gain', 5));
    await page.mouse.move(x, y - 10);
    await page.mouse.up();
    assert.equal(await readoutOf(page, 'output.gain').textContent(), '+3.0');
    await page.close();
  });
});

// Counts the page's running intervals, as its meter clock is one.
async function countIntervals(p) {
  await p.addInitScript(() => {
    const live = new Set();
    window.__liveIntervals = live;
    const set = window.setInterval.bind(window), clear = window.clearInterval.bind(window);
    window.setInterval = (...args) => { const id = set(...args); live.add(id); return id; };
    window.clearInterval = (id) => { live.delete(id); clear(id); };
  });
}

const liveIntervals = (page) => page.evaluate(() => window.__liveIntervals.size);

describe('hidden page', () => {
  test('runs no timer of its own while hidden and resumes when shown', async () => {
    const { page } = await hostedSurface(async (p) => {
      await p.addInitScript(() => {
        window.__hidden = false;
        Object.defineProperty(document, 'hidden', { get: () => window.__hidden });
      });
      await countIntervals(p);
    });
    const flip = (hidden) => page.evaluate((h) => {
      window.__hidden = h;
      document.dispatchEvent(new Event('visibilitychange'));
    }, hidden);
    assert.equal(await liveIntervals(page), 1);
    await flip(true);
    assert.equal(await liveIntervals(page), 0);
    await flip(false);
    assert.equal(await liveIntervals(page), 1);
    await flip(false);
    assert.equal(await liveIntervals(page), 1);
    await page.close();
  });

  test('put to rest by the host, runs no timer until the host asks it to announce itself', async () => {
    const { page } = await hostedSurface(countIntervals);
    await page.evaluate(() => window.SV.rest());
    await page.evaluate(() => window.SV.rest());
    assert.equal(await liveIntervals(page), 0);
    assert.equal(await announcements(page), 1);
    await page.evaluate(() => window.SV.announce());
    assert.equal(await liveIntervals(page), 1);
    assert.equal(await announcements(page), 2);
    await page.close();
  });
});
