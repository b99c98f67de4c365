// The page's side of the game, run before it starts (docs/web.md): the
// saved data in IndexedDB, the page's settings and the sound's start on the
// first tap.

// The data directory is a folder of IndexedDB, read in before main runs.
Module.preRun = Module.preRun || [];
Module.preRun.push(function () {
  FS.mkdir('/velmora-data');
  FS.mount(IDBFS, {}, '/velmora-data');
  addRunDependency('velmora-data');
  FS.syncfs(true, function (err) {
    if (err) console.error('velmora: the saved data could not be read: ' + err);
    removeRunDependency('velmora-data');
  });
});

// After each save the game asks for the folder to be written out. One copy
// at a time; a save during a copy is written by the copy after it.
(function () {
  var busy = false, again = false;
  Module.velmoraFlush = function () {
    if (busy) { again = true; return; }
    busy = true;
    FS.syncfs(false, function (err) {
      busy = false;
      if (err) console.error('velmora: the saved data could not be stored: ' + err);
      else console.log('velmora: saved data stored');
      if (again) { again = false; Module.velmoraFlush(); }
    });
  };
})();

// A setting of the page: the address's query (?server=...), then the
// page's own velmoraSettings object; the server defaults to the one that
// served the page.
Module.velmoraSetting = function (name) {
  try {
    var q = new URLSearchParams(window.location.search).get(name);
    if (q !== null) return q;
  } catch (e) {}
  var s = window.velmoraSettings || {};
  if (s[name] !== undefined && s[name] !== null) return String(s[name]);
  if (name === 'server' && /^https?:$/.test(window.location.protocol)) return window.location.origin + '/';
  return '';
};

// Browsers let sound start only from a tap, a click or a key, and count a
// tap only when the finger lifts (SDL2's own waker listens for the finger
// going down, which is too early): the sound device the game opened is
// woken at the first of them that the browser lets it.
(function () {
  var events = ['touchend', 'pointerup', 'mouseup', 'keydown'];
  function wake() {
    var ctx = Module.SDL2 && Module.SDL2.audioContext;
    if (!ctx) return;
    if (ctx.state === 'suspended') ctx.resume();
    if (ctx.state === 'running') events.forEach(function (e) { window.removeEventListener(e, wake, true); });
  }
  events.forEach(function (e) { window.addEventListener(e, wake, true); });
})();
