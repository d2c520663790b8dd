import { memo } from 'react';
import { HISTORY_FRAMES, frameIndex } from '../history.js';
import { CURVE_INSET, CURVE_SIZE, LEVEL_FLOOR_DB, curvePoint, levelPosition, staticOutputDb } from '../transfer.js';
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
  legendBack: 'rgba(29,29,29,0.85)', reduction: 'rgba(237,147,177,0.55)', reductionEdge: '#ED93B1', curve: '#ED93B1', unity: '#555555', point: '#ffffff',
};
const LEGEND = [['INPUT', '#c2c2c2'], ['OUTPUT', COLOURS.output], ['GR', COLOURS.reductionEdge]];
const LEGEND_BOX = { x: PLOT.left + PLOT.width - 152, y: PLOT.top + 4, width: 148, height: 16 };
const FONT = '10px "Hanken Grotesk", sans-serif';

// The canvases the panel draws on and what it keeps between ticks: the backing stores'
// scale and the drawn grids, redrawn only when the size or the law changes.
export function createGraph() {
  return { history: null, curve: null, scale: 0, historyGrid: null, curveKey: '', curveGrid: null };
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

// One trace across the plot, newest at the right; `fromTop` hangs it from 0 dB.
function trace(ctx, h, values, offset, fromTop) {
  const step = PLOT.width / HISTORY_FRAMES;
  const right = PLOT.left + PLOT.width + offset * step;
  ctx.beginPath();
  for (let age = 0; age < HISTORY_FRAMES; age++) {
    const v = values[frameIndex(h, age)];
    const x = right - age * step;
    const y = plotY(fromTop ? -v : v);
    if (age === 0) ctx.moveTo(x, y);
    else ctx.lineTo(x, y);
  }
}

function closeTo(ctx, y) {
  ctx.lineTo(PLOT.left, y);
  ctx.lineTo(PLOT.left + PLOT.width, y);
  ctx.closePath();
}

function paintHistory(graph, h) {
  const ctx = graph.history.getContext('2d');
  ctx.clearRect(0, 0, HISTORY_SIZE.width, HISTORY_SIZE.height);
  ctx.drawImage(graph.historyGrid, 0, 0, HISTORY_SIZE.width, HISTORY_SIZE.height);
  ctx.save();
  ctx.beginPath();
  ctx.rect(PLOT.left, PLOT.top, PLOT.width, PLOT.height);
  ctx.clip();
  // The newest frame sits past the right edge by what the drawing has not reached yet.
  const offset = h.end - h.shown;
  // Each trace: its values, hung from 0 dB or not, its line, and the edge its area reaches.
  const traces = [
    [h.inDb, false, null, 0, COLOURS.input, PLOT.top + PLOT.height],
    [h.grDb, true, COLOURS.reductionEdge, 1.5, COLOURS.reduction, PLOT.top],
    [h.outDb, false, COLOURS.output, 1.25, null, 0],
  ];
  for (const [values, fromTop, line, lineWidth, area, areaEdge] of traces) {
    trace(ctx, h, values, offset, fromTop);
    if (line) {
      ctx.strokeStyle = line;
      ctx.lineWidth = lineWidth;
      ctx.stroke();
    }
    if (area) {
      closeTo(ctx, areaEdge);
      ctx.fillStyle = area;
      ctx.fill();
    }
  }
  ctx.restore();
  drawLegend(ctx);
}

// Over the traces, which may pass under it.
function drawLegend(ctx) {
  const { x, y, width, height } = LEGEND_BOX;
  ctx.fillStyle = COLOURS.legendBack;
  ctx.fillRect(x, y, width, height);
  ctx.font = FONT;
  ctx.textAlign = 'left';
  ctx.textBaseline = 'middle';
  LEGEND.forEach(([text, colour], i) => {
    ctx.fillStyle = colour;
    ctx.fillText(text, x + 8 + i * 52, y + height / 2);
  });
}

function paintCurve(graph, h, thresholdDb, ratio, scale) {
  const key = `${thresholdDb}/${ratio}/${scale}`;
  if (graph.curveKey !== key) {
    graph.curveKey = key;
    graph.curveGrid = layer(CURVE_CANVAS, scale, (ctx) => drawCurveGrid(ctx, thresholdDb, ratio));
  }
  const ctx = graph.curve.getContext('2d');
  ctx.clearRect(0, 0, CURVE_CANVAS.width, CURVE_CANVAS.height);
  ctx.drawImage(graph.curveGrid, 0, 0, CURVE_CANVAS.width, CURVE_CANVAS.height);
  const inDb = h.inDb[frameIndex(h, 0)];
  if (inDb < LEVEL_FLOOR_DB) return;
  const p = curvePoint(inDb, staticOutputDb(inDb, thresholdDb, ratio));
  ctx.fillStyle = COLOURS.point;
  ctx.beginPath();
  ctx.arc(p.x, p.y, 3.5, 0, 2 * Math.PI);
  ctx.fill();
}

// Draws the panel for the history as it stands, the law of the given threshold and
// ratio text, at the page's size in percent. Nothing while the panel is closed.
export function paintGraph(graph, h, { threshold, ratio, uiSize }) {
  if (!graph.history || !graph.curve) return;
  const scale = (uiSize / 100) * (window.devicePixelRatio || 1);
  if (graph.scale !== scale) {
    graph.scale = scale;
    sized(graph.history, HISTORY_SIZE, scale);
    sized(graph.curve, CURVE_CANVAS, scale);
    graph.historyGrid = layer(HISTORY_SIZE, scale, drawHistoryGrid);
    graph.curveKey = '';
  }
  paintHistory(graph, h);
  paintCurve(graph, h, threshold, ratioValue(ratio), scale);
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
