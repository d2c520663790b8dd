// The three guidance cards: input at 0 VU, reduction at the chosen depth,
// output matched to input. Built from the smoothed meter readings.
import { ASSIST_GR } from './depths.js';
import { MINUS, signed1 } from './numbers.js';

const ACCENT = '#D4537E';
const LIGHT = '#ED93B1';
const GREY = '#888888';
const ON_TARGET_VU = 0.7;
const MATCH_VU = 0.6;
const NEAR_DEPTH_DB = 1;

const mag1 = (v) => Math.abs(v).toFixed(1);

function stageIn(vu) {
  const card = { name: 'STAGE IN', value: signed1(vu), unit: 'VU' };
  if (Math.abs(vu) < ON_TARGET_VU) return { ...card, state: ['ON TARGET', LIGHT], hint: ['\u2713 staged', GREY] };
  if (vu < 0) return { ...card, state: ['LOW', GREY], hint: ['push input +' + mag1(vu), ACCENT] };
  return { ...card, state: ['HOT', GREY], hint: ['trim input ' + MINUS + mag1(vu), ACCENT] };
}

function reduction(gr, depth, fresh) {
  const target = ASSIST_GR[depth];
  let hint;
  if (Math.abs(gr - target) < NEAR_DEPTH_DB) hint = fresh ? ['\u00b7 hold \u2713', LIGHT] : ['\u00b7 on target', GREY];
  else if (gr < target) hint = ['\u00b7 lower thresh', ACCENT];
  else hint = ['\u00b7 raise thresh', ACCENT];
  return { name: 'REDUCTION', value: MINUS + gr.toFixed(1), unit: 'dB', state: [depth, LIGHT], hint };
}

function stageOut(inVu, outVu) {
  const card = { name: 'STAGE OUT', value: signed1(outVu), unit: 'VU' };
  const hint = Math.abs(inVu - outVu) < MATCH_VU
    ? ['IN/OUT matched \u2713', LIGHT]
    : ['trim output ' + (outVu < 0 ? '+' : MINUS) + mag1(outVu), ACCENT];
  if (Math.abs(outVu) < ON_TARGET_VU) return { ...card, state: ['ON TARGET', LIGHT], hint };
  if (outVu < 0) return { ...card, state: ['LOW', GREY], hint };
  return { ...card, state: ['HOT', ACCENT], hint };
}

// shown: displayed meter values { in, out, gr }.
export function guidanceCards(shown, depth, fresh) {
  return [stageIn(shown.in), reduction(shown.gr, depth, fresh), stageOut(shown.in, shown.out)];
}
