// The manual as the installer builds it: the panel picture from the built page, the
// command-line chapter from the built renderer, printed to PDF and read back as text.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { buildManual } from '../../docs/build-manual.mjs';

const renderer = process.env.KELVANE_RENDER;
const page = process.env.KELVANE_PAGE;
const minLinesOnAPage = 10;

test('the manual carries the current panel, parameters, help and latencies', async () => {
  const out = mkdtempSync(join(tmpdir(), 'kelvane-manual-test-'));
  try {
    const pdf = await buildManual(renderer, page, out);
    // -layout keeps the table rows on their lines.
    const text = execFileSync('pdftotext', ['-layout', pdf, '-'], { encoding: 'utf8' });
    const listing = execFileSync(renderer, ['--list'], { encoding: 'utf8' });
    const ids = listing.trim().split('\n').slice(1).map((line) => line.split(' ')[0]);
    assert.ok(ids.length >= 14, listing);
    for (const id of ids) assert.match(text, new RegExp(`^\\s*${id}\\s`, 'm'), `${id} is in the listed parameters`);
    assert.ok(text.includes(execFileSync(renderer, ['--version'], { encoding: 'utf8' }).trim()));
    assert.ok(text.includes('usage: kelvane-render IN OUT.wav'));
    // Every factory preset has its row in the presets' table.
    const html = readFileSync(join(out, 'manual.html'), 'utf8');
    const presets = execFileSync(renderer, ['--list-presets'], { encoding: 'utf8' }).trim().split('\n');
    assert.ok(presets.length >= 8, presets.join('\n'));
    for (const line of presets) {
      const [name, purpose] = line.split(/\s{2,}/);
      assert.ok(html.includes(`<tr><td>${name}</td><td>${purpose}</td></tr>`), `${name} is in the presets' table`);
    }
    for (const choice of ['Off', '2x', '16x', '128x']) assert.match(text, new RegExp(`^\\s*${choice}\\s+\\d+ samples`, 'm'));
    for (const heading of ['Troubleshooting', 'The guidance cards', 'Factory presets', 'ASSIST', 'Oversampling and latency']) assert.ok(text.includes(heading), heading);
    // No page is left holding a scrap of the one before it (a stray table row).
    const pages = text.split('\f').filter((p) => p.trim() !== '');
    pages.slice(0, -1).forEach((p, i) => {
      const lines = p.split('\n').filter((line) => line.trim() !== '').length;
      assert.ok(lines >= minLinesOnAPage, `page ${i + 1} holds only ${lines} lines`);
    });

    // The picture is the whole panel, as the page draws it (1024 by 512 at least).
    const png = readFileSync(join(out, 'panel.png'));
    assert.equal(png.toString('latin1', 1, 4), 'PNG');
    assert.ok(png.readUInt32BE(16) >= 1024 && png.readUInt32BE(20) >= 512, `${png.readUInt32BE(16)} x ${png.readUInt32BE(20)}`);
  } finally {
    rmSync(out, { recursive: true, force: true });
  }
});
