import { useState } from 'react';

const PIVOT = '131 120';
const MINOR_TICKS = [[85.4, 65.6, 79.6, 58.7], [98.8, 56.7, 94.7, 48.7], [107.7, 52.9, 104.8, 44.4], [116, 50.6, 114.1, 41.8], [126.8, 49.1, 126.2, 40.1]];
const MAJOR_TICKS = [[148.4, 51.2, 150.6, 42.4], [175.7, 64.8, 181.3, 57.8]];
const GREY = '#c2c2c2';
const LIGHT = '#ED93B1';
const LABELS = {
  vu: [['-20', 69.9, 51, 11, GREY], ['-10', 87.9, 38, 11, GREY], ['-7', 100.4, 32.6, 11, GREY], ['-5', 112, 29.4, 11, GREY],
    ['-3', 127, 27.3, 11, GREY], ['0', 154.3, 30.9, 12.5, LIGHT], ['+3', 190.8, 50, 11, LIGHT]],
  gr: [['20', 69.9, 51, 11, GREY], ['15', 87.9, 38, 11, GREY], ['10', 111, 30, 11, GREY], ['5', 140, 28.3, 11, GREY],
    ['0', 190.8, 50, 12.5, LIGHT]],
};

// Three faces share the page, so each gets gradient ids of its own.
function newIdPrefix() {
  let id = 'vf';
  for (let i = 0; i < 6; i++) id += Math.floor(Math.random() * 36).toString(36);
  return id;
}

function Ticks({ lines, stroke, width }) {
  return lines.map(([x1, y1, x2, y2]) => <line key={x1} x1={x1} y1={y1} x2={x2} y2={y2} stroke={stroke} strokeWidth={width} />);
}

// One analogue meter; `face` says where its needle and peak marker stand.
export function VuFace({ face }) {
  const [id] = useState(newIdPrefix);
  const turn = (angle) => `rotate(${angle} ${PIVOT})`;
  return (
    <div className="vu">
      <svg width={256} height={128} viewBox="0 1 262 131">
        <defs>
          <linearGradient id={id + 'bezel'} x1="0" y1="0" x2="0" y2="1">
            <stop offset="0" stopColor="#3f3f3f" /><stop offset="0.5" stopColor="#2d2d2d" /><stop offset="1" stopColor="#1b1b1b" />
          </linearGradient>
          <linearGradient id={id + 'glass'} x1="0" y1="0" x2="0" y2="1">
            <stop offset="0" stopColor="#2f2f2f" /><stop offset="0.55" stopColor="#232323" /><stop offset="1" stopColor="#171717" />
          </linearGradient>
        </defs>
        <rect x={0.5} y={1.5} width={261} height={130} rx={8} fill={`url(#${id}bezel)`} stroke="#050505" strokeWidth={1} />
        <rect x={4} y={5} width={254} height={123} rx={8} fill={`url(#${id}glass)`} stroke="#050505" strokeWidth={0.75} />
        <path d="M 79.6 58.7 A 80 80 0 0 1 181.3 57.8" fill="none" stroke="#5b5b5b" strokeWidth={1.4} />
        {face.scale === 'vu' && (
          <path className="vu-over" d="M 150.6 42.4 A 80 80 0 0 1 181.3 57.8" fill="none" stroke="#D4537E" strokeWidth={3.2} opacity={face.overOpacity} />
        )}
        <Ticks lines={MINOR_TICKS} stroke="#6b6b6b" width={1} />
        <Ticks lines={MAJOR_TICKS} stroke="#D4537E" width={1.2} />
        {LABELS[face.scale].map(([text, x, y, size, color]) => (
          <text key={text} x={x} y={y} fontSize={size} fill={color} fontWeight={600} textAnchor="middle" dominantBaseline="central">{text}</text>
        ))}
        <line className="vu-peak" x1={131} y1={40.5} x2={131} y2={49} transform={turn(face.peakAngle)} opacity={face.peakOpacity}
          stroke="#F4C0D1" strokeWidth={2.4} strokeLinecap="round" />
        <g className="vu-needle" transform={turn(face.angle)} strokeLinecap="round">
          <line x1={131} y1={120} x2={131} y2={36} stroke={face.halo} strokeWidth={5} />
          <line x1={131} y1={120} x2={131} y2={36} stroke={face.needle} strokeWidth={2} />
        </g>
        <circle cx={131} cy={120} r={4.5} fill="#3d3d3d" stroke="#161616" />
      </svg>
      <div className="vu-tag">{face.tag}</div>
    </div>
  );
}
