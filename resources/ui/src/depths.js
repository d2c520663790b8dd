// ASSIST depths and the gain reduction each one aims for, in dB.
export const ASSIST_GR = { MILD: 2, MODERATE: 4, AGGRESSIVE: 6 };
export const DEPTHS = Object.keys(ASSIST_GR);
