#!/usr/bin/env node
// Serves the page's folder to a browser on this machine or to a phone on the same network (scripts/web.sh
// serve). Node's own http/https modules, nothing from npm.
//
//   node web/serve.js ROOT [ADDR:PORT] [--cert FILE --key FILE] [--https] [--tls-dir DIR]
//
// ADDR:PORT is 127.0.0.1:8080 when not given; port 0 takes any free port. A loopback address speaks http
// (a browser counts it as a secure context already). Any other address speaks https, since a service
// worker, an installed app and Web Locks need a secure context: with the certificate and key given by
// --cert/--key (or DF_WEB_CERT/DF_WEB_KEY), else with one this script makes with the openssl command. That
// one is signed by a small authority of its own (made once, kept in the --tls-dir folder, build-tls/ by
// default, git-ignored like every build folder) so that a phone trusts every address's certificate once it trusts that authority; the server
// offers the authority's certificate (never a key) at /dicefuse-ca.crt. --https asks for https on a loopback
// address too.
//
// Only GET and HEAD; only files with a type below (so none of a build folder's other files), no listing
// of folders, nothing outside ROOT (no "..", no dot files, no symbolic link that leads out).
'use strict';
const crypto = require('crypto');
const fs = require('fs');
const http = require('http');
const https = require('https');
const os = require('os');
const path = require('path');
const { execFileSync } = require('child_process');

const kTypes = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.mjs': 'text/javascript; charset=utf-8',
  '.wasm': 'application/wasm',
  '.webmanifest': 'application/manifest+json',
  '.json': 'application/json',
  '.map': 'application/json',
  '.css': 'text/css; charset=utf-8',
  '.ttf': 'font/ttf',
  '.otf': 'font/otf',
  '.woff': 'font/woff',
  '.woff2': 'font/woff2',
  '.png': 'image/png',
  '.svg': 'image/svg+xml',
  '.ico': 'image/x-icon',
  '.ini': 'text/plain; charset=utf-8',
  '.data': 'application/octet-stream',
};
const kCaPath = '/dicefuse-ca.crt';

function fail(message) {
  process.stderr.write(`serve.js: ${message}\n`);
  process.exit(2);
}

function parseArgs(argv) {
  const o = { root: null, host: '127.0.0.1', port: 8080, cert: process.env.DF_WEB_CERT || null,
              key: process.env.DF_WEB_KEY || null, https: false, tlsDir: path.join(__dirname, '..', 'build-tls') };
  const rest = [];
  for (let i = 0; i < argv.length; i++) {
    const a = argv[i];
    if (a === '--cert' || a === '--key' || a === '--tls-dir') {
      if (i + 1 >= argv.length) fail(`${a} needs a file`);
      o[a === '--tls-dir' ? 'tlsDir' : a.slice(2)] = argv[++i];
    } else if (a === '--https') {
      o.https = true;
    } else if (a.startsWith('--')) {
      fail(`unknown option ${a}`);
    } else {
      rest.push(a);
    }
  }
  if (rest.length < 1 || rest.length > 2) fail('usage: serve.js ROOT [ADDR:PORT] [--cert FILE --key FILE] [--https] [--tls-dir DIR]');
  o.root = rest[0];
  if (rest[1] !== undefined) {
    const m = /^(?:\[([0-9a-fA-F:.]+)\]|([^:\[\]]+)):(\d{1,5})$/.exec(rest[1]);
    if (!m || Number(m[3]) > 65535) fail(`${rest[1]} is not ADDR:PORT (an IPv6 address goes in brackets)`);
    o.host = m[1] || m[2];
    o.port = Number(m[3]);
  }
  if (!o.cert !== !o.key) fail('a certificate needs its key, and a key its certificate');
  return o;
}

function isLoopback(host) {
  return host === 'localhost' || host === '::1' || /^127\./.test(host);
}

// The names a certificate for `host` must carry: the address itself, or every address of this machine when
// it listens on all of them.
function namesFor(host) {
  const names = new Set(['DNS:localhost', 'IP:127.0.0.1']);
  const all = host === '0.0.0.0' || host === '::';
  if (all) {
    for (const list of Object.values(os.networkInterfaces()))
      for (const a of list || []) if (!a.internal) names.add(`IP:${a.address.replace(/%.*$/, '')}`);
  } else {
    names.add(/^[0-9.]+$/.test(host) || host.includes(':') ? `IP:${host}` : `DNS:${host}`);
  }
  return [...names].sort();
}

function openssl(args) {
  try {
    execFileSync('openssl', args, { stdio: ['ignore', 'ignore', 'pipe'] });
  } catch (e) {
    fail(`openssl ${args[0]} failed: ${(e.stderr || e.message).toString().trim()}`);
  }
}

// Our authority's and this address's certificate, made the first time and kept. Keys are written only to the
// folder (mode 600) and never printed.
function selfSigned(dir, host) {
  fs.mkdirSync(dir, { recursive: true, mode: 0o700 });
  const ca = path.join(dir, 'dicefuse-ca.crt'), caKey = path.join(dir, 'dicefuse-ca.key');
  const ec = ['-newkey', 'ec', '-pkeyopt', 'ec_paramgen_curve:P-256', '-nodes'];
  const oldMask = process.umask(0o077);
  try {
    if (!fs.existsSync(ca) || !fs.existsSync(caKey)) {
      openssl(['req', '-x509', ...ec, '-keyout', caKey, '-out', ca, '-days', '3650', '-subj',
               `/CN=dicefuse local authority ${os.hostname()}`, '-addext', 'basicConstraints=critical,CA:TRUE',
               '-addext', 'keyUsage=critical,keyCertSign,cRLSign']);
    }
    const names = namesFor(host);
    const tag = crypto.createHash('sha256').update(names.join(',')).digest('hex').slice(0, 12);
    const cert = path.join(dir, `host-${tag}.crt`), key = path.join(dir, `host-${tag}.key`);
    if (!fs.existsSync(cert) || !fs.existsSync(key) || fs.statSync(cert).mtimeMs < fs.statSync(ca).mtimeMs) {
      const csr = path.join(dir, `host-${tag}.csr`), ext = path.join(dir, `host-${tag}.ext`);
      fs.writeFileSync(ext, `basicConstraints=critical,CA:FALSE\nkeyUsage=critical,digitalSignature\n` +
                            `extendedKeyUsage=serverAuth\nsubjectAltName=${names.join(',')}\n`);
      openssl(['req', ...ec, '-keyout', key, '-out', csr, '-subj', `/CN=dicefuse ${host}`]);
      // 825 days: the longest a phone accepts for a server's certificate.
      openssl(['x509', '-req', '-in', csr, '-CA', ca, '-CAkey', caKey, '-set_serial',
               '0x' + crypto.randomBytes(12).toString('hex'), '-days', '825', '-extfile', ext, '-out', cert]);
      fs.rmSync(csr);
      fs.rmSync(ext);
    }
    return { cert, key, ca };
  } finally {
    process.umask(oldMask);
  }
}

function answer(res, status, text, headers = {}) {
  res.writeHead(status, { 'Content-Type': 'text/plain; charset=utf-8', 'Content-Length': Buffer.byteLength(text),
                          'X-Content-Type-Options': 'nosniff', ...headers });
  res.end(res.req.method === 'HEAD' ? undefined : text);
}

// The file a request names, or null: only plain files under `root` (its real path) with a type we serve.
function resolve(root, urlPath) {
  let decoded;
  try {
    decoded = decodeURIComponent(urlPath);
  } catch {
    return null;
  }
  if (!decoded.startsWith('/') || decoded.includes('\0') || decoded.includes('\\')) return null;
  const parts = decoded.split('/').slice(1);
  if (parts.some((p) => p.startsWith('.'))) return { redirect: false, file: null };  // "..", "." and dot files
  let file = path.join(root, ...parts);
  let st;
  try {
    file = fs.realpathSync(file);
    if (file !== root && !file.startsWith(root + path.sep)) return null;
    st = fs.statSync(file);
  } catch {
    return null;
  }
  if (st.isDirectory()) {
    if (!decoded.endsWith('/')) return { redirect: true };
    return resolve(root, urlPath + 'index.html');
  }
  if (!st.isFile() || !kTypes[path.extname(file).toLowerCase()]) return null;
  return { file, st };
}

function handler(root, caFile) {
  return (req, res) => {
    if (req.method !== 'GET' && req.method !== 'HEAD') return answer(res, 405, 'only GET and HEAD\n', { Allow: 'GET, HEAD' });
    const q = req.url.indexOf('?');
    const urlPath = q < 0 ? req.url : req.url.slice(0, q);
    let found;
    if (caFile && urlPath === kCaPath) {
      found = { file: caFile, st: fs.statSync(caFile), type: 'application/x-x509-ca-cert' };
    } else {
      found = resolve(root, urlPath);
    }
    if (found && found.redirect) return answer(res, 301, 'moved\n', { Location: urlPath + '/' + (q < 0 ? '' : req.url.slice(q)) });
    if (!found || !found.file) return answer(res, 404, 'not found\n');
    const { file, st } = found;
    const etag = `"${st.size.toString(16)}-${Math.floor(st.mtimeMs).toString(16)}"`;
    // no-cache: the browser asks again each time (a cheap 304) so a new build shows at once; the page's
    // offline copy is the service worker's cache, not the browser's.
    const headers = { 'Content-Type': found.type || kTypes[path.extname(file).toLowerCase()], 'Cache-Control': 'no-cache',
                      ETag: etag, 'X-Content-Type-Options': 'nosniff' };
    if (req.headers['if-none-match'] === etag) {
      res.writeHead(304, headers);
      return res.end();
    }
    headers['Content-Length'] = st.size;
    res.writeHead(200, headers);
    if (req.method === 'HEAD') return res.end();
    fs.createReadStream(file).on('error', () => res.destroy()).pipe(res);
  };
}

function main() {
  const o = parseArgs(process.argv.slice(2));
  let root;
  try {
    root = fs.realpathSync(o.root);
    if (!fs.statSync(root).isDirectory()) throw new Error('not a folder');
  } catch (e) {
    fail(`cannot serve ${o.root}: ${e.message}`);
  }
  const secure = o.https || Boolean(o.cert) || !isLoopback(o.host);
  let tls = null, caFile = null;
  if (secure) {
    if (!o.cert) {
      const made = selfSigned(o.tlsDir, o.host);
      o.cert = made.cert, o.key = made.key, caFile = made.ca;
    }
    try {
      tls = { cert: fs.readFileSync(o.cert), key: fs.readFileSync(o.key) };
    } catch (e) {
      fail(`cannot read the certificate or its key: ${e.message}`);
    }
  }
  const server = secure ? https.createServer(tls, handler(root, caFile)) : http.createServer(handler(root, null));
  server.on('error', (e) => fail(`cannot listen on ${o.host}:${o.port}: ${e.message}`));
  server.listen(o.port, o.host, () => {
    const port = server.address().port;
    const scheme = secure ? 'https' : 'http';
    const hosts = o.host === '0.0.0.0' || o.host === '::'
      ? namesFor(o.host).filter((n) => n.startsWith('IP:')).map((n) => n.slice(3))
      : [o.host];
    const url = (h) => `${scheme}://${h.includes(':') ? `[${h}]` : h}:${port}/`;
    process.stdout.write(`serving ${o.root} at ${hosts.map(url).join(' ')}\n`);
    if (caFile) {
      process.stdout.write(`certificate made here: a phone trusts it once it installs ${url(hosts[0])}${kCaPath.slice(1)} ` +
                           `(README "On a phone")\n`);
    }
  });
  const stop = () => {
    server.close(() => process.exit(0));
    server.closeAllConnections();
  };
  process.on('SIGINT', stop);
  process.on('SIGTERM', stop);
}

module.exports = { selfSigned, namesFor, kTypes };
if (require.main === module) main();
