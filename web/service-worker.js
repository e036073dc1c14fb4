// Keeps this build's files for playing offline. Every file is served from the cache of the
// build it belongs to, and checked against that build's digests when fetched, so a page never
// mixes files of two builds; a new build brings a new worker, which replaces the old cache.
'use strict';

const BUILD = @KELMORAN_BUILD@;
const CACHE = `kelmoran-${BUILD.version}`;
const scope = new URL(self.registration.scope);
const url = (name) => new URL(name, scope).href;

async function fetchChecked(name) {
  const response = await fetch(url(name), { cache: 'no-cache', integrity: BUILD.files[name].integrity });
  if (!response.ok) throw new Error(`${name}: ${response.status}`);
  return response;
}

self.addEventListener('install', (event) => {
  event.waitUntil((async () => {
    const cache = await caches.open(CACHE);
    // The page has already put what it fetched itself.
    await Promise.all(Object.keys(BUILD.files).map(async (name) => {
      if (!(await cache.match(url(name)))) await cache.put(url(name), await fetchChecked(name));
    }));
    await self.skipWaiting();
  })());
});

self.addEventListener('activate', (event) => {
  event.waitUntil((async () => {
    // Pages already open keep running from memory; a page still loading when this worker takes
    // over starts again (page.js). The page of a first visit is never taken over: it has all
    // its files already.
    for (const name of await caches.keys()) {
      if (name.startsWith('kelmoran-') && name !== CACHE) await caches.delete(name);
    }
  })());
});

self.addEventListener('fetch', (event) => {
  if (event.request.method !== 'GET') return;
  const requested = new URL(event.request.url);
  requested.search = '';
  const name = requested.href === scope.href ? 'index.html'
    : Object.keys(BUILD.files).find((file) => url(file) === requested.href);
  if (!name) return;
  event.respondWith((async () => {
    const cache = await caches.open(CACHE);
    const kept = await cache.match(url(name));
    if (kept) return kept;
    const response = await fetchChecked(name);
    await cache.put(url(name), response.clone());
    return response;
  })());
});
