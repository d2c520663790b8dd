// The layout message the editor sends when the page announces itself, as the build
// writes it from the parameter table (the same file the page is built with).
import { LAYOUT, builtJson } from '../../build.mjs';

// A fresh copy each call, so that a test may change it.
export function hostLayout() {
  return JSON.parse(builtJson(LAYOUT));
}
