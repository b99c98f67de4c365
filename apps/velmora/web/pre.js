// The page's side of the game, run before it starts (docs/web.md): the
// saved data in IndexedDB and the page's settings. (The sound starts at the
// first tap by itself: SDL2's WebAudio device waits for it.)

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
