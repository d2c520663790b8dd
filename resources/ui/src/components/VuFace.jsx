import { memo, useState } from 'react';

const PIVOT = [131, 120];
const VIEW = [0, 1, 262, 131];
const WIDTH = 256;
const HEIGHT = 128;
const PX = WIDTH / VIEW[2]; // CSS pixels per view-box unit, the same both ways
// The boxes (x, y, width, height in view-box units) that the moving parts need.
const NEEDLE_BOX = [127, 34, 8, 88];
const PEAK_BOX = [129, 39, 4, 11];
const OVER_BOX = [148, 39, 36, 22];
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

const px = (units) => `${units * PX}px`;

// A small layer over the face that only ever turns about the pivot or fades:
// the browser moves it on the compositor without laying out the page, and a
// browser that paints in software repaints only the little it sweeps.
function Layer({ className, box: [x, y, w, h], dial, part, children }) {
  const style = {
    left: px(x - VIEW[0]), top: px(y - VIEW[1]), width: px(w), height: px(h),
    transformOrigin: `${px(PIVOT[0] - x)} ${px(PIVOT[1] - y)}`,
  };
  return (
    <svg className={'vu-layer ' + className} ref={(el) => { dial[part] = el; dial.shown = {}; }} viewBox={`${x} ${y} ${w} ${h}`} style={style}>
      {children}
    </svg>
  );
}

// One analogue meter. It draws once; `dial` receives its moving layers, which
// paintDial() turns and fades from the meter clock.
export const VuFace = memo(function VuFace({ meter, scale, tag, needle, halo, dial }) {
  const [id] = useState(newIdPrefix);
  const [cx, cy] = PIVOT;
  return (
    <div className="vu" data-meter={meter}>
      <svg width={WIDTH} height={HEIGHT} viewBox={VIEW.join(' ')}>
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
        <Ticks lines={MINOR_TICKS} stroke="#6b6b6b" width={1} />
        <Ticks lines={MAJOR_TICKS} stroke="#D4537E" width={1.2} />
        {LABELS[scale].map(([text, x, y, size, color]) => (
          <text key={text} x={x} y={y} fontSize={size} fill={color} fontWeight={600} textAnchor="middle" dominantBaseline="central">{text}</text>
        ))}
      </svg>
      {scale === 'vu' && (
        <Layer className="vu-over" box={OVER_BOX} dial={dial} part="over">
          <path d="M 150.6 42.4 A 80 80 0 0 1 181.3 57.8" fill="none" stroke="#D4537E" strokeWidth={3.2} />
        </Layer>
      )}
      {scale === 'vu' && (
        <Layer className="vu-peak" box={PEAK_BOX} dial={dial} part="peak">
          <line x1={cx} y1={40.5} x2={cx} y2={49} stroke="#F4C0D1" strokeWidth={2.4} strokeLinecap="round" />
        </Layer>
      )}
      <Layer className="vu-needle" box={NEEDLE_BOX} dial={dial} part="needle">
        <g strokeLinecap="round">
          <line x1={cx} y1={cy} x2={cx} y2={36} stroke={halo} strokeWidth={5} />
          <line x1={cx} y1={cy} x2={cx} y2={36} stroke={needle} strokeWidth={2} />
        </g>
      </Layer>
      <svg className="vu-layer" width={WIDTH} height={HEIGHT} viewBox={VIEW.join(' ')}>
        <circle cx={cx} cy={cy} r={4.5} fill="#3d3d3d" stroke="#161616" />
      </svg>
      <div className="vu-tag">{tag}</div>
    </div>
  );
});

// Holds a face's moving layers and what they last showed.
export const createDial = () => ({ needle: null, peak: null, over: null, shown: {} });

// Writes only the properties that changed since the last paint; every one of
// them is a transform or an opacity.
function put(dial, part, property, value) {
  const el = dial[part];
  const key = part + property;
  if (!el || dial.shown[key] === value) return;
  dial.shown[key] = value;
  el.style[property] = value;
}

export function paintDial(dial, face) {
  put(dial, 'needle', 'transform', `rotate(${face.angle}deg)`);
  put(dial, 'peak', 'transform', `rotate(${face.peakAngle}deg)`);
  put(dial, 'peak', 'opacity', String(face.peakOpacity));
  put(dial, 'over', 'opacity', String(face.overOpacity));
}
