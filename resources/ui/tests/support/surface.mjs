// Ways a user reaches the surface's controls, for the browser tests.

export const knobSvg = (page, bind) => page.locator(`svg[data-bind="${bind}"], [data-bind="${bind}"] svg`).first();
const knobOf = (page, bind) => page.locator(`.knob:has(svg[data-bind="${bind}"]), [data-bind="${bind}"] .knob`).first();
// The readout's number (or AUTO, OFF), its unit, and the field a click on it opens.
export const readoutOf = (page, bind) => knobOf(page, bind).locator('.knob-value');
export const readoutTextOf = (page, bind) => knobOf(page, bind).locator('.knob-readout');
export const entryOf = (page, bind) => knobOf(page, bind).locator('.knob-entry');

async function centreOf(locator) {
  const box = await locator.boundingBox();
  return { x: box.x + box.width / 2, y: box.y + box.height / 2 };
}

// Presses a knob and moves the mouse to each offset in turn (upwards
// positive, in pixels from the press point), then lets go.
export async function dragKnob(page, bind, offsets) {
  const { x, y } = await centreOf(knobSvg(page, bind));
  await page.mouse.move(x, y);
  await page.mouse.down();
  for (const dy of offsets) await page.mouse.move(x, y - dy);
  await page.mouse.up();
}

export async function doubleClickKnob(page, bind) {
  const { x, y } = await centreOf(knobSvg(page, bind));
  await page.mouse.dblclick(x, y);
}

export const menu = (page, bind) => page.locator(`.menu[data-bind="${bind}"]`);
export const menuHead = (page, bind) => menu(page, bind).locator('.menu-head');
export const menuList = (page, bind) => menu(page, bind).locator('.menu-list');

// Needle angles of the IN, GR and OUT faces, in degrees.
export const needleAngles = (page) =>
  page.locator('.vu-needle').evaluateAll((els) => els.map((e) => parseFloat(e.style.transform.slice('rotate('.length))));

// Opacity of the assist halo on each of INPUT GAIN, THRESH and OUTPUT GAIN.
export const haloOpacities = (page) =>
  page.locator('svg[data-bind] g[opacity]').evaluateAll((els) => els.map((e) => Number(e.getAttribute('opacity'))));

export const assistLabel = (page) => page.locator('.assist-label').textContent();

export async function pressKnob(page, bind) {
  await dragKnob(page, bind, []);
}

// Meter readings as the editor sends them during playback, 30 a second, moving; with
// `frames`, three history frames each, as the editor drains them.
export async function pushMeters(page, seconds, frames = false) {
  for (let n = 0; n < seconds * 30; n++) {
    await page.evaluate(([t, withFrames]) => {
      window.SV.setVU(-2 + 3 * Math.sin(5.1 * t), -3 + 2.5 * Math.sin(4.3 * t + 1));
      window.SV.setGR(4 + 3 * Math.sin(3.7 * t));
      if (withFrames) {
        const frame = (k) => [-20 + 8 * Math.sin(5 * t + k), -24 + 4 * Math.sin(5 * t + k), 3 + 3 * Math.sin(5 * t + k)];
        window.SV.addHistory([...frame(0), ...frame(0.1), ...frame(0.2)]);
      }
    }, [n / 30, frames]);
    await page.clock.runFor(1000 / 30);
  }
}
