// The layout message the editor sends when the page announces itself, as the build
// writes it from the parameter table (the same file the page is built with).
import { readFileSync } from 'node:fs';
import { LAYOUT } from '../../build.mjs';

// A fresh copy each call, so that a test may change it.
export function hostLayout() {
  return JSON.parse(readFileSync(LAYOUT, 'utf8'));
}
