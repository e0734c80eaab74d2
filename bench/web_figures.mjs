// The page's figures against their budgets, in headless Chromium as a phone (390 x 844 CSS pixels at 3x,
// touch), beside the native window's first frame in the same rounds. bench/web_run builds both and runs this.
//
// Usage: node bench/web_figures.mjs BUILD_WEB NATIVE_DICEFUSE [--rounds N] [--out FILE] [--before BUILD_WEB]
//   --before: another build of the page whose first frame is taken in the same rounds (a before/after).
//   DF_TEST_PACKAGE names the folder whose node_modules hold puppeteer-core, DF_CHROMIUM the browser.
//
// Per round, in alternating order: the native window started on a fresh store (first frame from just before
// exec, as bench/run takes it), and the page opened in a fresh browser profile (first frame from navigation).
// The drag is taken in the page of each round's profile, the heaps after a game in the last round's. Once: what the page
// downloads at load, gzipped.
import {createRequire} from 'node:module';
import {spawn} from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import zlib from 'node:zlib';
import {serve} from '../tests/web/static_server.mjs';
import {at, cellStep, launchChromium, phone} from '../tests/web/phone.mjs';

const require = createRequire(path.resolve(process.env.DF_TEST_PACKAGE || '.', 'package.json'));
const puppeteer = require('puppeteer-core');

const args = process.argv.slice(2);
const opt = (name, dflt) => {
  const i = args.indexOf(name);
  if (i < 0) return dflt;
  const v = args[i + 1];
  args.splice(i, 2);
  return v;
};
const rounds = Number(opt('--rounds', '5'));
const outFile = opt('--out', '');
const beforeBuild = opt('--before', '');
const build = path.resolve(args[0] || 'build-web');
const native = args[1] ? path.resolve(args[1]) : '';
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
const log = (m) => process.stderr.write(m + '\n');
const launch = (profile) => launchChromium(puppeteer, profile, ['--enable-precise-memory-info']);

// Every animation-frame callback of the page, timed: the game's frame loop runs in them. Counting starts and
// stops when the benchmark says, so the figures are the drag's alone.
function frameProbe() {
  const raf = window.requestAnimationFrame.bind(window);
  const probe = {on: false, callbacks: 0, work: []};
  window.dfBench = probe;
  window.requestAnimationFrame = (cb) => raf((t) => {
    if (!probe.on) return cb(t);
    const s = performance.now();
    try {
      return cb(t);
    } finally {
      probe.callbacks++;
      probe.work.push(performance.now() - s);
    }
  });
}

async function open(context, url, fetched) {
  const page = await context.newPage();
  await page.evaluateOnNewDocument(frameProbe);
  page.on('pageerror', (e) => log('page error: ' + e.message));
  if (fetched) page.on('response', (r) => fetched.add(new URL(r.url()).pathname));
  await page.emulate(phone);
  await page.goto(url);
  await page.waitForFunction(() => window.dicefuse && window.dicefuse.shownAt() !== null, {timeout: 30000});
  return page;
}

const dump = (page) => page.evaluate(() => window.dicefuse.dump());
async function waitFor(page, what, test, timeout = 15000) {
  const until = Date.now() + timeout;
  let d;
  while (Date.now() < until) {
    d = await dump(page);
    if (test(d)) return d;
    await sleep(100);
  }
  throw new Error(`timed out waiting for ${what}`);
}
async function toBoard(page, difficulty) {
  await waitFor(page, 'the login screen', (d) => d.scene === '01_MainMenu');
  await sleep(300);
  await page.touchscreen.tap(...at.guest);
  await waitFor(page, 'the main menu', (d) => d.scene === 'MainMenue');
  await sleep(500);
  await page.touchscreen.tap(...at.play);
  await waitFor(page, 'the difficulty dialog', (d) => d.dialogs.difficulty);
  await sleep(500);
  await page.touchscreen.tap(...difficulty);
  await waitFor(page, 'the board', (d) => d.scene === 'GamePlay' && d.piece !== null);
  await sleep(1500);
  return dump(page);
}
function secondDie(d) {
  if (!d.piece || d.piece.values.length < 2) return [0, 0];
  const r = ((Math.round(d.piece.rotation) % 360) + 360) % 360;
  return {0: [1, 0], 90: [0, -1], 180: [-1, 0], 270: [0, 1]}[r] || [1, 0];
}
const grip = (d) => {
  const [sx, sy] = secondDie(d);
  return [at.piece[0] - sx * 28, at.piece[1] - sy * 28];
};
function dropAt(d, k) {
  const n = d.board.cols;
  const [sx, sy] = secondDie(d);
  return [at.boardCentre[0] + (k % n - (n - 1) / 2) * cellStep(n) + sx * cellStep(n) / 2,
          at.boardCentre[1] - (Math.floor(k / n) - (n - 1) / 2) * cellStep(n) + at.dieAboveFinger + sy * cellStep(n) / 2];
}

/// Real touch events: down at `path[0]`, one move per entry 16 ms apart, up at the last.
async function touchPath(page, points, hold = 250) {
  const cdp = await page.createCDPSession();
  const tp = ([x, y]) => [{x, y, id: 1, radiusX: 4, radiusY: 4, force: 1}];
  await cdp.send('Input.dispatchTouchEvent', {type: 'touchStart', touchPoints: tp(points[0])});
  for (const p of points.slice(1)) {
    await cdp.send('Input.dispatchTouchEvent', {type: 'touchMove', touchPoints: tp(p)});
    await sleep(16);
  }
  await sleep(hold);
  await cdp.send('Input.dispatchTouchEvent', {type: 'touchEnd', touchPoints: []});
  await cdp.detach();
}

/// Three seconds of a finger over the board, from the waiting piece up and back to it (the piece glides home).
async function measureDrag(page) {
  const d = await dump(page);
  const from = grip(d);
  const steps = 180;
  const points = [from];
  for (let i = 1; i <= steps; i++) {
    const t = 1 - Math.abs(1 - 2 * i / steps);
    points.push([from[0] + 80 * Math.sin(t * Math.PI * 2), from[1] - 320 * t]);
  }
  const before = await page.evaluate(() => window.dicefuse.stats().paints);
  await page.evaluate(() => { Object.assign(window.dfBench, {on: true, callbacks: 0, work: [], t0: performance.now()}); });
  await touchPath(page, points, 0);
  const probe = await page.evaluate(() => {
    const p = window.dfBench;
    p.on = false;
    return {callbacks: p.callbacks, work: p.work, wallMs: performance.now() - p.t0};
  });
  const painted = await page.evaluate((from) => window.dicefuse.stats(from), before);
  const work = probe.work.slice().sort((a, b) => a - b);
  const q = (f) => work[Math.min(work.length - 1, Math.floor(f * work.length))];
  return {frameMedianMs: q(0.5), frameP99Ms: q(0.99), fps: probe.callbacks / (probe.wallMs / 1000),
          paintedMedianMs: painted.medianMs, paintedP99Ms: painted.p99Ms, painted: painted.count};
}

async function playToGameOver(page, limit = 150) {
  let d = await dump(page);
  for (let i = 0; i < limit && !d.dialogs.gameOver; i++) {
    const empty = d.board.cells.map((c, k) => (c && c.die === null ? k : -1)).filter((k) => k >= 0);
    if (!empty.length) {
      await sleep(500);
    } else {
      if (i % 7 === 6) {
        await page.touchscreen.tap(...at.piece);
        d = await dump(page);
      }
      const from = grip(d), to = dropAt(d, empty[(i * 5) % empty.length]);
      const pts = [];
      for (let s = 0; s <= 8; s++) pts.push([from[0] + (to[0] - from[0]) * s / 8, from[1] + (to[1] - from[1]) * s / 8]);
      await touchPath(page, pts);
      await sleep(450);
    }
    d = await dump(page);
  }
  return d;
}

/// The heaps after a whole game on the small board: the WebAssembly memory and the page's JS heap, as the
/// DevTools protocol reports it after a collection.
async function measureHeaps(page) {
  await page.goto(page.url());
  await page.waitForFunction(() => window.dicefuse && window.dicefuse.shownAt() !== null, {timeout: 30000});
  await toBoard(page, at.hard);
  const d = await playToGameOver(page);
  await sleep(500);
  const cdp = await page.createCDPSession();
  await cdp.send('HeapProfiler.collectGarbage');
  await cdp.send('Performance.enable');
  const metrics = Object.fromEntries((await cdp.send('Performance.getMetrics')).metrics.map((m) => [m.name, m.value]));
  const usage = await cdp.send('Runtime.getHeapUsage');
  await cdp.detach();
  const mem = await page.evaluate(() => window.dicefuse.memory());
  return {gameOver: !!d.dialogs.gameOver, wasmMB: mem.wasmHeapBytes / 1048576, jsHeapMB: usage.usedSize / 1048576,
          jsHeapTotalMB: metrics.JSHeapTotalSize / 1048576};
}

function nativeFirstFrame(dir, i) {
  return new Promise((resolve, reject) => {
    const env = {...process.env, SDL_AUDIODRIVER: 'dummy', SDL_RENDER_DRIVER: 'software', DF_TIMINGS: '1',
                 XDG_CACHE_HOME: path.join(dir, 'cache')};
    if (!env.DISPLAY) env.SDL_VIDEODRIVER = 'offscreen';
    const t0 = BigInt(Date.now()) * 1000000n + BigInt(Math.round((performance.now() % 1) * 1e6));
    const p = spawn(native, ['--store', path.join(dir, `store${i}.sqlite`)], {env, stdio: ['ignore', 'ignore', 'pipe']});
    let err = '';
    let done = false;
    const timer = setTimeout(() => { if (!done) { p.kill('SIGTERM'); reject(new Error('no first frame: ' + err.slice(-500))); } }, 30000);
    p.stderr.on('data', (b) => {
      err += b;
      const m = /first frame.*unix-ns (\d+)\n/.exec(err);
      if (m && !done) {
        done = true;
        clearTimeout(timer);
        p.kill('SIGTERM');
        resolve(Number(BigInt(m[1]) - t0) / 1e6);
      }
    });
    p.on('exit', () => { if (!done) { clearTimeout(timer); reject(new Error('native exited: ' + err.slice(-500))); } });
  });
}

function gzipped(files) {
  const rows = [];
  for (const f of files) {
    const file = path.join(build, f === '/' ? 'index.html' : f);
    if (!fs.existsSync(file) || !fs.statSync(file).isFile()) continue;
    const data = fs.readFileSync(file);
    rows.push({file: path.relative(build, file), bytes: data.length, gzip: zlib.gzipSync(data, {level: 9}).length});
  }
  return rows;
}

const stat = (v) => {
  const s = v.filter((x) => x !== null && x !== undefined && !Number.isNaN(x)).sort((a, b) => a - b);
  return s.length ? {median: s.length % 2 ? s[(s.length - 1) / 2] : (s[s.length / 2 - 1] + s[s.length / 2]) / 2,
                     min: s[0], max: s[s.length - 1], n: s.length} : null;
};
const fmt = (x) => (Math.abs(x) >= 100 ? x.toFixed(0) : Math.abs(x) >= 10 ? x.toFixed(1) : x.toFixed(2));

// --- the rounds ---
const work = fs.mkdtempSync(path.join(os.tmpdir(), 'dicefuse-webbench-'));
const {server, url} = await serve(build);
const before = beforeBuild ? await serve(path.resolve(beforeBuild)) : null;
const marks = [];
const samples = {beforeFirst: [], first: [], native: [], frameMedian: [], frameP99: [], fps: [], paintedMedian: [], paintedP99: [],
                 wasm: [], js: []};
const fetched = new Set();
try {
  // One start of each before the rounds: the disk cache and the native cache folder warm, as on a phone
  // that has opened the page before.
  if (native) await nativeFirstFrame(work, 'warm');
  for (let r = 0; r < rounds; r++) {
    const profile = fs.mkdtempSync(path.join(work, 'profile-'));
    const browser = await launch(profile);
    try {
      const pageFirst = r % 2 === 0;
      // The browser's own start is not the page's: a blank page first.
      await (await browser.newPage()).goto('about:blank');
      const beforeFirst = async () => {
        const other = await browser.createBrowserContext();
        const p = await open(other, before.url, null);
        samples.beforeFirst.push(await p.evaluate(() => window.dicefuse.shownAt()));
        await other.close();
      };
      if (native && !pageFirst) samples.native.push(await nativeFirstFrame(work, r));
      if (before && !pageFirst) await beforeFirst();
      const page = await open(browser.defaultBrowserContext(), url, r === 0 ? fetched : null);
      samples.first.push(await page.evaluate(() => window.dicefuse.shownAt()));
      marks.push(await page.evaluate(() => (window.dicefuse.marks ? window.dicefuse.marks() : {})));
      if (before && pageFirst) await beforeFirst();
      if (native && pageFirst) samples.native.push(await nativeFirstFrame(work, r));
      await toBoard(page, at.easy);
      const dr = await measureDrag(page);
      samples.frameMedian.push(dr.frameMedianMs);
      samples.frameP99.push(dr.frameP99Ms);
      samples.fps.push(dr.fps);
      samples.paintedMedian.push(dr.paintedMedianMs);
      samples.paintedP99.push(dr.paintedP99Ms);
      // A whole game takes minutes of touches: played in the last round only.
      let heaps = '';
      if (r === rounds - 1) {
        const h = await measureHeaps(page);
        if (!h.gameOver) log(`round ${r + 1}: the game did not end within the moves allowed`);
        samples.wasm.push(h.wasmMB);
        samples.js.push(h.jsHeapMB);
        heaps = `, heaps ${fmt(h.wasmMB)} + ${fmt(h.jsHeapMB)} MB`;
      }
      log(`round ${r + 1}: page first frame ${fmt(samples.first.at(-1))} ms, native ${native ? fmt(samples.native.at(-1)) : '-'} ms, ` +
          `drag frame ${fmt(dr.frameMedianMs)}/${fmt(dr.frameP99Ms)} ms at ${fmt(dr.fps)}/s${heaps}`);
    } finally {
      await browser.close();
    }
  }
} finally {
  server.close();
  if (before) before.server.close();
  fs.rmSync(work, {recursive: true, force: true});
}

const download = gzipped([...fetched].sort());
const gzipTotal = download.reduce((a, f) => a + f.gzip, 0) / 1048576;
const rows = [
  ['download at load, gzipped (MB)', '< 1.5 MB', stat([gzipTotal]), 1.5, 'max'],
  ['navigation → first frame, page (ms)', '< 400 ms', stat(samples.first), 400, 'max'],
  ['navigation → first frame, page before (ms)', '', stat(samples.beforeFirst), null, ''],
  ['start → first frame, native window beside (ms)', '', stat(samples.native), null, ''],
  ['frame callback while dragging, median (ms)', '< 2 ms', stat(samples.frameMedian), 2, 'max'],
  ['frame callback while dragging, p99 (ms)', '< 8 ms', stat(samples.frameP99), 8, 'max'],
  ['painted frames while dragging, median (ms)', '', stat(samples.paintedMedian), null, ''],
  ['painted frames while dragging, p99 (ms)', '', stat(samples.paintedP99), null, ''],
  ['animation frames while dragging (per s)', '≥ 59 /s', stat(samples.fps), 59, 'min'],
  ['WebAssembly heap after a game (MB)', '', stat(samples.wasm), null, ''],
  ['JS heap after a game (MB)', '', stat(samples.js), null, ''],
  ['both heaps after a game (MB)', '< 64 MB', stat(samples.wasm.map((w, i) => w + samples.js[i])), 64, 'max'],
];
const table = ['| figure | budget | median (min–max) | |', '|---|---|---|---|'];
for (const [name, budget, s, limit, kind] of rows) {
  if (!s) continue;
  const ok = limit === null ? '' : (kind === 'max' ? s.median < limit : s.median >= limit) ? 'ok' : 'OVER';
  const cell = s.n > 1 ? `${fmt(s.median)} (${fmt(s.min)}–${fmt(s.max)})` : fmt(s.median);
  table.push(`| ${name} | ${budget} | ${cell} | ${ok} |`);
}
const files = download.map((f) => `${f.file} ${(f.gzip / 1024).toFixed(0)} KB (${(f.bytes / 1024).toFixed(0)} KB raw)`).join(', ');
const names = [...new Set(marks.flatMap((m) => Object.keys(m)))];
const order = names.map((n) => [n, stat(marks.map((m) => m[n]))]).sort((a, b) => a[1].median - b[1].median);
const where = order.map(([n, s]) => `${n} ${fmt(s.median)} (${fmt(s.min)}–${fmt(s.max)})`).join(', ');
const text = table.join('\n') + '\n\nWhat the page fetches at load, gzipped (level 9): ' + files + '.\n' +
             (where ? '\nWhere the first frame\'s time goes (the page\'s performance marks, ms from navigation, median (min–max)): ' + where + '.\n' : '');
console.log(text);

if (outFile) {
  const load = os.loadavg()[0].toFixed(2);
  const when = new Date().toISOString().slice(0, 16).replace('T', ' ');
  const section = `## The page

Measured by hand (not in CI) with one command:

    bench/web_run [--rounds N] [--before BUILD_WEB]

It builds the page (\`scripts/web.sh build\`) and a Release native \`dicefuse\`, then runs
\`bench/web_figures.mjs\` in headless Chromium (puppeteer-core from build-web/page-test/, as the page's tests
install it) with phone emulation: 390 × 844 CSS pixels, device pixel ratio 3, touch. ${rounds} rounds; each
opens the page in a fresh browser profile (a fresh IndexedDB) and starts the native window on a fresh store,
the two in alternating order, so both share the machine's load (with \`--before\`, another build of the page
is opened in the same rounds, in its own fresh profile, for its first frame). Cells give the median and, in brackets, the
minimum and maximum of the rounds.

How each figure is taken:
- download: every file the page fetched while it loaded (the page's own list from its first round), gzipped
  at level 9 from the build folder.
- navigation → first frame: \`performance.now()\` when the game first painted its canvas (the page's
  \`dicefuse.shownAt()\`), which counts from the navigation's start. The native window beside it: from just
  before exec to its first present (\`DF_TIMINGS=1\`), software renderer, dummy audio, ${process.env.DISPLAY ? 'on $DISPLAY' : "SDL's offscreen driver"}.
- frame callback while dragging: every animation-frame callback of the page timed from outside (a wrapper
  around \`requestAnimationFrame\` set before the page's scripts), over three seconds of touch moves over the
  board (DevTools' \`Input.dispatchTouchEvent\`, one move each 16 ms) from the waiting piece and back to it;
  the painted frames: the game's own times of its frames that painted (\`dicefuse.stats()\`).
- animation frames: the callbacks counted over the drag's wall time.
- heaps (the last round only): after a whole game on the 5 × 5 board played by touch and a collection (\`HeapProfiler.collectGarbage\`):
  the WebAssembly memory's size and the JS heap's used size (\`Runtime.getHeapUsage\`).

Measured ${when} UTC on ${os.type()} ${os.release()} ${os.arch()}, ${os.cpus().length} CPUs (shared with other work). Load average: ${load} when the run ended.

${text}`;
  let doc = fs.readFileSync(outFile, 'utf8');
  const start = doc.indexOf('\n## The page\n');
  if (start >= 0) {
    const next = doc.indexOf('\n## ', start + 1);
    doc = doc.slice(0, start) + '\n' + section + (next >= 0 ? doc.slice(next) : '');
  } else {
    doc = doc.replace(/\n*$/, '\n\n') + section;
  }
  fs.writeFileSync(outFile, doc);
  log(`written to ${outFile}`);
}
