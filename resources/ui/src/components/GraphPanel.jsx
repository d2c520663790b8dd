import { memo } from 'react';
import { HISTORY_FRAMES, frameIndex } from '../history.js';
import { CURVE_INSET, CURVE_SIZE, LEVEL_FLOOR_DB, curvePoint, kneeWidthDb, levelPosition, staticOutputDb } from '../transfer.js';
import { ratioValue } from '../meters.js';
import './GraphPanel.css';

// The panel under the surface: the level history and the transfer curve, each on one
// canvas. The panel is as tall as the editor grows for it (EditorSizes.h), in CSS pixels.
export const GRAPH_HEIGHT = 200;
const HISTORY_SIZE = { width: 764, height: 192 };
const CURVE_CANVAS = { width: 202, height: 192 };
// The history's plot inside its canvas: the dB labels to its left, the seconds under it.
const PLOT = { left: 30, top: CURVE_INSET.top, width: HISTORY_SIZE.width - 34, height: CURVE_SIZE };
const GRID_DB = [0, -12, -24, -36, -48, -60];
const SECONDS = 6;
const COLOURS = {
  grid: '#3a3a3a', label: '#888888', input: 'rgba(194,194,194,0.28)', output: '#e4e4e4',
  reduction: 'rgba(237,147,177,0.55)', reductionEdge: '#ED93B1', curve: '#ED93B1', unity: '#555555', point: '#ffffff',
};
const LEGEND = [['IN', '#c2c2c2'], ['OUT', COLOURS.output], ['GR', COLOURS.reductionEdge]];
const LEGEND_SPACING = 32;
const FONT = '10px "Hanken Grotesk", sans-serif';

// The canvases the panel draws on (and the one off the page the history's ticks are
// drawn on first) and what it keeps between ticks: the backing stores' scale, how far
// the history is drawn, and the curve's drawing, redrawn only when the size or the law
// changes.
export function createGraph() {
  return { history: null, back: null, curve: null, scale: 0, plot: null, drawnTo: null, epoch: 0, lastOut: null, curveKey: '', curveGrid: null, point: null };
}

function sized(canvas, { width, height }, scale) {
  canvas.width = Math.round(width * scale);
  canvas.height = Math.round(height * scale);
  const ctx = canvas.getContext('2d');
  ctx.setTransform(scale, 0, 0, scale, 0, 0);
  return ctx;
}

// A bitmap of the size of a canvas, drawn once by `draw`, to be copied onto it.
function layer(size, scale, draw) {
  const canvas = document.createElement('canvas');
  draw(sized(canvas, size, scale));
  return canvas;
}

const plotY = (db) => PLOT.top + PLOT.height - levelPosition(db, PLOT.height);

function drawHistoryGrid(ctx) {
  ctx.font = FONT;
  ctx.textAlign = 'right';
  ctx.textBaseline = 'middle';
  ctx.lineWidth = 1;
  ctx.strokeStyle = COLOURS.grid;
  ctx.fillStyle = COLOURS.label;
  for (const db of GRID_DB) {
    const y = Math.round(plotY(db)) + 0.5;
    ctx.beginPath();
    ctx.moveTo(PLOT.left, y);
    ctx.lineTo(PLOT.left + PLOT.width, y);
    ctx.stroke();
    ctx.fillText(String(db), PLOT.left - 4, y);
  }
  ctx.textBaseline = 'top';
  ctx.textAlign = 'center';
  for (let s = 1; s < SECONDS; s++) {
    const x = PLOT.left + PLOT.width - (s / SECONDS) * PLOT.width;
    ctx.fillText(`-${s} s`, x, PLOT.top + PLOT.height + 4);
  }
  ctx.textAlign = 'right';
  LEGEND.forEach(([text, colour], i) => {
    ctx.fillStyle = colour;
    ctx.fillText(text, PLOT.left + PLOT.width - (LEGEND.length - 1 - i) * LEGEND_SPACING, PLOT.top + PLOT.height + 4);
  });
}

function drawCurveGrid(ctx, thresholdDb, ratio) {
  ctx.font = FONT;
  ctx.lineWidth = 1;
  ctx.strokeStyle = COLOURS.grid;
  ctx.fillStyle = COLOURS.label;
  ctx.textAlign = 'right';
  ctx.textBaseline = 'middle';
  for (const db of GRID_DB) {
    const { x, y } = curvePoint(db, db);
    ctx.beginPath();
    ctx.moveTo(CURVE_INSET.left, Math.round(y) + 0.5);
    ctx.lineTo(CURVE_INSET.left + CURVE_SIZE, Math.round(y) + 0.5);
    ctx.moveTo(Math.round(x) + 0.5, CURVE_INSET.top);
    ctx.lineTo(Math.round(x) + 0.5, CURVE_INSET.top + CURVE_SIZE);
    ctx.stroke();
    if (db % 24 === 0) ctx.fillText(String(db), CURVE_INSET.left - 4, y);
  }
  ctx.textAlign = 'center';
  ctx.textBaseline = 'top';
  ctx.fillText('IN \u2192 OUT', CURVE_INSET.left + CURVE_SIZE / 2, CURVE_INSET.top + CURVE_SIZE + 4);
  ctx.strokeStyle = COLOURS.unity;
  ctx.setLineDash([3, 3]);
  ctx.beginPath();
  const [from, to] = [curvePoint(LEVEL_FLOOR_DB, LEVEL_FLOOR_DB), curvePoint(0, 0)];
  ctx.moveTo(from.x, from.y);
  ctx.lineTo(to.x, to.y);
  ctx.stroke();
  ctx.setLineDash([]);
  ctx.strokeStyle = COLOURS.curve;
  ctx.lineWidth = 2;
  ctx.beginPath();
  for (let x = 0; x <= CURVE_SIZE; x++) {
    const inDb = LEVEL_FLOOR_DB + (x / CURVE_SIZE) * -LEVEL_FLOOR_DB;
    const p = curvePoint(inDb, staticOutputDb(inDb, thresholdDb, ratio));
    if (x === 0) ctx.moveTo(p.x, p.y);
    else ctx.lineTo(p.x, p.y);
  }
  ctx.stroke();
}

// The plot in device pixels.
function plotPixels(scale) {
  const left = Math.round(PLOT.left * scale);
  const top = Math.round(PLOT.top * scale);
  return { left, top, width: Math.round((PLOT.left + PLOT.width) * scale) - left, height: Math.round((PLOT.top + PLOT.height) * scale) - top };
}

// The grid's lines across device pixels x to x + w of the plot.
function drawColumnGrid(ctx, graph, x, w) {
  const { top, height } = graph.plot;
  ctx.fillStyle = COLOURS.grid;
  for (const db of GRID_DB) ctx.fillRect(x, Math.min(Math.round(top + height - levelPosition(db, height)), top + height - 1), w, 1);
}

// One frame's column, from device pixel x, w wide: the grid behind, the input's level
// rising from the floor, the reduction hanging from 0 dB, and the output's line joined
// to the column before.
function drawColumn(ctx, graph, h, frame, x, w) {
  const { top, height } = graph.plot;
  const y = (db) => Math.round(top + height - levelPosition(db, height));
  const i = frame % HISTORY_FRAMES;
  ctx.clearRect(x, top, w, height);
  drawColumnGrid(ctx, graph, x, w);
  const level = y(h.inDb[i]);
  ctx.fillStyle = COLOURS.input;
  ctx.fillRect(x, level, w, top + height - level);
  const reduction = y(-h.grDb[i]);
  ctx.fillStyle = COLOURS.reduction;
  ctx.fillRect(x, top, w, reduction - top);
  ctx.fillStyle = COLOURS.reductionEdge;
  ctx.fillRect(x, reduction - 1, w, 2);
  const out = y(h.outDb[i]);
  const before = graph.lastOut ?? out;
  const line = Math.max(1, Math.round(graph.scale));
  ctx.fillStyle = COLOURS.output;
  ctx.fillRect(x, Math.min(out, before), w, Math.abs(out - before) + line);
  graph.lastOut = out;
}

// The history scrolls as a bitmap: each tick the plot moves left by the columns of the
// frames that came into view, and only those are drawn. A frame's column lies at whole
// device pixels counted from the first frame, so columns never blur as they move.
// The tick is drawn on a canvas off the page, then copied over the plot alone: moved
// on the page's canvas itself, the plot would have to be copied in the 'copy' mode (not
// blended with what was there), which counts as a change of the whole canvas, and the
// page would repaint the labels around the plot each tick.
function paintHistory(graph, h) {
  const { left, top, width, height } = graph.plot;
  const step = width / HISTORY_FRAMES;
  const at = (frame) => Math.round(frame * step);
  const end = Math.floor(h.shown);
  const whole = graph.drawnTo === null || graph.epoch !== h.epoch || end < graph.drawnTo || end - graph.drawnTo >= HISTORY_FRAMES;
  const from = whole ? Math.max(end - HISTORY_FRAMES, 0) : graph.drawnTo;
  if (end === from && !whole) return;
  const back = graph.back.getContext('2d');
  back.clearRect(left, top, width, height);
  if (whole) {
    drawColumnGrid(back, graph, left, width);
    graph.lastOut = null;
  } else {
    const shift = at(end) - at(from);
    back.drawImage(graph.history, left + shift, top, width - shift, height, left, top, width - shift, height);
  }
  for (let frame = from; frame < end; frame++) {
    const x = left + width - (at(end) - at(frame));
    const w = at(frame + 1) - at(frame);
    if (w > 0) drawColumn(back, graph, h, frame, x, w);
  }
  const ctx = graph.history.getContext('2d');
  ctx.save();
  ctx.setTransform(1, 0, 0, 1, 0, 0);
  ctx.clearRect(left, top, width, height);
  ctx.drawImage(graph.back, left, top, width, height, left, top, width, height);
  ctx.restore();
  graph.drawnTo = end;
  graph.epoch = h.epoch;
}

// The curve's point, and what it covers of the canvas in device pixels (its
// antialiased edge included).
const POINT_RADIUS = 3.5;
function pointBox(p, scale) {
  const reach = POINT_RADIUS + 1;
  const x = Math.floor((p.x - reach) * scale);
  const y = Math.floor((p.y - reach) * scale);
  return { x, y, w: Math.ceil((p.x + reach) * scale) - x, h: Math.ceil((p.y + reach) * scale) - y };
}

// Only what the point moves over is drawn again, so that a moving point repaints two
// small boxes of the page, not the whole curve.
function paintCurve(graph, h, thresholdDb, ratio) {
  const { scale } = graph;
  const ctx = graph.curve.getContext('2d');
  const key = `${thresholdDb}/${ratio}/${kneeWidthDb()}`;
  const inDb = h.inDb[frameIndex(h, 0)];
  const p = inDb < LEVEL_FLOOR_DB ? null : curvePoint(inDb, staticOutputDb(inDb, thresholdDb, ratio));
  if (graph.curveKey !== key) {
    graph.curveKey = key;
    graph.curveGrid = layer(CURVE_CANVAS, scale, (grid) => drawCurveGrid(grid, thresholdDb, ratio));
    ctx.clearRect(0, 0, CURVE_CANVAS.width, CURVE_CANVAS.height);
    ctx.drawImage(graph.curveGrid, 0, 0, CURVE_CANVAS.width, CURVE_CANVAS.height);
  } else if (graph.point?.x === p?.x && graph.point?.y === p?.y) {
    return;
  } else if (graph.point) {
    const { x, y, w, h: height } = pointBox(graph.point, scale);
    ctx.save();
    ctx.setTransform(1, 0, 0, 1, 0, 0);
    ctx.clearRect(x, y, w, height);
    ctx.drawImage(graph.curveGrid, x, y, w, height, x, y, w, height);
    ctx.restore();
  }
  graph.point = p;
  if (!p) return;
  ctx.fillStyle = COLOURS.point;
  ctx.beginPath();
  ctx.arc(p.x, p.y, POINT_RADIUS, 0, 2 * Math.PI);
  ctx.fill();
}

// Sizes the canvases' backing stores for the page's size in percent; a new size draws
// everything again.
function fitGraph(graph, uiSize) {
  const scale = (uiSize / 100) * (window.devicePixelRatio || 1);
  if (graph.scale === scale) return;
  graph.scale = scale;
  drawHistoryGrid(sized(graph.history, HISTORY_SIZE, scale));
  graph.back ??= document.createElement('canvas');
  graph.back.width = graph.history.width;
  graph.back.height = graph.history.height;
  sized(graph.curve, CURVE_CANVAS, scale);
  graph.plot = plotPixels(scale);
  graph.drawnTo = null;
  graph.curveKey = '';
}

// Draws the panel for the history as it stands, the law of the given threshold and
// ratio text, at the page's size in percent. Nothing while the panel is closed.
export function paintGraph(graph, h, { threshold, ratio, uiSize }) {
  if (!graph.history || !graph.curve) return;
  fitGraph(graph, uiSize);
  paintHistory(graph, h);
  paintCurve(graph, h, threshold, ratioValue(ratio));
}

// The panel itself: two canvases, drawn on by paintGraph.
export const GraphPanel = memo(function GraphPanel({ graph }) {
  const keep = (field) => (el) => {
    graph[field] = el;
    if (el === null) graph.scale = 0;
  };
  return (
    <section className="graph-panel" data-skin="dark">
      <canvas className="graph-history" ref={keep('history')} style={{ width: HISTORY_SIZE.width, height: HISTORY_SIZE.height }} />
      <canvas className="graph-curve" ref={keep('curve')} style={{ width: CURVE_CANVAS.width, height: CURVE_CANVAS.height }} />
    </section>
  );
});
