import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { launch, openRecorded, openSurface, screenshot } from '../support/browser.mjs';
import { doubleClickKnob, dragKnob, menu, menuHead, menuList, readoutOf } from '../support/surface.mjs';

const MINUS = '\u2212';
let session;
before(async () => { session = await launch(); });
after(async () => { await session.close(); });

const surfaceWithRecorder = () => openRecorded(session.context);

describe('page load', () => {
  test('mounts offline with its bridge, skin and font', async () => {
    const { page, url, requests, errors } = await openSurface(session.context);
    const sv = await page.evaluate(() => Object.keys(window.SV).filter((k) => typeof window.SV[k] === 'function').sort());
    assert.deepEqual(sv, ['addHistory', 'announce', 'assistResult', 'manualNotice', 'onParam', 'rest', 'setAssist', 'setGR', 'setLayout', 'setParam', 'setVU']);
    const root = await page.evaluate(() => {
      const el = document.getElementById('op-root');
      return { skin: el.dataset.skin, onlyChild: el.parentElement.children.length === 1, w: el.offsetWidth, h: el.offsetHeight };
    });
    assert.deepEqual(root, { skin: 'dark', onlyChild: true, w: 1024, h: 512 });
    await page.evaluate(() => document.fonts.ready);
    assert.equal(await page.evaluate(() => document.fonts.check('600 12px "Hanken Grotesk"', 'Kelvane')), true);
    assert.equal(await page.evaluate(() => getComputedStyle(document.body).fontFamily), '"Hanken Grotesk", sans-serif');
    const offPage = requests.filter((r) => r !== url && !r.startsWith('data:') && !r.startsWith('blob:'));
    assert.deepEqual(offPage, []);
    assert.deepEqual(errors, []);
    await screenshot(page, 'surface.png');
    await page.close();
  });

  test('keeps a hook the host installed before the mount', async () => {
    const { page } = await openSurface(session.context, (p) => p.addInitScript(() => {
      window.__early = [];
      window.SV = { onParam: (b, v) => window.__early.push([b, v]) };
    }));
    await page.locator('.ratio-btn', { hasText: '8' }).click();
    assert.deepEqual(await page.evaluate(() => window.__early), [['comp.ratio', '8']]);
    await page.close();
  });

  test('script errors are listed in the error box', async () => {
    const { page } = await openSurface(session.context);
    await page.addScriptTag({ content: 'throw new Error("broken widget")' });
    assert.match(await page.locator('#__bundler_err').textContent(), /\[bundle\] Uncaught Error: broken widget \(.*:1\)/);
    await page.close();
  });
});

describe('knobs', () => {
  test('INPUT GAIN follows the distance from the press point, with a detent at 0', async () => {
    const { page, reports } = await surfaceWithRecorder();
    await dragKnob(page, 'input.gain', [3, 2, 1, 1, -3]);
    assert.deepEqual(await reports.take(), [0.9, 0.6, 0, 0, -0.9].map((v) => ['input.gain', v]));
    assert.equal(await readoutOf(page, 'input.gain').textContent(), MINUS + '0.9');
    await page.close();
  });

  test('THRESH drags outside the knob and stops at 0', async () => {
    const { page, reports } = await surfaceWithRecorder();
    await dragKnob(page, 'comp.threshold', [40, 200, 58.5]); // the last lands on -0.45
    assert.deepEqual(await reports.take(), [-6, 0, 0].map((v) => ['comp.threshold', v]));
    assert.equal(await readoutOf(page, 'comp.threshold').textContent(), '0');
    await page.close();
  });

  test('RELEASE reports AUTO once in the top zone and times again below it', async () => {
    const { page, reports } = await surfaceWithRecorder();
    await dragKnob(page, 'comp.release', [50, 100, 120, 140, 60]);
    const sent = (await reports.take()).map(([, v]) => v);
    assert.equal(sent.filter((v) => v === 'AUTO').length, 1);
    assert.deepEqual(sent.map((v) => typeof v), ['number', 'string', 'number']);
    await dragKnob(page, 'comp.release', [200]);
    assert.deepEqual(await reports.take(), [['comp.release', 'AUTO']]);
    assert.equal(await readoutOf(page, 'comp.release').textContent(), 'AUTO');
    await dragKnob(page, 'comp.release', [-10]);
    assert.deepEqual(await reports.take(), [['comp.release', Math.round(50 * Math.pow(40, 0.9375) * 100) / 100]]);
    await page.close();
  });

  test('double-click sets the default and reports it once', async () => {
    const { page, reports } = await surfaceWithRecorder();
    const cases = [
      ['input.gain', 0, '0'],
      ['comp.threshold', -18, '-18'],
      ['comp.attack', 5, '5.0'],
      ['comp.release', 200, '200'],
      ['sc.hpfilter', 20, 'OFF'],
      ['mix.wetdry', 1, '100%'],
      ['output.gain', 0, '0'],
    ];
    await page.evaluate(() => {
      for (const [b, v] of [['input.gain', 5], ['output.gain', -5], ['comp.threshold', -30], ['comp.attack', 40],
        ['comp.release', 'AUTO'], ['sc.hpfilter', 300], ['mix.wetdry', 0.3]]) window.SV.setParam(b, v);
    });
    for (const [bind, value, text] of cases) {
      await doubleClickKnob(page, bind);
      assert.deepEqual(await reports.take(), [[bind, value]], bind);
      assert.equal(await readoutOf(page, bind).textContent(), text, bind);
    }
    await page.close();
  });

  test('a failing host hook does not stop the knob', async () => {
    const { page } = await openSurface(session.context);
    await page.evaluate(() => { window.SV.onParam = () => { throw new Error('host gone'); }; });
    await dragKnob(page, 'output.gain', [40]);
    assert.equal(await readoutOf(page, 'output.gain').textContent(), '+12.0');
    await page.close();
  });
});

describe('buttons and menus', () => {
  test('ratio buttons report every click, also on the lit one', async () => {
    const { page, reports } = await surfaceWithRecorder();
    for (const r of ['4', '4', '10', '1.5']) await page.locator('.ratio-btn', { hasText: new RegExp(`^${r}$`) }).click();
    assert.deepEqual(await reports.take(), ['4', '4', '10', '1.5'].map((r) => ['comp.ratio', r]));
    assert.deepEqual(await page.locator('.ratio-btn.on').allTextContents(), ['1.5']);
    await page.close();
  });

  test('one menu open at a time: a press outside or Escape closes it', async () => {
    const { page, reports } = await surfaceWithRecorder();
    const openMenus = () => page.locator('.menu:has(.menu-list), .assist-depth:has(.depth-menu)')
      .evaluateAll((els) => els.map((e) => e.dataset.bind));
    await menuHead(page, 'os.live').click();
    assert.deepEqual(await openMenus(), ['os.live']);
    await menuHead(page, 'os.render').click();
    assert.deepEqual(await openMenus(), ['os.render']);
    await menuHead(page, 'vu.ref').click();
    assert.deepEqual(await openMenus(), ['vu.ref']);
    await page.locator('.ratio-btn', { hasText: '8' }).click();
    assert.deepEqual(await openMenus(), []);
    await page.locator('.assist-arrow').click();
    assert.deepEqual(await openMenus(), ['assist.intensity']);
    await page.mouse.click(500, 150);
    assert.deepEqual(await openMenus(), []);
    await menuHead(page, 'os.render').click();
    await page.keyboard.press('Escape');
    assert.deepEqual(await openMenus(), []);
    await menuHead(page, 'vu.ref').click();
    await menuHead(page, 'vu.ref').click();
    assert.deepEqual(await openMenus(), [], 'its own header still closes it');
    assert.deepEqual(await reports.take(), [['comp.ratio', '8']]);
    await page.close();
  });

  test('picking an item sets the header, closes the list and reports the value', async () => {
    const { page, reports } = await surfaceWithRecorder();
    const cases = [
      ['os.live', '8\u00d7', '8\u00d7', '8\u00d7'],
      ['os.render', '128\u00d7', '128\u00d7', '128\u00d7'],
      ['vu.ref', MINUS + '27 dB', -27, MINUS + '27 dB'],
    ];
    for (const [bind, item, value, header] of cases) {
      await menuHead(page, bind).click();
      await menuList(page, bind).getByText(item, { exact: true }).click();
      assert.equal(await menuList(page, bind).count(), 0, bind);
      assert.equal(await menuHead(page, bind).locator('.menu-value').textContent(), header);
      await menuHead(page, bind).click();
      assert.deepEqual(await menuList(page, bind).locator('.current').allTextContents(), [header]);
      await menuHead(page, bind).click();
      assert.deepEqual(await reports.take(), [[bind, value]]);
    }
    await page.close();
  });

  test('GLOBAL box and help buttons', async () => {
    const { page, reports } = await surfaceWithRecorder();
    const globalBox = page.locator('[data-bind="os.global"]');
    await globalBox.click();
    assert.equal(await globalBox.evaluate((e) => e.classList.contains('on')), true);
    await globalBox.locator('.switch-label').click();
    const tips = page.locator('[data-bind="help.tooltips"]');
    await tips.click();
    assert.equal(await tips.evaluate((e) => getComputedStyle(e).color), 'rgb(237, 147, 177)');
    await page.locator('[data-bind="help.manual"]').click();
    assert.deepEqual(await reports.take(), [['os.global', true], ['os.global', false], ['help.tooltips', true], ['help.manual', 1]]);
    assert.deepEqual(await page.locator('.help-btn').evaluateAll((els) => els.map((e) => e.getAttribute('aria-label'))), ['Graph', 'Tooltips', 'Manual']);
    await page.close();
  });
});

describe('manual notice', () => {
  test('the host says why the manual did not open; the notice goes after a while', async () => {
    const { page } = await openSurface(session.context, async (p) => {
      await p.clock.install({ time: 0 });
      await p.clock.pauseAt(1000);
    });
    const notice = page.locator('.notice');
    await page.evaluate(() => window.SV.manualNotice('elsewhere'));
    assert.equal(await notice.count(), 0);
    for (const [reason, text] of [['missing', 'No manual is installed on this system.'],
      ['noViewer', 'No program to open the PDF manual was found.']]) {
      await page.evaluate((r) => window.SV.manualNotice(r), reason);
      assert.equal(await notice.textContent(), text);
    }
    await page.clock.runFor(3900);
    assert.equal(await notice.count(), 1);
    await page.clock.runFor(200);
    assert.equal(await notice.count(), 0);
    await page.close();
  });
});

describe('selection', () => {
  test('a drag across the panel or a double-click on text selects nothing', async () => {
    const { page } = await openSurface(session.context);
    await page.mouse.move(30, 60);
    await page.mouse.down();
    await page.mouse.move(900, 500, { steps: 5 });
    await page.mouse.up();
    await page.locator('.product').dblclick();
    await page.locator('.card-name').first().dblclick();
    assert.equal(await page.evaluate(() => window.getSelection().toString()), '');
    await page.close();
  });
});

describe('host values', () => {
  test('setParam updates the controls and reports nothing', async () => {
    const { page, reports, errors } = await surfaceWithRecorder();
    await page.evaluate(() => {
      const sync = [['input.gain', 3.5], ['output.gain', -12.25], ['comp.threshold', -60], ['comp.attack', 9.96],
        ['comp.release', 'Auto'], ['sc.hpfilter', 120.4], ['mix.wetdry', 0.5], ['comp.ratio', 3], ['os.live', '2\u00d7'],
        ['os.render', '64\u00d7'], ['os.global', true], ['vu.ref', -24], ['skin', 'light'],
        ['input.gain', 'loud'], ['os.live', {}], [undefined, 1], ['nonsense', 2]];
      for (const [b, v] of sync) window.SV.setParam(b, v);
    });
    const readouts = {};
    for (const b of ['input.gain', 'output.gain', 'comp.threshold', 'comp.attack', 'comp.release', 'sc.hpfilter', 'mix.wetdry']) {
      readouts[b] = await readoutOf(page, b).textContent();
    }
    assert.deepEqual(readouts, {
      'input.gain': '+3.5', 'output.gain': MINUS + '12.3', 'comp.threshold': '-48', 'comp.attack': '10.0',
      'comp.release': 'AUTO', 'sc.hpfilter': '120', 'mix.wetdry': '50%',
    });
    assert.deepEqual(await page.locator('.ratio-btn.on').allTextContents(), ['4']);
    assert.equal(await menuHead(page, 'os.live').locator('.menu-value').textContent(), '2\u00d7');
    assert.equal(await menuHead(page, 'os.render').locator('.menu-value').textContent(), '64\u00d7');
    assert.equal(await menuHead(page, 'vu.ref').locator('.menu-value').textContent(), MINUS + '24 dB');
    assert.equal(await page.locator('[data-bind="os.global"].on').count(), 1);
    assert.equal(await page.locator('#op-root').getAttribute('data-skin'), 'dark');
    assert.deepEqual(await reports.take(), []);
    assert.deepEqual(errors, []);
    await page.close();
  });

  test('a host value of 2000 ms shows a full RELEASE arc with AUTO off', async () => {
    const { page } = await openSurface(session.context);
    await page.evaluate(() => window.SV.setParam('comp.release', 2000));
    assert.equal(await readoutOf(page, 'comp.release').textContent(), '2000');
    const unlit = await page.locator('svg[data-bind="comp.release"] rect[fill="#4F4F4F"]').count();
    assert.equal(unlit, 0);
    await page.close();
  });
});

describe('side-chain controls', () => {
  test('source, listen and link report to the host and show what it sets', async () => {
    const { page, reports } = await surfaceWithRecorder();
    await menuHead(page, 'sc.source').click();
    assert.deepEqual(await menuList(page, 'sc.source').locator('.menu-item').allTextContents(), ['INT', 'EXT']);
    await menuList(page, 'sc.source').locator('.menu-item', { hasText: 'EXT' }).click();
    const listen = page.locator('[data-bind="sc.listen"]');
    await listen.click();
    await dragKnob(page, 'sc.link', [-20, -40]);
    const sent = await reports.take();
    assert.deepEqual(sent.slice(0, 2), [['sc.source', 'External'], ['sc.listen', true]]);
    const links = sent.slice(2);
    assert.ok(links.length > 0 && links.every(([bind]) => bind === 'sc.link'), JSON.stringify(sent));
    assert.ok(links.at(-1)[1] < 100, JSON.stringify(links));

    // Listening, the output meter says it carries the side-chain.
    const outTag = page.locator('[data-meter="out"] .vu-tag');
    assert.equal(await outTag.textContent(), 'SC LISTEN');
    await page.evaluate(() => {
      window.SV.setParam('sc.listen', false);
      window.SV.setParam('sc.source', 'Internal');
      window.SV.setParam('sc.link', 35);
    });
    assert.equal(await outTag.textContent(), 'OUTPUT');
    assert.equal(await listen.evaluate((e) => e.classList.contains('on')), false);
    assert.equal(await menuHead(page, 'sc.source').textContent(), 'INT\u25be');
    assert.equal(await readoutOf(page, 'sc.link').textContent(), '35%');
    await page.close();
  });

  test('the host\'s word that the side-chain is silent shows one line until it takes it back', async () => {
    const { page } = await openSurface(session.context);
    const notice = page.locator('.sc-notice');
    assert.equal(await notice.count(), 0);
    await page.evaluate(() => window.SV.setParam('sc.missing', true));
    assert.equal(await notice.textContent(), 'No side-chain signal: route a track to Kelvane\u2019s side-chain input');
    const box = await notice.boundingBox();
    assert.ok(box.height < 24, `one line: ${box.height} px`);
    await screenshot(page, 'surface-sc-missing.png');
    await page.evaluate(() => window.SV.setParam('sc.missing', false));
    assert.equal(await notice.count(), 0);
    await page.close();
  });

  test('every control has a place of its own', async () => {
    const { page } = await openSurface(session.context);
    const boxes = await page.evaluate(() => [...document.querySelectorAll('[data-bind]')]
      .filter((e) => !e.parentElement.closest('[data-bind]'))
      .map((e) => { const r = e.getBoundingClientRect(); return { bind: e.dataset.bind, l: r.left, t: r.top, r: r.right, b: r.bottom }; }));
    assert.ok(boxes.some((b) => b.bind === 'sc.link') && boxes.some((b) => b.bind === 'sc.source'));
    const overlaps = [];
    for (const [i, a] of boxes.entries()) {
      for (const b of boxes.slice(i + 1)) {
        // A knob's dial and its readout are two elements of one control.
        if (a.bind !== b.bind && a.l < b.r && b.l < a.r && a.t < b.b && b.t < a.b) overlaps.push(`${a.bind} / ${b.bind}`);
      }
    }
    assert.deepEqual(overlaps, []);
    await page.close();
  });
});
