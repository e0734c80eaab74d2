// A small static file server for the page's tests: one folder, on 127.0.0.1 at a port the system picks.
import http from 'node:http';
import fs from 'node:fs';
import path from 'node:path';

const types = {
  '.html': 'text/html; charset=utf-8', '.js': 'text/javascript', '.wasm': 'application/wasm',
  '.ttf': 'font/ttf', '.ini': 'text/plain; charset=utf-8', '.json': 'application/json', '.png': 'image/png',
};

/// Serves `root`; `extra` maps a URL path to a text that is served in place of any file (a test's settings).
/// Every answer is no-store unless `cacheable` (then no-cache: a browser keeps a page that may go to its
/// back-forward cache only when its files are not no-store). Resolves to {server, url}.
export function serve(root, extra = {}, {cacheable = false} = {}) {
  const caching = cacheable ? 'no-cache' : 'no-store';
  const server = http.createServer((req, res) => {
    const urlPath = decodeURIComponent(new URL(req.url, 'http://x').pathname);
    if (Object.hasOwn(extra, urlPath)) {
      res.writeHead(200, {'content-type': types[path.extname(urlPath)] || 'text/plain', 'cache-control': caching});
      res.end(extra[urlPath]);
      return;
    }
    const file = path.join(root, path.normalize(urlPath === '/' ? '/index.html' : urlPath));
    if (!file.startsWith(path.resolve(root) + path.sep)) {
      res.writeHead(403).end();
      return;
    }
    fs.readFile(file, (err, data) => {
      if (err) {
        res.writeHead(404, {'content-type': 'text/plain'}).end('not found');
        return;
      }
      res.writeHead(200, {'content-type': types[path.extname(file)] || 'application/octet-stream',
                          'cache-control': caching});
      res.end(data);
    });
  });
  return new Promise((resolve) => {
    server.listen(0, '127.0.0.1', () => resolve({server, url: `http://127.0.0.1:${server.address().port}/`}));
  });
}
