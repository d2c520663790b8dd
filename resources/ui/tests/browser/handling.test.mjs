import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { launch, openSurface } from '../support/browser.mjs';
import { dragKnob, entryOf, knobSvg, menuHead, readoutOf, readoutTextOf } from '../support/surface.mjs';

const MINUS = '\u2212';
let session;
before(async () => { session = await launch(); });
after(async () => { await session.close(); });

// A surface on the fake clock recording reports and gestures in one list, in order.
async function recordedSurface() {
  const { page } = await openSurface(session.context, async (p) => {
    await p.clock.install({ time: 0 });
    await p.clock.pauseAt(1000);
  });
  await page.evaluate(() => {
    window.__sent = [];
    window.SV.onParam = (bind, value) => window.__sent.push([bind, value]);
    window.SV.onGesture = (bind, phase) => window.__sent.push([bind, phase === 'begin' ? '<' : '>']);
    window.__wheeled = 0;
    window.addEventListener('wheel', (e) => { window.__wheeled += Math.abs(e.deltaY); }, { capture: true });
  });
  return { page, take: () => page.evaluate(() => window.__sent.splice(0)) };
}

// A press on a knob is a touch for the host: its begin/end pair brackets a drag, and
// a click on the readout is one (empty) pair too.
const TOUCH = (bind) => [[bind, '<'], [bind, '>']];

async function wheelOver(page, locator, notches, shift = false) {
  const box = await locator.boundingBox();
  await page.mouse.move(box.x + box.width / 2, box.y + box.height / 3);
  if (shift) await page.keyboard.down('Shift');
  for (let i = 0; i < Math.abs(notches); i++) {
    const before = await page.evaluate(() => window.__wheeled);
    await page.mouse.wheel(0, notches > 0 ? -100 : 100);
    // The browser hands the event over later: wait until the page has had it.
    await page.waitForFunction((total) => window.__wheeled >= total, before + 100, { polling: 10 });
  }
  if (shift) await page.keyboard.up('Shift');
}

describe('fine adjust', () => {
  test('Shift-drag moves a tenth as far, from wherever Shift goes down', async () => {
    const { page, take } = await recordedSurface();
    await dragKnob(page, 'input.gain', [1]);
    await page.keyboard.down('Shift');
    await dragKnob(page, 'input.gain', [10, 40]);
    await page.keyboard.up('Shift');
    assert.deepEqual(await take(), [['input.gain', '<'], ['input.gain', 0], ['input.gain', '>'],
      ['input.gain', '<'], ['input.gain', 0.3], ['input.gain', 1.2], ['input.gain', '>']]);
    // Shift in the middle of a drag: no jump, then the fine rate
    const { x, y } = await knobSvg(page, 'output.gain').boundingBox().then((b) => ({ x: b.x + 60, y: b.y + 60 }));
    await page.mouse.move(x, y);
    await page.mouse.down();
    await page.mouse.move(x, y - 40);
    await page.keyboard.down('Shift');
    await page.mouse.move(x, y - 41);
    await page.mouse.move(x, y - 81);
    await page.keyboard.up('Shift');
    await page.mouse.up();
    assert.deepEqual(await take(), [['output.gain', '<'], ['output.gain', 12], ['output.gain', 12], ['output.gain', 13.2],
      ['output.gain', '>']]);
    await page.close();
  });
});

describe('wheel', () => {
  test('steps knobs like short drags, Shift finer, one gesture per burst', async () => {
    const { page, take } = await recordedSurface();
    await wheelOver(page, knobSvg(page, 'comp.threshold'), -2);
    await page.clock.runFor(200);
    await wheelOver(page, readoutOf(page, 'comp.threshold'), 1, true);
    assert.deepEqual(await take(), [['comp.threshold', '<'], ['comp.threshold', -19.2], ['comp.threshold', -20.4],
      ['comp.threshold', -20.28]]);
    await page.clock.runFor(500);
    assert.deepEqual(await take(), [['comp.threshold', '>']]);
    assert.equal(await readoutOf(page, 'comp.threshold').textContent(), '-20');
    await page.close();
  });

  test('at the end of the travel nothing is reported', async () => {
    const { page, take } = await recordedSurface();
    await page.evaluate(() => window.SV.setParam('comp.release', 'AUTO'));
    await wheelOver(page, knobSvg(page, 'comp.release'), 3);
    await wheelOver(page, knobSvg(page, 'sc.hpfilter'), -3);
    await page.clock.runFor(1000);
    assert.deepEqual(await take(), []);
    await wheelOver(page, knobSvg(page, 'comp.release'), -1);
    await page.clock.runFor(1000);
    assert.deepEqual(await take(), [['comp.release', '<'], ['comp.release', 1823.81], ['comp.release', '>']]);
    await page.close();
  });

  test('steps menus to the neighbouring item, open or closed', async () => {
    const { page, take } = await recordedSurface();
    await wheelOver(page, menuHead(page, 'os.live'), 2);
    await wheelOver(page, menuHead(page, 'vu.ref'), -1);
    await menuHead(page, 'os.render').click();
    await wheelOver(page, menuHead(page, 'os.render'), 1);
    await wheelOver(page, page.locator('.assist-arrow'), 5);
    await page.clock.runFor(1000);
    assert.deepEqual(await take(), [
      ['os.live', '<'], ['os.live', '8\u00d7'], ['os.live', '16\u00d7'], ['vu.ref', '<'], ['vu.ref', -21],
      ['os.render', '<'], ['os.render', '32\u00d7'], ['assist.intensity', '<'], ['assist.intensity', 'AGGRESSIVE'],
      ['os.live', '>'], ['vu.ref', '>'], ['os.render', '>'], ['assist.intensity', '>']]);
    assert.equal(await menuHead(page, 'vu.ref').locator('.menu-value').textContent(), MINUS + '21 dB');
    await page.close();
  });
});

describe('typed values', () => {
  test('Enter commits with or without the unit, out of range clamps, other text changes nothing', async () => {
    const { page, take } = await recordedSurface();
    const cases = [
      ['comp.threshold', '-24', [-24], '-24'],
      ['comp.threshold', '-30 dB', [-30], '-30'],
      ['comp.threshold', '-99', [-48], '-48'],
      ['comp.threshold', 'loud', [], '-48'],
      ['sc.hpfilter', '0.2k', [200], '200'],
      ['sc.hpfilter', '1.2k', [500], '500'],
      ['comp.release', 'auto', ['AUTO'], 'AUTO'],
      ['mix.wetdry', '40 %', [0.4], '40%'],
      ['input.gain', '-3.25', [-3.25], MINUS + '3.3'],
    ];
    for (const [bind, text, reported, shown] of cases) {
      await readoutOf(page, bind).click();
      await entryOf(page, bind).fill(text);
      await entryOf(page, bind).press('Enter');
      const expected = [...TOUCH(bind), ...(reported.length ? [[bind, '<'], ...reported.map((v) => [bind, v]), [bind, '>']] : [])];
      assert.deepEqual(await take(), expected, `${bind} "${text}"`);
      assert.equal(await entryOf(page, bind).count(), 0);
      assert.equal(await readoutOf(page, bind).textContent(), shown, `${bind} "${text}"`);
    }
    await page.close();
  });

  test('the field opens on the value, holds the keyboard only while open, and Escape cancels', async () => {
    const { page, take } = await recordedSurface();
    await readoutOf(page, 'output.gain').click();
    const field = entryOf(page, 'output.gain');
    assert.equal(await field.inputValue(), '0');
    assert.equal(await field.evaluate((e) => e === document.activeElement), true);
    await page.keyboard.type('6');
    await page.keyboard.press('Escape');
    assert.equal(await field.count(), 0);
    assert.equal(await page.evaluate(() => document.activeElement === document.body), true);
    await readoutOf(page, 'comp.attack').click();
    await page.mouse.click(500, 20); // elsewhere: cancels too
    assert.equal(await entryOf(page, 'comp.attack').count(), 0);
    assert.deepEqual(await take(), [...TOUCH('output.gain'), ...TOUCH('comp.attack')]);
    assert.equal(await readoutTextOf(page, 'output.gain').textContent(), '0dB');
    await page.close();
  });

  test('a drag that starts on the readout moves the knob and opens no field', async () => {
    const { page, take } = await recordedSurface();
    const box = await readoutOf(page, 'comp.threshold').boundingBox();
    await page.mouse.move(box.x + box.width / 2, box.y + box.height / 2);
    await page.mouse.down();
    await page.mouse.move(box.x + box.width / 2, box.y + box.height / 2 - 40);
    await page.mouse.up();
    assert.deepEqual(await take(), [['comp.threshold', '<'], ['comp.threshold', -6], ['comp.threshold', '>']]);
    assert.equal(await entryOf(page, 'comp.threshold').count(), 0);
    await page.close();
  });
});

test('readouts carry their units', async () => {
  const { page } = await recordedSurface();
  await page.evaluate(() => {
    for (const [b, v] of [['input.gain', 2.5], ['comp.threshold', -24], ['comp.attack', 12], ['comp.release', 300],
      ['sc.hpfilter', 80], ['mix.wetdry', 0.8]]) window.SV.setParam(b, v);
  });
  const shown = {};
  for (const b of ['input.gain', 'output.gain', 'comp.threshold', 'comp.attack', 'comp.release', 'sc.hpfilter', 'mix.wetdry']) {
    shown[b] = await readoutTextOf(page, b).textContent();
  }
  assert.deepEqual(shown, {
    'input.gain': '+2.5dB', 'output.gain': '0dB', 'comp.threshold': '-24dB', 'comp.attack': '12ms', 'comp.release': '300ms',
    'sc.hpfilter': '80Hz', 'mix.wetdry': '80%',
  });
  await page.evaluate(() => { window.SV.setParam('sc.hpfilter', 20); window.SV.setParam('comp.release', 'AUTO'); });
  assert.deepEqual([await readoutTextOf(page, 'sc.hpfilter').textContent(), await readoutTextOf(page, 'comp.release').textContent()],
    ['OFF', 'AUTO']);
  await page.close();
});
