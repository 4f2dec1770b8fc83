// Plays the browser build in headless Chromium (driven by puppeteer-core) and checks what a
// player on a phone would see. Run through scripts/web-test, which builds and installs first.
//
//   node scripts/web-test.js [--bench]
//
// Environment: MH_WEB_DIR (default build/web), MH_WEB_SHOTS (default build/web-test),
// MH_CHROMIUM (the browser binary), MH_PUPPETEER (the folder holding node_modules/puppeteer-core).
'use strict';

const fs = require('fs');
const http = require('http');
const os = require('os');
const path = require('path');
const zlib = require('zlib');

const root = path.resolve(__dirname, '..');
const webDir = process.env.MH_WEB_DIR || path.join(root, 'build/web');
const shotDir = process.env.MH_WEB_SHOTS || path.join(root, 'build/web-test');
const bench = process.argv.includes('--bench');
const puppeteer = require(path.resolve(process.env.MH_PUPPETEER || '.', 'node_modules/puppeteer-core'));

const results = { passed: 0, failed: 0 };
const problems = [];
function check(name, ok, detail) {
  if (ok) {
    results.passed++;
    console.log(`ok   ${name}${detail ? ` (${detail})` : ''}`);
  } else {
    results.failed++;
    problems.push(name);
    console.log(`FAIL ${name}${detail ? `: ${detail}` : ''}`);
  }
}
function log(text) { console.log(`web-test: ${text}`); }

// --- a static server on a loopback port --------------------------------------------------------
const types = { '.html': 'text/html; charset=utf-8', '.js': 'text/javascript', '.wasm': 'application/wasm',
                '.data': 'application/octet-stream', '.json': 'application/json' };
function serve() {
  const server = http.createServer((req, res) => {
    const url = new URL(req.url, 'http://localhost');
    const name = url.pathname === '/' ? 'index.html' : path.basename(url.pathname);
    const file = path.join(webDir, name);
    if (!fs.existsSync(file)) { res.writeHead(404); res.end(); return; }
    const body = fs.readFileSync(file);
    res.writeHead(200, { 'Content-Type': types[path.extname(file)] || 'application/octet-stream',
                         'Content-Length': body.length, 'Cache-Control': 'no-store' });
    res.end(body);
  });
  return new Promise((resolve) => server.listen(0, '127.0.0.1', () => resolve(server)));
}

// --- the browser ----------------------------------------------------------------------------------
async function launch(userDataDir) {
  const args = ['--enable-unsafe-swiftshader', '--use-angle=swiftshader', '--ignore-gpu-blocklist',
                '--disable-background-networking', '--disable-component-update', '--disable-sync',
                '--no-first-run', '--no-default-browser-check', '--autoplay-policy=user-gesture-required',
                '--disable-renderer-backgrounding', '--disable-background-timer-throttling',
                `--user-data-dir=${userDataDir}`];
  // Chromium refuses to run as root inside its sandbox.
  if (process.getuid?.() === 0) args.push('--no-sandbox');
  return puppeteer.launch({ executablePath: process.env.MH_CHROMIUM || '/usr/bin/chromium',
                            headless: true, args, protocolTimeout: 600000 });
}

/// A page with the game; every console error and page error is kept.
async function openPage(browser, errors, viewport, query) {
  const page = await browser.newPage();
  page.on('console', (m) => {
    if (m.type() === 'error') errors.push(`console: ${m.text()}`);
  });
  page.on('pageerror', (e) => errors.push(`page error: ${e.message}`));
  page.on('response', (r) => {
    if (r.status() >= 400) errors.push(`HTTP ${r.status()} for ${r.url()}`);
  });
  await page.setViewport(viewport);
  await page.goto(`${base}/${query || ''}`, { waitUntil: 'load' });
  return page;
}

async function status(page) {
  return page.evaluate(() => (window.mhPage && mhPage.ready
    ? JSON.parse(UTF8ToString(Module._mh_status())) : null));
}

async function waitFor(page, what, test, seconds) {
  const until = Date.now() + seconds * 1000;
  let s = null;
  while (Date.now() < until) {
    s = await status(page);
    if (s && test(s)) return s;
    await new Promise((r) => setTimeout(r, 50));
  }
  throw new Error(`timed out after ${seconds} s waiting for ${what}; last status ${JSON.stringify(s)}`);
}

/// With ?hold=1: runs the game until the pointer's next poll is `poll`, then waits there.
async function runUntil(page, poll, seconds = 300) {
  await page.evaluate((p) => Module._mh_run_until(p), poll);
  return waitFor(page, `poll ${poll}`, (s) => s.poll >= poll && s.held, seconds);
}

/// Touch events in the canvas at a replay position (pixels from the bottom-left of its screen).
async function touch(page, cdp, type, x, y, screen) {
  const box = await page.evaluate(() => {
    const r = document.getElementById('canvas').getBoundingClientRect();
    return { left: r.left, top: r.top, width: r.width, height: r.height };
  });
  const point = { x: box.left + (x / screen[0]) * box.width, y: box.top + (1 - y / screen[1]) * box.height,
                  id: 0, radiusX: 4, radiusY: 4, force: 1 };
  await cdp.send('Input.dispatchTouchEvent', { type, touchPoints: type === 'touchEnd' ? [] : [point] });
}

/// Mean brightness (0..255) and the share of distinct colours of a screenshot, measured in the page.
async function looks(page, png) {
  return page.evaluate(async (b64) => {
    const img = new Image();
    img.src = `data:image/png;base64,${b64}`;
    await img.decode();
    const c = document.createElement('canvas');
    c.width = img.width; c.height = img.height;
    const g = c.getContext('2d');
    g.drawImage(img, 0, 0);
    const d = g.getImageData(0, 0, c.width, c.height).data;
    let sum = 0; const colours = new Set();
    for (let i = 0; i < d.length; i += 4) {
      sum += d[i] + d[i + 1] + d[i + 2];
      if (i % 64 === 0) colours.add((d[i] >> 3) << 10 | (d[i + 1] >> 3) << 5 | (d[i + 2] >> 3));
    }
    return { brightness: sum / (d.length / 4) / 3, colours: colours.size, width: c.width, height: c.height };
  }, Buffer.from(png).toString('base64'));
}

async function shot(page, name) {
  const file = path.join(shotDir, name);
  const png = await page.screenshot({ path: file });
  return { file, png };
}

/// Replay events grouped by frame: [{frame, events: [{type, x, y}]}].
function replayEvents(file) {
  const replay = JSON.parse(fs.readFileSync(file, 'utf8'));
  let screen = [1080, 1920], end = 0;
  const events = [];
  for (const line of replay.input.split('\n')) {
    const t = line.replace(/#.*/, '').trim().split(/\s+/);
    if (t[0] === 'screen') screen = [Number(t[1]), Number(t[2])];
    else if (t[0] === 'end') end = Number(t[1]);
    else if (t.length >= 4) events.push({ frame: Number(t[0]), type: t[1], x: Number(t[2]), y: Number(t[3]) });
  }
  return { replay, screen, end, events };
}

let base = '';

async function playerChecks(browser, errors) {
  const phone = { width: 540, height: 960, deviceScaleFactor: 1, isMobile: true, hasTouch: true };
  const page = await openPage(browser, errors, phone, '?hold=1');
  const cdp = await page.target().createCDPSession();

  // Loading, then the first frame of "Main" (the game holds there, waiting for the test).
  let s = await waitFor(page, '"Main" to come up', (st) => st.mainPoll >= 0 && st.held, 180);
  const loadMs = await page.evaluate(() => window.mhPage.firstFrameMs);
  check('the page loads and draws its first frame', loadMs !== null, `${Math.round(loadMs)} ms to the first frame`);
  check('the loading bar is gone', await page.evaluate(() =>
    getComputedStyle(document.getElementById('loading')).display === 'none'));
  check('the canvas fills the phone screen at its pixel size',
    s.screen[0] === 540 && s.screen[1] === 960, `drawable ${s.screen.join('x')}`);
  await runUntil(page, s.mainPoll + 30);
  const first = await shot(page, 'first-frame.png');
  const firstLook = await looks(page, first.png);
  check('the first frame is drawn (not black)', firstLook.brightness > 20 && firstLook.colours > 20,
    `mean brightness ${firstLook.brightness.toFixed(0)}, ${firstLook.colours} colours`);
  check('progress starts at level 1 in a fresh browser', s.level === 0 && s.levelNumber === 1,
    `stored level ${s.level}, shown ${s.levelNumber}`);
  // Phones start the page's sound suspended until a tap; headless Chromium may not, so the
  // test suspends it as a phone would before the first tap.
  const audioBefore = await page.evaluate(async () => {
    const ctx = Module.SDL2?.audioContext;
    if (!ctx) return 'none';
    if (ctx.state === 'running') await ctx.suspend();
    return ctx.state;
  });
  const still = s;

  // Level 1's shipped replay, its taps delivered as touch events at their frames.
  const { replay, screen, end, events } = replayEvents(path.join(root, 'assets/levels/replays/level01.replay.json'));
  check('the level 1 replay starts where a fresh browser does',
    replay.level === 0 && replay.seed === 12345, `level ${replay.level}, seed ${replay.seed}`);
  let launched = null, midFlight = null, heard = null;
  for (const e of events) {
    s = await runUntil(page, s.mainPoll + e.frame);
    const type = { down: 'touchStart', up: 'touchEnd', move: 'touchMove' }[e.type];
    await touch(page, cdp, type, e.x, e.y, screen);
    if (e.type === 'down' && !heard) {
      // The launch is heard: one frame after the press, the mixer plays its sound.
      s = await runUntil(page, s.mainPoll + e.frame + 1);
      heard = s;
    }
    if (e.type === 'up' && !launched) {
      // A few frames after the first tap: the level has started and the ragdoll flies.
      s = await runUntil(page, s.mainPoll + e.frame + 20);
      launched = s;
      midFlight = await shot(page, 'level1-mid-flight.png');
    }
  }
  check('a tap starts level 1', launched && launched.state === 'LEVEL_PLAYING', `state ${launched?.state}`);
  // The ragdoll hangs still before the tap and has flown off its piece 20 frames after it.
  const moved = launched ? Math.hypot(...launched.playerPosition.map((v, i) => v - still.playerPosition[i])) : 0;
  check('the tap launches the ragdoll', moved > 0.5, `moved ${moved.toFixed(2)} units in 20 frames`);
  const audioAfter = await page.evaluate(async () => {
    const ctx = Module.SDL2?.audioContext;
    for (let i = 0; ctx && ctx.state !== 'running' && i < 20; i++) await new Promise((r) => setTimeout(r, 50));
    return ctx ? ctx.state : 'none';
  });
  check('sound starts with the first tap', audioBefore === 'suspended' && audioAfter === 'running',
    `audio ${audioBefore} before, ${audioAfter} after`);
  check('the launch is heard', heard && heard.audio === 'sdl_mixer' && heard.soundsPlaying > 0,
    `${heard?.soundsPlaying} sounds playing on ${heard?.audio} after the press`);
  const flightLook = await looks(page, midFlight.png);
  check('the mid-flight frame shows the level', flightLook.colours > 40, `${flightLook.colours} colours`);

  // Let the replay finish and the cleared panel come up.
  s = await runUntil(page, s.mainPoll + end);
  let panelPoll = s.poll;
  for (; panelPoll < s.mainPoll + end + 1200; panelPoll += 30) {
    s = await runUntil(page, panelPoll);
    if (s.state === 'LEVEL_COMPLETE_PANEL' || s.state === 'LEVEL_FAILED_PANEL') break;
  }
  check('the replayed taps clear level 1', s.state === 'LEVEL_COMPLETE_PANEL', `state ${s.state}`);
  s = await runUntil(page, s.poll + 240);  // the panel's entrance and coin count settle
  const cleared = await shot(page, 'level1-cleared.png');
  const clearedLook = await looks(page, cleared.png);
  check('the cleared panel is drawn', clearedLook.colours > 20, `${clearedLook.colours} colours`);

  // The save reaches the browser's storage; a reload keeps it.
  const saved = await waitFor(page, 'the save to reach browser storage', (st) => st.level === 1, 10);
  await page.waitForFunction(() => Module.mhSaves.stored >= Module.mhSaves.requested &&
                                   Module.mhSaves.requested > 0, { timeout: 10000 });
  const coins = saved.coinsStored;
  check('clearing level 1 stores level 1 as done', saved.level === 1, `stored level ${saved.level}, coins ${coins}`);
  await page.reload({ waitUntil: 'load' });
  s = await waitFor(page, '"Main" after the reload', (st) => st.mainPoll >= 0 && st.held, 180);
  check('a page reload keeps the stored level and coins', s.level === 1 && s.coinsStored === coins && s.levelNumber === 2,
    `stored level ${s.level}, coins ${s.coinsStored}, shown level ${s.levelNumber}`);
  await page.close();
}

async function screenChecks(browser, errors) {
  // A high-density phone: the drawable follows the device pixels, and turning it follows too.
  const page = await openPage(browser, errors, { width: 360, height: 640, deviceScaleFactor: 2, isMobile: true, hasTouch: true },
                              '?fixed=1');
  let s = await waitFor(page, 'the first frame', (st) => st.poll > 2, 180);
  check('a high-DPI phone draws at its device pixels', s.screen[0] === 720 && s.screen[1] === 1280,
    `drawable ${s.screen.join('x')} for 360x640 at 2x`);
  await page.setViewport({ width: 640, height: 360, deviceScaleFactor: 2, isMobile: true, hasTouch: true });
  s = await waitFor(page, 'the turned screen', (st) => st.screen[1] === 720, 30).catch(() => s);
  check('turned sideways, the game stays a portrait column', s.screen[1] === 720 && s.screen[0] === 540,
    `drawable ${s.screen.join('x')}`);
  await page.setViewport({ width: 360, height: 640, deviceScaleFactor: 2, isMobile: true, hasTouch: true });
  s = await waitFor(page, 'the upright screen', (st) => st.screen[1] === 1280, 30).catch(() => s);
  check('turned back, it fills the screen again', s.screen[0] === 720 && s.screen[1] === 1280,
    `drawable ${s.screen.join('x')}`);
  const scroll = await page.evaluate(() => ({ x: scrollX, y: scrollY, w: document.documentElement.scrollWidth,
                                              h: document.documentElement.scrollHeight, vw: innerWidth, vh: innerHeight }));
  check('the page has nothing to scroll', scroll.w <= scroll.vw && scroll.h <= scroll.vh && scroll.y === 0,
    `${scroll.w}x${scroll.h} in ${scroll.vw}x${scroll.vh}`);
  await shot(page, 'hidpi-2x.png');
  await page.close();

  // Without WebGL 2 the player reads why.
  const none = await browser.newPage();
  await none.evaluateOnNewDocument(() => {
    const get = HTMLCanvasElement.prototype.getContext;
    HTMLCanvasElement.prototype.getContext = function (type, ...rest) {
      return type === 'webgl2' ? null : get.call(this, type, ...rest);
    };
  });
  await none.setViewport({ width: 540, height: 960 });
  await none.goto(`${base}/`, { waitUntil: 'load' });
  const text = await none.evaluate(() => {
    const m = document.getElementById('message');
    return getComputedStyle(m).display !== 'none' ? m.textContent : '';
  });
  check('without WebGL 2 the page says so', /WebGL 2/.test(text), text.slice(0, 60));
  await shot(none, 'no-webgl2.png');
  await none.close();
}

async function benchmark(browser, errors) {
  const sizes = {};
  for (const f of ['magnethop.wasm', 'magnethop.data', 'magnethop.js']) {
    const body = fs.readFileSync(path.join(webDir, f));
    sizes[f] = { bytes: body.length, gzip: zlib.gzipSync(body, { level: 9 }).length,
                 brotli: zlib.brotliCompressSync(body).length };
  }
  const loads = [];
  for (let i = 0; i < 3; i++) {
    const page = await openPage(browser, errors, { width: 540, height: 960, isMobile: true, hasTouch: true }, '?fixed=1');
    await waitFor(page, 'the first frame', (st) => st.poll > 0, 180);
    loads.push(await page.evaluate(() => window.mhPage.firstFrameMs));
    await page.close();
  }
  const replay = 'levels/replays/level10.replay.json';
  const page = await openPage(browser, errors, { width: 540, height: 960, isMobile: true, hasTouch: true },
                              `?replay=${replay}`);
  await waitFor(page, '"Main"', (st) => st.mainPoll >= 0, 180);
  await page.evaluate(() => Module._mh_measure_frames(1));
  const s = await waitFor(page, 'level 10 to end', (st) =>
    st.state === 'LEVEL_COMPLETE_PANEL' || st.state === 'LEVEL_FAILED_PANEL', 2400);
  await page.close();
  const out = { loadToFirstFrameMs: loads.map(Math.round), sizes, level10: { state: s.state, screen: s.screen, ...s.frameTimes } };
  console.log(JSON.stringify(out, null, 2));
  fs.writeFileSync(path.join(shotDir, 'bench.json'), JSON.stringify(out, null, 2) + '\n');
}

(async () => {
  fs.mkdirSync(shotDir, { recursive: true });
  const server = await serve();
  base = `http://127.0.0.1:${server.address().port}`;
  const userDataDir = fs.mkdtempSync(path.join(os.tmpdir(), 'mh-web-test-'));
  let browser = null;
  const errors = [];
  let code = 0;
  try {
    log(`serving ${webDir} at ${base}; screenshots in ${shotDir}`);
    browser = await launch(userDataDir);
    log(`browser ${await browser.version()}`);
    if (bench) {
      await benchmark(browser, errors);
    } else {
      await playerChecks(browser, errors);
      await screenChecks(browser, errors);
      check('no error reached the browser console', errors.length === 0, errors.slice(0, 5).join(' | '));
    }
  } catch (e) {
    check('the browser run', false, e.stack || String(e));
  } finally {
    if (browser) await browser.close().catch(() => {});
    server.close();
    fs.rmSync(userDataDir, { recursive: true, force: true });
  }
  if (!bench || results.failed) {
    console.log(`web-test: ${results.passed} passed, ${results.failed} failed`);
    if (results.failed) {
      console.log(`web-test: failed: ${problems.join('; ')}`);
      code = 1;
    }
  }
  process.exit(code);
})();
