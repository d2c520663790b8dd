import { Component } from 'react';
import { flushSync } from 'react-dom';
import { installBridge, report, reportGesture } from './bridge.js';
import { SIZES, hostParamPatch } from './hostParams.js';
import { applyLayout, defaultState } from './layout.js';
import { FINE_SCALE, KNOBS, beginDrag, defaultPatch, dragStep, wheelStep } from './knobs.js';
import { entryChange, parseEntry } from './entry.js';
import { createIdleGestures } from './gestures.js';
import { DEPTHS, OS_LIVE_ITEMS, OS_RENDER_ITEMS, SC_SOURCES, VU_REF_ITEMS, closeMenus, menuStep, scSourceLabel, toggleMenu, vuRefLabel } from './menus.js';
import { TICK_MS, createMeters, demoTargets, faces, stepMeters, takeGR, takeVU } from './meters.js';
import {
  ASSISTED, DEMO_TIMEOUT_MS, LIVE_TIMEOUT_MS, assistLook, assistPress, demoProposal, glideAt, hostAssistPatch, isFresh,
  proposalFrom,
} from './assist.js';
import { guidanceReading, sameReading } from './guidance.js';
import { DRIVES, TIPS, showsTip, tipPlacement } from './tooltips.js';
import { round2 } from './numbers.js';
import { Header } from './components/Header.jsx';
import { Knob } from './components/Knob.jsx';
import { RatioButtons } from './components/RatioButtons.jsx';
import { Dropdown } from './components/Dropdown.jsx';
import { SwitchBox } from './components/SwitchBox.jsx';
import { HelpButtons } from './components/HelpButtons.jsx';
import { VuFace, createDial, paintDial } from './components/VuFace.jsx';
import { AssistPanel } from './components/AssistPanel.jsx';
import { GuidanceRow } from './components/GuidanceRow.jsx';
import { Tooltip } from './components/Tooltip.jsx';
import { Notice } from './components/Notice.jsx';
import { SizeChoice } from './components/SizeChoice.jsx';
import { PresetMenu } from './components/PresetMenu.jsx';
import { SlotSwitch } from './components/SlotSwitch.jsx';
import { GraphToggle } from './components/GraphToggle.jsx';
import { GraphPanel, createGraph, paintGraph } from './components/GraphPanel.jsx';
import { advance, clearHistory, createHistory, followMeters, takeFrames } from './history.js';
import { LISTEN_TAG, MANUAL_NOTICES, NOTICE_MS, SC_MISSING_NOTICE } from './notices.js';

const INITIAL_STATE = {
  ...defaultState(),
  refOpen: false,
  osLiveOpen: false,
  osRenderOpen: false,
  scSourceOpen: false,
  presetOpen: false,
  program: 0, // the live slot's program, 0 for Default
  programModified: false,
  abSlot: 'A',
  scMissing: false, // the host hears nothing on the side-chain the detector listens to
  t: 0,
  reading: null,
  assist: 'idle',
  assistStale: false,
  assistInt: 'MODERATE',
  asMenu: false,
  asFlashAt: 0,
  assistNote: '',
  assistNoteAt: 0,
  tooltips: false,
  tipKey: null,
  tipX: 0,
  tipY: 0,
  tipBelow: false,
  tipControl: null,
  tipAvoid: null,
  entry: null,
  notice: null,
  uiSize: 100,
  uiFits: SIZES, // the host narrows it to the sizes that fit its screen
  graphOpen: false,
  layoutRev: 0, // counts the host's layouts: ranges and lists change inside the same objects
};

const SMALL_KNOBS = ['comp.threshold', 'comp.attack', 'comp.release', 'sc.hpfilter'].map((b) => KNOBS[b]);
const FACE_LOOK = faces(createMeters());
// The graph is drawn every other tick, half a tick after the needles move: a web view
// that paints in software repaints the box around all that changed since its last
// paint, and the needles and the panel together span most of the editor.
const GRAPH_TICKS = 2;
const GUIDANCE_MS = 1250; // the cards are read, not watched: slower than the needles
const WHEEL_IDLE_MS = 400; // a wheel burst is one change gesture until the wheel rests this long
const now = () => performance.now();

// The whole control surface: it owns every value shown, follows knob drags,
// runs the meters and ASSIST, reports user gestures and takes the host's
// calls through window.SV.
export class Surface extends Component {
  state = INITIAL_STATE;
  meters = createMeters();
  dials = { in: createDial(), gr: createDial(), out: createDial() };
  history = createHistory();
  graph = createGraph();
  graphTicks = 0;
  graphTimer = null;
  clock = 0;
  animating = false;
  readAt = -Infinity;
  drag = null;
  dragMoved = false;
  wheelGestures = createIdleGestures(reportGesture, WHEEL_IDLE_MS);
  tickTimer = null;
  resting = false;
  noticeTimer = null;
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
        hostSet({ layoutRev: this.state.layoutRev + 1 });
      },
      setVU: (input, output) => takeVU(this.meters, input, output),
      setGR: (reduction) => takeGR(this.meters, reduction),
      addHistory: (frames) => takeFrames(this.history, frames),
      assistResult: (result) => {
        if (this.state.assist === 'listening') this.startGlide(proposalFrom(result, this.state));
      },
      setAssist: (name, reason) => {
        const patch = hostAssistPatch(name, reason, now());
        if (patch) hostSet(patch);
      },
      manualNotice: (reason) => {
        if (Object.prototype.hasOwnProperty.call(MANUAL_NOTICES, reason)) this.showNotice(MANUAL_NOTICES[reason]);
      },
      rest: () => this.setResting(true),
    }, () => this.setResting(false));
    document.addEventListener('visibilitychange', this.followVisibility);
    this.followVisibility();
    document.addEventListener('mousedown', this.clickOutsideMenus);
    window.addEventListener('keydown', this.escapeMenus);
  }

  // The page zooms to fill the editor, which the host sizes to the same choice.
  componentDidUpdate(_, before) {
    if (before.uiSize !== this.state.uiSize) document.documentElement.style.zoom = String(this.state.uiSize / 100);
  }

  componentWillUnmount() {
    document.removeEventListener('visibilitychange', this.followVisibility);
    this.stopTicking();
    this.clearAssistTimer();
    clearTimeout(this.noticeTimer);
    this.stopGlide();
    this.endDrag();
    this.wheelGestures.endAll();
    document.removeEventListener('mousedown', this.clickOutsideMenus);
    window.removeEventListener('keydown', this.escapeMenus);
  }

  // A press anywhere but inside an open menu's own control closes it.
  clickOutsideMenus = (e) => {
    const inside = e.target.closest && e.target.closest('.menu, .assist-depth');
    const patch = closeMenus(this.state, inside && inside.getAttribute('data-bind'));
    if (patch) this.setState(patch);
  };

  // Escape closes open menus; with none open the key is left alone.
  escapeMenus = (e) => {
    const patch = e.key === 'Escape' && closeMenus(this.state);
    if (!patch) return;
    e.preventDefault();
    this.setState(patch);
  };

  // A hidden page runs no timers of its own; it picks up again when shown.
  followVisibility = () => {
    if (document.hidden || this.resting) {
      this.stopTicking();
      clearHistory(this.history);
    }
    else if (this.tickTimer === null) this.tickTimer = setInterval(this.tick, TICK_MS);
  };

  // A page the host keeps for a later editor rests the same way, so that it draws
  // nothing while no one sees it; the host's announce request wakes it.
  setResting(resting) {
    this.resting = resting;
    this.followVisibility();
  }

  stopTicking() {
    clearInterval(this.tickTimer);
    this.tickTimer = null;
    clearTimeout(this.graphTimer);
    this.graphTimer = null;
  }

  // The meter clock. Needles move without React; the surface re-renders only
  // while ASSIST animates and when the guidance cards read differently.
  tick = () => {
    this.clock += TICK_MS / 1000;
    const at = now();
    stepMeters(this.meters, at, demoTargets(this.clock, this.state));
    const face = faces(this.meters);
    for (const key of ['in', 'gr', 'out']) paintDial(this.dials[key], face[key]);
    followMeters(this.history, this.meters, this.state.vuRef, TICK_MS);
    advance(this.history, TICK_MS);
    if (this.state.graphOpen && ++this.graphTicks % GRAPH_TICKS === 0 && this.graphTimer === null)
      this.graphTimer = setTimeout(this.paintGraph, TICK_MS / 2);
    const patch = {};
    const look = assistLook(this.state, at);
    const animating = this.state.assist === 'listening' || look.lit > 0 || look.noteOpacity > 0;
    if (animating || this.animating) patch.t = this.clock;
    this.animating = animating;
    if (at - this.readAt >= GUIDANCE_MS) {
      this.readAt = at;
      const reading = guidanceReading(this.meters, this.state.vuRef);
      if (!sameReading(reading, this.state.reading)) patch.reading = reading;
    }
    if (Object.keys(patch).length) this.setState(patch);
  };

  paintGraph = () => {
    this.graphTimer = null;
    paintGraph(this.graph, this.history, this.state);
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

  pressKnob = (knob, clientY, fine) => {
    this.endDrag();
    this.takeOver(knob);
    this.dragMoved = false;
    this.drag = { knob, pressY: clientY, ...beginDrag(knob, this.state, fine) };
    this.hold(knob.bind);
    window.addEventListener('mousemove', this.followDrag);
    window.addEventListener('mouseup', this.endDrag);
  };

  followDrag = (e) => {
    const drag = this.drag;
    const fine = e.shiftKey;
    // Shift pressed or let go mid-drag: carry on from here at the new rate.
    if (fine !== !drag.snap) Object.assign(drag, beginDrag(drag.knob, this.state, fine), { pressY: e.clientY });
    const step = dragStep(drag.knob, drag, (drag.pressY - e.clientY) * (fine ? FINE_SCALE : 1));
    if (!step) return;
    this.dragMoved = true;
    drag.inAuto = step.inAuto;
    this.change(step.patch, drag.knob.bind, step.report);
  };

  endDrag = () => {
    if (this.drag) this.release(this.drag.knob.bind);
    this.drag = null;
    window.removeEventListener('mousemove', this.followDrag);
    window.removeEventListener('mouseup', this.endDrag);
  };

  // One notch of the wheel: a step like a short drag; a burst is one gesture.
  wheelKnob = (knob, direction, fine) => {
    const step = wheelStep(knob, this.state, direction, fine);
    if (!step) return;
    this.takeOver(knob);
    this.wheelGestures.touch(knob.bind);
    this.change(step.patch, knob.bind, step.report);
  };

  // A click on the readout (not the end of a drag) opens its field.
  openEntry = (knob) => {
    if (!this.dragMoved) this.setState({ entry: knob.bind });
  };

  closeEntry = () => {
    if (this.state.entry !== null) this.setState({ entry: null });
  };

  // Text that is no value for the knob changes nothing.
  commitEntry = (knob, text) => {
    this.closeEntry();
    const parsed = parseEntry(knob, text);
    if (parsed === null) return;
    const { patch, report: value } = entryChange(knob, parsed);
    this.takeOver(knob);
    this.changeOnce(patch, knob.bind, value);
  };

  resetKnob = (knob) => {
    this.takeOver(knob);
    this.changeOnce(defaultPatch(knob), knob.bind, knob.def);
  };

  toggle = (openFlag) => () => this.setState(toggleMenu(this.state, openFlag));

  pick = (field, openFlag, bind) => (item) => this.changeOnce({ [field]: item, [openFlag]: false }, bind, item);

  showNotice(text) {
    clearTimeout(this.noticeTimer);
    this.noticeTimer = setTimeout(() => this.setState({ notice: null }), NOTICE_MS);
    flushSync(() => this.setState({ notice: text }));
  }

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

  // One wheel notch over a closed or open menu picks the neighbouring item.
  stepMenu = (field, bind, items) => (direction) => {
    const next = menuStep(items, this.state[field], direction);
    if (next === null) return;
    this.wheelGestures.touch(bind);
    this.change({ [field]: next }, bind, next);
  };

  stepOsLive = this.stepMenu('osLive', 'os.live', OS_LIVE_ITEMS);
  stepOsRender = this.stepMenu('osRender', 'os.render', OS_RENDER_ITEMS);
  stepRef = this.stepMenu('vuRef', 'vu.ref', VU_REF_ITEMS);
  stepDepth = this.stepMenu('assistInt', 'assist.intensity', DEPTHS);
  stepScSource = this.stepMenu('scSource', 'sc.source', SC_SOURCES);

  pickDepth = (name) => this.changeOnce({ assistInt: name, asMenu: false }, 'assist.intensity', name);

  trackTooltip = (e) => {
    const s = this.state;
    const control = e.target.closest ? e.target.closest('[data-bind]') : null;
    const key = control && control.getAttribute('data-bind');
    if (!key || !TIPS[key] || !showsTip(key, s.tooltips)) {
      if (s.tipKey !== null) this.setState({ tipKey: null });
      return;
    }
    if (key === s.tipKey) return;
    // The tip is positioned inside the root's border, in the panel's own pixels
    // whatever the page's zoom.
    const root = this.rootRef;
    const outer = root.getBoundingClientRect();
    const scale = outer.width / root.offsetWidth || 1;
    const left = outer.left + root.clientLeft * scale;
    const top = outer.top + root.clientTop * scale;
    const local = (r) => ({ left: (r.left - left) / scale, right: (r.right - left) / scale,
      top: (r.top - top) / scale, bottom: (r.bottom - top) / scale, width: r.width / scale });
    const box = local(control.getBoundingClientRect());
    const meter = DRIVES[key] && root.querySelector(`[data-meter="${DRIVES[key]}"]`);
    this.setState({
      tipKey: key, ...tipPlacement(box, { left: 0, top: 0, width: root.clientWidth }),
      tipControl: box, tipAvoid: meter ? local(meter.getBoundingClientRect()) : null,
    });
  };

  hideTooltip = () => {
    if (this.state.tipKey !== null) this.setState({ tipKey: null });
  };

  knob(bind, look, extra) {
    const knob = KNOBS[bind];
    const s = this.state;
    return <Knob knob={knob} layoutRev={s.layoutRev} value={s[knob.field]} auto={knob.bind === 'comp.release' && s.relAuto}
      halo={knob.assisted ? look.halo : 0} entering={s.entry === bind} onPress={this.pressKnob} onReset={this.resetKnob}
      onWheel={this.wheelKnob} onEntry={this.openEntry} onCommit={this.commitEntry} onCancel={this.closeEntry} {...extra} />;
  }

  pickSize = (n) => this.change({ uiSize: n }, 'ui.size', n);
  flipGraph = () => this.change({ graphOpen: !this.state.graphOpen }, 'view.graph', !this.state.graphOpen);
  pickRatio = (r) => this.changeOnce({ ratio: r }, 'comp.ratio', r);
  flipTooltips = () => this.change({ tooltips: !this.state.tooltips }, 'help.tooltips', !this.state.tooltips);
  openManual = () => report('help.manual', 1);
  flipGlobal = () => this.changeOnce({ global: !this.state.global }, 'os.global', !this.state.global);
  flipScListen = () => this.changeOnce({ scListen: !this.state.scListen }, 'sc.listen', !this.state.scListen);
  toggleScSource = this.toggle('scSourceOpen');
  pickScSource = this.pick('scSource', 'scSourceOpen', 'sc.source');
  toggleOsLive = this.toggle('osLiveOpen');
  toggleOsRender = this.toggle('osRenderOpen');
  toggleRef = this.toggle('refOpen');
  toggleDepth = this.toggle('asMenu');
  pickOsLive = this.pick('osLive', 'osLiveOpen', 'os.live');
  pickOsRender = this.pick('osRender', 'osRenderOpen', 'os.render');
  pickRef = this.pick('vuRef', 'refOpen', 'vu.ref');
  // The processor sets the program's and the slots' values, each change a gesture of its own.
  togglePresets = this.toggle('presetOpen');
  pickProgram = (index) => this.change({ program: index, programModified: false, presetOpen: false }, 'preset.current', index);
  selectSlot = (slot) => slot !== this.state.abSlot && this.change({ abSlot: slot }, 'ab.slot', slot);
  copySlot = (from) => report('ab.copy', from);

  render() {
    const s = this.state;
    const look = assistLook(s, now());
    return (<>
      <div id="op-root" data-skin="dark" ref={(el) => { this.rootRef = el; }}
        onMouseMove={this.trackTooltip} onMouseLeave={this.hideTooltip}>
        <Header>
          <PresetMenu program={s.program} modified={s.programModified} open={s.presetOpen} onToggle={this.togglePresets}
            onPick={this.pickProgram} />
          <SlotSwitch slot={s.abSlot} onSelect={this.selectSlot} onCopy={this.copySlot} />
          <SizeChoice size={s.uiSize} fits={s.uiFits} onPick={this.pickSize} />
        </Header>
        <GraphToggle open={s.graphOpen} onFlip={this.flipGraph} />
        {s.scMissing && <div className="sc-notice" role="status">{SC_MISSING_NOTICE}</div>}
        <div className="knob-row">
          <div className="col col-in">
            <VuFace {...FACE_LOOK.in} meter="in" dial={this.dials.in} />
            {this.knob('input.gain', look)}
            <div className="label big-label">INPUT GAIN</div>
          </div>
          <div className="col col-centre">
            <VuFace {...FACE_LOOK.gr} meter="gr" dial={this.dials.gr} />
            <div className="small-knobs">
              {SMALL_KNOBS.map((k) => (
                <div className="small-knob" key={k.bind}>
                  {this.knob(k.bind, look)}
                  <div className="label">{k.label}</div>
                </div>
              ))}
            </div>
            <RatioButtons ratio={s.ratio} layoutRev={s.layoutRev} onPick={this.pickRatio} />
            <div className="label ratio-caption">RATIO</div>
          </div>
          <div className={'col col-out' + (s.scListen ? ' listening' : '')}>
            <HelpButtons tooltips={s.tooltips} onTooltips={this.flipTooltips} onManual={this.openManual} />
            {s.notice && <Notice text={s.notice} />}
            <VuFace {...FACE_LOOK.out} tag={s.scListen ? LISTEN_TAG : FACE_LOOK.out.tag} meter="out" dial={this.dials.out} />
            {this.knob('output.gain', look)}
            <div className="label big-label">OUTPUT GAIN</div>
          </div>
        </div>
        <GuidanceRow reading={s.reading} depth={s.assistInt} fresh={isFresh(s)} dimmed={s.assist === 'set' && s.assistStale} />
        <footer className="foot">
          <div className="os-cluster">
            <Dropdown bind="os.live" label="OS LIVE" items={OS_LIVE_ITEMS} layoutRev={s.layoutRev} value={s.osLive} open={s.osLiveOpen}
              itemClass="os-item" onToggle={this.toggleOsLive} onPick={this.pickOsLive} onStep={this.stepOsLive} />
            <Dropdown bind="os.render" label="OS RENDER" items={OS_RENDER_ITEMS} layoutRev={s.layoutRev} value={s.osRender} open={s.osRenderOpen}
              itemClass="os-item" onToggle={this.toggleOsRender} onPick={this.pickOsRender} onStep={this.stepOsRender} />
            <SwitchBox bind="os.global" label="GLOBAL" on={s.global} onFlip={this.flipGlobal} />
          </div>
          <div className="sc-cluster">
            <Dropdown bind="sc.source" label="SC SOURCE" items={SC_SOURCES} layoutRev={s.layoutRev} value={s.scSource} show={scSourceLabel}
              open={s.scSourceOpen} itemClass="os-item" onToggle={this.toggleScSource} onPick={this.pickScSource} onStep={this.stepScSource} />
            <div className="sc-listen">
              <SwitchBox bind="sc.listen" label="LISTEN" on={s.scListen} onFlip={this.flipScListen} />
            </div>
          </div>
          <div className="assist-area">
            <AssistPanel look={look} depth={s.assistInt} menuOpen={s.asMenu} onPress={this.pressAssist}
              onToggleMenu={this.toggleDepth} onPickDepth={this.pickDepth} onStepDepth={this.stepDepth} />
            <div className="mix-group" data-bind="mix.wetdry">
              {this.knob('mix.wetdry', look, { bound: false })}
              <span className="mix-label">MIX</span>
            </div>
          </div>
          <div className="link-group" data-bind="sc.link">
            {this.knob('sc.link', look, { bound: false })}
            <span className="link-label">LINK</span>
          </div>
          <Dropdown bind="vu.ref" label="0 VU REF" items={VU_REF_ITEMS} layoutRev={s.layoutRev} value={s.vuRef} show={vuRefLabel} open={s.refOpen}
            itemClass="ref-item" onToggle={this.toggleRef} onPick={this.pickRef} onStep={this.stepRef} />
        </footer>
        {s.tipKey && showsTip(s.tipKey, s.tooltips) && (
          <Tooltip tipKey={s.tipKey} place={{ tipX: s.tipX, tipY: s.tipY, tipBelow: s.tipBelow }} control={s.tipControl} avoid={s.tipAvoid} />
        )}
      </div>
      {s.graphOpen && <GraphPanel graph={this.graph} />}
    </>);
  }
}
