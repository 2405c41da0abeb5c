// Formatting and date ranges, in Nairobi time (UTC+3, no daylight saving).
import { describe, expect, it } from 'vitest'
import { formatMoney, formatNumber, formatNumberOrBlank, parseInputNumber } from './number'
import { TIME_FILTERS, formatDateTime, resolveDateRange, toDateOnly } from './date'
import { resolveMediaUrl, serviceHttpsOrigin, uploadImage, type MediaEnv } from './media'
import { uploadFileName, uploadStoredPath } from './uploadPaths'

it('runs in Nairobi time', () => {
  expect(new Date(2026, 0, 1).getTimezoneOffset()).toBe(-180)
})

describe('numbers and money', () => {
  it.each([
    [1234.5, '1234.5', '1,234.50', '1234.5'],
    [0.333, '0.33', '0.33', '0.33'],
    [1234567.891, '1234567.89', '1,234,567.89', '1234567.89'],
    [0, '0', '0.00', ''],
    [0.00005, '0', '0.00', ''],
    [0.0001, '0', '0.00', '0'],
    [-3, '-3', '-3.00', ''],
    [Infinity, '0', '0.00', ''],
    [-Infinity, '0', '0.00', ''],
    [NaN, '0', '0.00', ''],
    [null, '0', '0.00', ''],
    [undefined, '0', '0.00', ''],
  ])('%s → formatNumber %j, formatMoney %j, formatNumberOrBlank %j', (x, n, m, b) => {
    expect([formatNumber(x), formatMoney(x), formatNumberOrBlank(x)]).toEqual([n, m, b])
  })

  it.each([
    ['', 0],
    ['  ', 0],
    ['12.5', 12.5],
    ['-4', -4],
    ['abc', 0],
    ['1e3', 1000],
    ['Infinity', 0],
  ])('input %j reads as %d', (value, n) => {
    expect(parseInputNumber({ value })).toBe(n)
  })
})

describe('local date-times', () => {
  it.each([
    [new Date(2026, 2, 1, 0, 0, 0), '2026-03-01 00:00:00'],
    // 01:30 in Nairobi is 22:30 of the day before in UTC.
    [new Date(Date.UTC(2026, 1, 28, 22, 30, 5)), '2026-03-01 01:30:05'],
    [new Date(Date.UTC(2026, 1, 28, 23, 59, 59)), '2026-03-01 02:59:59'],
    [new Date(2026, 11, 31, 23, 59, 59, 999), '2026-12-31 23:59:59'],
    [new Date(NaN), ''],
  ])('formatDateTime(%s) = %j', (d, text) => {
    expect(formatDateTime(d)).toBe(text)
  })

  it.each([
    ['', ''],
    ['2026-03-01', '2026-03-01'],
    ['2026-03-01 01:30:00', '2026-03-01'],
    ['2026-03-01 02:59:59', '2026-03-01'],
    ['2026-03-01T10:00:00', '2026-03-01'],
    // An instant in UTC shows as the local date.
    ['2026-02-28T22:30:00Z', '2026-03-01'],
    ['not a date', 'not'],
    ['31/12/2026 10:00', '31/12/2026'],
  ])('toDateOnly(%j) = %j', (text, date) => {
    expect(toDateOnly(text)).toBe(date)
  })
})

describe('named date ranges', () => {
  const range = (timeFilter: string, now: Date, startDate = '', endDate = '') => {
    const r = resolveDateRange({ timeFilter, startDate, endDate }, now)
    return [formatDateTime(r.start) + '.' + String(r.start.getMilliseconds()).padStart(3, '0'), formatDateTime(r.end) + '.' + String(r.end.getMilliseconds()).padStart(3, '0')]
  }
  // 1 March 2026, 01:30 in Nairobi: still 28 February in UTC.
  const earlyMorning = new Date(Date.UTC(2026, 1, 28, 22, 30))
  const afternoon = new Date(2026, 6, 15, 15, 45)

  it('offers the filters in order with their labels', () => {
    expect(TIME_FILTERS.map((f) => `${f.value}:${f.label}`)).toEqual([
      'today:Today',
      'yesterday:Yesterday',
      'week:Last Week',
      'month:Last Month',
      '6months:Last 6 Months',
      'alltime:All Time',
      'custom:Custom Range',
    ])
  })

  it.each([
    ['today', earlyMorning, '', '', '2026-03-01 00:00:00.000', '2026-03-01 23:59:59.999'],
    ['yesterday', earlyMorning, '', '', '2026-02-28 00:00:00.000', '2026-02-28 23:59:59.999'],
    ['week', earlyMorning, '', '', '2026-02-22 00:00:00.000', '2026-03-01 23:59:59.999'],
    ['month', earlyMorning, '', '', '2026-01-30 00:00:00.000', '2026-03-01 23:59:59.999'],
    ['6months', earlyMorning, '', '', '2025-09-02 00:00:00.000', '2026-03-01 23:59:59.999'],
    ['alltime', earlyMorning, '', '', '2000-01-01 00:00:00.000', '2026-03-01 23:59:59.999'],
    ['unknown', afternoon, '', '', '2026-07-15 00:00:00.000', '2026-07-15 23:59:59.999'],
    ['custom', afternoon, '2026-01-01', '2026-01-31', '2026-01-01 00:00:00.000', '2026-01-31 23:59:59.999'],
    ['custom', afternoon, '2026-01-01 14:00:00', '2026-01-31 08:00:00', '2026-01-01 00:00:00.000', '2026-01-31 23:59:59.999'],
    ['custom', earlyMorning, '', '', '2026-03-01 00:00:00.000', '2026-03-01 23:59:59.999'],
    ['custom', afternoon, '2026-02-30', 'soon', '2026-07-15 00:00:00.000', '2026-07-15 23:59:59.999'],
  ])('%s at %s (%j to %j) covers %s to %s', (filter, now, s, e, start, end) => {
    expect(range(filter, now, s, e)).toEqual([start, end])
  })
})

describe('uploaded images', () => {
  const storage = (code: string | null) => ({ getItem: (k: string) => (k === 'tillro.businessCode' ? code : null) })
  const shell = (code: string | null): MediaEnv => ({ inDesktopShell: true, storage: storage(code), serviceOrigin: 'https://api.example.test' })
  const browser: MediaEnv = { inDesktopShell: false, storage: storage('4500'), serviceOrigin: 'https://api.example.test' }

  it.each([
    ['/uploads/7/reading-1-ab.webp', shell('4500'), 'https://api.example.test/4500/uploads/7/reading-1-ab.webp'],
    ['uploads/7/reading-1-ab.webp', shell(' 4500 '), 'https://api.example.test/4500/uploads/7/reading-1-ab.webp'],
    ['//7/wash-1-ab.webp', shell('4500'), 'https://api.example.test/4500/uploads/7/wash-1-ab.webp'],
    ['/uploads/7/reading-1-ab.webp', browser, '/uploads/7/reading-1-ab.webp'],
    ['/uploads/7/reading-1-ab.webp', shell('45000'), '/uploads/7/reading-1-ab.webp'],
    ['/uploads/7/reading-1-ab.webp', shell(null), '/uploads/7/reading-1-ab.webp'],
    ['HTTPS://cdn.example.test/x.webp', shell('4500'), 'HTTPS://cdn.example.test/x.webp'],
    ['http://x.test/y.webp', shell('4500'), 'http://x.test/y.webp'],
    ['data:image/webp;base64,UklGRg==', shell('4500'), 'data:image/webp;base64,UklGRg=='],
    ['blob:tillro://localhost/1234', shell('4500'), 'blob:tillro://localhost/1234'],
    ['', shell('4500'), ''],
  ])('resolveMediaUrl(%j) → %j', (path, env, url) => {
    expect(resolveMediaUrl(path, env)).toBe(url)
  })

  it('takes the service origin from the socket host, always over https', () => {
    expect([serviceHttpsOrigin('api.tillro.africa'), serviceHttpsOrigin('wss://127.0.0.1:47443/'), serviceHttpsOrigin('')]).toEqual([
      'https://api.tillro.africa',
      'https://127.0.0.1:47443',
      '',
    ])
  })

  it('names uploads by prefix, time and 128 random bits', () => {
    const a = uploadFileName('reading', 1767225600123)
    expect(a).toMatch(/^reading-1767225600123-[0-9a-f]{32}\.webp$/)
    expect(uploadFileName('reading', 1767225600123)).not.toBe(a)
    expect(uploadStoredPath(7, 'wash-1-ab.webp')).toBe('/uploads/7/wash-1-ab.webp')
  })

  it('PUTs the WebP image to the resolved address and gives back the stored path', async () => {
    const calls: [string, string, Record<string, string>, number][] = []
    const body = new Uint8Array([82, 73, 70, 70])
    const stored = await uploadImage({
      businessId: 7,
      prefix: 'wash',
      image: body,
      env: shell('4500'),
      now: 42,
      fetch: async (url, init) => {
        calls.push([url, init.method, init.headers, (init.body as Uint8Array).length])
        return { ok: true, status: 201 }
      },
    })
    expect(stored).toMatch(/^\/uploads\/7\/wash-42-[0-9a-f]{32}\.webp$/)
    expect(calls).toEqual([[`https://api.example.test/4500${stored}`, 'PUT', { 'Content-Type': 'image/webp' }, 4]])
    await expect(
      uploadImage({ businessId: 7, prefix: 'wash', image: body, env: browser, fetch: async () => ({ ok: false, status: 401 }) }),
    ).rejects.toThrow('upload failed: HTTP 401')
  })

  it('sends the stored session token as a bearer token, and none when there is none', async () => {
    const seen: Record<string, string>[] = []
    const fetch = async (_u: string, init: { headers: Record<string, string> }) => {
      seen.push(init.headers)
      return { ok: true, status: 201 }
    }
    const withToken: MediaEnv = { ...shell('4500'), storage: { getItem: (k) => ({ 'tillro.businessCode': '4500', token: 'tok-123' })[k] ?? null } }
    await uploadImage({ businessId: 7, prefix: 'wash', image: new Uint8Array(4), env: withToken, fetch })
    await uploadImage({ businessId: 7, prefix: 'wash', image: new Uint8Array(4), env: withToken, fetch, token: '' })
    expect(seen).toEqual([{ 'Content-Type': 'image/webp', Authorization: 'Bearer tok-123' }, { 'Content-Type': 'image/webp' }])
  })
})
