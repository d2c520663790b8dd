// Counts Chromium's layouts while the host pushes meter readings at 30 Hz with
// moving values, as the editor does during playback. Prints layouts per second.
// Usage: node bench/layout-count.mjs [seconds]
import { launch, openSurface } from '../tests/support/browser.mjs';

const PUSH_HZ = 30;
const seconds = Number(process.argv[2] || 10);

const session = await launch();
try {
  const { page } = await openSurface(session.context);
  await page.evaluate(() => document.fonts.ready);
  const cdp = await page.context().newCDPSession(page);
  await cdp.send('Performance.enable');
  const metric = async (name) => (await cdp.send('Performance.getMetrics')).metrics.find((m) => m.name === name).value;
  const before = { layouts: await metric('LayoutCount'), styles: await metric('RecalcStyleCount') };
  // Music-like readings: levels and reduction that move on every push.
  await page.evaluate(([hz, ms]) => new Promise((done) => {
    let n = 0;
    const timer = setInterval(() => {
      const t = n++ / hz;
      window.SV.setVU(-2 + 3 * Math.sin(5.1 * t), -3 + 2.5 * Math.sin(4.3 * t + 1));
      window.SV.setGR(4 + 3 * Math.sin(3.7 * t));
    }, 1000 / hz);
    setTimeout(() => { clearInterval(timer); done(); }, ms);
  }), [PUSH_HZ, seconds * 1000]);
  const layouts = (await metric('LayoutCount')) - before.layouts;
  const styles = (await metric('RecalcStyleCount')) - before.styles;
  console.log(`layouts: ${layouts} in ${seconds} s (${(layouts / seconds).toFixed(2)}/s); style recalcs: ${styles}`);
} finally {
  await session.close();
}
