// Loaded before the unit tests (node --import): gives the page's modules the layout the
// build writes into the page, as the bundle does.
import { hostLayout } from './hostLayout.mjs';

globalThis.__PARAMETER_LAYOUT__ = hostLayout();
