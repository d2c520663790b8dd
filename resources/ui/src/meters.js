// Needle ballistics, peak markers, the demonstration model that animates the
// meters until the host sends readings, and the face each meter draws.
import { clamp, toNumber } from './numbers.js';

export const TICK_MS = 50;
const VU_APPROACH = 0.16;
const GR_APPROACH = 0.12;
const PEAK_HOLD_MS = 900;
const PEAK_FALL_PER_TICK = 0.4;

const VU_POINTS = [[-20, -40], [-10, -27], [-7, -19.1], [-5, -12.2], [-3, -3.4], [0, 14.2], [3, 39]];
const GR_POINTS = [[0, 39], [5, 5.6], [10, -12.5], [15, -27.7], [20, -40]];

function interpolate(points, x) {
  const v = clamp(x, points[0][0], points[points.length - 1][0]);
  for (let i = 1; i < points.length; i++) {
    const [x1, y1] = points[i];
    if (v <= x1) {
      const [x0, y0] = points[i - 1];
      return y0 + ((v - x0) / (x1 - x0)) * (y1 - y0);
    }
  }
  return points[points.length - 1][1];
}

// The editor sends levels in VU: dBFS less the 0 VU reference, plus the
// 3.01 dB by which a sine's RMS reads below its peak.
const SINE_VU_OFFSET_DB = 3.0103;
export const vuToDbfs = (vu, vuRef) => vu + vuRef - SINE_VU_OFFSET_DB;

const twoDecimals = (v) => Math.round(v * 100) / 100;

// Needle angle in degrees (0 straight up, clockwise positive).
export const vuAngle = (vu) => twoDecimals(interpolate(VU_POINTS, vu));
export const grAngle = (db) => twoDecimals(interpolate(GR_POINTS, db));

// The ratio text as a number, 4 when it is not one.
export function ratioValue(text) {
  const r = Number(text);
  return Number.isFinite(r) && r !== 0 ? r : 4;
}

// Targets that make the needles swing gently around levels that follow the
// knobs, for a page with no host behind it. t is the tick clock in seconds.
export function demoTargets(t, s) {
  const spread = clamp(-s.threshold / 36, 0, 1);
  const slope = 1 - 1 / ratioValue(s.ratio);
  return {
    in: -1.2 + 0.5 * Math.sin(0.7 * t) + 0.4 * s.inputGain,
    out: -2.7 + 0.45 * Math.sin(0.9 * t + 0.5) + 0.4 * s.outputGain,
    gr: clamp((2 + 14 * spread) * slope * 1.4 + 0.4 * Math.sin(1.3 * t + 1), 0, 20),
  };
}

export function createMeters() {
  const start = { in: -1.2, out: -2.7, gr: 5.5 };
  return {
    shown: { ...start },
    target: { ...start },
    peak: { in: null, out: null },
    peakAt: { in: 0, out: 0 },
    live: false,
  };
}

// Host readings: levels in VU and a reduction in dB whose sign is ignored.
// Either one switches the meters to live data for good.
export function takeVU(m, input, output) {
  const [a, b] = [toNumber(input), toNumber(output)];
  if (Number.isFinite(a)) m.target.in = a;
  if (Number.isFinite(b)) m.target.out = b;
  m.live = true;
}

export function takeGR(m, reduction) {
  const r = toNumber(reduction);
  if (Number.isFinite(r)) m.target.gr = Math.abs(r);
  m.live = true;
}

function updatePeak(m, key, now) {
  const shown = m.shown[key];
  const peak = m.peak[key];
  if (peak === null || shown >= peak) {
    m.peak[key] = shown;
    m.peakAt[key] = now;
  } else if (now - m.peakAt[key] > PEAK_HOLD_MS) {
    m.peak[key] = Math.max(shown, peak - PEAK_FALL_PER_TICK);
  }
}

// One 50 ms tick. `demo` gives the targets while no host reading has come.
export function stepMeters(m, now, demo) {
  if (!m.live) Object.assign(m.target, demo);
  m.shown.in += (m.target.in - m.shown.in) * VU_APPROACH;
  m.shown.out += (m.target.out - m.shown.out) * VU_APPROACH;
  m.shown.gr += (m.target.gr - m.shown.gr) * GR_APPROACH;
  updatePeak(m, 'in', now);
  updatePeak(m, 'out', now);
}

const VU_NEEDLE = { needle: '#ebebeb', halo: 'rgba(235,235,235,0.22)' };

function vuFace(tag, level, peak) {
  const p = peak === null ? level : peak;
  return {
    tag, scale: 'vu', angle: vuAngle(level), ...VU_NEEDLE,
    peakAngle: vuAngle(p), peakOpacity: p > -18 ? 0.7 : 0.2, overOpacity: level > 0 ? 1 : 0.35,
  };
}

// What each of the three faces draws.
export function faces(m) {
  return {
    in: vuFace('INPUT', m.shown.in, m.peak.in),
    gr: {
      tag: 'GAIN REDUCTION', scale: 'gr', angle: grAngle(m.shown.gr), needle: '#ED93B1', halo: 'rgba(237,147,177,0.25)',
      peakAngle: 0, peakOpacity: 0, overOpacity: 0,
    },
    out: vuFace('OUTPUT', m.shown.out, m.peak.out),
  };
}
