import { describe, expect, it } from 'vitest'
import { BUSINESS_CODE_KEY, resolveBusinessCode, type PageLocation } from './businessCode'
import { resolveSocketUrl, shippedTenantSocket, socketOrigin } from './socketAddress'

class MemoryStorage {
  data = new Map<string, string>()
  getItem(k: string) {
    return this.data.get(k) ?? null
  }
  setItem(k: string, v: string) {
    this.data.set(k, v)
  }
}

const at = (url: string): PageLocation => {
  const u = new URL(url)
  return { pathname: u.pathname, search: u.search, protocol: u.protocol, host: u.host }
}

const build = { origin: 'wss://api.example.test', path: '/wss/', multiBusiness: '1' }

describe('business code and socket address', () => {
  it.each([
    ['stored code', 'tillro://localhost/', '4500', 'wss://api.example.test/4500/wss', '4500'],
    ['no code anywhere', 'tillro://localhost/', null, 'wss://api.example.test/wss/', null],
    ['path wins over storage and is stored', 'https://x.test/4501/pos', '4500', 'wss://api.example.test/4501/wss', '4501'],
    ['five-digit b is ignored', 'https://x.test/?b=12345', '4500', 'wss://api.example.test/4500/wss', '4500'],
    ['query business, trimmed', 'https://x.test/app/?business=%204502%20', null, 'wss://api.example.test/4502/wss', '4502'],
    ['first present query parameter decides', 'https://x.test/?business=abc&b=4503', '4500', 'wss://api.example.test/4500/wss', '4500'],
    ['businessId', 'https://x.test/?businessId=4504', null, 'wss://api.example.test/4504/wss', '4504'],
    ['stored junk', 'https://x.test/', '45a0', 'wss://api.example.test/wss/', '45a0'],
  ])('%s', (_name, page, stored, url, storedAfter) => {
    const storage = new MemoryStorage()
    if (stored !== null) storage.setItem(BUSINESS_CODE_KEY, stored)
    expect(resolveSocketUrl({ build, tenant: shippedTenantSocket, location: at(page), storage })).toBe(url)
    expect(storage.getItem(BUSINESS_CODE_KEY)).toBe(storedAfter)
  })

  it('falls back to the tenant, then to the page host, and drops trailing slashes', () => {
    const none = { origin: '', path: '', multiBusiness: '0' }
    expect(resolveSocketUrl({ build: none, tenant: { wsUrl: 'wss://t.test//', wsPath: '/sock/' }, location: at('https://p.test/'), storage: null })).toBe('wss://t.test/sock/')
    expect(resolveSocketUrl({ build: none, tenant: {}, location: at('https://p.test:8443/'), storage: null })).toBe('wss://p.test:8443/wss/')
    expect(resolveSocketUrl({ build: none, tenant: {}, location: at('http://p.test/4500'), storage: null })).toBe('ws://p.test/wss/')
    expect(resolveSocketUrl({ build: none, tenant: { slug: 'tillro' }, location: at('http://p.test/4500'), storage: null })).toBe('ws://p.test/4500/wss')
  })

  it('carries on when storage refuses', () => {
    const broken = {
      getItem: () => {
        throw new Error('denied')
      },
      setItem: () => {
        throw new Error('denied')
      },
    }
    expect(resolveBusinessCode(at('https://x.test/4505'), broken)).toBe('4505')
    expect(resolveBusinessCode(at('https://x.test/'), broken)).toBe('')
  })

  it('makes the origin from the build-time host', () => {
    expect(socketOrigin('api.tillro.africa')).toBe('wss://api.tillro.africa')
    expect(socketOrigin('127.0.0.1:47443')).toBe('wss://127.0.0.1:47443')
    expect(socketOrigin('ws://127.0.0.1:8080')).toBe('ws://127.0.0.1:8080')
  })
})
