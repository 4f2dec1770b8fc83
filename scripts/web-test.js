// Plays the browser build in headless Chromium (driven by puppeteer-core) and checks what a
// player on a phone would see. Run through scripts/web-test, which builds and installs first.
//
//   node scripts/web-test.js [--bench [--before DIR]] [--no-restart-after-finish]
//
// Every check runs in a browser context of its own (its own storage and service worker) against
// a static server of its own that sends the files as they are (no compression, no cache
// headers), as a plain web host would.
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
const beforeAt = process.argv.indexOf('--before');
const beforeDir = beforeAt > 0 ? process.argv[beforeAt + 1] : null;
const restartAfterFinish = !process.argv.includes('--no-restart-after-finish');
const puppeteer = require(path.resolve(process.env.MH_PUPPETEER || '.', 'node_modules/puppeteer-core'));

const results = { passed: 0, failed: 0 };
const problems = [];
const figures = [];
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
function figure(text) { figures.push(text); log(text); }
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

// The emulated mid-range phone: its screen, a phone's browser, Fast 4G and a CPU four times
// slower than this machine's.
const midPhone = { width: 390, height: 844, deviceScaleFactor: 3, isMobile: true, hasTouch: true };
const phoneAgent = 'Mozilla/5.0 (Linux; Android 14; Mobile) AppleWebKit/537.36 (KHTML, like Gecko) ' +
                   'Chrome/156.0.0.0 Mobile Safari/537.36';
const fast4g = { offline: false, latency: 165, downloadThroughput: 1000000, uploadThroughput: 700000 };
const kFirstFrameGoalMs = 3000;
const kDownloadGoalBytes = 2.5e6;

// --- a static server on a loopback port --------------------------------------------------------
const types = { '.html': 'text/html; charset=utf-8', '.js': 'text/javascript', '.wasm': 'application/wasm',
                '.gz': 'application/gzip', '.json': 'application/json', '.png': 'image/png',
                '.webmanifest': 'application/manifest+json' };

/// Serves `dir`; `override(name)` may answer a file instead: {status}, {body}, or {cutAfter}
/// (sends the headers of the whole file and only that many bytes, then drops the connection).
async function serve(dir, override) {
  const stats = { bytes: 0, requests: [] };
  const sockets = new Set();
  const server = http.createServer((req, res) => {
    const url = new URL(req.url, 'http://localhost');
    const name = url.pathname === '/' ? 'index.html' : decodeURIComponent(url.pathname.slice(1));
    const file = path.join(dir, name);
    const special = override ? override(name) : null;
    stats.requests.push(name);
    if (special && special.status) { res.writeHead(special.status); res.end(); return; }
    if (!special && (!file.startsWith(dir) || !fs.existsSync(file) || !fs.statSync(file).isFile())) {
      res.writeHead(404);
      res.end();
      return;
    }
    const body = special && special.body ? special.body : fs.readFileSync(file);
    res.writeHead(200, { 'Content-Type': types[path.extname(name)] || 'application/octet-stream',
                         'Content-Length': body.length, 'Cache-Control': 'no-store' });
    if (special && special.cutAfter) {
      res.write(body.subarray(0, special.cutAfter), () => setTimeout(() => req.socket.destroy(), 50));
      stats.bytes += special.cutAfter;
      return;
    }
    stats.bytes += body.length;
    res.end(body);
  });
  server.on('connection', (s) => { sockets.add(s); s.on('close', () => sockets.delete(s)); });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  return {
    base: `http://127.0.0.1:${server.address().port}`,
    stats,
    /// The network is gone: the port refuses connections, as in airplane mode.
    close: () => new Promise((resolve) => { server.close(() => resolve()); for (const s of sockets) s.destroy(); }),
  };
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

/// A page of the game in a fresh browser context; console errors, page errors and failed
/// requests go to `errors`. `installable`: in the browser's own profile instead (a fresh one
/// too, but a private context cannot install apps); the test's own origin keeps it apart.
async function openPage(browser, errors, viewport, url, before, installable = false) {
  // Chromium has refused a new context right after another closed ("Session with given id not
  // found", once in many runs): a second try gets it.
  const fresh = () => browser.createBrowserContext();
  const own = installable ? null : await fresh().catch(async () => { await sleep(500); return fresh(); });
  const page = await (own || browser).newPage();
  const context = own || { close: () => page.close(), newPage: () => browser.newPage() };
  page.on('console', (m) => {
    if (m.type() === 'error') errors.push(`console: ${m.text()}`);
  });
  page.on('pageerror', (e) => errors.push(`page error: ${e.message}`));
  page.on('response', (r) => {
    if (r.status() >= 400) errors.push(`HTTP ${r.status()} for ${r.url()}`);
  });
  await page.setViewport(viewport);
  if (viewport === midPhone) await page.setUserAgent(phoneAgent);
  const cdp = await page.createCDPSession();
  if (before) await before(page, cdp);
  if (url) await page.goto(url, { waitUntil: 'load' });
  return { context, page, cdp };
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
    await sleep(50);
  }
  throw new Error(`timed out after ${seconds} s waiting for ${what}; last status ${JSON.stringify(s)}`);
}

async function waitForPage(page, what, test, seconds) {
  try {
    await page.waitForFunction(test, { timeout: seconds * 1000, polling: 50 });
    return true;
  } catch (e) {
    log(`waiting for ${what}: ${e.message.split('\n')[0]}`);
    return false;
  }
}

/// With ?hold=1: runs the game until the pointer's next poll is `poll`, then waits there.
async function runUntil(page, poll, seconds = 300) {
  await page.evaluate((p) => Module._mh_run_until(p), poll);
  return waitFor(page, `poll ${poll}`, (s) => s.poll >= poll && s.held, seconds);
}
/// With ?hold=1: a few more frames.
async function frames(page, n) {
  const s = await status(page);
  return runUntil(page, s.poll + n);
}

/// Screen pixels (origin bottom-left) of the drawable to CSS pixels of the page, and back.
async function geometry(page) {
  return page.evaluate(() => {
    const c = document.getElementById('canvas');
    const r = c.getBoundingClientRect();
    return { left: r.left, top: r.top, width: r.width, height: r.height, pw: c.width, ph: c.height };
  });
}
function toCss(g, x, y) {
  return { x: g.left + (x / g.pw) * g.width, y: g.top + (1 - y / g.ph) * g.height };
}

/// A touch at CSS pixels: down, then up a frame later with ?hold=1 (or 60 ms later without).
async function tapCss(page, cdp, x, y, held) {
  const point = { x, y, id: 0, radiusX: 4, radiusY: 4, force: 1 };
  await cdp.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: [point] });
  if (held) await frames(page, 2); else await sleep(60);
  await cdp.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
  if (held) await frames(page, 2); else await sleep(60);
}

/// Touch events in the canvas at a replay position (pixels from the bottom-left of its screen).
async function touch(page, cdp, type, x, y, screen) {
  const g = await geometry(page);
  const p = { x: g.left + (x / screen[0]) * g.width, y: g.top + (1 - y / screen[1]) * g.height };
  const point = { x: p.x, y: p.y, id: 0, radiusX: 4, radiusY: 4, force: 1 };
  await cdp.send('Input.dispatchTouchEvent', { type, touchPoints: type === 'touchEnd' ? [] : [point] });
}

/// The UI's click targets now: [{path, rect: [x, y, w, h] in screen pixels}].
async function touchTargets(page) {
  return page.evaluate(() => JSON.parse(UTF8ToString(Module._mh_touch_targets())));
}
function targetNamed(list, name) { return list.targets.find((t) => t.path.endsWith(`/${name}`)); }
async function tapTarget(page, cdp, name, held = true) {
  const t = targetNamed(await touchTargets(page), name);
  if (!t) throw new Error(`no touch target ${name} on screen`);
  const g = await geometry(page);
  const c = toCss(g, t.rect[0] + t.rect[2] / 2, t.rect[1] + t.rect[3] / 2);
  await tapCss(page, cdp, c.x, c.y, held);
}

/// How large each click target is to a finger, in CSS pixels: from its centre outwards, where
/// a press stops reaching it (found by bisection on the game's own hit test).
async function measureTargets(page) {
  return page.evaluate(() => {
    const list = JSON.parse(UTF8ToString(Module._mh_touch_targets()));
    const c = document.getElementById('canvas');
    const perCss = c.width / c.getBoundingClientRect().width;
    const hit = (x, y) => UTF8ToString(Module._mh_touch_hit(x, y));
    const reach = (t, dx, dy) => {
      const cx = t.rect[0] + t.rect[2] / 2, cy = t.rect[1] + t.rect[3] / 2;
      let inside = 0, outside = 400 * perCss;
      if (hit(cx + dx * outside, cy + dy * outside) === t.path) return outside / perCss;
      for (let i = 0; i < 24; i++) {
        const mid = (inside + outside) / 2;
        if (hit(cx + dx * mid, cy + dy * mid) === t.path) inside = mid; else outside = mid;
      }
      return inside / perCss;
    };
    return list.targets.map((t) => ({
      name: t.path.split('/').pop(),
      width: reach(t, 1, 0) + reach(t, -1, 0),
      height: reach(t, 0, 1) + reach(t, 0, -1),
      visual: [t.rect[2] / perCss, t.rect[3] / perCss],
    }));
  });
}
function checkTargets(name, measured, names) {
  const shown = names.map((n) => measured.find((m) => m.name === n));
  const missing = names.filter((n, i) => !shown[i]);
  // The bisection ends a hair inside the edge.
  const small = shown.filter((m) => m && (m.width < 47.95 || m.height < 47.95));
  check(name, missing.length === 0 && small.length === 0,
        missing.length ? `not on screen: ${missing.join(', ')}`
                       : shown.map((m) => `${m.name} ${m.width.toFixed(1)}x${m.height.toFixed(1)}` +
                                          ` (drawn ${m.visual[0].toFixed(1)}x${m.visual[1].toFixed(1)})`).join(', '));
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

/// Plays level 1's shipped replay's taps on a held page from "Main" up; the hooks see the page
/// after the first press and after the first release. Returns the status after the last tap.
async function playLevelOne(page, cdp, s, hooks = {}) {
  const { screen, events } = replayEvents(path.join(root, 'assets/levels/replays/level01.replay.json'));
  let pressed = false, released = false;
  for (const e of events) {
    s = await runUntil(page, s.mainPoll + e.frame);
    const type = { down: 'touchStart', up: 'touchEnd', move: 'touchMove' }[e.type];
    await touch(page, cdp, type, e.x, e.y, screen);
    if (e.type === 'down' && !pressed && hooks.afterPress) {
      pressed = true;
      s = await hooks.afterPress(s, e);
    }
    if (e.type === 'up' && !released && hooks.afterRelease) {
      released = true;
      s = await hooks.afterRelease(s, e);
    }
  }
  return frames(page, 1);
}

/// Runs a held page on until `test` holds (in steps of `step` frames), or `limit` frames.
async function runOnUntil(page, test, limit, step = 30) {
  let s = await status(page);
  const until = s.poll + limit;
  while (!test(s) && s.poll < until) s = await runUntil(page, s.poll + step);
  return s;
}

// --- the checks ------------------------------------------------------------------------------------
const phone = { width: 540, height: 960, deviceScaleFactor: 1, isMobile: true, hasTouch: true };

async function playerChecks(browser, errors) {
  const site = await serve(webDir);
  const { context, page, cdp } = await openPage(browser, errors, phone, `${site.base}/?hold=1`);

  // Loading, then the first frame of "Main" (the game holds there, waiting for the test).
  let s = await waitFor(page, '"Main" to come up', (st) => st.mainPoll >= 0 && st.held, 180);
  const loadMs = await page.evaluate(() => window.mhPage.firstFrameMs);
  check('the page loads and draws its first frame', loadMs !== null, `${Math.round(loadMs)} ms to the first frame on loopback`);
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
  const { replay } = replayEvents(path.join(root, 'assets/levels/replays/level01.replay.json'));
  check('the level 1 replay starts where a fresh browser does',
    replay.level === 0 && replay.seed === 12345, `level ${replay.level}, seed ${replay.seed}`);

  // Level 1's shipped replay, its taps delivered as touch events at their frames.
  let launched = null, midFlight = null, heard = null;
  s = await playLevelOne(page, cdp, s, {
    afterPress: async (st, e) => {
      // The launch is heard and felt: one frame after the press, the mixer plays its sound.
      heard = await runUntil(page, st.mainPoll + e.frame + 1);
      return heard;
    },
    afterRelease: async (st, e) => {
      // A few frames after the first tap: the level has started and the ragdoll flies.
      launched = await runUntil(page, st.mainPoll + e.frame + 20);
      midFlight = await shot(page, 'level1-mid-flight.png');
      return launched;
    },
  });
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
  check('the launch is felt (a vibration)', heard && heard.vibrations === still.vibrations + 1 && heard.vibrationsOn,
    `${still.vibrations} vibrations before the press, ${heard?.vibrations} after`);
  const flightLook = await looks(page, midFlight.png);
  check('the mid-flight frame shows the level', flightLook.colours > 40, `${flightLook.colours} colours`);

  // The replay ends; the cleared panel comes up.
  s = await runOnUntil(page, (st) => st.state === 'LEVEL_COMPLETE_PANEL' || st.state === 'LEVEL_FAILED_PANEL', 1200);
  check('the replayed taps clear level 1', s.state === 'LEVEL_COMPLETE_PANEL', `state ${s.state}`);
  s = await runUntil(page, s.poll + 240);  // the panel's entrance and coin count settle
  const cleared = await shot(page, 'level1-cleared.png');
  const clearedLook = await looks(page, cleared.png);
  check('the cleared panel is drawn', clearedLook.colours > 20, `${clearedLook.colours} colours`);
  checkTargets('the cleared panel\'s button is at least 48 CSS pixels', await measureTargets(page), ['ContinueButton']);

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
  await context.close();
  await site.close();
  return { coins };
}

async function screenChecks(browser, errors) {
  const site = await serve(webDir);
  // A high-density phone: the drawable follows the device pixels, and turning it follows too.
  const hidpi = { width: 360, height: 640, deviceScaleFactor: 2, isMobile: true, hasTouch: true };
  const { context, page } = await openPage(browser, errors, hidpi, `${site.base}/?fixed=1`);
  let s = await waitFor(page, 'the first frame', (st) => st.poll > 2, 180);
  check('a high-DPI phone draws at its device pixels', s.screen[0] === 720 && s.screen[1] === 1280,
    `drawable ${s.screen.join('x')} for 360x640 at 2x`);
  await page.setViewport({ ...hidpi, width: 640, height: 360 });
  s = await waitFor(page, 'the turned screen', (st) => st.screen[0] === 1280, 30).catch(() => s);
  check('turned sideways, the game fills the whole screen', s.screen[0] === 1280 && s.screen[1] === 720,
    `drawable ${s.screen.join('x')}`);
  await page.setViewport(hidpi);
  s = await waitFor(page, 'the upright screen', (st) => st.screen[1] === 1280, 30).catch(() => s);
  check('turned back, it fills the screen again', s.screen[0] === 720 && s.screen[1] === 1280,
    `drawable ${s.screen.join('x')}`);
  const scroll = await page.evaluate(() => ({ x: scrollX, y: scrollY, w: document.documentElement.scrollWidth,
                                              h: document.documentElement.scrollHeight, vw: innerWidth, vh: innerHeight }));
  check('the page has nothing to scroll', scroll.w <= scroll.vw && scroll.h <= scroll.vh && scroll.y === 0,
    `${scroll.w}x${scroll.h} in ${scroll.vw}x${scroll.vh}`);
  await shot(page, 'hidpi-2x.png');
  // A 3x phone draws at most 2 device pixels per CSS pixel; the browser scales the canvas up.
  await page.setViewport(midPhone);
  s = await waitFor(page, 'the 3x screen', (st) => st.screen[1] === 1688, 30).catch(() => s);
  const css = await geometry(page);
  check('a 3x phone draws at 2x, over the whole screen', s.screen[0] === 780 && s.screen[1] === 1688 &&
    css.width === 390 && css.height === 844, `drawable ${s.screen.join('x')} shown at ${css.width}x${css.height} CSS pixels`);
  await context.close();
  await site.close();
}

/// The phone upright and sideways: every button at least 48 CSS pixels to a finger, the new
/// settings working, and a tap on what used to be the bars beside the game playing it.
async function touchChecks(browser, errors) {
  const site = await serve(webDir);
  const { context, page, cdp } = await openPage(browser, errors, midPhone, `${site.base}/?hold=1`);
  let s = await waitFor(page, '"Main" to come up', (st) => st.mainPoll >= 0 && st.held, 180);
  s = await runUntil(page, s.mainPoll + 10);
  checkTargets('upright, the pause button is at least 48 CSS pixels', await measureTargets(page), ['PauseButton']);

  await tapTarget(page, cdp, 'PauseButton');
  const menu = ['ResumeButton', 'RestartButton', 'SettingsButton'];
  const settings = ['BackButton', 'SoundButton', 'MotionButton', 'BatteryButton', 'HapticsButton'];
  checkTargets('upright, every button of the pause menu is at least 48 CSS pixels', await measureTargets(page), menu);
  await shot(page, 'pause-panel.png');
  await tapTarget(page, cdp, 'SettingsButton');
  checkTargets('upright, every button of the settings is at least 48 CSS pixels', await measureTargets(page), settings);
  await shot(page, 'settings-panel.png');
  await tapTarget(page, cdp, 'BatteryButton');
  const saver = await status(page);
  await tapTarget(page, cdp, 'BatteryButton');
  const unsaved = await status(page);
  check('the battery saver caps the frame rate at 30, and lifts it again',
    saver.frameRateCap === 30 && saver.pacedFrameRate === 30 && unsaved.frameRateCap === -1 && unsaved.pacedFrameRate === 60,
    `paced at ${saver.pacedFrameRate}, then ${unsaved.pacedFrameRate}`);
  await tapTarget(page, cdp, 'HapticsButton');
  const still = await status(page);
  await tapTarget(page, cdp, 'HapticsButton');
  const felt = await status(page);
  check('vibration switches off and on', !still.vibrationsOn && felt.vibrationsOn,
    `${still.vibrationsOn ? 'on' : 'off'}, then ${felt.vibrationsOn ? 'on' : 'off'}`);
  await tapTarget(page, cdp, 'BackButton');
  await tapTarget(page, cdp, 'ResumeButton');

  // Sideways: the game takes the whole screen.
  await page.setViewport({ ...midPhone, width: 844, height: 390 });
  s = await runOnUntil(page, (st) => st.screen[0] === 1688, 60, 5);
  check('sideways, the game fills the screen', s.screen[0] === 1688 && s.screen[1] === 780, `drawable ${s.screen.join('x')}`);
  checkTargets('sideways, the pause button is at least 48 CSS pixels', await measureTargets(page), ['PauseButton']);
  // Past the half second in which "Main" takes no taps (the paused frames did not count).
  s = await runOnUntil(page, (st) => st.time > 0.6, 120, 10);
  const before = s;
  // 20 CSS pixels from the left edge: beside a portrait column, where taps used to fall on nothing.
  await tapCss(page, cdp, 20, 300, true);
  s = await frames(page, 20);
  const moved = Math.hypot(...s.playerPosition.map((v, i) => v - before.playerPosition[i]));
  check('sideways, a tap at the screen\'s edge plays', before.state === 'LEVEL_START' && s.state === 'LEVEL_PLAYING' && moved > 0.5,
    `state ${before.state} -> ${s.state}, the ragdoll moved ${moved.toFixed(2)} units`);
  await shot(page, 'landscape.png');
  await tapTarget(page, cdp, 'PauseButton');
  checkTargets('sideways, every button of the pause menu is at least 48 CSS pixels', await measureTargets(page), menu);
  await shot(page, 'pause-panel-landscape.png');
  await tapTarget(page, cdp, 'SettingsButton');
  checkTargets('sideways, every button of the settings is at least 48 CSS pixels', await measureTargets(page), settings);
  await shot(page, 'settings-panel-landscape.png');
  await context.close();
  await site.close();
}

/// The first visit on the emulated mid phone over Fast 4G: time to the first drawn frame, the
/// bytes it took, and a loading bar that follows them. The best of up to five fresh visits
/// (each in a new context, nothing cached; the first under the goal ends them) stands, so that
/// a busy machine does not decide.
async function throttledLoad(browser, errors, dir, label, attempts = 5) {
  const site = await serve(dir);
  const runs = [];
  for (let i = 0; i < attempts; i++) {
    site.stats.bytes = 0;
    site.stats.requests.length = 0;
    const { context, page, cdp } = await openPage(browser, errors, midPhone, null, async (p, c) => {
      await c.send('Network.enable');
      await c.send('Network.emulateNetworkConditions', fast4g);
      await c.send('Emulation.setCPUThrottlingRate', { rate: 4 });
    });
    const samples = [];
    await page.goto(`${site.base}/`, { waitUntil: 'domcontentloaded' });
    const until = Date.now() + 60000;
    let done = null;
    while (Date.now() < until) {
      const sample = await page.evaluate(() => ({
        ms: performance.now(), received: window.mhPage ? mhPage.received : 0, total: window.mhPage ? mhPage.total : 0,
        fill: parseFloat(document.getElementById('fill')?.style.width || '0'),
        // From the navigation's start (older builds counted from their script's start).
        first: window.mhPage && mhPage.firstFrameMs !== null ? mhPage.firstFrameMs + (mhPage.start || 0) : null,
        fatal: window.mhPage?.fatal || null, timeline: window.mhPage?.timeline,
      })).catch(() => null);
      if (sample) samples.push(sample);
      if (sample && (sample.first !== null || sample.fatal)) { done = sample; break; }
      await sleep(100);
    }
    const bytes = site.stats.bytes;
    runs.push({ ms: done?.first ?? Infinity, bytes, samples, fatal: done?.fatal, requests: [...site.stats.requests],
                timeline: done?.timeline });
    await cdp.send('Emulation.setCPUThrottlingRate', { rate: 1 });
    await context.close();
    if (runs[runs.length - 1].ms <= kFirstFrameGoalMs && !bench) break;
  }
  await site.close();
  const best = runs.reduce((a, b) => (b.ms < a.ms ? b : a));
  figure(`${label}: first frame after ${runs.map((r) => `${Math.round(r.ms)} ms`).join(', ')} ` +
         `(390x844 at 3x, Fast 4G: 1 MB/s, 165 ms; CPU 4x slower), ${(best.bytes / 1e6).toFixed(2)} MB sent before it`);
  if (best.timeline) log(`${label}, the best visit's timeline (ms): ${JSON.stringify(best.timeline)}`);
  return { best, runs };
}

async function loadChecks(browser, errors) {
  const { best } = await throttledLoad(browser, errors, webDir, 'throttled first visit');
  check(`the first frame comes within ${kFirstFrameGoalMs / 1000} s on the emulated mid phone over Fast 4G`,
    best.ms <= kFirstFrameGoalMs, `${Math.round(best.ms)} ms${best.fatal ? `; ${best.fatal}` : ''}`);
  check(`at most ${kDownloadGoalBytes / 1e6} MB is downloaded before the first frame`, best.bytes <= kDownloadGoalBytes,
    `${best.bytes} bytes in ${best.requests.length} requests (${best.requests.join(', ')})`);
  // The bar follows the bytes: it only grows, it always shows the share received, and the
  // bytes it counted are the bytes the server sent for the game's three files.
  const s = best.samples.filter((x) => x.total > 0 && x.first === null);
  const grows = s.every((x, i) => i === 0 || x.received >= s[i - 1].received);
  const matches = s.every((x) => Math.abs(x.fill - Math.min(100, (100 * x.received) / x.total)) < 0.11);
  const inBetween = s.filter((x) => x.received > 0 && x.received < x.total).length;
  const build = JSON.parse(fs.readFileSync(path.join(webDir, 'index.html'), 'utf8')
    .match(/<script id="mh-build" type="application\/json">(.*?)<\/script>/)[1]);
  const total = Object.values(build.files).reduce((a, b) => a + b, 0);
  const last = best.samples[best.samples.length - 1];
  check('the loading bar follows the real bytes', grows && matches && inBetween >= 3 && last.received === total && last.total === total,
    `${inBetween} samples part way, ${last.received} of ${total} bytes at the end`);
}

/// A second visit without the network, as in airplane mode, plays; a new build served later
/// takes over from the old one.
async function offlineChecks(browser, errors) {
  const site = await serve(webDir);
  const { context, page, cdp } = await openPage(browser, errors, midPhone, `${site.base}/`, null, true);
  await waitFor(page, 'the first frame', (st) => st.poll > 2, 120);
  const ready = await waitForPage(page, 'offline play', () => mhPage.offline === 'ready', 30);
  const version = await page.evaluate(() => mhPage.version);
  const cached = await page.evaluate(async () => {
    const keys = await caches.keys();
    const cache = await caches.open(keys[0]);
    return { keys, files: (await cache.keys()).map((r) => new URL(r.url).pathname) };
  });
  check('the first visit keeps the game for offline play', ready && cached.keys.length === 1 &&
    cached.keys[0] === `magnethop-${version}` && cached.files.length >= 8,
    `${cached.keys.join(', ')}: ${cached.files.length} files`);
  // What an install prompt shows: the manifest's name and icons, as the browser reads them.
  const manifest = await cdp.send('Page.getAppManifest');
  const installable = await cdp.send('Page.getInstallabilityErrors');
  const parsed = JSON.parse(manifest.data || '{}');
  check('the browser finds the game installable', manifest.errors.length === 0 && installable.installabilityErrors.length === 0 &&
    parsed.name === 'Magnet Hop' && parsed.icons.some((i) => i.purpose === 'maskable'),
    [...manifest.errors.map((e) => e.message), ...installable.installabilityErrors.map((e) => e.errorId)].join(', ') ||
    `"${parsed.name}", ${parsed.icons.length} icons, display ${parsed.display}`);
  const sheet = await context.newPage();
  await sheet.setViewport({ width: 640, height: 300 });
  await sheet.goto(`${site.base}/manifest.webmanifest`);
  await sheet.evaluate((m) => {
    document.body.innerHTML = '';
    document.body.style.cssText = 'margin:0;padding:24px;background:#f1f3f4;font:16px system-ui,sans-serif;color:#202124';
    const row = document.createElement('div');
    row.style.cssText = 'display:flex;gap:24px;align-items:flex-end';
    for (const icon of m.icons) {
      const cell = document.createElement('figure');
      cell.style.margin = '0';
      const img = document.createElement('img');
      img.src = icon.src;
      const size = icon.sizes === '192x192' ? 96 : 192;
      img.style.cssText = `width:${size}px;height:${size}px;${icon.purpose === 'maskable' ? 'border-radius:50%' : ''}`;
      const cap = document.createElement('figcaption');
      cap.textContent = `${icon.sizes} ${icon.purpose}`;
      cell.append(img, cap);
      row.append(cell);
    }
    const title = document.createElement('h3');
    title.textContent = `Install ${m.name}?`;
    document.body.append(title, row);
  }, parsed);
  await sheet.waitForFunction(() => [...document.images].every((i) => i.complete && i.naturalWidth > 0));
  await shot(sheet, 'manifest-icons.png');
  await sheet.close();
  await site.close();
  await page.reload({ waitUntil: 'load' });
  const offline = await waitForPage(page, 'the offline first frame', () => mhPage.firstFrameMs !== null || mhPage.fatal, 60);
  let s = offline ? await waitFor(page, '"Main" to take taps', (st) => st.time > 0.6, 30).catch(() => null) : null;
  if (s) {
    const g = await geometry(page);
    await tapCss(page, cdp, g.width / 2, g.height / 2, false);
    s = await waitFor(page, 'the level to start', (st) => st.state === 'LEVEL_PLAYING', 20).catch(() => status(page));
  }
  await shot(page, 'offline-second-visit.png');
  check('a second visit without the network plays', s && s.state === 'LEVEL_PLAYING',
    s ? `state ${s.state}, ${await page.evaluate(() => mhPage.fatal || 'no message')}` : 'no first frame');
  await context.close();
  // The reload's requests were refused: they are not errors of the game.
  for (let i = errors.length - 1; i >= 0; i--) if (/ERR_CONNECTION_REFUSED|net::ERR/.test(errors[i])) errors.splice(i, 1);
}

async function updateChecks(browser, errors) {
  // Two builds of one site: the same files under a new version, as a new build would be.
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'mh-web-update-'));
  fs.cpSync(webDir, dir, { recursive: true });
  const site = await serve(dir);
  const { context, page } = await openPage(browser, errors, phone, `${site.base}/`);
  await waitFor(page, 'the first frame', (st) => st.poll > 2, 120);
  await waitForPage(page, 'offline play', () => mhPage.offline === 'ready', 30);
  const oldVersion = await page.evaluate(() => mhPage.version);
  const newVersion = oldVersion.split('').reverse().join('');
  for (const f of ['index.html', 'sw.js']) {
    const file = path.join(dir, f);
    fs.writeFileSync(file, fs.readFileSync(file, 'utf8').split(oldVersion).join(newVersion));
  }
  await page.reload({ waitUntil: 'load' });
  await waitForPage(page, 'the second visit', () => mhPage.firstFrameMs !== null, 60);
  const second = await page.evaluate(() => mhPage.version);
  // The new worker installs beside the old build and takes over this visit.
  const installed = await waitForPage(page, 'the new build to take over', () => mhPage.controllerChanges > 0, 30);
  const told = await page.evaluate(() => mhPage.notices.join(' '));
  await page.reload({ waitUntil: 'load' });
  await waitForPage(page, 'the third visit', () => mhPage.firstFrameMs !== null || mhPage.fatal, 60);
  const third = await page.evaluate(() => mhPage.version);
  await page.waitForFunction((v) => caches.keys().then((k) => k.length === 1 && k[0] === `magnethop-${v}`),
                             { timeout: 20000 }, newVersion).catch(() => {});
  const keys = await page.evaluate(() => caches.keys());
  const s = await status(page);
  check('a new build replaces the old one', second === oldVersion && third === newVersion && s && s.poll > 0 &&
    keys.length === 1 && keys[0] === `magnethop-${newVersion}` && /new version/.test(told),
    `visits played ${oldVersion}, ${second}, ${third}; caches ${keys.join(', ')}; ` +
    `${installed ? `the second visit was told: "${told}"` : 'the new worker did not take over'}`);
  await context.close();
  await site.close();
  fs.rmSync(dir, { recursive: true, force: true });
}

/// Every way the load can fail says what failed, on the page, within 5 s.
async function failureChecks(browser) {
  const real = (f) => fs.readFileSync(path.join(webDir, f));
  const gz = (text) => zlib.gzipSync(Buffer.from(text));
  const cases = [
    { name: 'data-missing', file: 'magnethop.data.gz', answer: { status: 404 }, says: /the game.s data \(magnethop\.data\.gz\) is missing from the server/ },
    { name: 'data-damaged', file: 'magnethop.data.gz', answer: { body: real('magnethop.data.gz').subarray(0, 60000) },
      says: /\(magnethop\.data\.gz\) is damaged\./ },
    { name: 'data-not-a-package', file: 'magnethop.data.gz', answer: { body: gz('{"files": []}') },
      says: /\(magnethop\.data\.gz\) is damaged\..*not a game package/ },
    { name: 'wasm-missing', file: 'magnethop.wasm.gz', answer: { status: 404 }, says: /code \(magnethop\.wasm\.gz\) is missing from the server/ },
    { name: 'wasm-damaged', file: 'magnethop.wasm.gz', answer: { body: gz('not WebAssembly at all') },
      says: /\(magnethop\.wasm\.gz\) is damaged\./ },
    { name: 'wasm-cut-off', file: 'magnethop.wasm.gz', answer: { cutAfter: 200000 }, says: /\(magnethop\.wasm\.gz\) stopped downloading\. Check the connection/ },
    { name: 'js-missing', file: 'magnethop.js.gz', answer: { status: 404 }, says: /code \(magnethop\.js\.gz\) is missing from the server/ },
    { name: 'js-damaged', file: 'magnethop.js.gz', answer: { body: gz('var Module = {; this is not JavaScript') },
      says: /\(magnethop\.js\.gz\) is damaged\..*SyntaxError/ },
    { name: 'server-error', file: 'magnethop.data.gz', answer: { status: 500 }, says: /\(magnethop\.data\.gz\) could not be downloaded \(HTTP 500\)/ },
    { name: 'no-webgl2', says: /needs WebGL 2/,
      page: (p) => p.evaluateOnNewDocument(() => {
        const get = HTMLCanvasElement.prototype.getContext;
        HTMLCanvasElement.prototype.getContext = function (type, ...rest) {
          return type === 'webgl2' ? null : get.call(this, type, ...rest);
        };
      }) },
    // The browser has WebGL 2, but refuses the game its context.
    { name: 'webgl2-refused', says: /could not start WebGL 2/,
      page: (p) => p.evaluateOnNewDocument(() => {
        const get = HTMLCanvasElement.prototype.getContext;
        HTMLCanvasElement.prototype.getContext = function (type, ...rest) {
          return type === 'webgl2' && this.id === 'canvas' ? null : get.call(this, type, ...rest);
        };
      }) },
  ];
  for (const c of cases) {
    const site = await serve(webDir, (name) => (name === c.file ? c.answer : null));
    const errors = [];
    const { context, page } = await openPage(browser, errors, phone, null, c.page ? (p) => c.page(p) : null);
    const start = Date.now();
    await page.goto(`${site.base}/`, { waitUntil: 'domcontentloaded' });
    await waitForPage(page, `the ${c.name} message`, () => window.mhPage && mhPage.fatal, 5);
    const waited = Date.now() - start;
    const text = await page.evaluate(() => {
      const m = document.getElementById('message');
      return getComputedStyle(m).display !== 'none' ? m.innerText.replace(/\s+/g, ' ') : '';
    });
    await shot(page, `fail-${c.name}.png`);
    check(`${c.name}: the page says what failed within 5 s`, c.says.test(text) && waited <= 5000,
      `${waited} ms: "${text.slice(0, 140)}"`);
    await context.close();
    await site.close();
  }
  await storageFullCheck(browser);
}

/// A browser whose storage is full: the game plays, and the player reads that progress and
/// offline play cannot be kept.
async function storageFullCheck(browser) {
  const site = await serve(webDir);
  const errors = [];
  const { context, page, cdp } = await openPage(browser, errors, phone, null, async (p, c) => {
    // The origin may keep no more: the offline cache is refused by the browser itself.
    await c.send('Storage.overrideQuotaForOrigin', { origin: site.base, quotaSize: 1 });
    // IndexedDB's small writes pass the quota check in headless Chromium; they fail as a full
    // disk makes them fail.
    await p.evaluateOnNewDocument(() => {
      IDBObjectStore.prototype.put = function () {
        throw new DOMException('The quota has been exceeded.', 'QuotaExceededError');
      };
    });
  });
  await page.goto(`${site.base}/?hold=1`, { waitUntil: 'load' });
  let s = await waitFor(page, '"Main" to come up', (st) => st.mainPoll >= 0 && st.held, 120);
  await frames(page, 10);
  // A settings switch saves at once: the save is refused.
  await tapTarget(page, cdp, 'PauseButton');
  await tapTarget(page, cdp, 'SettingsButton');
  const start = Date.now();
  await tapTarget(page, cdp, 'SoundButton');
  const told = await waitForPage(page, 'the storage message', () => mhPage.notices.some((n) => /progress cannot be saved/.test(n)), 5);
  const waited = Date.now() - start;
  const text = await page.evaluate(() => getComputedStyle(document.getElementById('notice')).display !== 'none'
    ? document.getElementById('notice').innerText : '');
  await shot(page, 'fail-storage-full.png');
  s = await status(page);
  check('storage-full: the page says progress and offline play cannot be kept within 5 s, and the game plays on',
    told && /progress cannot be saved: this browser's storage is full/.test(text) && /Offline play is off/.test(text) &&
    waited <= 5000 && s.saveWrites > 0 && !(await page.evaluate(() => mhPage.fatal)),
    `${waited} ms: "${text.slice(0, 200)}"`);
  await context.close();
  await site.close();
}

/// In the two seconds between the finish and the cleared panel the game can be paused; the
/// panel must still come (with its reward, once), whatever the pause menu offers.
async function restartAfterFinishCheck(browser, errors, expectedCoins) {
  const site = await serve(webDir);
  const { context, page, cdp } = await openPage(browser, errors, phone, `${site.base}/?hold=1`);
  let s = await waitFor(page, '"Main" to come up', (st) => st.mainPoll >= 0 && st.held, 180);
  s = await playLevelOne(page, cdp, s);
  s = await runOnUntil(page, (st) => st.state !== 'LEVEL_PLAYING', 600, 5);
  const finished = s.state;
  await tapTarget(page, cdp, 'PauseButton');
  const offered = targetNamed(await touchTargets(page), 'RestartButton');
  await tapTarget(page, cdp, offered ? 'RestartButton' : 'ResumeButton');
  s = await runOnUntil(page, (st) => st.state === 'LEVEL_COMPLETE_PANEL' || (st.levelNumber === 2 && st.state === 'LEVEL_START'), 1200);
  const shown = s.state === 'LEVEL_COMPLETE_PANEL';
  s = await runUntil(page, s.poll + 240);
  check('after the finish, a pause never skips the cleared panel, and the reward is counted once',
    finished === 'LEVEL_BONUS' && shown && s.coinsStored === expectedCoins,
    `paused in ${finished}; ${offered ? 'chose Restart' : 'no Restart offered, resumed'}; ` +
    `then ${shown ? 'the cleared panel' : `level ${s.levelNumber} in ${s.state}`}, ${s.coinsStored} coins stored (${expectedCoins} without the pause)`);
  await context.close();
  await site.close();
}

/// Frames per second on the 3x phone in software rendering, over six seconds of level 1.
async function frameRate(browser, errors, dir, query, label) {
  const site = await serve(dir);
  const { context, page } = await openPage(browser, errors, midPhone,
                                           `${site.base}/?replay=levels/replays/level01.replay.json${query}`);
  await waitFor(page, '"Main"', (st) => st.mainPoll >= 0, 180);
  await sleep(4000);  // the quality settles
  await page.evaluate(() => Module._mh_measure_frames(1));
  await sleep(6000);
  const s = await status(page);
  await context.close();
  await site.close();
  const fps = 1000 / s.frameTimes.interval.meanMs;
  const q = s.quality;
  figure(`${label}: ${fps.toFixed(1)} fps (${s.frameTimes.interval.frames} frames in 6 s), drawable ${s.screen.join('x')}` +
         (q ? `, scene at ${q.sceneScale}x with ${q.samples} samples and a ${q.maxShadowResolution} shadow map` : ''));
  return fps;
}

async function benchmark(browser, errors) {
  const sizes = {};
  for (const f of fs.readdirSync(webDir).filter((n) => fs.statSync(path.join(webDir, n)).isFile())) {
    const body = fs.readFileSync(path.join(webDir, f));
    sizes[f] = { bytes: body.length };
  }
  for (const f of ['magnethop.wasm', 'magnethop.js']) {
    const built = path.join(root, 'build/web-cmake/src', f);
    if (fs.existsSync(built)) sizes[`${f} (inflated)`] = { bytes: fs.statSync(built).size };
  }
  const load = await throttledLoad(browser, errors, webDir, 'throttled first visit', 3);
  const out = { sizes, throttledFirstFrameMs: load.runs.map((r) => Math.round(r.ms)),
                throttledBytes: load.best.bytes };
  out.fps3x = { adaptive: await frameRate(browser, errors, webDir, '', '3x phone, adaptive quality'),
                full: await frameRate(browser, errors, webDir, '&quality=0', '3x phone, full quality (2x buffer)') };
  if (beforeDir) {
    const before = await throttledLoad(browser, errors, beforeDir, 'throttled first visit, before', 2);
    out.before = { throttledFirstFrameMs: before.runs.map((r) => Math.round(r.ms)), throttledBytes: before.best.bytes,
                   fps3x: await frameRate(browser, errors, beforeDir, '', '3x phone, before') };
  }
  const replay = 'levels/replays/level10.replay.json';
  const site = await serve(webDir);
  const { context, page } = await openPage(browser, errors, phone, `${site.base}/?replay=${replay}`);
  await waitFor(page, '"Main"', (st) => st.mainPoll >= 0, 180);
  await page.evaluate(() => Module._mh_measure_frames(1));
  const s = await waitFor(page, 'level 10 to end', (st) =>
    st.state === 'LEVEL_COMPLETE_PANEL' || st.state === 'LEVEL_FAILED_PANEL', 2400);
  await context.close();
  await site.close();
  out.level10 = { state: s.state, screen: s.screen, quality: s.quality, ...s.frameTimes };
  console.log(JSON.stringify(out, null, 2));
  fs.writeFileSync(path.join(shotDir, 'bench.json'), JSON.stringify(out, null, 2) + '\n');
}

(async () => {
  fs.mkdirSync(shotDir, { recursive: true });
  const userDataDir = fs.mkdtempSync(path.join(os.tmpdir(), 'mh-web-test-'));
  let browser = null;
  const errors = [];
  let code = 0;
  const started = Date.now();
  try {
    log(`testing ${webDir}; screenshots in ${shotDir}`);
    browser = await launch(userDataDir);
    log(`browser ${await browser.version()}`);
    if (bench) {
      await benchmark(browser, errors);
    } else {
      // Each group on its own: one that fails (or a browser that goes away) leaves the others
      // to run.
      const group = async (name, run) => {
        try {
          if (!browser.connected) {
            log(`the browser had gone; starting it again for ${name}`);
            browser = await launch(userDataDir + '-again');
          }
          return await run();
        } catch (e) {
          check(name, false, e.stack || String(e));
          return null;
        }
      };
      const played = await group('the player\'s checks', () => playerChecks(browser, errors));
      await group('the screen checks', () => screenChecks(browser, errors));
      await group('the touch checks', () => touchChecks(browser, errors));
      await group('the load checks', () => loadChecks(browser, errors));
      await group('the offline checks', () => offlineChecks(browser, errors));
      await group('the update check', () => updateChecks(browser, errors));
      await group('the failure checks', () => failureChecks(browser));
      if (!restartAfterFinish) log('the restart-after-finish check is off (--no-restart-after-finish)');
      else if (played) await group('the restart-after-finish check', () => restartAfterFinishCheck(browser, errors, played.coins));
      await group('the frame rate', () => frameRate(browser, errors, webDir, '', '3x phone in software rendering'));
      check('no error reached the browser console', errors.length === 0, errors.slice(0, 5).join(' | '));
    }
  } catch (e) {
    check('the browser run', false, e.stack || String(e));
  } finally {
    if (browser) await browser.close().catch(() => {});
    for (const dir of [userDataDir, userDataDir + '-again']) fs.rmSync(dir, { recursive: true, force: true });
  }
  if (!bench || results.failed) {
    for (const f of figures) console.log(`web-test: figure: ${f}`);
    console.log(`web-test: ${results.passed} passed, ${results.failed} failed in ${Math.round((Date.now() - started) / 1000)} s`);
    if (results.failed) {
      console.log(`web-test: failed: ${problems.join('; ')}`);
      code = 1;
    }
  }
  process.exit(code);
})();
