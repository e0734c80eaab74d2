#!/usr/bin/env node
// The page's server (web/serve.js) as a browser and a phone meet it: the types the page's files need, no way
// out of its folder, GET and HEAD only, and https with the certificate it makes or one it is given.
// Starts the server on a free port of 127.0.0.1 over a small folder of its own; exit status 0 when all holds.
'use strict';
const assert = require('assert');
const { execFileSync, spawn } = require('child_process');
const fs = require('fs');
const http = require('http');
const https = require('https');
const os = require('os');
const path = require('path');

const serveJs = path.join(__dirname, '..', '..', 'web', 'serve.js');
const tmp = fs.mkdtempSync(path.join(os.tmpdir(), 'dicefuse-serve-test-'));
const root = path.join(tmp, 'site');
const tlsDir = path.join(tmp, 'tls');
let failed = 0;

function check(what, fn) {
  return Promise.resolve().then(fn).then(
    () => console.log(`ok    ${what}`),
    (e) => { failed++; console.log(`FAIL  ${what}: ${e.message}`); });
}

function makeSite() {
  const files = {
    'index.html': '<!doctype html><p>page</p>', 'dicefuse.js': 'var x = 1;', 'dicefuse.wasm': '\0asm\x01\0\0\0',
    'manifest.webmanifest': '{}', 'font.ttf': 'ttf', 'icons/icon-192.png': 'png', 'settings.ini': 'a = 1\n',
    'CMakeCache.txt': 'build folder file', 'Makefile': 'all:', '.hidden.js': 'secret', 'sub/inner.js': 'inner',
  };
  for (const [name, text] of Object.entries(files)) {
    fs.mkdirSync(path.dirname(path.join(root, name)), { recursive: true });
    fs.writeFileSync(path.join(root, name), text);
  }
  fs.writeFileSync(path.join(tmp, 'outside.js'), 'outside the folder');
  fs.symlinkSync(path.join(tmp, 'outside.js'), path.join(root, 'link-out.js'));
  fs.symlinkSync(path.join(root, 'dicefuse.js'), path.join(root, 'link-in.js'));
}

// Starts the server; resolves with its URL once it says it listens (and the child to stop it).
function start(args) {
  const child = spawn('node', [serveJs, root, '127.0.0.1:0', ...args], { stdio: ['ignore', 'pipe', 'pipe'] });
  let out = '';
  return new Promise((resolve, reject) => {
    child.stdout.on('data', (d) => {
      out += d;
      const m = /^serving .* at (\S+)/m.exec(out);
      if (m) resolve({ child, url: new URL(m[1]), output: () => out });
    });
    child.stderr.on('data', (d) => (out += d));
    child.on('exit', (code) => reject(new Error(`server ended (${code}): ${out}`)));
  });
}

function stop(server) {
  return new Promise((resolve) => {
    server.child.removeAllListeners('exit');
    server.child.on('exit', resolve);
    server.child.kill('SIGTERM');
  });
}

// One request with the path sent exactly as written (no normalising by a client).
function request(server, method, rawPath, { headers = {}, ca } = {}) {
  const mod = server.url.protocol === 'https:' ? https : http;
  return new Promise((resolve, reject) => {
    const req = mod.request({ host: server.url.hostname, port: server.url.port, method, path: rawPath, headers, ca,
                              agent: false }, (res) => {
      const parts = [];
      res.on('data', (d) => parts.push(d));
      res.on('end', () => resolve({ status: res.statusCode, headers: res.headers, body: Buffer.concat(parts) }));
    });
    req.on('error', reject);
    req.end();
  });
}

async function plainHttp() {
  const server = await start([]);
  try {
    assert.strictEqual(server.url.protocol, 'http:');
    const types = [
      ['/', 'text/html; charset=utf-8'],
      ['/index.html', 'text/html; charset=utf-8'],
      ['/dicefuse.js', 'text/javascript; charset=utf-8'],
      ['/dicefuse.wasm', 'application/wasm'],
      ['/manifest.webmanifest', 'application/manifest+json'],
      ['/font.ttf', 'font/ttf'],
      ['/icons/icon-192.png', 'image/png'],
      ['/settings.ini', 'text/plain; charset=utf-8'],
      ['/link-in.js', 'text/javascript; charset=utf-8'],
      ['/dicefuse.js?v=2', 'text/javascript; charset=utf-8'],
    ];
    for (const [p, type] of types) {
      await check(`GET ${p} is ${type}`, async () => {
        const r = await request(server, 'GET', p);
        assert.strictEqual(r.status, 200);
        assert.strictEqual(r.headers['content-type'], type);
        assert.strictEqual(r.headers['cache-control'], 'no-cache');
      });
    }
    const refused = [
      '/../outside.js', '/sub/../../outside.js', '/%2e%2e/outside.js', '/%2E%2E%2Foutside.js', '/sub/%2e%2e/%2e%2e/outside.js',
      '/..%5coutside.js', '/%252e%252e/outside.js', '/link-out.js', '/.hidden.js', '/CMakeCache.txt', '/Makefile',
      '/sub/', '/index.html%00.js', '/%E0%A4%A', '/missing.js',
    ];
    for (const p of refused) {
      await check(`GET ${p} is refused`, async () => {
        const r = await request(server, 'GET', p);
        assert.strictEqual(r.status, 404, `status ${r.status}`);
        assert.ok(!/outside the folder|secret|build folder file/.test(r.body.toString()), 'body leaks a file');
      });
    }
    await check('a folder without its slash is sent to it', async () => {
      const r = await request(server, 'GET', '/sub');
      assert.strictEqual(r.status, 301);
      assert.strictEqual(r.headers.location, '/sub/');
    });
    await check('HEAD answers the headers of GET and no body', async () => {
      const r = await request(server, 'HEAD', '/dicefuse.wasm');
      assert.strictEqual(r.status, 200);
      assert.strictEqual(r.headers['content-type'], 'application/wasm');
      assert.strictEqual(r.headers['content-length'], String(fs.statSync(path.join(root, 'dicefuse.wasm')).size));
      assert.strictEqual(r.body.length, 0);
    });
    for (const method of ['POST', 'PUT', 'DELETE', 'OPTIONS']) {
      await check(`${method} is refused`, async () => {
        const r = await request(server, method, '/index.html');
        assert.strictEqual(r.status, 405);
        assert.strictEqual(r.headers.allow, 'GET, HEAD');
      });
    }
    await check('a copy the browser has is answered with 304', async () => {
      const first = await request(server, 'GET', '/dicefuse.js');
      const again = await request(server, 'GET', '/dicefuse.js', { headers: { 'If-None-Match': first.headers.etag } });
      assert.strictEqual(again.status, 304);
      assert.strictEqual(again.body.length, 0);
    });
    await check('the authority certificate is offered only over https', async () => {
      assert.strictEqual((await request(server, 'GET', '/dicefuse-ca.crt')).status, 404);
    });
  } finally {
    await stop(server);
  }
}

async function selfSignedHttps() {
  const server = await start(['--https', '--tls-dir', tlsDir]);
  const ca = () => fs.readFileSync(path.join(tlsDir, 'dicefuse-ca.crt'));
  let hostCert;
  try {
    await check('https with the certificate it made answers, checked against its authority', async () => {
      assert.strictEqual(server.url.protocol, 'https:');
      const r = await request(server, 'GET', '/index.html', { ca: ca() });
      assert.strictEqual(r.status, 200);
      assert.strictEqual(r.body.toString(), '<!doctype html><p>page</p>');
    });
    await check('the authority certificate is offered for a phone, and no key is', async () => {
      const r = await request(server, 'GET', '/dicefuse-ca.crt', { ca: ca() });
      assert.strictEqual(r.status, 200);
      assert.strictEqual(r.headers['content-type'], 'application/x-x509-ca-cert');
      assert.deepStrictEqual(r.body, ca());
      assert.ok(!/PRIVATE KEY/.test(server.output()), 'the server printed a key');
      for (const f of fs.readdirSync(tlsDir).filter((n) => n.endsWith('.key')))
        assert.strictEqual(fs.statSync(path.join(tlsDir, f)).mode & 0o077, 0, `${f} is readable by others`);
    });
    hostCert = fs.readdirSync(tlsDir).filter((n) => /^host-.*\.crt$/.test(n));
    await check('one host certificate was made', () => assert.strictEqual(hostCert.length, 1));
  } finally {
    await stop(server);
  }
  const before = fs.readFileSync(path.join(tlsDir, hostCert[0]));
  const again = await start(['--https', '--tls-dir', tlsDir]);
  try {
    await check('a second run reuses the certificate', async () => {
      assert.strictEqual((await request(again, 'GET', '/', { ca: ca() })).status, 200);
      assert.deepStrictEqual(fs.readFileSync(path.join(tlsDir, hostCert[0])), before);
    });
  } finally {
    await stop(again);
  }
  const given = await start(['--cert', path.join(tlsDir, hostCert[0]), '--key', path.join(tlsDir, hostCert[0].replace(/crt$/, 'key'))]);
  try {
    await check('https with a given certificate answers', async () => {
      assert.strictEqual(given.url.protocol, 'https:');
      assert.strictEqual((await request(given, 'GET', '/dicefuse.wasm', { ca: ca() })).status, 200);
      assert.strictEqual((await request(given, 'GET', '/dicefuse-ca.crt', { ca: ca() })).status, 404);
    });
  } finally {
    await stop(given);
  }
  await check('an https request not trusting the authority is refused by the client', async () => {
    const s = await start(['--https', '--tls-dir', tlsDir]);
    try {
      await assert.rejects(request(s, 'GET', '/'), /self[- ]signed|unable to verify|certificate/i);
    } finally {
      await stop(s);
    }
  });
  await check("a phone's address is in its certificate", () => {
    const { selfSigned } = require(serveJs);
    const made = selfSigned(tlsDir, '192.0.2.7');
    const names = execFileSync('openssl', ['x509', '-in', made.cert, '-noout', '-ext', 'subjectAltName,basicConstraints']).toString();
    assert.match(names, /IP Address:192\.0\.2\.7/);
    assert.match(names, /CA:FALSE/);
    execFileSync('openssl', ['verify', '-CAfile', made.ca, made.cert], { stdio: 'ignore' });
  });
}

(async () => {
  makeSite();
  try {
    await plainHttp();
    await selfSignedHttps();
  } catch (e) {
    failed++;
    console.log(`FAIL  ${e.stack}`);
  } finally {
    fs.rmSync(tmp, { recursive: true, force: true });
  }
  console.log(failed ? `${failed} checks failed` : 'all checks hold');
  process.exit(failed ? 1 : 0);
})();
