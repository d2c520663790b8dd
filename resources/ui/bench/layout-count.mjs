// Counts Chromium's layouts while the host pushes meter readings at 30 Hz with
// moving values, as the editor does during playback. Prints layouts per second.
// With --graph the graph panel is open and each push carries three history frames.
// Usage: node bench/layout-count.mjs [seconds] [--graph]
import { launch, openSurface } from '../tests/support/browser.mjs';

const PUSH_HZ = 30;
const args = process.argv.slice(2);
const graph = args.includes('--graph');
const seconds = Number(args.find((a) => a !== '--graph') || 10);

const session = await launch();
try {
  const { page } = await openSurface(session.context);
  await page.evaluate(() => document.fonts.ready);
  if (graph) await page.evaluate(() => window.SV.setParam('view.graph', true));
  const cdp = await page.context().newCDPSession(page);
  await cdp.send('Performance.enable');
  const metric = async (name) => (await cdp.send('Performance.getMetrics')).metrics.find((m) => m.name === name).value;
  const before = { layouts: await metric('LayoutCount'), styles: await metric('RecalcStyleCount') };
  // Music-like readings: levels and reduction that move on every push.
  await page.evaluate(([hz, ms, withFrames]) => new Promise((done) => {
    let n = 0;
    const timer = setInterval(() => {
      const t = n++ / hz;
      window.SV.setVU(-2 + 3 * Math.sin(5.1 * t), -3 + 2.5 * Math.sin(4.3 * t + 1));
      window.SV.setGR(4 + 3 * Math.sin(3.7 * t));
      if (withFrames) window.SV.addHistory([-20 + 8 * Math.sin(5 * t), -24, 3, -19, -23, 3.5, -18, -22, 4]);
    }, 1000 / hz);
    setTimeout(() => { clearInterval(timer); done(); }, ms);
  }), [PUSH_HZ, seconds * 1000, graph]);
  const layouts = (await metric('LayoutCount')) - before.layouts;
  const styles = (await metric('RecalcStyleCount')) - before.styles;
  console.log(`layouts: ${layouts} in ${seconds} s (${(layouts / seconds).toFixed(2)}/s); style recalcs: ${styles}`);
} finally {
  await session.close();
}
