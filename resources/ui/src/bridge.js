// The page side of the host bridge: window.SV.

// Hands a user gesture to the host. The page has already updated itself, so a
// missing or failing hook must never disturb the surface.
export function report(bind, value) {
  try {
    const sv = globalThis.window && globalThis.window.SV;
    if (sv && sv.onParam) sv.onParam(bind, value);
  } catch {
    // the host's hook failed; nothing to do on the page
  }
}

// Opens ("begin") or closes ("end") the host's change gesture on one control, so a
// drag, a reset, a pick or a glide is one undo step and one touch for automation.
// Every begin is followed by its end, with the control's reports in between.
export function reportGesture(bind, phase) {
  try {
    const sv = globalThis.window && globalThis.window.SV;
    if (sv && sv.onGesture) sv.onGesture(bind, phase);
  } catch {
    // the host's hook failed; nothing to do on the page
  }
}

// Tells the host the page is ready for its values (window.SV is installed): once
// as the bridge is installed, and again whenever the host asks through SV.announce.
export const ANNOUNCE_EVENT = 'svready';

export function announce() {
  try {
    const juce = globalThis.window && globalThis.window.__JUCE__;
    if (juce && juce.backend) juce.backend.emitEvent(ANNOUNCE_EVENT, {});
  } catch {
    // no host to tell
  }
}

// Asks for the keyboard (true) while a text field of the page is being edited and
// gives it back (false) when the field closes. Keys belong to the host otherwise, so
// that its transport and shortcuts work over the editor.
export const KEYBOARD_EVENT = 'svkeyboard';

export function wantKeyboard(wanted) {
  try {
    const juce = globalThis.window && globalThis.window.__JUCE__;
    if (juce && juce.backend) juce.backend.emitEvent(KEYBOARD_EVENT, { wanted });
  } catch {
    // no host to tell
  }
}

// Installs the host-to-page functions on window.SV (keeping an object the host
// may have created) and a silent onParam until the host hooks its own in, then
// announces the page. wake runs first whenever the host asks for the announcement:
// a page asked to announce itself again is being shown by a new editor.
// Each function swallows its own errors: bad host input must not break the page.
export function installBridge(handlers, wake = () => {}) {
  const sv = window.SV || {};
  window.SV = sv;
  for (const [name, fn] of Object.entries(handlers)) {
    sv[name] = (...args) => {
      try {
        fn(...args);
      } catch {
        // ignored: the host sends well-formed values; anything else is dropped
      }
    };
  }
  if (!sv.onParam) sv.onParam = () => {};
  sv.announce = () => {
    wake();
    announce();
  };
  announce();
  return sv;
}
