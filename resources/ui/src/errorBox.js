// A plug-in's web view has no console: script errors are listed in a red box
// at the bottom of the window instead. Runs before the surface is built.
(function () {
  function box() {
    var el = document.getElementById('__bundler_err');
    if (!el) {
      el = document.createElement('div');
      el.id = '__bundler_err';
      el.style.cssText = 'position:fixed;left:0;right:0;bottom:0;z-index:2147483647;max-height:40vh;overflow:auto;' +
        'background:#2a1215;color:#ff8a80;border-top:1px solid #5c2b2e;font:12px monospace;padding:6px 10px;white-space:pre-wrap;';
      (document.body || document.documentElement).appendChild(el);
    }
    return el;
  }
  window.addEventListener('error', function (e) {
    if (!e.message) {
      // a failed resource load: the element's own error event, no message
      var t = e.target || {};
      console.warn('[bundle] resource failed to load:', t.tagName, t.src || t.href);
      return;
    }
    var line = document.createElement('div');
    line.textContent = '[bundle] ' + e.message + ' (' + String(e.filename || '').slice(0, 60) + ':' + e.lineno + ')';
    box().appendChild(line);
  }, true);
})();
