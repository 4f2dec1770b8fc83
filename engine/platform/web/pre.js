// Runs inside the browser build before the game starts (emcc --pre-js).
//
// Saved progress lives in /persist, a folder kept in the browser's IndexedDB: the game writes
// its preference file there exactly as on the desktop (temporary file, then rename), and after
// each save the page copies the folder to IndexedDB in a single transaction. A tab closed or
// killed mid-copy therefore keeps the previous save whole; one that finished keeps the new one.
Module['preRun'] = Module['preRun'] || [];
Module['preRun'].push(function () {
  FS.mkdir('/persist');
  FS.mount(IDBFS, {}, '/persist');
  ENV['XDG_DATA_HOME'] = '/persist';
  addRunDependency('mh-persist');
  FS.syncfs(true, function (error) {
    if (error) console.warn('Saved progress could not be read from browser storage: ' + error);
    removeRunDependency('mh-persist');
  });
});

(function () {
  var running = false, again = false;
  var saves = { requested: 0, stored: 0, failed: 0 };
  Module['mhSaves'] = saves;
  function copy() {
    running = true;
    var upTo = saves.requested;
    FS.syncfs(false, function (error) {
      running = false;
      if (error) {
        saves.failed++;
        console.error('Could not keep the saved progress in browser storage: ' + error);
      } else {
        saves.stored = upTo;
      }
      if (again) {
        again = false;
        copy();
      }
    });
  }
  Module['mhPersistSaves'] = function () {
    saves.requested++;
    if (running) again = true;
    else copy();
  };
})();

// The engine's log lines start with their level; errors go to the console as errors.
Module['print'] = function (text) { console.log(text); };
Module['printErr'] = function (text) {
  if (/^\[error\]/.test(text)) console.error(text);
  else if (/^\[warning\]/.test(text)) console.warn(text);
  else console.log(text);
};
