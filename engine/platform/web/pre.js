// Runs inside the browser build before the game starts (emcc --pre-js).
//
// The game's files arrive as one package that the page downloads and unpacks beside the code
// (Module.mhData, a promise of [path, bytes] pairs); they are written into the file system
// before main() runs.
//
// Saved progress lives in /persist, a folder kept in the browser's IndexedDB: the game writes
// its preference file there exactly as on the desktop (temporary file, then rename), and after
// each save the page copies the folder to IndexedDB in a single transaction. A tab closed or
// killed mid-copy therefore keeps the previous save whole; one that finished keeps the new one.
// When the browser's storage fails (full, or refused), the page is told (Module.mhStorageFailed)
// so the player reads why progress will not last; the game plays on.
Module['preRun'] = Module['preRun'] || [];
Module['preRun'].push(function () {
  addRunDependency('mh-data');
  Module['mhData'].then(function (files) {
    files.forEach(function (file) {
      var path = file[0];
      FS.mkdirTree(path.substring(0, path.lastIndexOf('/')) || '/');
      FS.writeFile(path, file[1]);
    });
    removeRunDependency('mh-data');
  }, function () {
    // The page has already said what failed; the game does not start.
  });
});

Module['preRun'].push(function () {
  FS.mkdir('/persist');
  FS.mount(IDBFS, {}, '/persist');
  ENV['XDG_DATA_HOME'] = '/persist';
  addRunDependency('mh-persist');
  FS.syncfs(true, function (error) {
    if (error) {
      console.warn('Saved progress could not be read from browser storage: ' + error);
      if (Module['mhStorageFailed']) Module['mhStorageFailed']('read', error);
    }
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
        if (Module['mhStorageFailed']) Module['mhStorageFailed']('write', error);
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
