// The car wash's arithmetic: service lists, payable and sufficiency, the
// dashboard rows and filters, washer shares, the receipt and photo sizes.
import { describe, expect, it } from 'vitest'
import { WashEntry, WashService, Washer } from './records'
import {
  filterWashes, newWashFilters, paidSufficient, payableFor, serviceIdsOf, toWashEntryView, toggleWashService,
  washFigures, washerPerformance, washReady, washReceiptData, type WashEntryView,
} from './washes'
import { scaleWashPhoto, washPhotoSize } from './photo'

const services = new Map([
  [1, Object.assign(new WashService(), { id: 1, name: 'Normal Wash', price: 300 })],
  [2, Object.assign(new WashService(), { id: 2, name: 'Vacuum', price: 200 })],
  [3, Object.assign(new WashService(), { id: 3, name: 'Wax', price: 0.1 })],
  [4, Object.assign(new WashService(), { id: 4, name: 'Rinse', price: 0.2 })],
])
const washers = new Map([[1, Object.assign(new Washer(), { id: 1, name: 'Otieno' })], [2, Object.assign(new Washer(), { id: 2, name: 'Wanjiru' })]])
const entry = (fields: Partial<WashEntry>) => Object.assign(new WashEntry(), fields)
const view = (fields: Partial<WashEntryView>): WashEntryView => ({ ...toWashEntryView(new WashEntry()), ...fields })

describe('services and what is payable', () => {
  it.each([
    ['3, ,x,5', [3, 5]],
    ['', []],
    ['1,2', [1, 2]],
    [' 4 ,4', [4, 4]],
    ['1.5,2', [2]],
  ])('the services text %j lists %j', (text, ids) => {
    expect(serviceIdsOf(text)).toEqual(ids)
  })

  it('ticking and unticking services recomputes the payable amount in cents', () => {
    const e = new WashEntry()
    toggleWashService(e, 1, services)
    toggleWashService(e, 2, services)
    expect([e.services, e.payable_amount]).toEqual(['1,2', 500])
    toggleWashService(e, 1, services)
    expect([e.services, e.payable_amount]).toEqual(['2', 200])
    // 0.1 + 0.2 added as floats is 0.30000000000000004.
    expect(payableFor([3, 4, 99], services)).toBe(0.3)
  })

  it.each([
    [499, 500, false],
    [500, 500, true],
    [650, 500, true],
    [0, 0, false],
    [1, 0, true],
    [0.3, 0.1 + 0.2, true],
  ])('paid %d against payable %d is sufficient: %s', (paid, payable, ok) => {
    expect(paidSufficient(paid, payable)).toBe(ok)
  })

  it('a wash is ready only with a name, a service, enough paid, a photo and a washer', () => {
    const full = { name: 'KCA 123X', services: '1', payable_amount: 300, paid_amount: 300, photo: '/uploads/7/wash-1.webp', washer: 1 }
    expect(washReady(entry(full))).toBe(true)
    for (const gap of [{ name: '  ' }, { services: 'x' }, { paid_amount: 299 }, { photo: '' }, { washer: 0 }]) {
      expect(washReady(entry({ ...full, ...gap })), JSON.stringify(gap)).toBe(false)
    }
  })
})

describe('dashboard rows', () => {
  it('reads the wash time, else the creation time, as local time', () => {
    const a = toWashEntryView(entry({ id: 4, washtime: '2026-03-02 09:15:00', created: '2026-03-01 08:00:00', services: '3, ,x,5' }))
    expect([a.id, a.date, a.timestamp, a.serviceIds]).toEqual(['4', '2026-03-02 09:15:00', new Date(2026, 2, 2, 9, 15).getTime(), [3, 5]])
    const b = toWashEntryView(entry({ created: '2026-03-01 08:00:00' }))
    expect([b.date, b.timestamp]).toEqual(['2026-03-01 08:00:00', new Date(2026, 2, 1, 8).getTime()])
  })

  it('keeps the rows of the range and the filters, newest first', () => {
    const now = new Date(2026, 2, 10, 12)
    const list = [
      entry({ id: 1, name: 'KCA 123X', washer: 1, services: '1', is_paid: true, paid_amount: 300, washtime: '2026-03-10 08:00:00' }),
      entry({ id: 2, name: 'Blue Mat', washer: 2, services: '2', paid_amount: 200, washtime: '2026-03-10 10:00:00' }),
      entry({ id: 3, name: 'KDB 555Q', washer: 1, services: '1,2', paid_amount: 500, washtime: '2026-03-09 23:59:00' }),
    ]
    const today = newWashFilters({ timeFilter: 'today', startDate: '', endDate: '' })
    expect(filterWashes(list, today, now).map((r) => r.id)).toEqual(['2', '1'])
    const week = { ...today, range: { timeFilter: 'week', startDate: '', endDate: '' } }
    expect(filterWashes(list, week, now).map((r) => r.id)).toEqual(['2', '1', '3'])
    expect(filterWashes(list, { ...week, service: '1' }, now).map((r) => r.id)).toEqual(['1', '3'])
    expect(filterWashes(list, { ...week, washer: '2' }, now).map((r) => r.id)).toEqual(['2'])
    expect(filterWashes(list, { ...week, payment: 'unpaid' }, now).map((r) => r.id)).toEqual(['2', '3'])
    expect(filterWashes(list, { ...week, search: 'kca' }, now).map((r) => r.id)).toEqual(['1'])
    expect(washFigures(filterWashes(list, week, now))).toEqual({ count: 3, revenue: 1000, average: 333, paid: 1, unpaid: 2 })
    expect(washFigures([])).toEqual({ count: 0, revenue: 0, average: 0, paid: 0, unpaid: 0 })
  })
})

describe('washer performance', () => {
  it.each<[string, WashEntryView[], object]>([
    [
      'three washes of 1,000 by one washer',
      [1, 2, 3].map(() => view({ washerId: 1, actualPaid: 1000 })),
      { count: 3, revenue: 3000, washersShare: 1200, businessShare: 1800, washers: [{ washerId: 1, name: 'Otieno', count: 3, total: 3000, washerShare: 1200, businessShare: 1800, percent: '100.0%', width: 100 }] },
    ],
    [
      'a day of washes all paid 0',
      [view({ washerId: 1 }), view({ washerId: 9 })],
      {
        count: 2, revenue: 0, washersShare: 0, businessShare: 0,
        washers: [
          { washerId: 1, name: 'Otieno', count: 1, total: 0, washerShare: 0, businessShare: 0, percent: '0.0%', width: 0 },
          { washerId: 9, name: 'Unknown', count: 1, total: 0, washerShare: 0, businessShare: 0, percent: '0.0%', width: 0 },
        ],
      },
    ],
  ])('%s', (_name, rows, expected) => {
    expect(washerPerformance(rows, washers)).toEqual(expected)
  })

  it('orders washers by their takings and splits odd cents without losing any', () => {
    const p = washerPerformance([view({ washerId: 1, actualPaid: 100.05 }), view({ washerId: 2, actualPaid: 300 })], washers)
    expect(p.washers.map((w) => [w.washerId, w.percent])).toEqual([[2, '75.0%'], [1, '25.0%']])
    const w1 = p.washers[1]
    expect(Math.round(w1.washerShare * 100) + Math.round(w1.businessShare * 100)).toBe(10005)
  })
})

describe('the receipt of a wash', () => {
  it('carries the entry 57 receipt number, the letterhead, the washer and each service', () => {
    const v = toWashEntryView(entry({ id: 57, name: 'KCA 123X', washer: 2, services: '1,2,8', washtime: '2026-03-02 09:15:00' }))
    const head = { businessName: 'Sparkle Car Wash', businessAddress: 'Ngong Road', businessPhone: '0722 707 707' }
    expect(washReceiptData(v, '  Jane  ', head, services, washers)).toEqual({
      ...head,
      receiptNumber: 'w-#57',
      name: 'Jane',
      vehiclePlate: 'KCA 123X',
      date: '2026-03-02',
      time: '09:15',
      washer: 'Wanjiru',
      services: [{ name: 'Normal Wash', price: 300 }, { name: 'Vacuum', price: 200 }, { name: '', price: 0 }],
    })
    expect(washReceiptData({ ...v, washerId: 42 }, 'Jane', head, services, washers).washer).toBe('')
  })
})

describe('wash photos', () => {
  it.each([
    [4000, 3000, 1280, 960],
    [1080, 1920, 405, 720],
    [640, 480, 640, 480],
    [720, 720, 720, 720],
    [1000, 1000, 720, 720],
  ])('%d×%d becomes %d×%d', (w, h, width, height) => {
    expect(washPhotoSize(w, h)).toEqual({ width, height })
  })

  it('draws at the scaled size and encodes WebP at 0.35', () => {
    const calls: unknown[] = []
    const canvas = {
      width: 0, height: 0,
      getContext: () => ({ drawImage: (...a: unknown[]) => calls.push(a) }),
      toDataURL: (type: string, q: number) => `data:${type};q=${q}`,
    } as unknown as HTMLCanvasElement
    const src = {} as CanvasImageSource
    expect(scaleWashPhoto(src, 4000, 3000, () => canvas)).toBe('data:image/webp;q=0.35')
    expect([canvas.width, canvas.height, calls]).toEqual([1280, 960, [[src, 0, 0, 1280, 960]]])
  })
})
