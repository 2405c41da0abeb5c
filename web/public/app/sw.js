/* Service worker of the app scope (/app/). Pages, manifests, build files and
 * brand pictures are fetched network-first and kept as an offline copy;
 * service requests, the socket, uploads and the build stamp pass through
 * untouched. */
'use strict'

const CACHE_NAME = 'velto-app-shell-v4'
const PRECACHE = [
  '/app/',
  '/app/index.html',
  '/manifest.webmanifest',
  '/icons/icon-192.png',
  '/icons/icon-512.png',
  '/icons/apple-touch-icon.png',
  '/icons/favicon-32.png',
  '/icons/favicon-16.png',
]
const HANDLED_PATHS = ['/app/index.html', '/manifest.webmanifest']
const HANDLED_PREFIXES = ['/assets/', '/icons/', '/brand/']
const NAVIGATION_FALLBACK = '/app/'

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
