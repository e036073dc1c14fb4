// What SDL takes from Emscripten's Browser object, without it: the object (WebGL contexts,
// fullscreen, pointer lock, a main loop, image and audio decoding) is most of the game's
// script, and the game uses none of the rest.
mergeInto(LibraryManager.library, {
  // SDL draws its window surface on a 2D context it asks Module for.
  $canvasContext__postset: 'Module["createContext"] = canvasContext;',
  $canvasContext: function(canvas) {
    return canvas.getContext('2d');
  },
  emscripten_set_window_title__deps: ['$canvasContext'],
  emscripten_set_window_title__sig: 'vi',
  emscripten_set_window_title: function(title) {
    document.title = UTF8ToString(title);
  },
  emscripten_get_screen_size__deps: ['$canvasContext'],
  emscripten_get_screen_size__sig: 'vii',
  emscripten_get_screen_size: function(width, height) {
    {{{ makeSetValue('width', '0', 'screen.width', 'i32') }}};
    {{{ makeSetValue('height', '0', 'screen.height', 'i32') }}};
  },
});
