import { Component } from 'react';
import { flushSync } from 'react-dom';
import { installBridge, report, reportGesture } from './bridge.js';
import { hostParamPatch } from './hostParams.js';
import { applyLayout } from './layout.js';
import { KNOBS, beginDrag, defaultPatch, dragStep } from './knobs.js';
import { OS_LIVE_ITEMS, OS_RENDER_ITEMS, VU_REF_ITEMS, toggleMenu, vuRefLabel } from './menus.js';
import { TICK_MS, createMeters, demoTargets, faces, stepMeters, takeGR, takeVU } from './meters.js';
import {
  ASSISTED, DEMO_TIMEOUT_MS, LIVE_TIMEOUT_MS, assistLook, assistPress, demoProposal, glideAt, isFresh, proposalFrom,
} from './assist.js';
import { guidanceCards } from './guidance.js';
import { TIPS, tipPlacement } from './tooltips.js';
import { round2 } from './numbers.js';
import { Header } from './components/Header.jsx';
import { Knob } from './components/Knob.jsx';
import { RatioButtons } from './components/RatioButtons.jsx';
import { Dropdown } from './components/Dropdown.jsx';
import { GlobalBox } from './components/GlobalBox.jsx';
import { HelpButtons } from './components/HelpButtons.jsx';
import { VuFace } from './components/VuFace.jsx';
import { AssistPanel } from './components/AssistPanel.jsx';
import { GuidanceRow } from './components/GuidanceRow.jsx';
import { Tooltip } from './components/Tooltip.jsx';

const INITIAL_STATE = {
  inputGain: 0,
  outputGain: 0,
  threshold: -18,
  attackMs: 5,
  releaseMs: 200,
  relAuto: false,
  hpFreq: 20,
  wetDry: 1,
  ratio: '4',
  osLive: '4\u00d7',
  osRender: '16\u00d7',
  global: false,
  vuRef: -18,
  refOpen: false,
  osLiveOpen: false,
  osRenderOpen: false,
  t: 0,
  assist: 'idle',
  assistStale: false,
  assistInt: 'MODERATE',
  asMenu: false,
  asFlashAt: 0,
  tooltips: false,
  tipKey: null,
  tipX: 0,
  tipY: 0,
  tipBelow: false,
};

const SMALL_KNOBS = ['comp.threshold', 'comp.attack', 'comp.release', 'sc.hpfilter'].map((b) => KNOBS[b]);
const now = () => performance.now();

// The whole control surface: it owns every value shown, follows knob drags,
// runs the meters and ASSIST, reports user gestures and takes the host's
// calls through window.SV.
export class Surface extends Component {
  state = INITIAL_STATE;
  meters = createMeters();
  drag = null;
  tickTimer = null;
  assistTimer = null;
  glide = null;
  rootRef = null;
  // Controls the user (or a glide) is moving: host values for them wait, and
  // the last one is shown on release unless the page has reported since.
  held = new Set();
  waitingHostValues = {};

  componentDidMount() {
    // Host scripts run outside React's events: apply their changes at once so
    // that the next call of the same script sees them.
    const hostSet = (patch) => flushSync(() => this.setState(patch));
    installBridge({
      setParam: (bind, value) => {
        if (this.held.has(bind)) {
          this.waitingHostValues[bind] = value;
          return;
        }
        const patch = hostParamPatch(bind, value);
        if (patch) hostSet(patch);
      },
      setLayout: (layout) => {
        applyLayout(layout);
        this.forceUpdate();
      },
      setVU: (input, output) => takeVU(this.meters, input, output),
      setGR: (reduction) => takeGR(this.meters, reduction),
      assistResult: (result) => {
        if (this.state.assist === 'listening') this.startGlide(proposalFrom(result, this.state));
      },
      setAssist: (name) => {
        if (name === 'idle' || name === 'listening') hostSet({ assist: name });
      },
    });
    document.addEventListener('visibilitychange', this.followVisibility);
    this.followVisibility();
  }

  componentWillUnmount() {
    document.removeEventListener('visibilitychange', this.followVisibility);
    this.stopTicking();
    this.clearAssistTimer();
    this.stopGlide();
    this.endDrag();
  }

  // A hidden page runs no timers of its own; it picks up again when shown.
  followVisibility = () => {
    if (document.hidden) this.stopTicking();
    else if (this.tickTimer === null) this.tickTimer = setInterval(this.tick, TICK_MS);
  };

  stopTicking() {
    clearInterval(this.tickTimer);
    this.tickTimer = null;
  }

  tick = () => {
    const t = this.state.t + TICK_MS / 1000;
    stepMeters(this.meters, now(), demoTargets(t, this.state));
    this.setState({ t });
  };

  // User changes update the page first, then tell the host.
  change(patch, bind, value) {
    delete this.waitingHostValues[bind];
    this.setState(patch);
    report(bind, value);
  }

  // A change made in one go (a click, a pick, a reset): one gesture for the host.
  changeOnce(patch, bind, value) {
    reportGesture(bind, 'begin');
    this.change(patch, bind, value);
    reportGesture(bind, 'end');
  }

  hold(bind) {
    this.held.add(bind);
    reportGesture(bind, 'begin');
  }

  release(bind) {
    this.held.delete(bind);
    reportGesture(bind, 'end');
    if (!(bind in this.waitingHostValues)) return;
    const patch = hostParamPatch(bind, this.waitingHostValues[bind]);
    delete this.waitingHostValues[bind];
    if (patch) this.setState(patch);
  }

  // Touching an assisted knob after a pass hands the values back to the user.
  takeOver(knob) {
    if (knob.assisted && isFresh(this.state)) this.setState({ assistStale: true });
  }

  pressKnob = (knob, clientY) => {
    this.endDrag();
    this.takeOver(knob);
    this.drag = { knob, pressY: clientY, ...beginDrag(knob, this.state) };
    this.hold(knob.bind);
    window.addEventListener('mousemove', this.followDrag);
    window.addEventListener('mouseup', this.endDrag);
  };

  followDrag = (e) => {
    const drag = this.drag;
    const step = dragStep(drag.knob, drag, drag.pressY - e.clientY);
    if (!step) return;
    drag.inAuto = step.inAuto;
    this.change(step.patch, drag.knob.bind, step.report);
  };

  endDrag = () => {
    if (this.drag) this.release(this.drag.knob.bind);
    this.drag = null;
    window.removeEventListener('mousemove', this.followDrag);
    window.removeEventListener('mouseup', this.endDrag);
  };

  resetKnob = (knob) => {
    this.takeOver(knob);
    this.changeOnce(defaultPatch(knob), knob.bind, knob.def);
  };

  toggle = (openFlag) => () => this.setState(toggleMenu(this.state, openFlag));

  pick = (field, openFlag, bind) => (item) => this.changeOnce({ [field]: item, [openFlag]: false }, bind, item);

  clearAssistTimer() {
    clearTimeout(this.assistTimer);
    this.assistTimer = null;
  }

  pressAssist = () => {
    const press = assistPress(this.state.assist);
    if (press.timeout === 'cancel') {
      this.clearAssistTimer();
      this.stopGlide(true);
    }
    if (press.timeout === 'arm') {
      this.clearAssistTimer();
      this.assistTimer = setTimeout(this.assistTimedOut, this.meters.live ? LIVE_TIMEOUT_MS : DEMO_TIMEOUT_MS);
    }
    this.setState(press.patch);
    if (press.report) report(press.report, 1);
  };

  // With a host the pass has failed silently; without one, show what a pass
  // would do.
  assistTimedOut = () => {
    this.assistTimer = null;
    if (this.state.assist !== 'listening') return;
    if (this.meters.live) this.setState({ assist: 'idle' });
    else this.startGlide(demoProposal(this.state.assistInt, this.state.ratio));
  };

  startGlide(target) {
    this.clearAssistTimer();
    this.stopGlide();
    const from = {};
    for (const [field] of ASSISTED) from[field] = this.state[field];
    this.glide = { from, target, startedAt: now(), frame: requestAnimationFrame(this.glideFrame) };
    for (const [, bind] of ASSISTED) this.hold(bind);
  }

  glideFrame = () => {
    const { from, target, startedAt } = this.glide;
    const { values, done } = glideAt(from, target, now() - startedAt);
    if (!done) {
      this.glide.frame = requestAnimationFrame(this.glideFrame);
      this.setState(values);
      return;
    }
    this.glide = null;
    this.setState({ ...values, assist: 'set', assistStale: false, asFlashAt: now() });
    for (const [field, bind] of ASSISTED) {
      delete this.waitingHostValues[bind];
      report(bind, round2(values[field]));
      this.release(bind);
    }
  };

  // A cancelled glide puts the knobs back where the host still has them.
  stopGlide(restore = false) {
    if (!this.glide) return;
    cancelAnimationFrame(this.glide.frame);
    if (restore) this.setState(this.glide.from);
    this.glide = null;
    for (const [, bind] of ASSISTED) this.release(bind);
  }

  pickDepth = (name) => this.changeOnce({ assistInt: name, asMenu: false }, 'assist.intensity', name);

  trackTooltip = (e) => {
    const s = this.state;
    const control = s.tooltips && e.target.closest ? e.target.closest('[data-bind]') : null;
    const key = control && control.getAttribute('data-bind');
    if (!key || !TIPS[key]) {
      if (s.tipKey !== null) this.setState({ tipKey: null });
      return;
    }
    if (key === s.tipKey) return;
    // The tip is positioned inside the root's border, so measure from there.
    const root = this.rootRef;
    const outer = root.getBoundingClientRect();
    const inner = { left: outer.left + root.clientLeft, top: outer.top + root.clientTop, width: root.clientWidth };
    const place = tipPlacement(control.getBoundingClientRect(), inner);
    this.setState({ tipKey: key, ...place });
  };

  hideTooltip = () => {
    if (this.state.tipKey !== null) this.setState({ tipKey: null });
  };

  knob(bind, look, extra) {
    return <Knob knob={KNOBS[bind]} state={this.state} haloOpacity={look.halo} onPress={this.pressKnob} onReset={this.resetKnob} {...extra} />;
  }

  render() {
    const s = this.state;
    const look = assistLook(s, now());
    const face = faces(this.meters);
    return (
      <div id="op-root" data-skin="dark" ref={(el) => { this.rootRef = el; }}
        onMouseMove={this.trackTooltip} onMouseLeave={this.hideTooltip}>
        <Header />
        <div className="knob-row">
          <div className="col col-in">
            <VuFace face={face.in} />
            {this.knob('input.gain', look)}
            <div className="label big-label">INPUT GAIN</div>
          </div>
          <div className="col col-centre">
            <VuFace face={face.gr} />
            <div className="small-knobs">
              {SMALL_KNOBS.map((k) => (
                <div className="small-knob" key={k.bind}>
                  {this.knob(k.bind, look)}
                  <div className="label">{k.label}</div>
                </div>
              ))}
            </div>
            <RatioButtons ratio={s.ratio} onPick={(r) => this.changeOnce({ ratio: r }, 'comp.ratio', r)} />
            <div className="label ratio-caption">RATIO</div>
          </div>
          <div className="col col-out">
            <HelpButtons tooltips={s.tooltips}
              onTooltips={() => this.change({ tooltips: !s.tooltips }, 'help.tooltips', !s.tooltips)}
              onManual={() => report('help.manual', 1)} />
            <VuFace face={face.out} />
            {this.knob('output.gain', look)}
            <div className="label big-label">OUTPUT GAIN</div>
          </div>
        </div>
        <GuidanceRow cards={guidanceCards(this.meters.shown, s.assistInt, isFresh(s))} dimmed={s.assist === 'set' && s.assistStale} />
        <footer className="foot">
          <div className="os-cluster">
            <Dropdown bind="os.live" label="OS LIVE" items={OS_LIVE_ITEMS} value={s.osLive} open={s.osLiveOpen}
              itemClass="os-item" onToggle={this.toggle('osLiveOpen')} onPick={this.pick('osLive', 'osLiveOpen', 'os.live')} />
            <Dropdown bind="os.render" label="OS RENDER" items={OS_RENDER_ITEMS} value={s.osRender} open={s.osRenderOpen}
              itemClass="os-item" onToggle={this.toggle('osRenderOpen')} onPick={this.pick('osRender', 'osRenderOpen', 'os.render')} />
            <GlobalBox on={s.global} onFlip={() => this.changeOnce({ global: !s.global }, 'os.global', !s.global)} />
          </div>
          <div className="assist-area">
            <AssistPanel look={look} depth={s.assistInt} menuOpen={s.asMenu} onPress={this.pressAssist}
              onToggleMenu={this.toggle('asMenu')} onPickDepth={this.pickDepth} />
            <div className="mix-group" data-bind="mix.wetdry">
              {this.knob('mix.wetdry', look, { bound: false })}
              <span className="mix-label">MIX</span>
            </div>
          </div>
          <Dropdown bind="vu.ref" label="0 VU REF" items={VU_REF_ITEMS} value={s.vuRef} show={vuRefLabel} open={s.refOpen}
            itemClass="ref-item" onToggle={this.toggle('refOpen')} onPick={this.pick('vuRef', 'refOpen', 'vu.ref')} />
        </footer>
        {s.tooltips && s.tipKey && <Tooltip tipKey={s.tipKey} x={s.tipX} y={s.tipY} below={s.tipBelow} />}
      </div>
    );
  }
}
