// Loaded before the unit tests (node --import): gives the page's modules the layout and
// the editor's sizes and the programs' names the build writes into the page, as the bundle
// does.
import { PROGRAMS, SIZES, builtJson } from '../../build.mjs';
import { hostLayout } from './hostLayout.mjs';

globalThis.__PARAMETER_LAYOUT__ = hostLayout();
globalThis.__EDITOR_SIZES__ = JSON.parse(builtJson(SIZES));
globalThis.__PROGRAM_NAMES__ = JSON.parse(builtJson(PROGRAMS));
