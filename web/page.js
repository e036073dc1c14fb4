// The page around the game: the window caption in a bar above it, the game enlarged by a whole
// number of device pixels per game pixel, an arrow pad on touch screens, a fullscreen control,
// the loading of the game's files with their progress, and their copy kept for playing offline.
'use strict';

(function () {
  const GAME = { width: 475, height: 264 };
  const EDGE = 4;
  const GAP = 8;
  const BAR = 18;
  const PAD_GAP = 4;
  const PAD_CELL_MIN = 44;
  const PAD_CELL_MAX = 72;
  const FINGER = 44;
  const ARROWS = {
    left: { key: 'ArrowLeft', keyCode: 37 },
    up: { key: 'ArrowUp', keyCode: 38 },
    right: { key: 'ArrowRight', keyCode: 39 },
    down: { key: 'ArrowDown', keyCode: 40 },
  };

  const $ = (id) => document.getElementById(id);
  const root = document.documentElement;
  const gameWindow = $('window');
  const titlebar = $('titlebar');
  const caption = $('caption');
  const screen = $('screen');
  const canvas = $('canvas');
  const pad = $('pad');
  const help = $('help');
  const gameBlock = $('game');
  const fullscreen = $('fullscreen');
  const touchScreen = window.matchMedia('(hover: none) and (pointer: coarse)');
  const build = JSON.parse($('build').textContent);
  let running = false;

  // SDL writes the window's caption into the document's title: the tab keeps the program's
  // name and the caption goes to the bar, as a desktop shows it.
  Object.defineProperty(document, 'title', {
    configurable: true,
    get: () => 'Kelmoran',
    set: (text) => { caption.textContent = text; },
  });

  function focusGame() {
    canvas.focus({ preventScroll: true });
  }

  // --- the enlargement ---------------------------------------------------------------------

  // The most device pixels per game pixel that fit the room (CSS pixels), or, on a screen too
  // small even for one, the fraction that fits.
  function gameSize(roomAcross, roomDown, ratio) {
    const whole = Math.floor(Math.min(roomAcross * ratio / GAME.width, roomDown * ratio / GAME.height));
    const scale = whole >= 1 ? whole / ratio
      : Math.max(0, Math.min(roomAcross / GAME.width, roomDown / GAME.height));
    return { devicePixels: whole, width: GAME.width * scale, height: GAME.height * scale };
  }

  // Where the window and the pad go: the pad under the game or beside it, whichever leaves the
  // game larger; without a pad, the game alone.
  function arrangement(across, down, ratio, withPad) {
    const padMin = 3 * PAD_CELL_MIN + 2 * PAD_GAP;
    if (!withPad) {
      return { pad: null, game: gameSize(across - 2 * EDGE, down - 2 * EDGE - BAR, ratio) };
    }
    const under = gameSize(across - 2 * EDGE, down - 2 * EDGE - BAR - GAP - padMin, ratio);
    const beside = gameSize(across - 2 * EDGE - GAP - padMin, down - 2 * EDGE - BAR, ratio);
    const padRoom = (room) => Math.min(PAD_CELL_MAX * 3 + 2 * PAD_GAP, room);
    if (beside.width > under.width) {
      return { pad: 'beside', game: beside,
        padSize: padRoom(Math.min(across - 2 * EDGE - beside.width - GAP, down - 2 * EDGE)) };
    }
    return { pad: 'under', game: under,
      padSize: padRoom(Math.min(across - 2 * EDGE, down - 2 * EDGE - BAR - under.height - GAP)) };
  }

  function place(element, left, top) {
    element.style.left = left + 'px';
    element.style.top = top + 'px';
  }

  function fit() {
    const ratio = window.devicePixelRatio || 1;
    // Whole device pixels, so that the canvas starts on one.
    const snap = (value) => Math.round(value * ratio) / ratio;
    const across = root.clientWidth;
    const down = root.clientHeight;
    const withPad = touchScreen.matches;
    root.classList.toggle('touch-device', withPad);
    pad.hidden = !withPad;
    const layout = arrangement(across, down, ratio, withPad);
    const game = layout.game;
    const bar = snap(BAR);

    titlebar.style.height = bar + 'px';
    gameWindow.style.width = game.width + 'px';
    screen.style.width = game.width + 'px';
    screen.style.height = game.height + 'px';

    const padSize = layout.pad ? layout.padSize : 0;
    const windowHeight = bar + game.height;
    let blockWidth = game.width;
    let blockHeight = windowHeight;
    if (layout.pad === 'under') {
      blockWidth = Math.max(game.width, padSize);
      blockHeight = windowHeight + GAP + padSize;
    } else if (layout.pad === 'beside') {
      blockWidth = game.width + GAP + padSize;
      blockHeight = Math.max(windowHeight, padSize);
    }

    const helpWidth = Math.min(across - 2 * EDGE, Math.max(game.width, 480));
    help.style.width = helpWidth + 'px';
    help.hidden = false;
    const helpHeight = help.offsetHeight;
    help.hidden = blockHeight + GAP + helpHeight > down - 2 * EDGE;
    const total = help.hidden ? blockHeight : blockHeight + GAP + helpHeight;

    const top = snap(Math.max(EDGE, (down - total) / 2));
    const left = snap((across - blockWidth) / 2);
    const beside = layout.pad === 'beside';
    const windowLeft = beside ? left : snap((across - game.width) / 2);
    const windowTop = beside ? snap(top + (blockHeight - windowHeight) / 2) : top;
    place(gameWindow, windowLeft, windowTop);
    if (beside) {
      place(pad, snap(left + game.width + GAP), snap(top + (blockHeight - padSize) / 2));
    } else {
      place(pad, snap((across - padSize) / 2), snap(top + windowHeight + GAP));
    }
    pad.style.width = pad.style.height = padSize + 'px';
    // The screen's corner is the window's, under the bar: known without asking the layout,
    // which would be laid out once more for it.
    if (running) {
      canvas.style.width = GAME.width + 'px';
      canvas.style.height = GAME.height + 'px';
      canvas.style.transform = `translate(${windowLeft}px, ${snap(windowTop + bar)}px) ` +
                               `scale(${game.width / GAME.width})`;
    }
    place(help, snap((across - helpWidth) / 2), snap(top + blockHeight + GAP));
    const reachUp = Math.min(FINGER - bar, Math.max(0, windowTop));
    fullscreen.style.setProperty('--reach-up', reachUp + 'px');
    gameBlock.classList.add('placed');
  }

  // A change of zoom changes the device pixel ratio, which a resize need not tell.
  function watchPixelRatio() {
    const query = window.matchMedia(`(resolution: ${window.devicePixelRatio || 1}dppx)`);
    query.addEventListener('change', () => { fit(); watchPixelRatio(); }, { once: true });
  }

  window.addEventListener('resize', fit);
  touchScreen.addEventListener('change', fit);
  watchPixelRatio();
  fit();

  // --- the pad -------------------------------------------------------------------------------

  // Each finger on the pad presses the arrows of the button under it; a finger that slides off
  // a button lets them go. The game sees the arrow keys' own events, as from a keyboard.
  const fingers = new Map();
  let pressed = new Set();

  function sendKey(type, arrow) {
    const { key, keyCode } = ARROWS[arrow];
    sendKeyEvent(type, key, key, keyCode);
  }

  function sendKeyEvent(type, key, code, keyCode) {
    const event = new KeyboardEvent(type,
      { key, code, keyCode, which: keyCode, bubbles: true, cancelable: true, view: window });
    // Browsers that ignore the legacy fields of the event's init still read them from here.
    if (event.keyCode !== keyCode) {
      Object.defineProperty(event, 'keyCode', { get: () => keyCode });
      Object.defineProperty(event, 'which', { get: () => keyCode });
    }
    canvas.dispatchEvent(event);
  }

  function pressArrows() {
    const now = new Set();
    for (const button of fingers.values()) {
      if (button) button.dataset.arrows.split(' ').forEach((arrow) => now.add(arrow));
    }
    for (const arrow of pressed) if (!now.has(arrow)) sendKey('keyup', arrow);
    for (const arrow of now) if (!pressed.has(arrow)) sendKey('keydown', arrow);
    pressed = now;
    for (const button of pad.querySelectorAll('button')) {
      button.classList.toggle('pressed', [...fingers.values()].includes(button));
    }
  }

  function buttonAt(touch) {
    const element = document.elementFromPoint(touch.clientX, touch.clientY);
    return element && pad.contains(element) ? element.closest('button') : null;
  }

  function touched(event) {
    event.preventDefault();
    const ended = event.type === 'touchend' || event.type === 'touchcancel';
    for (const touch of event.changedTouches) {
      if (ended) fingers.delete(touch.identifier);
      else fingers.set(touch.identifier, buttonAt(touch));
    }
    pressArrows();
  }

  for (const type of ['touchstart', 'touchmove', 'touchend', 'touchcancel']) {
    pad.addEventListener(type, touched, { passive: false });
  }
  pad.addEventListener('contextmenu', (event) => event.preventDefault());
  window.addEventListener('blur', () => { fingers.clear(); pressArrows(); });

  // --- the keyboard ------------------------------------------------------------------------

  // The game hears the keyboard on its canvas alone (web.cpp), and would keep Tab from moving
  // the focus on: Tab is the page's. WebKitGTK names the key of Shift+Tab "Unidentified".
  for (const type of ['keydown', 'keyup']) {
    window.addEventListener(type, (event) => {
      if (event.key === 'Tab' || event.code === 'Tab') event.stopPropagation();
    }, true);
  }

  // A key let go after the focus left the canvas goes to another element, unheard by the game:
  // the game hears it let go as the focus leaves.
  const held = new Map();
  canvas.addEventListener('keydown', (event) => {
    held.set(event.code, { key: event.key, keyCode: event.keyCode });
  });
  canvas.addEventListener('keyup', (event) => held.delete(event.code));
  canvas.addEventListener('blur', () => {
    for (const [code, { key, keyCode }] of [...held]) sendKeyEvent('keyup', key, code, keyCode);
  });

  // --- fullscreen ----------------------------------------------------------------------------

  if (document.fullscreenEnabled) {
    fullscreen.hidden = false;
    fullscreen.addEventListener('click', async () => {
      try {
        if (document.fullscreenElement) await document.exitFullscreen();
        else await root.requestFullscreen({ navigationUI: 'hide' });
      } catch (error) {
        // Refused (no user gesture, or a policy): the page stays as it was.
      }
      focusGame();
    });
    document.addEventListener('fullscreenchange', () => {
      fullscreen.setAttribute('aria-pressed', String(Boolean(document.fullscreenElement)));
      fit();
    });
  }

  // --- the files -----------------------------------------------------------------------------

  const loadingText = $('loading-text');
  const progress = $('loading-progress');
  const failure = $('failure');

  class LoadError extends Error {}

  // The browser's own messages may end a sentence already.
  const ending = (text) => String(text).replace(/[.\s]+$/, '');

  function fail(message) {
    $('loading').hidden = true;
    failure.hidden = false;
    failure.textContent = `${message} Reload the page to try again.`;
  }

  async function sha256(bytes) {
    const digest = new Uint8Array(await crypto.subtle.digest('SHA-256', bytes));
    return 'sha256-' + btoa(String.fromCharCode(...digest));
  }

  // One of the game's files, as bytes, counting what arrives into `arrived`; `alsoTo`, when
  // given, gets the same bytes as they come, as a response of its own.
  async function download(name, arrived, alsoTo = null) {
    let response;
    try {
      response = await fetch(name);
    } catch (error) {
      throw new LoadError(`Could not load ${name}: the server did not answer ` +
                          `(${ending(error.message)}).`);
    }
    if (!response.ok) {
      throw new LoadError(`Could not load ${name}: the server answered ${response.status}` +
                          `${response.statusText ? ' ' + response.statusText : ''}.`);
    }
    let body = response.body;
    if (alsoTo) {
      const [mine, theirs] = body.tee();
      body = mine;
      alsoTo(new Response(theirs, { headers: response.headers }));
    }
    const expected = build.files[name];
    const bytes = new Uint8Array(expected.bytes);
    let length = 0;
    const reader = body.getReader();
    for (;;) {
      let chunk;
      try {
        chunk = await reader.read();
      } catch (error) {
        throw new LoadError(`Could not load ${name}: the connection broke off ` +
                            `(${ending(error.message)}).`);
      }
      if (chunk.done) break;
      if (length + chunk.value.length > bytes.length) {
        length += chunk.value.length;
        reader.cancel();
        break;
      }
      bytes.set(chunk.value, length);
      length += chunk.value.length;
      arrived(chunk.value.length);
      // Chunks already arrived would otherwise all be taken in one task, with the compiling of
      // the WebAssembly they feed.
      await nextTask();
    }
    // A file of another build would not fit this page's.
    if (length !== bytes.length || (window.crypto && crypto.subtle &&
                                    await sha256(bytes) !== expected.integrity)) {
      throw new LoadError(`${name} on the server belongs to another version of the game.`);
    }
    return bytes;
  }

  // A message rather than a timer: timers set one from another wait at least 4 ms each.
  const nextTask = () => new Promise((resolve) => {
    const channel = new MessageChannel();
    channel.port1.onmessage = () => resolve();
    channel.port2.postMessage(null);
  });

  function failToLoad(error) {
    if (error instanceof LoadError && error.message.includes('another version') &&
        !sessionStorage.getItem('kelmoran-reloaded')) {
      // The server holds a newer build than this page: take it whole.
      sessionStorage.setItem('kelmoran-reloaded', '1');
      location.reload();
      return;
    }
    fail(error instanceof LoadError ? error.message
      : `Could not load the game (${ending(error.message)}).`);
  }

  // The game's script runs as soon as it has arrived, and the WebAssembly compiles while it
  // arrives; the game starts once both are ready and the module's bytes are checked.
  function load() {
    const names = ['kelmoran.wasm', 'kelmoran.js'];
    const total = names.reduce((sum, name) => sum + build.files[name].bytes, 0);
    let arrived = 0;
    const count = (bytes) => {
      arrived += bytes;
      progress.value = arrived / total;
      loadingText.textContent = `Loading\u2026 ${Math.round(arrived / 1024)} of ${Math.round(total / 1024)} KB`;
    };
    let compiled = null;
    const wasm = download('kelmoran.wasm', count, (response) => {
      compiled = WebAssembly.compileStreaming(response);
      compiled.catch(() => {});
    });
    const script = download('kelmoran.js', count);
    const module = wasm.then(() => compiled);
    Promise.all([module, script]).catch(failToLoad);

    window.Module = {
      canvas,
      // Running the script, making the instance and starting the game each take a task of
      // their own, so that the page answers between them.
      instantiateWasm(imports, receive) {
        module.then(async (compiledModule) => {
          await nextTask();
          const instance = await WebAssembly.instantiate(compiledModule, imports);
          await nextTask();
          receive(instance, compiledModule);
        }).catch((error) => {
            // A file that did not load is told already.
            if (!(error instanceof LoadError)) {
              fail(`The game could not start: ${ending(error.message)}.`);
            }
          });
        return {};
      },
      onAbort: (what) => fail(`The game stopped: ${ending(what)}.`),
      // SDL reads the canvas's styled size as it creates the game's window and would take an
      // enlarged one for the surface's: the enlargement starts after that.
      postRun: [() => {
        running = true;
        $('loading').hidden = true;
        screen.classList.add('running');
        fit();
        focusGame();
        // Keeping the files waits until the game has shown its first frames.
        Promise.all([wasm, script]).then(([wasmBytes, scriptBytes]) =>
          setTimeout(() => keepForOffline(wasmBytes, scriptBytes), 1000));
      }],
    };
    script.then((bytes) => {
      const element = document.createElement('script');
      element.src = URL.createObjectURL(new Blob([bytes], { type: 'text/javascript' }));
      element.onerror = () => fail('Could not start kelmoran.js.');
      document.body.appendChild(element);
    }, () => {});
    Promise.all([wasm, script]).then(() => {
      if (!running) loadingText.textContent = 'Starting\u2026';
    }, () => {});
  }

  // --- offline -------------------------------------------------------------------------------

  // The files this page fetched go into this build's cache, so that the service worker need
  // not fetch them again; it fetches the rest itself and serves them all from then on.
  async function keepForOffline(wasm, script) {
    sessionStorage.removeItem('kelmoran-reloaded');
    if (!('serviceWorker' in navigator) || !window.caches) return;
    try {
      if (!navigator.serviceWorker.controller) {
        const cache = await caches.open(`kelmoran-${build.version}`);
        const keep = (name, bytes, type) => cache.put(new URL(name, location.href),
          new Response(bytes, { headers: { 'Content-Type': type } }));
        await keep('kelmoran.wasm', wasm, 'application/wasm');
        await keep('kelmoran.js', script, 'text/javascript');
      }
      await navigator.serviceWorker.register('service-worker.js');
    } catch (error) {
      console.info(`Kelmoran will not play offline: ${error.message}`);
    }
  }

  // A new build's worker took over while this page was still loading the old build's files:
  // start again, all from the new one.
  if ('serviceWorker' in navigator && navigator.serviceWorker.controller) {
    navigator.serviceWorker.addEventListener('controllerchange', () => {
      if (!running) location.reload();
    });
  }

  canvas.addEventListener('mousedown', focusGame);
  // Every button's release is the game's; the menu would take the pointer away.
  canvas.addEventListener('contextmenu', (event) => event.preventDefault());
  focusGame();
  load();
})();
