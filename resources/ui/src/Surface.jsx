import { Component } from 'react';
import { installBridge, report } from './bridge.js';
import { hostParamPatch } from './hostParams.js';
import { KNOBS, beginDrag, defaultPatch, dragStep } from './knobs.js';
import { OS_LIVE_ITEMS, OS_RENDER_ITEMS, VU_REF_ITEMS, toggleMenu, vuRefLabel } from './menus.js';
import { Header } from './components/Header.jsx';
import { Knob } from './components/Knob.jsx';
import { RatioButtons } from './components/RatioButtons.jsx';
import { Dropdown } from './components/Dropdown.jsx';
import { GlobalBox } from './components/GlobalBox.jsx';
import { HelpButtons } from './components/HelpButtons.jsx';

export const INITIAL_STATE = {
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
  assistInt: 'MODERATE',
  tooltips: false,
};

const SMALL_KNOBS = ['comp.threshold', 'comp.attack', 'comp.release', 'sc.hpfilter'].map((b) => KNOBS[b]);

// The whole control surface: it owns every value shown, follows knob drags,
// reports user gestures and takes the host's values through window.SV.
export class Surface extends Component {
  state = INITIAL_STATE;
  drag = null;

  componentDidMount() {
    installBridge({
      setParam: (bind, value) => {
        const patch = hostParamPatch(bind, value);
        if (patch) this.setState(patch);
      },
      setVU: () => {},
      setGR: () => {},
      assistResult: () => {},
      setAssist: () => {},
    });
  }

  componentWillUnmount() {
    this.endDrag();
  }

  // User changes update the page first, then tell the host.
  change(patch, bind, value) {
    this.setState(patch);
    report(bind, value);
  }

  pressKnob = (knob, clientY) => {
    this.endDrag();
    this.drag = { knob, pressY: clientY, ...beginDrag(knob, this.state) };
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
    this.drag = null;
    window.removeEventListener('mousemove', this.followDrag);
    window.removeEventListener('mouseup', this.endDrag);
  };

  resetKnob = (knob) => this.change(defaultPatch(knob), knob.bind, knob.def);

  toggle = (openFlag) => () => this.setState(toggleMenu(this.state, openFlag));

  pick = (field, openFlag, bind) => (item) => this.change({ [field]: item, [openFlag]: false }, bind, item);

  knob(bind, extra) {
    return <Knob knob={KNOBS[bind]} state={this.state} haloOpacity={0} onPress={this.pressKnob} onReset={this.resetKnob} {...extra} />;
  }

  render() {
    const s = this.state;
    return (
      <div id="op-root" data-skin="dark">
        <Header />
        <div className="knob-row">
          <div className="col col-in">
            <div className="meter-place" />
            {this.knob('input.gain')}
            <div className="label big-label">INPUT GAIN</div>
          </div>
          <div className="col col-centre">
            <div className="meter-place" />
            <div className="small-knobs">
              {SMALL_KNOBS.map((k) => (
                <div className="small-knob" key={k.bind}>
                  {this.knob(k.bind)}
                  <div className="label">{k.label}</div>
                </div>
              ))}
            </div>
            <RatioButtons ratio={s.ratio} onPick={(r) => this.change({ ratio: r }, 'comp.ratio', r)} />
            <div className="label ratio-caption">RATIO</div>
          </div>
          <div className="col col-out">
            <HelpButtons tooltips={s.tooltips}
              onTooltips={() => this.change({ tooltips: !s.tooltips }, 'help.tooltips', !s.tooltips)}
              onManual={() => report('help.manual', 1)} />
            <div className="meter-place" />
            {this.knob('output.gain')}
            <div className="label big-label">OUTPUT GAIN</div>
          </div>
        </div>
        <div className="guidance-place" />
        <footer className="foot">
          <div className="os-cluster">
            <Dropdown bind="os.live" label="OS LIVE" items={OS_LIVE_ITEMS} value={s.osLive} open={s.osLiveOpen}
              itemClass="os-item" onToggle={this.toggle('osLiveOpen')} onPick={this.pick('osLive', 'osLiveOpen', 'os.live')} />
            <Dropdown bind="os.render" label="OS RENDER" items={OS_RENDER_ITEMS} value={s.osRender} open={s.osRenderOpen}
              itemClass="os-item" onToggle={this.toggle('osRenderOpen')} onPick={this.pick('osRender', 'osRenderOpen', 'os.render')} />
            <GlobalBox on={s.global} onFlip={() => this.change({ global: !s.global }, 'os.global', !s.global)} />
          </div>
          <div className="assist-area">
            <div className="assist-place" />
            <div className="mix-group" data-bind="mix.wetdry">
              {this.knob('mix.wetdry', { bound: false })}
              <span className="mix-label">MIX</span>
            </div>
          </div>
          <Dropdown bind="vu.ref" label="0 VU REF" items={VU_REF_ITEMS} value={s.vuRef} show={vuRefLabel} open={s.refOpen}
            itemClass="ref-item" onToggle={this.toggle('refOpen')} onPick={this.pick('vuRef', 'refOpen', 'vu.ref')} />
        </footer>
      </div>
    );
  }
}
