// The three guidance cards: input at 0 VU, reduction at the chosen depth,
// output matched to input. Built from the smoothed meter readings.
import { ASSIST_GR } from './depths.js';
import { MINUS, signed1 } from './numbers.js';
import { vuToDbfs } from './meters.js';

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

// Below this input level the cards have nothing to judge.
const SILENCE_DBFS = -60;

// What the cards are built from: the smoothed meters to the tenth they show,
// and whether audio is arriving at all (host readings above the silence level).
export function guidanceReading(m, vuRef) {
  const tenth = (v) => Math.round(v * 10) / 10;
  return {
    in: tenth(m.shown.in), out: tenth(m.shown.out), gr: tenth(m.shown.gr),
    heard: m.live && vuToDbfs(m.target.in, vuRef) > SILENCE_DBFS,
  };
}

export const sameReading = (a, b) => !!a && !!b && a.in === b.in && a.out === b.out && a.gr === b.gr && a.heard === b.heard;

const BLANK = ['', GREY];

// The cards while nothing is heard: names only, and the chosen depth, which is a
// setting rather than advice.
export function silentCards(depth) {
  return [
    { name: 'STAGE IN', value: '', unit: '', state: BLANK, hint: BLANK },
    { name: 'REDUCTION', value: '', unit: '', state: [depth, LIGHT], hint: BLANK },
    { name: 'STAGE OUT', value: '', unit: '', state: BLANK, hint: BLANK },
  ];
}

// The cards for a reading; blank while nothing is heard.
export function cardsFor(reading, depth, fresh) {
  return reading && reading.heard ? guidanceCards(reading, depth, fresh) : silentCards(depth);
}
