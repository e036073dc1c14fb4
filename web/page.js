// The page around the game: the window caption in a bar above it, a whole-number enlargement
// of the game's 475 x 264 surface where the browser window has room, and the keyboard focus.
'use strict';

(function () {
  const canvas = document.getElementById('canvas');
  const caption = document.getElementById('caption');
  const help = document.getElementById('help');

  // SDL writes the window's caption into the document's title: the tab keeps the program's
  // name and the caption goes to the bar, as a desktop shows it.
  Object.defineProperty(document, 'title', {
    configurable: true,
    get: () => 'Kelmoran',
    set: (text) => { caption.textContent = text; },
  });

  // Only the display grows; the game keeps drawing on its own surface (canvas.width x height).
  function fit() {
    const roomAcross = window.innerWidth - 16;
    const roomDown = window.innerHeight - caption.offsetHeight - help.offsetHeight - 24;
    const scale = Math.max(1, Math.floor(Math.min(roomAcross / canvas.width, roomDown / canvas.height)));
    canvas.style.width = canvas.width * scale + 'px';
    canvas.style.height = canvas.height * scale + 'px';
  }

  function focusGame() {
    canvas.focus({ preventScroll: true });
  }

  canvas.addEventListener('mousedown', focusGame);
  // Every button's release is the game's; the menu would take the pointer away.
  canvas.addEventListener('contextmenu', (event) => event.preventDefault());
  focusGame();

  window.Module = {
    canvas: canvas,
    // SDL reads the canvas's styled size once, as it creates the game's window, and would take
    // an enlarged one for the surface's: the enlargement starts after that.
    postRun: [() => {
      fit();
      window.addEventListener('resize', fit);
      focusGame();
    }],
  };
})();
