// The page in headless Chromium as a phone (390 x 844 CSS pixels at 3x, touch): it starts on the login
// screen, a finger plays a piece onto the board, the game outlives a reload and a trip to the background, a
// second tab on the same store is refused (also after a return from the back-forward cache), a game
// recorded in the page replays and verifies in the node build of the same code, a native record verifies
// inside the page, the best game is watched from the main menu, and a logged-in game reaches a real
// dicefuse-scores and the page's leaderboard. The page's window.dicefuse hooks are only read (and hand a
// record in to check); every move is a touch or the back key.
//
// Every wait is on something the page shows: its dump, its game time (the fixed steps it has played, which a
// loaded machine plays later but never differently), its next animation frame, or a process's output line.
// Each page starts its random source from a seed (?seed=N), so a game by touch deals the same pieces each run.
//
// Usage: node tests/web/page_test.mjs BUILD_DIR   (scripts/web.sh test runs it; DF_TEST_PACKAGE names the folder whose node_modules hold
// puppeteer-core, DF_SHOTS=DIR saves the screenshots there, DF_CHROMIUM names the browser, DF_SCORES_SERVICE
// a native build's dicefuse-scores for the game against a real score server)
import {createRequire} from 'node:module';
import {execFileSync, spawn, spawnSync} from 'node:child_process';
import crypto from 'node:crypto';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import {serve} from './static_server.mjs';
import {at, cellStep, launchChromium, phone} from './phone.mjs';

const require = createRequire(path.resolve(process.env.DF_TEST_PACKAGE || '.', 'package.json'));
const puppeteer = require('puppeteer-core');

const build = path.resolve(process.argv[2] || 'build-web');
const repo = path.resolve(path.dirname(new URL(import.meta.url).pathname), '../..');
const shots = process.env.DF_SHOTS || '';
const scoresService = process.env.DF_SCORES_SERVICE || '';
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
/// Where the finger goes to drop the piece's die on cell k (row-major from the bottom-left) of an n x n board:
/// the piece rides above the finger, so the finger goes that much lower.
const cellAt = (k, n = 7) => [at.boardCentre[0] + (k % n - (n - 1) / 2) * cellStep(n),
                              at.boardCentre[1] - (Math.floor(k / n) - (n - 1) / 2) * cellStep(n) + at.dieAboveFinger];
const storeFile = '/data/dicefuse/store.sqlite';

let failures = 0;
const figures = {};
function check(what, ok, detail = '') {
  console.log(`${ok ? 'ok' : 'FAIL'}: ${what}${detail ? ' (' + detail + ')' : ''}`);
  if (!ok) failures++;
}

const launch = (profile) => launchChromium(puppeteer, profile);

// Only ends a test that hangs: every wait below is on a condition, and a loaded machine may take long to meet it.
const kHung = 120000;

async function open(browser, url, {waitShown = true, noWebLocks = false} = {}) {
  const page = await browser.newPage();
  // A browser without Web Locks (or a page that is not a secure context) claims the store in localStorage.
  if (noWebLocks) await page.evaluateOnNewDocument(() => { Object.defineProperty(Navigator.prototype, 'locks', {get: () => undefined}); });
  // Whether each show of the document came from the back-forward cache.
  await page.evaluateOnNewDocument(() => {
    window.dfShows = [];
    window.addEventListener('pageshow', (e) => window.dfShows.push(e.persisted));
  });
  page.on('pageerror', (e) => console.log('page error:', e.message));
  await page.emulate(phone);
  await page.goto(url);
  if (waitShown) await page.waitForFunction(() => window.dicefuse && window.dicefuse.shownAt() !== null, {timeout: kHung});
  return page;
}

const dump = (page) => page.evaluate(() => window.dicefuse.dump());
const watched = (page) => page.evaluate(() => window.dicefuse.watched());

/// Reads the page (its dump, or `read`) until `test` holds; the last reading, or null if it never did.
async function until(page, test, {read = dump, timeout = kHung} = {}) {
  const end = Date.now() + timeout;
  let d;
  while (Date.now() < end) {
    d = await read(page);
    if (test(d)) return d;
    await sleep(50);
  }
  return null;
}

async function waitFor(page, what, test, read = dump) {
  const d = await until(page, test, {read});
  if (d === null) throw new Error(`never came: ${what}; now: ${JSON.stringify(await read(page)).slice(0, 400)}`);
  return d;
}

/// Waits until the game has played `seconds` more of its own time (the world's, or the watched one's).
async function gameTime(page, seconds, read = dump) {
  const from = (await read(page)).time;
  return waitFor(page, `${seconds} s of game time`, (d) => d && d.time >= from + seconds - 1e-6, read);
}

/// The page's next animation frame: the game has had a frame to take what came before.
const nextFrame = (page) => page.evaluate(() => new Promise((resolve) => requestAnimationFrame(() => resolve())));

async function tap(page, [x, y]) {
  await page.touchscreen.tap(x, y);
}

/// Which way the piece's second die lies from its first on screen, from the piece's turn (none for one die).
function secondDie(d) {
  if (!d.piece || d.piece.values.length < 2) return [0, 0];
  const r = ((Math.round(d.piece.rotation) % 360) + 360) % 360;
  return {0: [1, 0], 90: [0, -1], 180: [-1, 0], 270: [0, 1]}[r] || [1, 0];
}

/// Where the finger takes the piece: on its first die (a pair's dice lie 28 CSS pixels either side of its middle).
function grip(d) {
  const [sx, sy] = secondDie(d);
  return [at.piece[0] - sx * 28, at.piece[1] - sy * 28];
}

/// Where the finger lets go for the piece's first die to land on cell k: the piece's middle follows the finger,
/// so a pair's finger goes half a cell towards its second die.
function dropAt(d, k) {
  const n = d.board.cols;
  const [x, y] = cellAt(k, n);
  const [sx, sy] = secondDie(d);
  return [x + sx * cellStep(n) / 2, y + sy * cellStep(n) / 2];
}

/// A finger down at `from`, moved over `steps` frames to `to`, and lifted there: real touch events.
async function drag(page, from, to, steps = 24, hold = 0.25) {
  const cdp = await page.createCDPSession();
  const point = (x, y) => [{x, y, id: 1, radiusX: 4, radiusY: 4, force: 1}];
  await cdp.send('Input.dispatchTouchEvent', {type: 'touchStart', touchPoints: point(from[0], from[1])});
  for (let i = 1; i <= steps; i++) {
    const t = i / steps;
    await cdp.send('Input.dispatchTouchEvent',
                   {type: 'touchMove', touchPoints: point(from[0] + (to[0] - from[0]) * t, from[1] + (to[1] - from[1]) * t)});
    await nextFrame(page);
  }
  await gameTime(page, hold);  // the piece catches up with the finger before it lifts
  await cdp.send('Input.dispatchTouchEvent', {type: 'touchEnd', touchPoints: []});
  await cdp.detach();
}

/// Main menu -> Play -> the difficulty, by touch (from the login screen by "Play as Guest" first).
async function toBoard(page, difficulty, {fromLogin = true} = {}) {
  if (fromLogin) {
    await waitFor(page, 'the login screen', (d) => d.scene === '01_MainMenu');
    await gameTime(page, 0.3);
    await tap(page, at.guest);
  }
  await waitFor(page, 'the main menu', (d) => d.scene === 'MainMenue');
  await gameTime(page, 0.5);
  await tap(page, at.play);
  await waitFor(page, 'the difficulty dialog', (d) => d.dialogs.difficulty);
  await gameTime(page, 0.5);
  await tap(page, difficulty);
  await waitFor(page, 'the board', (d) => d.scene === 'GamePlay' && d.piece !== null);
  return gameTime(page, 1.5);  // the board sets itself up
}

/// Drops pieces on the board, one cell further along the middle row each time, until the score moves.
async function dropUntilScored(page) {
  let d = await dump(page);
  const start = d.score;
  // Along the middle row, then the one below: equal dice that touch merge sooner or later.
  for (let i = 0; i < 14 && d.score === start; i++) {
    await drag(page, grip(d), dropAt(d, 21 + (i % 7) - (i >= 7 ? 7 : 0)));
    d = await gameTime(page, 1.2);
  }
  return {start, d};
}

/// Plays on by touch until the game is over: each piece goes to an empty cell (the next one along when it
/// did not fit there), turned now and then so a pair finds room.
async function playToGameOver(page, limit = 600) {
  let d = await dump(page);
  for (let i = 0; i < limit && !d.dialogs.gameOver; i++) {
    const empty = d.board.cells.map((c, k) => (c && c.die === null ? k : -1)).filter((k) => k >= 0);
    if (!empty.length) {
      d = await gameTime(page, 0.5);
    } else {
      if (i % 7 === 6) {
        await tap(page, at.piece);
        d = await gameTime(page, 0.3);  // turned by the tap, and done turning
      }
      // Every empty cell in turn, in a shuffled order: (i * 5) alone would only ever pick the first when
      // five (or ten, ...) cells are empty, and a piece that does not fit there would glide back for ever.
      await drag(page, grip(d), dropAt(d, empty[(i * 5 + Math.floor(i / 5)) % empty.length]), 8);
      d = await gameTime(page, 0.45);
    }
  }
  return d;
}

/// Waits until nothing moves on the board: the same dice and score over a second (a merge, a chain or a
/// score still counting up would change them). What the pause then saves is what the dump shows.
async function settled(page) {
  let last = await dump(page);
  for (let i = 0; i < 40; i++) {
    const d = await gameTime(page, 1);
    if (JSON.stringify(diceOf(d)) === JSON.stringify(diceOf(last)) && d.score === last.score) return d;
    last = d;
  }
  throw new Error('the board never came to rest');
}

/// The application pause, as a phone's browser gives it when the tab goes to the background.
async function sendToBackground(page) {
  await page.evaluate(() => {
    Object.defineProperty(document, 'visibilityState', {configurable: true, get: () => 'hidden'});
    Object.defineProperty(document, 'hidden', {configurable: true, get: () => true});
    document.dispatchEvent(new Event('visibilitychange'));
    window.dispatchEvent(new PageTransitionEvent('pagehide', {persisted: false}));
  });
  await page.waitForFunction(() => window.dicefuse.saved().idle, {timeout: kHung});
}

/// The store's file as IndexedDB holds it (emscripten keeps a mounted folder in a database named like it).
async function storedFile(page, file) {
  return page.evaluate((file) => new Promise((resolve, reject) => {
    const req = indexedDB.open('/data');
    req.onerror = () => reject(req.error);
    req.onsuccess = () => {
      const tx = req.result.transaction('FILE_DATA', 'readonly');
      const get = tx.objectStore('FILE_DATA').get(file);
      get.onsuccess = () => resolve(get.result && get.result.contents ? get.result.contents.length : 0);
      get.onerror = () => reject(get.error);
    };
  }), file);
}

/// A record file handed into the page's file system and checked there as the embedded service checks a posted
/// score: the verdict, in words.
const verifyInPage = (page, text, score) => page.evaluate((text, score) => window.dicefuse.verify(text, score), text, score);
/// The score a record's end line claims.
const endScore = (text) => Number((text.match(/^end (\d+) /m) || [])[1]);

/// From a game's end to the main menu, then "Watch your best game" and the mode's button: the viewer plays the
/// record (its game's steps go on), and the back key brings the menu back.
/// From the game-over dialog to the main menu by its home button.
async function gameOverToMenu(page) {
  await gameTime(page, 1.5);  // the game-over dialog has grown to its size
  if (shots) await page.screenshot({path: path.join(shots, 'web-game-over.png')});
  await tap(page, at.home);
  // Leaving the dialog is the game's end's ad moment: an interstitial may cover the screen, the game's time
  // standing under it, and the menu comes once it is closed (the back key closes it, as its Close does).
  const end = Date.now() + kHung;
  for (;;) {
    const d = await dump(page);
    if (d.scene === 'MainMenue' && !d.ads.showing) break;
    if (Date.now() > end) throw new Error(`never came: the main menu after the game; now: ${JSON.stringify(d).slice(0, 400)}`);
    if (d.ads.showing) {
      await page.keyboard.press('Escape');
      await nextFrame(page);
    } else {
      await sleep(50);
    }
  }
  return gameTime(page, 0.8);
}

async function watchBest(page, modeButton) {
  await gameOverToMenu(page);
  await tap(page, at.watchBest);
  await gameTime(page, 0.8);  // the chooser opens (the dump has no field for it)
  await tap(page, modeButton);
  const first = await waitFor(page, 'the watched game', (r) => r && r.board, watched);
  // The replayed game goes on by itself: its board changes within the recorded game's first moves.
  const later = (await until(page, (r) => !r || JSON.stringify(r.board) !== JSON.stringify(first.board),
                             {read: watched, timeout: 30000})) || first;
  if (shots) await page.screenshot({path: path.join(shots, 'web-watch.png')});
  await page.keyboard.press('Escape');
  await page.waitForFunction(() => window.dicefuse.watched() === null, {timeout: kHung});
  const back = await waitFor(page, 'the main menu after watching', (d) => d.scene === 'MainMenue');
  return {first, later, back};
}

const diceOf = (d) => d.board.cells.map((c) => (c ? c.die : null));
const diceOn = (d) => d.board.cells.filter((c) => c && c.die !== null).length;
const storeOf = (d) => Object.fromEntries(Object.entries(d.store || {}));

/// An access token of the social network stand-in for `user`, signed with the key the score service shares.
function socialToken(user, key) {
  const text = `${user}.${Math.floor(Date.now() / 1000) + 3600}`;
  return `${text}.${crypto.createHmac('sha256', key).update(text).digest('hex')}`;
}

/// JSON over http to the score service.
async function ask(base, method, where, body, session) {
  const headers = {'content-type': 'application/json'};
  if (session) headers.authorization = `Bearer ${session}`;
  const r = await fetch(base + where, {method, headers, body: body === undefined ? undefined : JSON.stringify(body)});
  return {status: r.status, body: await r.json()};
}

// What must not outlive the test, however it ends: run at exit, also when a signal ends it.
const atExit = new Set();
process.on('exit', () => { for (const f of atExit) f(); });
for (const sig of ['SIGINT', 'SIGTERM']) process.on(sig, () => process.exit(1));

/// A throwaway PostgreSQL (tests/server/postgres.sh) and dicefuse-scores on it, serving a copy of the page
/// (with its settings.ini naming the service) on the same address. stop() ends both, whatever happened.
async function startScores(folder, key) {
  const pg = path.join(folder, 'pg');
  const started = spawnSync(path.join(repo, 'tests/server/postgres.sh'), ['start', pg], {encoding: 'utf8'});
  if (started.status !== 0) throw new Error('PostgreSQL did not start: ' + started.stderr);
  const site = path.join(folder, 'site');
  fs.mkdirSync(site);
  for (const f of ['index.html', 'dicefuse.js', 'dicefuse.wasm', 'DejaVuSans.ttf', 'manifest.webmanifest', 'register.js', 'sw.js', 'icons'])
    if (fs.existsSync(path.join(build, f))) fs.cpSync(path.join(build, f), path.join(site, f), {recursive: true});
  fs.writeFileSync(path.join(folder, 'key'), key + '\n');
  const proc = spawn(scoresService, ['--db', fs.readFileSync(path.join(pg, 'conn'), 'utf8').trim(), '--social-key-file',
                                     path.join(folder, 'key'), '--listen', '127.0.0.1:0', '--web', site],
                     {stdio: ['ignore', 'pipe', 'pipe']});
  let log = '';
  proc.stderr.on('data', (b) => { log += b; });
  const stop = () => {
    atExit.delete(stop);
    if (proc.exitCode === null && proc.signalCode === null) proc.kill('SIGTERM');
    spawnSync(path.join(repo, 'tests/server/postgres.sh'), ['stop', pg]);
  };
  atExit.add(stop);
  try {
    const port = await new Promise((resolve, reject) => {
      let out = '';
      proc.stdout.on('data', (b) => {
        out += b;
        const m = /listening on [^\n]*:(\d+)/.exec(out);
        if (m) resolve(Number(m[1]));
      });
      proc.on('exit', (code) => reject(new Error(`dicefuse-scores ended (${code}): ${log}`)));
    });
    const base = `http://127.0.0.1:${port}`;
    fs.writeFileSync(path.join(site, 'settings.ini'), `leaderboard.url = ${base}\nsocial.token_key = ${key}\n`);
    return {base, stop, log: () => log};
  } catch (e) {
    stop();
    throw e;
  }
}

const {server, url} = await serve(build);
const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'dicefuse-page-'));
const browser = await launch(profile);
try {
  // The login screen, and the time from navigation to the first drawn frame.
  let page = await open(browser, url + '?seed=1');
  let d = await waitFor(page, 'the login screen', (d) => d.scene === '01_MainMenu');
  check('the page opens on the login screen', d.scene === '01_MainMenu');
  figures.firstFrameMs = await page.evaluate(() => window.dicefuse.shownAt());
  // The first network's ads load a moment after the first scene (or never, which the check below says).
  const firstAds = ((await until(page, (d) => d.ads && d.ads.interstitialLoaded && d.ads.rewardedLoaded, {timeout: 30000})) ||
                    (await dump(page))).ads;
  if (shots) await page.screenshot({path: path.join(shots, 'web-login.png')});

  // A record made by a native build verifies inside the page's WebAssembly, and the same record claiming
  // another score does not.
  {
    const text = fs.readFileSync(path.join(repo, 'tests/data/bot_game_mode2_seed5.rec'), 'utf8');
    const score = endScore(text);
    const verdict = await verifyInPage(page, text, score);
    check('a native record verifies in the page', verdict === 'verified', `score ${score}: ${verdict}`);
    const wrong = await verifyInPage(page, text, score + 1);
    check('the same record claiming another score does not', wrong.startsWith('not verified'), wrong);
  }

  // A finger drags pieces onto the board until one merges: the score moves, by touch alone.
  d = await toBoard(page, at.easy);
  check('guest, Play and Easy bring the 7 x 7 board', d.mode === 1 && d.board && d.board.rows === 7 && d.board.cols === 7,
        `mode ${d.mode}`);
  const before = await page.evaluate(() => window.dicefuse.stats().paints);
  const dropped = await dropUntilScored(page);
  const onBoard = diceOn(dropped.d);
  check('a touch drag drops a piece on the board', onBoard > 0, `${onBoard} dice on the board`);
  check('the score changes', dropped.d.score !== dropped.start, `${dropped.start} -> ${dropped.d.score}`);
  figures.dragFrames = await page.evaluate((from) => window.dicefuse.stats(from), before);
  if (shots) await page.screenshot({path: path.join(shots, 'web-board.png')});

  // The background pause saves, and the save reaches IndexedDB. The board is left to come to rest first, so
  // the saved game is the one the page shows (a loaded machine can still be playing out a chain).
  const atPause = await settled(page);
  const savedBefore = await page.evaluate(() => window.dicefuse.saved().written);
  await sendToBackground(page);
  const saved = await page.evaluate(() => window.dicefuse.saved());
  check('the background pause writes the store through to the browser storage', saved.written > savedBefore,
        `${savedBefore} -> ${saved.written} copies`);
  const kept = storeOf(await dump(page));
  await page.close();

  // A reload finds the same store again (read back from IndexedDB before the game opens it).
  page = await open(browser, url);
  const idbBytes = await storedFile(page, storeFile);
  check('IndexedDB holds the store file after the reload', idbBytes > 0, `${idbBytes} bytes`);
  d = await dump(page);
  const again = storeOf(d);
  const keys = Object.keys(kept);
  const same = keys.length > 0 && keys.every((k) => JSON.stringify(again[k]) === JSON.stringify(kept[k]));
  check('the reloaded page plays on the saved store', same, `${keys.length} keys`);
  d = await toBoard(page, at.easy);
  const sameBoard = JSON.stringify(diceOf(d)) === JSON.stringify(diceOf(atPause));
  check('the saved board comes back', sameBoard && d.score === atPause.score,
        sameBoard ? `score ${d.score}, ${diceOn(d)} dice` : `${JSON.stringify(diceOf(d))} against ${JSON.stringify(diceOf(atPause))}`);
  figures.memory = await page.evaluate(() => window.dicefuse.memory());

  // A second tab on the same store is refused with the desktop's words, and never starts its game.
  const second = await open(browser, url, {waitShown: false});
  await second.waitForFunction(() => window.dicefuse && window.dicefuse.refused() !== null, {timeout: 15000});
  const refusal = await second.evaluate(() => document.getElementById('message').textContent);
  const shownSecond = await second.evaluate(() => window.dicefuse.shownAt());
  check('a second tab is refused', refusal.startsWith('dicefuse: another dicefuse is already playing on ' + storeFile + ';') &&
        shownSecond === null, refusal);
  await second.close();
  await page.close();

  // The same without Web Locks: the claim in localStorage that its tab keeps renewing.
  {
    const other = await browser.createBrowserContext();
    const first = await open(other, url, {noWebLocks: true});
    const next = await open(other, url, {waitShown: false, noWebLocks: true});
    await next.waitForFunction(() => window.dicefuse && window.dicefuse.refused() !== null, {timeout: 15000});
    const text = await next.evaluate(() => document.getElementById('message').textContent);
    const held = await first.evaluate(() => Object.keys(localStorage).filter((k) => k.startsWith('dicefuse-lock:')).length);
    check('without Web Locks a second tab is refused too', text === refusal && held === 1, text);
    await other.close();
  }

  // Without Web Locks, a page that comes back from the back-forward cache claims the store again: a real
  // trip there and back (Chromium keeps the page when its files are not no-store), not made-up events.
  {
    const cached = await serve(build, {'/away.html': '<!doctype html><title>elsewhere</title>'}, {cacheable: true});
    const other = await browser.createBrowserContext();
    const claimOf = (p) => p.evaluate(() => window.dicefuse.claim());
    const stored = (p, key) => p.evaluate((key) => JSON.parse(localStorage.getItem(key) || 'null'), key);
    /// Away to another page and back; whether the browser brought the same document back.
    const awayAndBack = async (p, meanwhile) => {
      await p.goto(cached.url + 'away.html');
      if (meanwhile) await meanwhile();
      await p.goBack();
      await p.waitForFunction(() => window.dfShows && window.dfShows.length > 0 && window.dicefuse, {timeout: kHung});
      return p.evaluate(() => window.dfShows.includes(true));
    };
    const a = await open(other, cached.url + '?seed=2', {noWebLocks: true});
    const mine = await claimOf(a);

    // Nobody took the store meanwhile: the page holds it again at once and plays on; a new tab is refused.
    const restored = await awayAndBack(a);
    const again = await claimOf(a);
    const storedAgain = await stored(a, mine.key);
    check('a page comes back from the back-forward cache', restored, 'pageshow with persisted');
    check('back from the cache, the page claims the store again',
          again.held && again.id === mine.id && storedAgain && storedAgain.id === mine.id, JSON.stringify(storedAgain));
    const f0 = (await dump(a)).frame;
    const playing = await until(a, (d) => d.frame > f0, {timeout: 30000});
    check('and plays on', playing !== null && (await a.evaluate(() => window.dicefuse.refused())) === null);
    const third = await open(other, cached.url, {waitShown: false, noWebLocks: true});
    await third.waitForFunction(() => window.dicefuse && window.dicefuse.refused() !== null, {timeout: kHung});
    check('a new tab is refused while the page that came back holds the store', true);
    await third.close();

    // Another tab took the store while the page was away: coming back, the page stops with the refusal.
    let b = null;
    const restoredAgain = await awayAndBack(a, async () => { b = await open(other, cached.url + '?seed=4', {noWebLocks: true}); });
    const theirs = await claimOf(b);
    await a.waitForFunction(() => window.dicefuse.refused() !== null, {timeout: kHung});
    const lostText = await a.evaluate(() => document.getElementById('message').textContent);
    const stoppedAt = (await dump(a)).frame;
    // The other tab renews its claim twice more; the page that came back never writes over it.
    await until(b, (c) => c.renewals >= theirs.renewals + 2, {read: claimOf});
    const holder = await stored(b, theirs.key);
    check('back from the cache with the store taken, the page shows the refusal', restoredAgain && lostText === refusal, lostText);
    check('and its game stops', (await dump(a)).frame === stoppedAt && !(await claimOf(a)).held);
    check('the other tab keeps the store', holder && holder.id === theirs.id &&
          (await b.evaluate(() => window.dicefuse.refused())) === null, JSON.stringify(holder));
    await other.close();
    cached.server.close();
  }

  // settings.ini beside the page is the game's settings file: with the first ad network told not to fill,
  // its ads never load (they do without it, as the first page showed).
  check('without settings.ini the first network fills', firstAds.interstitialLoaded && firstAds.rewardedLoaded);
  {
    const withSettings = await serve(build, {'/settings.ini': '# the page test\nads.first.fill = false\n'});
    const other = await browser.createBrowserContext();
    const p = await open(other, withSettings.url);
    const ads = (await gameTime(p, 1.5)).ads;
    check('settings.ini beside the page is read', ads && !ads.interstitialLoaded && !ads.rewardedLoaded, JSON.stringify(ads));
    await other.close();
    withSettings.server.close();
  }

  // A whole game on the small board, in a browser profile of its own, played to its end by touch.
  const fresh = await browser.createBrowserContext();
  page = await open(fresh, url + '?seed=3');
  d = await toBoard(page, at.hard);
  check('Hard brings the 5 x 5 board', d.mode === 3 && d.board.rows === 5, `mode ${d.mode}`);
  const t0 = Date.now();
  d = await playToGameOver(page);
  check('the game is played to its end by touch', d.dialogs.gameOver, `score ${d.score} in ${Date.now() - t0} ms`);
  // The game's record is written as it ends.
  await until(page, (files) => files.some((f) => f.endsWith('.rec')),
              {read: (p) => p.evaluate(() => window.dicefuse.files('/data/dicefuse/records')), timeout: 30000});
  const records = await page.evaluate(() => window.dicefuse.files('/data/dicefuse/records'));
  const recordTexts = await page.evaluate((files) => files.map((f) => [f, window.dicefuse.readText(f)]),
                                          records.filter((f) => f.endsWith('.rec')));

  // The best game just played, watched from the main menu.
  if (d.dialogs.gameOver) {
    const seen = await watchBest(page, at.watchHard);
    check('the viewer plays the best Hard game', seen.first.mode === 3 && seen.later.score >= seen.first.score &&
          JSON.stringify(seen.later.board) !== JSON.stringify(seen.first.board),
          `mode ${seen.first.mode}, score ${seen.first.score} -> ${seen.later.score}`);
    check('back leaves the viewer for the menu', seen.back.scene === 'MainMenue');
  }
  figures.memoryAfterGame = await page.evaluate(() => window.dicefuse.memory());
  await page.close();
  await fresh.close();

  // A logged-in game on a real dicefuse-scores that serves the page too: login through the social stand-in,
  // a game by touch to its end, and its score on the service and on the page's leaderboard screen.
  if (!scoresService) {
    console.log('skip: the game against dicefuse-scores (DF_SCORES_SERVICE names a native build\'s dicefuse-scores)');
  } else {
    const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'dicefuse-page-scores-'));
    fs.chmodSync(folder, 0o755);  // as root, PostgreSQL runs as nobody, in a folder inside this one
    const key = 'page-test-social-key';
    let scores = null;
    const ctx = await browser.createBrowserContext();
    try {
      scores = await startScores(folder, key);
      const p = await open(ctx, scores.base + '/?seed=5');
      await waitFor(p, 'the login screen', (d) => d.scene === '01_MainMenu');
      await gameTime(p, 0.3);
      await tap(p, at.login);
      await gameTime(p, 0.5);  // the social network's question is up two frames after the request
      await tap(p, at.loginContinue);
      const menu = await waitFor(p, 'the main menu, logged in to the service',
                                 (d) => d.scene === 'MainMenue' && d.social && d.social.serviceLoggedIn);
      const me = menu.social.id;
      check('the page logs in to dicefuse-scores through the social stand-in', !!me, `${me}, ${menu.social.name}`);
      await toBoard(p, at.hard, {fromLogin: false});
      const end = await playToGameOver(p);
      check('the logged-in game is played to its end by touch', end.dialogs.gameOver && end.score > 0, `score ${end.score}`);
      // The main menu posts the best score as it opens.
      await gameOverToMenu(p);
      const session = (await ask(scores.base, 'POST', '/v1/login', {accessToken: socialToken(me, key)})).body.sessionToken;
      const page0 = () => ask(scores.base, 'GET', '/v1/statistics/Default/page?start=0&max=10', undefined, session);
      let rows = [];
      for (let i = 0; i < 600 && !rows.some((r) => r.userId === me && r.value === end.score); i++) {
        rows = (await page0()).body.rows || [];
        if (!rows.some((r) => r.userId === me && r.value === end.score)) await nextFrame(p);
      }
      const row = rows.find((r) => r.userId === me);
      // The logged-in game began from a start the service issued, so its record names it: the service replays
      // it and ranks the score verified.
      check('the service ranks the score, verified (a game it started)',
            row && row.value === end.score && row.verified === true, JSON.stringify(rows));
      await tap(p, at.scores);
      const board = await until(p, (d) => d.scene === '02_LeaderboardMenu' && d.social.rows.some((r) => r.own));
      const own = board && board.social.rows.find((r) => r.own);
      check('the page\'s leaderboard shows the score', own && own.score === end.score,
            board ? JSON.stringify(board.social.rows) : 'no leaderboard with the player\'s row');
      if (shots) await p.screenshot({path: path.join(shots, 'web-leaderboard.png')});
    } catch (e) {
      check('the game against dicefuse-scores ran to its end', false, e.stack + (scores ? '\n' + scores.log() : ''));
    } finally {
      await ctx.close();
      if (scores) scores.stop();
      fs.rmSync(folder, {recursive: true, force: true});
    }
  }

  // The page's record replays and verifies in the node build (the same code as the native one).
  check('the page recorded the game', recordTexts.length > 0, records.join(' '));
  for (const [file, text] of recordTexts) console.log(`record ${file}: ${text.length} bytes`);
  const work = fs.mkdtempSync(path.join(os.tmpdir(), 'dicefuse-record-'));
  for (const [file, text] of recordTexts) {
    const local = path.join(work, path.basename(file));
    fs.writeFileSync(local, text);
    const runners = [['node', [path.join(build, 'dicefuse-node.js'), 'replay', local, '--verify']]];
    // And every native build beside this one (scripts/test.sh makes build-test before it runs these).
    const top = path.dirname(build);
    for (const folder of fs.readdirSync(top).filter((f) => f.startsWith('build-')).sort()) {
      const native = path.join(top, folder, 'dicefuse');
      if (path.join(top, folder) !== build && fs.existsSync(native)) runners.push([native, ['replay', local, '--verify']]);
    }
    for (const [cmd, args] of runners) {
      let out = '', ok = true;
      try {
        out = execFileSync(cmd, args, {encoding: 'utf8', stdio: ['ignore', 'pipe', 'pipe']});
      } catch (e) {
        ok = false;
        out = (e.stdout || '') + (e.stderr || '');
      }
      check(`${cmd === 'node' ? 'node dicefuse-node.js' : path.relative(top, cmd)} replay --verify of ${path.basename(file)}`, ok, out.trim().split('\n').pop());
    }
  }
} catch (e) {
  check('the page test ran to its end', false, e.stack);
} finally {
  await browser.close();
  server.close();
  fs.rmSync(profile, {recursive: true, force: true});
}
console.log('figures: ' + JSON.stringify(figures));
process.exit(failures ? 1 : 0);
