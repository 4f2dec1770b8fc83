// JavaScript linked into the browser build (emcc --js-library), replacing library functions.
mergeInto(LibraryManager.library, {
  // SDL sizes the canvas's drawing buffer as its CSS size times this ratio. Capped (at 2 unless
  // the page sets Module.mhMaxPixelRatio), a 3x phone draws 2.25 times fewer pixels while the
  // HUD stays sharp; the browser scales the canvas to the screen.
  emscripten_get_device_pixel_ratio: function () {
    var ratio = (typeof devicePixelRatio === 'number' && devicePixelRatio) || 1.0;
    return Math.min(ratio, Module['mhMaxPixelRatio'] || 2);
  },
});
