// Knob values as the page starts, for tests that change a few of them.
export const INITIAL_KNOB_STATE = {
  inputGain: 0, outputGain: 0, threshold: -18, attackMs: 5, releaseMs: 200, relAuto: false, hpFreq: 20, wetDry: 1,
};
