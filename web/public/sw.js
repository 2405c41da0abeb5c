/* The service worker, served twice from this one file: as /app/sw.js for the
 * app scope (/app/), the one the web client registers, and as /sw.js for the
 * root scope, kept only so that browsers which still run it keep working (the
 * web client unregisters it). Each copy picks its scope's lists from where it
 * was loaded. Pages, manifests, build files and pictures are fetched
 * network-first and kept as an offline copy; service requests, the socket,
 * uploads and the build stamp pass through untouched. */
'use strict'

const SCOPES = {
  app: {
    cacheName: 'velto-app-shell-v4',
    precache: [
      '/app/',
      '/app/index.html',
      '/manifest.webmanifest',
      '/icons/icon-192.png',
      '/icons/icon-512.png',
      '/icons/apple-touch-icon.png',
      '/icons/favicon-32.png',
      '/icons/favicon-16.png',
    ],
    handledPaths: ['/app/index.html', '/manifest.webmanifest'],
    handledPrefixes: ['/assets/', '/icons/', '/brand/'],
    navigationFallback: '/app/',
  },
  root: {
    cacheName: 'velto-shell-v3',
    precache: [
      '/',
      '/index.html',
      '/manifest.json',
      '/receipt.html',
      '/fav.png',
      '/icons/icon-192.png',
      '/icons/icon-512.png',
      '/icons/maskable-192.png',
      '/icons/maskable-512.png',
      '/icons/apple-touch-icon.png',
      '/icons/favicon-32.png',
      '/icons/favicon-16.png',
    ],
    handledPaths: ['/index.html', '/manifest.json', '/receipt.html', '/fav.png'],
    handledPrefixes: ['/assets/', '/icons/'],
    navigationFallback: '/',
  },
}

const SCOPE = SCOPES[self.location.pathname.startsWith('/app/') ? 'app' : 'root']
const CACHE_NAME = SCOPE.cacheName
const PRECACHE = SCOPE.precache
const HANDLED_PATHS = SCOPE.handledPaths
const HANDLED_PREFIXES = SCOPE.handledPrefixes
const NAVIGATION_FALLBACK = SCOPE.navigationFallback

self.addEventListener('install', (event) => {
  event.waitUntil(
    (async () => {
      const cache = await caches.open(CACHE_NAME)
      // One missing file must not stop the worker from installing.
      await Promise.all(
        PRECACHE.map(async (path) => {
          try {
            const response = await fetch(new Request(path, { cache: 'reload' }))
            if (response.ok) await cache.put(path, response)
          } catch (_) {
            /* skipped */
          }
        }),
      )
      await self.skipWaiting()
    })(),
  )
})

self.addEventListener('activate', (event) => {
  event.waitUntil(
    (async () => {
      const names = await caches.keys()
      await Promise.all(names.filter((name) => name !== CACHE_NAME).map((name) => caches.delete(name)))
      await self.clients.claim()
    })(),
  )
})

function isHandledPath(pathname) {
  return HANDLED_PATHS.includes(pathname) || HANDLED_PREFIXES.some((prefix) => pathname.startsWith(prefix))
}

async function networkFirst(event, fallbackPath) {
  const request = event.request
  try {
    const response = await fetch(request)
    if (response.ok) {
      const copy = response.clone()
      event.waitUntil(caches.open(CACHE_NAME).then((cache) => cache.put(request, copy)).catch(() => {}))
    }
    return response
  } catch (error) {
    const cache = await caches.open(CACHE_NAME)
    const cached = await cache.match(request)
    if (cached) return cached
    if (fallbackPath) {
      const fallback = await cache.match(fallbackPath)
      if (fallback) return fallback
    }
    throw error
  }
}

self.addEventListener('fetch', (event) => {
  const request = event.request
  if (request.method !== 'GET' || request.headers.has('range')) return
  const url = new URL(request.url)
  if (url.origin !== self.location.origin) return
  if (request.mode === 'navigate') {
    event.respondWith(networkFirst(event, NAVIGATION_FALLBACK))
  } else if (isHandledPath(url.pathname)) {
    event.respondWith(networkFirst(event, null))
  }
})
