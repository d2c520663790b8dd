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

// Installs the host-to-page functions on window.SV (keeping an object the host
// may have created) and a silent onParam until the host hooks its own in.
// Each function swallows its own errors: bad host input must not break the page.
export function installBridge(handlers) {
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
  return sv;
}
