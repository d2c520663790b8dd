// Builds "Kelvane User Manual.pdf" from docs/manual.html. The panel picture is taken
// from the built control page, and the command-line chapter is the renderer's own
// --help and --list, the presets' table its --list-presets, so none can drift from what
// is installed.
//
//   node docs/build-manual.mjs RENDERER PAGE OUTDIR
//
// RENDERER: the built kelvane-render; PAGE: the built "Kelvane embed.html"; OUTDIR gets
// panel.png, manual.html and the PDF.
import { execFileSync } from 'node:child_process';
import { mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import { tmpdir } from 'node:os';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';

const docs = dirname(fileURLToPath(import.meta.url));
// The page's own build brings the browser driver; the manual uses the same one.
const { chromium } = createRequire(join(docs, '..', 'resources', 'ui', 'package.json'))('playwright-core');

export const PDF_NAME = 'Kelvane User Manual.pdf';
const CHROMIUM_ARGS = ['--headless', '--no-sandbox', '--disable-gpu', '--disable-background-networking',
  '--disable-component-update', '--no-first-run'];
// Readings that put every needle and guidance card at work: loud parts near 0 VU,
// about 4 dB of reduction (the MODERATE depth), the output matched.
const PICTURE_READINGS = { in: -0.3, out: -0.5, gr: 3.8 };
const SETTLE_MS = 2500;
const READING_EVERY_MS = 50;

const escapeHtml = (text) => text.replace(/&/g, '&amp;').replace(/</g, '&lt;').replace(/>/g, '&gt;');

async function photographPanel(context, page, file) {
  const tab = await context.newPage();
  await tab.setViewportSize({ width: 1104, height: 600 });
  await tab.goto(pathToFileURL(page).href);
  await tab.waitForFunction(() => window.SV && typeof window.SV.setVU === 'function');
  // Feed the meters as the editor does, until the needles have settled.
  const feeding = Date.now();
  while (Date.now() - feeding < SETTLE_MS) {
    await tab.evaluate((r) => { window.SV.setVU(r.in, r.out); window.SV.setGR(r.gr); }, PICTURE_READINGS);
    await tab.waitForTimeout(READING_EVERY_MS);
  }
  await tab.locator('#op-root').screenshot({ path: file });
  await tab.close();
}

// A short mono WAV of silence, 16-bit, for measuring latencies.
function silentWav(rate) {
  const samples = Math.round(rate / 10);
  const b = Buffer.alloc(44 + 2 * samples);
  b.write('RIFF', 0); b.writeUInt32LE(36 + 2 * samples, 4); b.write('WAVEfmt ', 8);
  b.writeUInt32LE(16, 16); b.writeUInt16LE(1, 20); b.writeUInt16LE(1, 22);
  b.writeUInt32LE(rate, 24); b.writeUInt32LE(2 * rate, 28); b.writeUInt16LE(2, 32); b.writeUInt16LE(16, 34);
  b.write('data', 36); b.writeUInt32LE(2 * samples, 40);
  return b;
}

// Each OS RENDER choice (as --list names them) rendered at each rate, with the latency the renderer compensated.
function latencyTable(renderer, listing, scratch) {
  const choices = listing.split('\n').find((l) => l.startsWith('osRender ')).match(/one of ([^ ].*?)\s{2}/)[1].split(', ');
  const rates = [44100, 48000];
  const rows = choices.map((choice) => {
    const cells = rates.map((rate) => {
      const input = join(scratch, `silence-${rate}.wav`);
      writeFileSync(input, silentWav(rate));
      const summary = execFileSync(renderer, [input, join(scratch, 'out.wav'), '--set', `osRender=${choice}`], { encoding: 'utf8' });
      const samples = Number(summary.match(/latency (\d+) samples/)[1]);
      return `<td>${samples} samples (${((1000 * samples) / rate).toFixed(2)} ms)</td>`;
    });
    return `<tr><td>${escapeHtml(choice)}</td>${cells.join('')}</tr>`;
  });
  return `<table><tr><th>Oversampling</th>${rates.map((r) => `<th>at ${r / 1000} kHz</th>`).join('')}</tr>${rows.join('')}</table>`;
}

// --list-presets as table rows: each line is a name, two spaces or more, and its text.
function presetRows(listing) {
  return listing.trim().split('\n').map((line) => {
    const [name, text] = line.split(/\s{2,}/);
    return `<tr><td>${escapeHtml(name)}</td><td>${escapeHtml(text)}</td></tr>`;
  }).join('\n');
}

function filledManual(renderer, scratch) {
  const run = (arg) => execFileSync(renderer, [arg], { encoding: 'utf8' });
  const listing = run('--list');
  return readFileSync(join(docs, 'manual.html'), 'utf8')
    .replace('<!-- kelvane-render --help -->', escapeHtml(run('--help')))
    .replace('<!-- kelvane-render --list -->', escapeHtml(listing))
    .replace('<!-- kelvane-render --version -->', escapeHtml(run('--version').trim()))
    .replace('<!-- kelvane-render --list-presets -->', presetRows(run('--list-presets')))
    .replace('<!-- kelvane-render latency table -->', latencyTable(renderer, listing, scratch));
}

export async function buildManual(renderer, page, outDir) {
  mkdirSync(outDir, { recursive: true });
  const scratch = mkdtempSync(join(tmpdir(), 'kelvane-manual-'));
  let context;
  try {
    const html = filledManual(renderer, scratch);
    if (html.includes('<!-- kelvane-render')) throw new Error('manual.html has a slot the build does not fill');
    context = await chromium.launchPersistentContext(join(scratch, 'profile'), {
      executablePath: '/usr/bin/chromium', headless: true, args: CHROMIUM_ARGS,
    });
    await photographPanel(context, page, join(outDir, 'panel.png'));
    writeFileSync(join(outDir, 'manual.html'), html);
    const tab = await context.newPage();
    await tab.goto(pathToFileURL(join(outDir, 'manual.html')).href);
    await tab.pdf({ path: join(outDir, PDF_NAME), preferCSSPageSize: true, printBackground: true });
  } finally {
    if (context) await context.close();
    rmSync(scratch, { recursive: true, force: true });
  }
  return join(outDir, PDF_NAME);
}

if (process.argv[1] && resolve(process.argv[1]) === fileURLToPath(import.meta.url)) {
  const [renderer, page, outDir] = process.argv.slice(2);
  if (!renderer || !page || !outDir) {
    console.error('usage: node docs/build-manual.mjs RENDERER PAGE OUTDIR');
    process.exit(2);
  }
  console.log(await buildManual(resolve(renderer), resolve(page), resolve(outDir)));
}
