// Tooltip texts and where the tooltip goes for a control.
import { clamp } from './numbers.js';

export const TIPS = {
  'input.gain': ['INPUT GAIN', 'Trims the level arriving at the detector and the VCA. Set it so the IN VU rides the 0 VU mark before you touch anything else.'],
  'comp.threshold': ['THRESHOLD', 'The level compression starts at. Lower it until the GR needle moves the amount you want.'],
  'comp.attack': ['ATTACK', 'How fast the VCA responds once the signal crosses threshold. Fast controls transients; slow keeps the initial hit intact.'],
  'comp.release': ['RELEASE', 'How quickly gain returns after the signal falls back. Short adds density; long stays out of the way. Past the top of the travel it latches to AUTO, letting the programme set the recovery.'],
  'sc.hpfilter': ['HP FILTER', 'High-passes the DETECTOR only, not the audio. Raise it so bass energy stops triggering reduction on the whole mix.'],
  'comp.ratio': ['RATIO', 'How much of every dB past threshold is held back. 2:1 shapes, 8:1 and above controls.'],
  'output.gain': ['OUTPUT GAIN', 'Makeup gain after the VCA. Bring the OUT VU back to the 0 VU mark so you judge tone, not loudness.'],
  'sc.source': ['SC SOURCE', 'What the detector listens to. INT: the track itself. EXT: the side-chain input \u2014 route another track there to duck this one under it (a kick under a bass, music under a voice). With nothing routed there is no reduction.'],
  'sc.listen': ['LISTEN', 'Plays what the detector hears \u2014 the chosen source after the HP FILTER \u2014 instead of the output, so you can tune the filter by ear. OUTPUT GAIN and MIX do not apply. Switch it off before you bounce.'],
  'sc.link': ['LINK', 'How much the two channels share one detector. 100 % keeps the stereo image steady; lower lets each side compress on its own, so a hit on one side no longer ducks the other.'],
  'mix.wetdry': ['MIX', 'Blends the compressed signal back with the dry one \u2014 parallel compression without a second channel.'],
  'help.tooltips': ['TOOLTIPS', 'You are using it. Hover any control for a one-line explanation; press again to switch the overlay off.'],
  'help.manual': ['MANUAL', 'Opens the full SOLVARIN manual for this plugin.'],
  'os.live': ['OS LIVE', 'Oversampling while you play. Higher is cleaner and costs more CPU.'],
  'os.render': ['OS RENDER', 'Oversampling used for offline bounces, where CPU no longer matters.'],
  'os.global': ['GLOBAL', 'Applies this oversampling choice to every SOLVARIN plugin in the session.'],
  'vu.ref': ['0 VU REF', 'Calibrates what dBFS the VU meters call 0 VU. \u221218 is the usual modern reference.'],
  'assist': ['ASSIST', 'Press, then play 4\u20138 bars. Sets INPUT to 0 VU, THRESHOLD to the chosen depth of reduction, and OUTPUT to match bypass. Press ASSIST \u2713 to release it \u2014 the settings stay, the knobs are yours to finesse. Press while listening to cancel.'],
  'preset.current': ['PRESET', 'Starting points for common jobs. Choosing one sets the sound controls (not oversampling, the VU reference or the side-chain); a * shows you have moved one since. The host can undo the choice.'],
  'ab.slot': ['A / B', 'Two complete settings to compare by ear. Press the other letter to hear it; both are saved with the session.'],
  'ab.copy': ['COPY', 'A\u2192B copies the settings of A into B, B\u2192A the other way.'],
  'ui.size': ['SIZE', 'Scales the whole panel. Your choice is kept for every Kelvane you open.'],
  'ui.size.unfit': ['SIZE', 'Not available: at this size the panel would be larger than this screen. Sizes that fit are offered.'],
  'assist.intensity': ['DEPTH', 'How hard ASSIST compresses. The pass sets THRESHOLD so the loud hits get MILD 2 dB \u00b7 MODERATE 4 dB \u00b7 AGGRESSIVE 6 dB of gain reduction; if no THRESHOLD reaches it, the nearest. The REDUCTION readout shows the current setting.'],
};

// A disabled size explains itself whether the tooltip overlay is on or not.
export const UNFIT_TIP = 'ui.size.unfit';
export const showsTip = (key, overlayOn) => overlayOn || key === UNFIT_TIP;

const BELOW_WITHIN_PX = 120;
const EDGE_PX = 109; // half the 210 px tooltip plus a 4 px margin
const GAP_PX = 8;

// Placement for a control's box, both boxes in the same coordinates.
export function tipPlacement(control, root) {
  const top = control.top - root.top;
  const tipBelow = top < BELOW_WITHIN_PX;
  return {
    tipBelow,
    tipX: Math.round(clamp(control.left - root.left + control.width / 2, EDGE_PX, root.width - EDGE_PX)),
    tipY: Math.round(tipBelow ? control.bottom - root.top + GAP_PX : top - GAP_PX),
  };
}

// The meter each control moves: its tip must leave that meter in sight.
export const DRIVES = {
  'input.gain': 'in',
  'output.gain': 'out',
  'comp.threshold': 'gr',
  'comp.attack': 'gr',
  'comp.release': 'gr',
  'sc.hpfilter': 'gr',
};

const HALF_TIP_PX = 105;

// A placement moved to the other side of its control when the tip, tipHeight
// high, would cover the `avoid` box. Boxes are in the panel's coordinates:
// control { top, bottom }, avoid { left, right, top, bottom } or null.
export function clearOf(place, control, avoid, tipHeight) {
  if (!avoid) return place;
  const top = place.tipBelow ? place.tipY : place.tipY - tipHeight;
  const covers = top < avoid.bottom && top + tipHeight > avoid.top
    && place.tipX - HALF_TIP_PX < avoid.right && place.tipX + HALF_TIP_PX > avoid.left;
  if (!covers) return place;
  const tipBelow = !place.tipBelow;
  return { ...place, tipBelow, tipY: Math.round(tipBelow ? control.bottom + GAP_PX : control.top - GAP_PX) };
}
