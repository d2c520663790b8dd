// Builds dist/Kelvane embed.html: one HTML file carrying every script, style
// and font it needs, so the plug-in's web view never touches the network.
import { build } from 'esbuild';
import { existsSync, mkdirSync, readFileSync, renameSync, writeFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';

const here = dirname(fileURLToPath(import.meta.url));
const require = createRequire(import.meta.url);
export const OUTPUT = join(here, 'dist', 'Kelvane embed.html');

// One variable WOFF2 file per subset covers all the weights the surface uses.
const FONT_SUBSETS = [
  ['cyrillic-ext', 'U+0460-052F, U+1C80-1C8A, U+20B4, U+2DE0-2DFF, U+A640-A69F, U+FE2E-FE2F'],
  ['vietnamese', 'U+0102-0103, U+0110-0111, U+0128-0129, U+0168-0169, U+01A0-01A1, U+01AF-01B0, U+0300-0301, U+0303-0304, U+0308-0309, U+0323, U+0329, U+1EA0-1EF9, U+20AB'],
  ['latin-ext', 'U+0100-02BA, U+02BD-02C5, U+02C7-02CC, U+02CE-02D7, U+02DD-02FF, U+0304, U+0308, U+0329, U+1D00-1DBF, U+1E00-1E9F, U+1EF2-1EFF, U+2020, U+20A0-20AB, U+20AD-20C4, U+2113, U+2C60-2C7F, U+A720-A7FF'],
  ['latin', 'U+0000-00FF, U+0131, U+0152-0153, U+02BB-02BC, U+02C6, U+02DA, U+02DC, U+0304, U+0308, U+0329, U+2000-206F, U+20AC, U+2122, U+2191, U+2193, U+2212, U+2215, U+FEFF, U+FFFD'],
];

function fontFaces() {
  return FONT_SUBSETS.map(([subset, range]) => {
    const file = require.resolve(`@fontsource-variable/hanken-grotesk/files/hanken-grotesk-${subset}-wght-normal.woff2`);
    const data = readFileSync(file).toString('base64');
    return `@font-face{font-family:"Hanken Grotesk";font-style:normal;font-display:swap;font-weight:400 600;` +
      `src:url(data:font/woff2;base64,${data}) format("woff2");unicode-range:${range}}`;
  }).join('');
}

// WebKitGTK 4.1 ships an older WebKit than Chromium: keep the syntax plain.
const common = { bundle: true, minify: true, write: false, charset: 'utf8', target: 'es2020', logLevel: 'warning' };

async function bundle(entry, extra = {}) {
  const result = await build({ ...common, ...extra, entryPoints: [join(here, entry)], outdir: join(here, 'dist', 'tmp') });
  const pick = (ext) => result.outputFiles.filter((f) => f.path.endsWith(ext)).map((f) => f.text).join('');
  return { js: pick('.js'), css: pick('.css') };
}

// Inline scripts must not close their own element or open an HTML comment.
const inlineScript = (js) => '<script>' + js.replace(/<\/script/gi, '<\\/script').replace(/<!--/g, '<\\!--') + '</script>';

// The parameters' layout the page starts from, as the editor sends it, the editor's sizes
// and the programs' names: written by the build from the parameter table, the editor's size
// choices and the factory presets (KELVANE_PAGE_LAYOUT, KELVANE_PAGE_SIZES,
// KELVANE_PAGE_PROGRAMS; by default in the project's ./build).
export const LAYOUT = process.env.KELVANE_PAGE_LAYOUT || join(here, '..', '..', 'build', 'page-layout.json');
export const SIZES = process.env.KELVANE_PAGE_SIZES || join(here, '..', '..', 'build', 'page-sizes.json');
export const PROGRAMS = process.env.KELVANE_PAGE_PROGRAMS || join(here, '..', '..', 'build', 'page-programs.json');

// A file the build wrote, as the JSON text the page is built with.
export function builtJson(path) {
  if (!existsSync(path)) {
    throw new Error(`${path} is missing: the CMake build writes it (target kelvane-page-layout)`);
  }
  return JSON.stringify(JSON.parse(readFileSync(path, 'utf8')));
}

export async function buildPage() {
  const errorBox = await bundle('src/errorBox.js', { format: 'iife' });
  const app = await bundle('src/main.jsx', {
    format: 'iife',
    jsx: 'automatic',
    define: { 'process.env.NODE_ENV': '"production"', __PARAMETER_LAYOUT__: builtJson(LAYOUT), __EDITOR_SIZES__: builtJson(SIZES),
      __PROGRAM_NAMES__: builtJson(PROGRAMS) },
    legalComments: 'eof',
  });
  const html = '<!DOCTYPE html><html lang="en"><head><meta charset="utf-8">' +
    '<meta name="viewport" content="width=device-width, initial-scale=1"><title>Kelvane</title>' +
    inlineScript(errorBox.js) +
    `<style>${fontFaces()}${app.css}</style></head>` +
    '<body><div id="wrap"></div>' + inlineScript(app.js) + '</body></html>';
  mkdirSync(dirname(OUTPUT), { recursive: true });
  const partial = OUTPUT + '.part' + process.pid;
  writeFileSync(partial, html);
  renameSync(partial, OUTPUT); // readers never see a half-written page
  return Buffer.byteLength(html);
}

if (process.argv[1] === fileURLToPath(import.meta.url)) {
  const bytes = await buildPage();
  console.log(`${OUTPUT}: ${bytes} bytes`);
}
