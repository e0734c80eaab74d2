#!/usr/bin/env node
// Makes the page's folder an installable app that works offline (scripts/web.sh build runs it):
//
//   node web/pwa/build.js DIR [--icons ICON-PROGRAM] [--version VERSION]
//
// writes into DIR the manifest, register.js, the icons (drawn by ICON-PROGRAM, the node build of
// web/pwa/icon.cpp; packed into PNG files here with node's zlib, since that build has none) and sw.js, whose
// cache is named after VERSION and a digest of every file it keeps, so each new build gets a cache of its
// own. Node's own modules only.
'use strict';
const crypto = require('crypto');
const fs = require('fs');
const os = require('os');
const path = require('path');
const zlib = require('zlib');
const { execFileSync } = require('child_process');

const here = __dirname;
// What the page's server sends: a file of another type in the worker's list would fail its whole install.
const { kTypes } = require(path.join(here, '..', 'serve.js'));
const kIcons = [
  { name: 'icons/icon-192.png', side: 192 },
  { name: 'icons/icon-512.png', side: 512 },
  { name: 'icons/icon-maskable-512.png', side: 512, maskable: true },
];

const crcTable = Array.from({ length: 256 }, (_, n) => {
  let c = n;
  for (let k = 0; k < 8; k++) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
  return c >>> 0;
});
function crc32(buf) {
  let c = 0xffffffff;
  for (const b of buf) c = crcTable[(c ^ b) & 0xff] ^ (c >>> 8);
  return (c ^ 0xffffffff) >>> 0;
}

// An 8-bit RGBA PNG of `rgba` (side x side, rows top to bottom), every row filtered by its upper neighbour.
function png(rgba, side) {
  const stride = side * 4;
  if (rgba.length !== stride * side) throw new Error(`expected ${stride * side} bytes of pixels, got ${rgba.length}`);
  const raw = Buffer.alloc((stride + 1) * side);
  for (let y = 0; y < side; y++) {
    const o = y * (stride + 1);
    raw[o] = 2;  // "up": the art's smooth gradients leave small differences that deflate well
    for (let i = 0; i < stride; i++) raw[o + 1 + i] = (rgba[y * stride + i] - (y ? rgba[(y - 1) * stride + i] : 0)) & 0xff;
  }
  const chunk = (type, data) => {
    const head = Buffer.alloc(8);
    head.writeUInt32BE(data.length, 0);
    head.write(type, 4, 'latin1');
    const tail = Buffer.alloc(4);
    tail.writeUInt32BE(crc32(Buffer.concat([head.subarray(4), data])), 0);
    return Buffer.concat([head, data, tail]);
  };
  const ihdr = Buffer.alloc(13);
  ihdr.writeUInt32BE(side, 0);
  ihdr.writeUInt32BE(side, 4);
  ihdr.set([8, 6, 0, 0, 0], 8);  // 8 bits, RGBA, deflate, adaptive filters, no interlace
  return Buffer.concat([Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]), chunk('IHDR', ihdr),
                        chunk('IDAT', zlib.deflateSync(raw, { level: 9 })), chunk('IEND', Buffer.alloc(0))]);
}

function drawIcons(dir, program) {
  fs.mkdirSync(path.join(dir, 'icons'), { recursive: true });
  const tmp = fs.mkdtempSync(path.join(os.tmpdir(), 'dicefuse-icon-'));
  try {
    for (const icon of kIcons) {
      const out = path.join(dir, icon.name);
      if (fs.existsSync(out) && fs.statSync(out).mtimeMs >= fs.statSync(program).mtimeMs) continue;
      const pixels = path.join(tmp, 'icon.rgba');
      execFileSync('node', [program, pixels, String(icon.side), ...(icon.maskable ? ['maskable'] : [])], { stdio: 'inherit' });
      fs.writeFileSync(out, png(fs.readFileSync(pixels), icon.side));
    }
  } finally {
    fs.rmSync(tmp, { recursive: true, force: true });
  }
}

// The same-folder files index.html names in src="..." or href="..." (its scripts, styles, its manifest).
function namedByPage(dir) {
  const page = path.join(dir, 'index.html');
  if (!fs.existsSync(page)) return [];
  const names = [];
  for (const m of fs.readFileSync(page, 'utf8').matchAll(/\b(?:src|href)\s*=\s*["']([^"'#?]+)/g)) {
    const u = m[1].replace(/^\.\//, '');
    if (/^[a-z][a-z0-9+.-]*:|^\/\//i.test(u) || u.startsWith('/') || u.includes('..')) continue;
    if (!kTypes[path.extname(u).toLowerCase()]) continue;
    if (fs.existsSync(path.join(dir, u)) && fs.statSync(path.join(dir, u)).isFile()) names.push(u);
  }
  return names;
}

// What the service worker keeps on installing: the page, what it names, the game's module and what that
// loads (its WebAssembly, a font, a preloaded data file), the manifest and the icons. Anything else the page
// fetches from this folder is kept the first time it is fetched.
function precacheList(dir) {
  const top = fs.readdirSync(dir).filter((f) => fs.statSync(path.join(dir, f)).isFile());
  const names = new Set();
  if (top.includes('index.html')) names.add('index.html');
  for (const n of namedByPage(dir)) names.add(n);
  for (const f of top) if (/^dicefuse\.(js|wasm|data)$/.test(f) || /\.(ttf|otf|woff2?)$/i.test(f)) names.add(f);
  names.add('manifest.webmanifest');
  names.add('register.js');
  for (const icon of kIcons) if (fs.existsSync(path.join(dir, icon.name))) names.add(icon.name);
  names.delete('sw.js');
  return [...names].sort();
}

function main() {
  const args = process.argv.slice(2);
  let dir = null, program = null, version = '0', bad = false;
  for (let i = 0; i < args.length; i++) {
    if (args[i] === '--icons' && i + 1 < args.length) program = args[++i];
    else if (args[i] === '--version' && i + 1 < args.length) version = args[++i];
    else if (!dir && !args[i].startsWith('--')) dir = args[i];
    else bad = true;
  }
  if (!dir || bad) {
    process.stderr.write('usage: build.js DIR [--icons ICON-PROGRAM] [--version VERSION]\n');
    process.exit(2);
  }
  fs.mkdirSync(dir, { recursive: true });
  fs.copyFileSync(path.join(here, 'manifest.webmanifest'), path.join(dir, 'manifest.webmanifest'));
  fs.copyFileSync(path.join(here, 'register.js'), path.join(dir, 'register.js'));
  if (program) drawIcons(dir, program);

  const list = precacheList(dir);
  const template = fs.readFileSync(path.join(here, 'sw.js'), 'utf8');
  const digest = crypto.createHash('sha256').update(template);
  for (const name of list) digest.update(`${name}\0`).update(fs.readFileSync(path.join(dir, name)));
  const cache = `dicefuse-${version}-${digest.digest('hex').slice(0, 12)}`;
  // The page itself is asked for as the folder ("./") as often as by its name.
  const urls = list.includes('index.html') ? ['./', ...list] : list;
  const sw = template.replace('@DF_CACHE@', cache).replace('@DF_PRECACHE@', JSON.stringify(urls));
  fs.writeFileSync(path.join(dir, 'sw.js'), sw);
  process.stdout.write(`${path.join(dir, 'sw.js')}: cache ${cache}, ${urls.length} files\n`);
}

module.exports = { png, crc32, precacheList };
if (require.main === module) main();
