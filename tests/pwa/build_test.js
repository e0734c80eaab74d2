#!/usr/bin/env node
// What web/pwa/build.js writes for the service worker and the icons: the PNG packing of the drawn pixels
// (read back by inflating it), and the list of files the worker keeps on installing.
'use strict';
const assert = require('assert');
const fs = require('fs');
const os = require('os');
const path = require('path');
const zlib = require('zlib');
const { png, crc32, precacheList } = require(path.join(__dirname, '..', '..', 'web', 'pwa', 'build.js'));

let failed = 0;
function check(what, fn) {
  try {
    fn();
    console.log(`ok    ${what}`);
  } catch (e) {
    failed++;
    console.log(`FAIL  ${what}: ${e.message}`);
  }
}

// The chunks of a PNG file, each checked against its CRC.
function chunks(file) {
  assert.deepStrictEqual([...file.subarray(0, 8)], [0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]);
  const out = [];
  for (let pos = 8; pos < file.length;) {
    const len = file.readUInt32BE(pos), type = file.toString('latin1', pos + 4, pos + 8);
    assert.strictEqual(file.readUInt32BE(pos + 8 + len), crc32(file.subarray(pos + 4, pos + 8 + len)), `${type} CRC`);
    out.push({ type, data: file.subarray(pos + 8, pos + 8 + len) });
    pos += 12 + len;
  }
  return out;
}

check('the CRC is the one PNG files carry', () => {
  assert.strictEqual(crc32(Buffer.from('IEND', 'latin1')), 0xae426082);
  assert.strictEqual(crc32(Buffer.from('123456789', 'latin1')), 0xcbf43926);
});

for (const side of [1, 3, 16]) {
  check(`a ${side} x ${side} picture reads back as its pixels`, () => {
    const rgba = Buffer.alloc(side * side * 4);
    for (let i = 0; i < rgba.length; i++) rgba[i] = (i * 37 + (i >> 5) * 11) & 0xff;
    const c = chunks(png(rgba, side));
    assert.deepStrictEqual(c.map((k) => k.type), ['IHDR', 'IDAT', 'IEND']);
    assert.strictEqual(c[0].data.readUInt32BE(0), side);
    assert.strictEqual(c[0].data.readUInt32BE(4), side);
    assert.deepStrictEqual([...c[0].data.subarray(8)], [8, 6, 0, 0, 0]);
    const raw = zlib.inflateSync(c[1].data), stride = side * 4, back = Buffer.alloc(rgba.length);
    for (let y = 0; y < side; y++) {
      assert.strictEqual(raw[y * (stride + 1)], 2, 'row filter');
      for (let i = 0; i < stride; i++)
        back[y * stride + i] = (raw[y * (stride + 1) + 1 + i] + (y ? back[(y - 1) * stride + i] : 0)) & 0xff;
    }
    assert.deepStrictEqual(back, rgba);
  });
}
check('pixels of the wrong size are refused', () => assert.throws(() => png(Buffer.alloc(15), 2), /expected 16 bytes/));

check('the worker keeps the page, what it names and serves, the game and the app files, nothing else', () => {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'dicefuse-build-test-'));
  try {
    fs.writeFileSync(path.join(dir, 'index.html'),
                     '<link rel="manifest" href="manifest.webmanifest"><script src="./glue.js"></script>' +
                     '<a href="notes.txt"></a><img src="https://example.org/far.png"><script src="../up.js"></script>' +
                     '<script src="gone.js"></script><link href=\'style.css?v=1\' rel="stylesheet">');
    for (const f of ['glue.js', 'style.css', 'notes.txt', 'dicefuse.js', 'dicefuse.wasm', 'dicefuse-node.js',
                     'dicefuse-node.wasm', 'font.ttf', 'settings.ini', 'sw.js', 'CMakeCache.txt'])
      fs.writeFileSync(path.join(dir, f), 'x');
    fs.mkdirSync(path.join(dir, 'icons'));
    fs.writeFileSync(path.join(dir, 'icons', 'icon-192.png'), 'x');
    assert.deepStrictEqual(precacheList(dir), ['dicefuse.js', 'dicefuse.wasm', 'font.ttf', 'glue.js', 'icons/icon-192.png',
                                               'index.html', 'manifest.webmanifest', 'register.js', 'style.css']);
  } finally {
    fs.rmSync(dir, { recursive: true, force: true });
  }
});

console.log(failed ? `${failed} checks failed` : 'all checks hold');
process.exit(failed ? 1 : 0);
