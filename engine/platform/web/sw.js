// The service worker of the browser build: keeps this build's files in a cache named after its
// version, so later visits start without the network, and hands them out cache first. A new
// build comes with a new version (scripts/web-build writes it here and into the page): the
// browser installs the new worker beside the old one, which fills its own cache and takes over;
// the visit after that plays the new build and the old cache goes.
//
// The page asks for its files with its version (?v=...), so a page of the old build still
// loading when the new worker takes over gets the old build's files, never a mix.
'use strict';
const VERSION = '@MH_VERSION@';
const CACHE = `magnethop-${VERSION}`;
const FILES = @MH_FILES@;

async function tellPages(message) {
  for (const client of await self.clients.matchAll({ includeUncontrolled: true })) client.postMessage(message);
}

self.addEventListener('install', (event) => {
  event.waitUntil((async () => {
    try {
      const cache = await caches.open(CACHE);
      // The page keeps what it downloaded; only what it did not is fetched here, past any
      // HTTP cache (which may still hold the build before).
      for (const file of FILES) {
        const url = new URL(file, self.registration.scope).href;
        if (!(await cache.match(url))) await cache.add(new Request(url, { cache: 'reload' }));
      }
    } catch (e) {
      await caches.delete(CACHE);
      await tellPages({ type: 'mh-offline-failed', error: { name: e.name, message: e.message } });
      throw e;
    }
    await self.skipWaiting();
  })());
});

self.addEventListener('activate', (event) => {
  event.waitUntil(self.clients.claim());
});

async function dropOldBuilds() {
  // Not while a newer build is being installed: that cache is the next one.
  if (self.registration.installing || self.registration.waiting) return;
  for (const name of await caches.keys())
    if (name.startsWith('magnethop-') && name !== CACHE) await caches.delete(name);
}

async function answer(request, version) {
  const name = `magnethop-${version}`;
  if (await caches.has(name)) {
    const cached = await (await caches.open(name)).match(request, { ignoreSearch: true });
    if (cached) return cached;
  }
  return fetch(request);
}

self.addEventListener('fetch', (event) => {
  const request = event.request;
  const url = new URL(request.url);
  if (request.method !== 'GET' || url.origin !== self.location.origin) return;
  if (request.mode === 'navigate') {
    // A new visit (the page under any query, ?level=3, is the one page) starts this build.
    event.respondWith(answer(request, VERSION));
    event.waitUntil(dropOldBuilds());
    return;
  }
  event.respondWith(answer(request, url.searchParams.get('v') || VERSION));
});
