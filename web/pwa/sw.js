// The page's service worker: keeps the page and everything it loads in a cache named after the build, so
// the game starts offline once it has been loaded, and a new build (a new name) replaces the old copy.
// web/pwa/build.js writes the build's cache name and file list into the two constants below.
'use strict';
const CACHE = '@DF_CACHE@';
const PRECACHE = @DF_PRECACHE@;
// Caches of earlier builds carry this prefix; activation removes them.
const PREFIX = 'dicefuse-';

const scope = new URL(self.registration.scope);

// What must never come from the cache first: the score server's API (same origin when it serves the page
// too) goes straight to the network; the settings file is read from the network and only falls back to
// its last copy offline.
function kind(url) {
  if (url.origin !== scope.origin) return 'network';
  const local = url.pathname.startsWith(scope.pathname) ? url.pathname.slice(scope.pathname.length) : url.pathname;
  if (local.startsWith('v1/') || url.pathname.startsWith('/v1/')) return 'network';
  if (local === 'settings.ini' || local.endsWith('/settings.ini')) return 'network-first';
  return 'cache-first';
}

self.addEventListener('install', (event) => {
  // cache: 'reload' so the copy is the server's, not an older one from the browser's own cache.
  event.waitUntil(caches.open(CACHE)
    .then((cache) => cache.addAll(PRECACHE.map((u) => new Request(u, { cache: 'reload' }))))
    .then(() => self.skipWaiting()));
});

self.addEventListener('activate', (event) => {
  event.waitUntil(caches.keys()
    .then((names) => Promise.all(names.filter((n) => n.startsWith(PREFIX) && n !== CACHE).map((n) => caches.delete(n))))
    .then(() => self.clients.claim()));
});

// The page names what it fetched before this worker was there (register.js); the reply is how many of the
// files this worker may keep are now in the cache.
self.addEventListener('message', (event) => {
  const urls = event.data && Array.isArray(event.data.keep) ? event.data.keep : [];
  const keep = async (u) => {
    const request = new Request(u);
    if (kind(new URL(request.url)) === 'network') return false;
    if (await caches.match(request, { cacheName: CACHE })) return true;
    try {
      return (await fromNetwork(request, true)).ok;
    } catch {
      return false;
    }
  };
  event.waitUntil(Promise.all(urls.map((u) => keep(u).catch(() => false))).then((kept) => {
    if (event.ports[0]) event.ports[0].postMessage({ kept: kept.filter(Boolean).length });
  }));
});

async function fromNetwork(request, keep) {
  const response = await fetch(request);
  if (keep && response.ok && response.type === 'basic') {
    const cache = await caches.open(CACHE);
    await cache.put(request, response.clone());
  }
  return response;
}

async function cacheFirst(request) {
  const cached = await caches.match(request, { cacheName: CACHE });
  if (cached) return cached;
  try {
    // Whatever else the page loads (a file the list did not know of) is kept too.
    return await fromNetwork(request, true);
  } catch (e) {
    if (request.mode === 'navigate') {
      const page = await caches.match('index.html', { cacheName: CACHE });
      if (page) return page;
    }
    throw e;
  }
}

async function networkFirst(request) {
  try {
    return await fromNetwork(request, true);
  } catch (e) {
    const cached = await caches.match(request, { cacheName: CACHE });
    if (cached) return cached;
    throw e;
  }
}

self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET' || request.headers.has('range')) return;
  const how = kind(new URL(request.url));
  if (how === 'network') return;
  event.respondWith(how === 'network-first' ? networkFirst(request) : cacheFirst(request));
});
