#!/usr/bin/env node
// The page's service worker (web/pwa/sw.js, written by web/pwa/build.js) in a real browser: headless Chromium
// loads a small stand-in page from web/serve.js once, the worker keeps it, the server stops, and the page still
// loads with what it fetches; the score API and the settings never come from the cache first; a new build's
// worker replaces the old cache. Chromium is driven over its DevTools pipe, so nothing comes from npm.
// Exit status 0 when all holds; 77 (skipped) without a chromium.
'use strict';
const assert = require('assert');
const { spawn, execFileSync } = require('child_process');
const fs = require('fs');
const http = require('http');
const os = require('os');
const path = require('path');

const top = path.join(__dirname, '..', '..');
const tmp = fs.mkdtempSync(path.join(os.tmpdir(), 'dicefuse-offline-test-'));
const site = path.join(tmp, 'site');
let failed = 0;

function check(what, fn) {
  return Promise.resolve().then(fn).then(
    () => console.log(`ok    ${what}`),
    (e) => { failed++; console.log(`FAIL  ${what}: ${e.message}`); });
}

// The stand-in page: it loads its manifest and register.js as the real page will, a module that fetches
// its WebAssembly, a file no list names, the settings and an API call, and reports what it got.
function writeSite(build) {
  const files = {
    'index.html': '<!doctype html><title>stand-in</title>\n<link rel="manifest" href="manifest.webmanifest">\n' +
                  '<script src="register.js"></script>\n<script src="dicefuse.js"></script>\n',
    'dicefuse.js': `window.build = ${JSON.stringify(build)};
      const got = (u) => fetch(u).then((r) => (r.ok ? r.text() : 'status ' + r.status), () => 'unreachable');
      window.report = Promise.all(['dicefuse.wasm', 'glue-data.json', 'settings.ini', 'v1/ping.json'].map(got));`,
    'dicefuse.wasm': '\0asm\x01\0\0\0',
    'glue-data.json': '{"glue":1}',
    'settings.ini': 'server = here\n',
    'v1/ping.json': '{"pong":1}',
  };
  for (const [name, text] of Object.entries(files)) {
    fs.mkdirSync(path.dirname(path.join(site, name)), { recursive: true });
    fs.writeFileSync(path.join(site, name), text);
  }
  execFileSync('node', [path.join(top, 'web', 'pwa', 'build.js'), site, '--version', 'test'], { stdio: 'ignore' });
  return /const CACHE = '([^']+)'/.exec(fs.readFileSync(path.join(site, 'sw.js'), 'utf8'))[1];
}

function startServer(addr) {
  const child = spawn('node', [path.join(top, 'web', 'serve.js'), site, addr], { stdio: ['ignore', 'pipe', 'inherit'] });
  let out = '';
  return new Promise((resolve, reject) => {
    child.stdout.on('data', (d) => {
      out += d;
      const m = /^serving .* at (\S+)/m.exec(out);
      if (m) resolve({ child, url: m[1] });
    });
    child.on('exit', (code) => reject(new Error(`server ended (${code})`)));
  });
}

function stopServer(server) {
  return new Promise((resolve) => {
    server.child.removeAllListeners('exit');
    server.child.on('exit', resolve);
    server.child.kill('SIGTERM');
  });
}

function findChromium() {
  for (const name of [process.env.DF_CHROMIUM, 'chromium', 'chromium-browser'].filter(Boolean)) {
    try {
      return execFileSync('sh', ['-c', `command -v "${name}"`]).toString().trim();
    } catch {}
  }
  return null;
}

// Chromium with the DevTools protocol on its fds 3 (commands in) and 4 (answers and events out), one JSON
// message per NUL-terminated line.
class Browser {
  constructor(binary) {
    const args = ['--headless', '--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
                  '--disable-component-update', '--disable-sync', `--user-data-dir=${path.join(tmp, 'profile')}`,
                  '--remote-debugging-pipe', 'about:blank'];
    if (process.getuid && process.getuid() === 0) args.unshift('--no-sandbox');
    this.child = spawn(binary, args, { stdio: ['ignore', 'ignore', 'pipe', 'pipe', 'pipe'] });
    this.child.stderr.resume();
    this.next = 1;
    this.pending = new Map();
    this.waiters = [];
    let buffer = '';
    this.child.stdio[4].on('data', (d) => {
      buffer += d;
      let end;
      while ((end = buffer.indexOf('\0')) >= 0) {
        const msg = JSON.parse(buffer.slice(0, end));
        buffer = buffer.slice(end + 1);
        if (msg.id && this.pending.has(msg.id)) {
          const { resolve, reject } = this.pending.get(msg.id);
          this.pending.delete(msg.id);
          if (msg.error) reject(new Error(msg.error.message));
          else resolve(msg.result);
        } else if (msg.method) {
          this.waiters = this.waiters.filter((w) => !(w.method === msg.method && w.sessionId === msg.sessionId && (w.resolve(msg.params), true)));
        }
      }
    });
    this.exited = new Promise((resolve) => this.child.on('exit', resolve));
  }
  send(method, params = {}, sessionId) {
    const id = this.next++;
    this.child.stdio[3].write(JSON.stringify({ id, method, params, ...(sessionId ? { sessionId } : {}) }) + '\0');
    return new Promise((resolve, reject) => this.pending.set(id, { resolve, reject }));
  }
  event(method, sessionId) {
    return new Promise((resolve) => this.waiters.push({ method, sessionId, resolve }));
  }
  async close() {
    this.send('Browser.close').catch(() => {});
    await this.exited;
  }
}

// A page of the browser: load it, and run an expression (a promise's value when it is one).
class Tab {
  static async open(browser) {
    const { targetId } = await browser.send('Target.createTarget', { url: 'about:blank' });
    const { sessionId } = await browser.send('Target.attachToTarget', { targetId, flatten: true });
    const tab = new Tab(browser, sessionId);
    await browser.send('Page.enable', {}, sessionId);
    return tab;
  }
  constructor(browser, sessionId) {
    this.browser = browser;
    this.session = sessionId;
  }
  async load(url) {
    const loaded = this.browser.event('Page.loadEventFired', this.session);
    if (url) await this.browser.send('Page.navigate', { url }, this.session);
    else await this.browser.send('Page.reload', { ignoreCache: false }, this.session);
    await loaded;
  }
  async eval(expression) {
    const r = await this.browser.send('Runtime.evaluate', { expression, awaitPromise: true, returnByValue: true }, this.session);
    if (r.exceptionDetails) throw new Error(`${expression}: ${r.exceptionDetails.exception?.description || r.exceptionDetails.text}`);
    return r.result.value;
  }
}

function reachable(url) {
  return new Promise((resolve) => http.get(url, (res) => { res.resume(); resolve(true); }).on('error', () => resolve(false)));
}

// An expression that waits for the worker WORKER (an expression) to finish activating: its cache cleaning
// and its taking of the page are done by then.
const kActivated = (worker) => `((w) => w.state === 'activated' ? 'activated' : new Promise((done) =>
  w.addEventListener('statechange', () => (w.state === 'activated' || w.state === 'redundant') && done(w.state))))(${worker})`;

// The names of the caches and, for each, the paths it holds.
const kCaches = `caches.keys().then((names) => Promise.all(names.map((n) => caches.open(n).then((c) => c.keys())
  .then((reqs) => [n, reqs.map((r) => new URL(r.url).pathname).sort()]))))`;

async function run(binary) {
  const firstCache = writeSite('one');
  let server = await startServer('127.0.0.1:0');
  const url = server.url;
  const browser = new Browser(binary);
  try {
    const tab = await Tab.open(browser);
    await tab.load(url);
    await check('the worker installs and takes the page', async () => {
      assert.strictEqual(await tab.eval(`navigator.serviceWorker.ready.then((r) => ${kActivated('r.active')})`), 'activated');
      // clients.claim() hands the open page to the worker; its controllerchange may come after `ready`.
      assert.ok(await tab.eval(`navigator.serviceWorker.controller ? true : new Promise((r) =>
        navigator.serviceWorker.addEventListener('controllerchange', () => r(true)))`));
    });
    await check('the page and what it loaded are online', async () => {
      assert.deepStrictEqual(await tab.eval('window.report'),
                             ['\0asm\x01\0\0\0', '{"glue":1}', 'server = here\n', '{"pong":1}']);
    });
    await check('the files of the first visit are handed to the worker', async () => {
      // Which of its loads a browser lists varies (the manifest's); the cache's contents are checked next.
      const kept = await tab.eval('window.dicefuseOffline');
      assert.ok(Number.isInteger(kept) && kept >= 5, `kept ${kept}`);
    });
    await check('the cache is the build\'s, with the page, its files, the manifest and the settings, and no API answer', async () => {
      const caches = await tab.eval(kCaches);
      assert.deepStrictEqual(caches.map((c) => c[0]), [firstCache]);
      const held = caches[0][1];
      for (const p of ['/', '/index.html', '/dicefuse.js', '/dicefuse.wasm', '/manifest.webmanifest', '/register.js',
                       '/glue-data.json', '/settings.ini'])
        assert.ok(held.includes(p), `${p} is not kept (kept: ${held.join(' ')})`);
      assert.ok(!held.includes('/v1/ping.json'), 'the API answer was kept');
    });

    await check('settings changed on the server are read from it, not from the cache', async () => {
      fs.writeFileSync(path.join(site, 'settings.ini'), 'server = changed\n');
      await tab.load();
      assert.strictEqual((await tab.eval('window.report'))[2], 'server = changed\n');
    });

    await stopServer(server);
    await check('the server is gone', async () => assert.strictEqual(await reachable(url), false));
    await tab.load();
    await check('offline, the page loads from the cache with its files; the API is unreachable', async () => {
      assert.strictEqual(await tab.eval('document.title'), 'stand-in');
      assert.strictEqual(await tab.eval('window.build'), 'one');
      assert.deepStrictEqual(await tab.eval('window.report'),
                             ['\0asm\x01\0\0\0', '{"glue":1}', 'server = changed\n', 'unreachable']);
    });

    // A new build: the server back on the same address, the worker updated, the old cache gone.
    const secondCache = writeSite('two');
    assert.notStrictEqual(secondCache, firstCache);
    server = await startServer(new URL(url).host);
    await check('a new build\'s worker replaces the old cache', async () => {
      const state = await tab.eval(`navigator.serviceWorker.getRegistration().then((reg) => reg.update().then(() =>
        reg.installing ? ${kActivated('reg.installing')} : 'no new worker'))`);
      assert.strictEqual(state, 'activated');
      const caches = await tab.eval(kCaches);
      assert.deepStrictEqual(caches.map((c) => c[0]), [secondCache]);
      await tab.load();
      assert.strictEqual(await tab.eval('window.build'), 'two');
    });
  } finally {
    await browser.close();
    await stopServer(server).catch(() => {});
  }
}

(async () => {
  const binary = findChromium();
  if (!binary) {
    console.log('skipped: no chromium (scripts/deps.sh web installs it)');
    process.exit(77);
  }
  try {
    await run(binary);
  } catch (e) {
    failed++;
    console.log(`FAIL  ${e.stack}`);
  } finally {
    fs.rmSync(tmp, { recursive: true, force: true });
  }
  console.log(failed ? `${failed} checks failed` : 'all checks hold');
  process.exit(failed ? 1 : 0);
})();
