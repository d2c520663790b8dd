// Opens the built page from disk in Debian's Chromium, building it first when
// dist/ is missing. Every request the page makes is recorded so tests can
// prove it stays off the network.
import { chromium } from 'playwright-core';
import { existsSync, mkdirSync, mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';
import { OUTPUT, buildPage } from '../../build.mjs';

const uiDir = resolve(dirname(fileURLToPath(import.meta.url)), '../..');
export const SCREENSHOT_DIR = process.env.KELVANE_SCREENSHOT_DIR || join(uiDir, '..', '..', 'build', 'screenshots');

export async function launch() {
  if (!existsSync(OUTPUT)) await buildPage();
  const profile = mkdtempSync(join(tmpdir(), 'kelvane-chromium-'));
  // playwright passes the fresh profile to Chromium as its --user-data-dir
  const context = await chromium.launchPersistentContext(profile, {
    executablePath: '/usr/bin/chromium',
    headless: true,
    args: ['--headless', '--no-sandbox', '--disable-gpu', '--disable-background-networking',
      '--disable-component-update', '--no-first-run'],
    viewport: { width: 1104, height: 600 },
  });
  return {
    context,
    async close() {
      await context.close();
      rmSync(profile, { recursive: true, force: true });
    },
  };
}

// A fresh page with the surface mounted. `beforeLoad` runs first, e.g. to
// install the fake clock. `requests` lists every URL the page asked for.
export async function openSurface(context, beforeLoad) {
  const page = await context.newPage();
  const requests = [];
  page.on('request', (r) => requests.push(r.url()));
  const errors = [];
  page.on('pageerror', (e) => errors.push(e.message));
  if (beforeLoad) await beforeLoad(page);
  const url = pathToFileURL(OUTPUT).href;
  await page.goto(url);
  await page.waitForFunction(() => window.SV && typeof window.SV.setParam === 'function');
  return { page, url, requests, errors };
}

// A fresh surface with recordReports' recorder installed.
export async function openRecorded(context) {
  const opened = await openSurface(context);
  return { ...opened, reports: await recordReports(opened.page) };
}

// A surface on the browser's fake clock, so that every page tick is run by runFor.
export function openClockedSurface(context) {
  return openSurface(context, async (p) => {
    await p.clock.install({ time: 0 });
    await p.clock.pauseAt(1000);
  });
}

// Installs a recorder as the host's hook, as the editor's hook script would.
export async function recordReports(page) {
  await page.evaluate(() => {
    window.__reports = [];
    window.SV.onParam = (bind, value) => window.__reports.push([bind, value]);
  });
  return {
    take: () => page.evaluate(() => window.__reports.splice(0)),
  };
}

export async function screenshot(page, name) {
  mkdirSync(SCREENSHOT_DIR, { recursive: true });
  const path = join(SCREENSHOT_DIR, name);
  await page.locator('#op-root').screenshot({ path });
  return path;
}
