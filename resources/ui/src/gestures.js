// Change gestures for input that comes in bursts with no end of its own (the
// wheel): the first event of a burst opens the control's gesture, and it is
// closed once the control has been left alone for idleMs.
export function createIdleGestures(send, idleMs) {
  const open = new Map(); // bind -> pending close timer

  function end(bind) {
    clearTimeout(open.get(bind));
    open.delete(bind);
    send(bind, 'end');
  }

  return {
    // Call before each report of a burst.
    touch(bind) {
      if (open.has(bind)) clearTimeout(open.get(bind));
      else send(bind, 'begin');
      open.set(bind, setTimeout(() => end(bind), idleMs));
    },
    // Closes every open gesture at once (the page goes away).
    endAll() {
      for (const bind of [...open.keys()]) end(bind);
    },
  };
}
