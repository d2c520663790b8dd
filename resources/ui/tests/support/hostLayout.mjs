// The layout message the editor sends when the page announces itself, as the build
// writes it from the parameter table (KELVANE_PAGE_LAYOUT; by default in ./build).
import { readFileSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';

const DEFAULT_PATH = join(dirname(fileURLToPath(import.meta.url)), '..', '..', '..', '..', 'build', 'page-layout.json');

// A fresh copy each call, so that a test may change it.
export function hostLayout() {
  const path = process.env.KELVANE_PAGE_LAYOUT || DEFAULT_PATH;
  return JSON.parse(readFileSync(path, 'utf8'));
}
