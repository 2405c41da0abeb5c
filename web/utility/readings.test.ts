// The reading form's figures, the water bill, the readings list and its
// pager, and the meter photo's geometry.
import { describe, expect, it } from 'vitest'
import { pageButtonsKeepingFive } from '../foundation/format/paging'
import { UtilityCustomer, UtilityReading } from './records'
import { addLocalDays, applyCustomer, filterReadings, plural, previousReadingFor, recompute, shortDate, summarizeReadings, waterBillFor, wholeReading } from './readings'
import { meterPhotoGeometry } from './meterPhoto'

const customer = (f: Partial<UtilityCustomer> = {}) => Object.assign(new UtilityCustomer(), { id: 7, name: 'Grace Wambui', opening: 1000, rate: 50, enabled: true }, f)
const reading = (f: Partial<UtilityReading> = {}) => Object.assign(new UtilityReading(), f)

describe('the reading form', () => {
  type Edit = ['customer', UtilityCustomer | undefined] | ['current' | 'prev' | 'rate', number]
  const earlier = reading({ id: 3, cid: 7, reading: 1020, rdate: '2026-02-01 00:00:00', created: '2026-02-01 08:00:00' })
  const later = reading({ id: 2, cid: 7, reading: 1040, rdate: '2026-02-20 00:00:00', created: '2026-02-20 08:00:00' })
  it.each<[string, UtilityReading[], Edit[], { prev: number; units: number; amount: number; rate: number; note: RegExp }]>([
    ['opening 1,000 and no readings, then 1,050 at 50', [], [['customer', customer()], ['current', 1050]], { prev: 1000, units: 50, amount: 2500, rate: 50, note: /^from customer opening$/ }],
    ['the current reading typed before the customer is picked', [], [['current', 1050], ['customer', customer()]], { prev: 1000, units: 50, amount: 2500, rate: 50, note: /opening/ }],
    ['a reading below the previous one', [], [['customer', customer()], ['current', 990]], { prev: 1000, units: 0, amount: 0, rate: 50, note: /opening/ }],
    ['the latest reading by created, not by id', [earlier, later], [['customer', customer()], ['current', 1050]], { prev: 1040, units: 10, amount: 500, rate: 50, note: /^from last reading \(.+\)$/ }],
    ['a fractional opening taken down to its whole part', [], [['customer', customer({ opening: 1000.9 })], ['current', 1050.7]], { prev: 1000, units: 50, amount: 2500, rate: 50, note: /opening/ }],
    ['a previous reading changed by hand after the current one', [], [['customer', customer()], ['current', 1050], ['prev', 1030]], { prev: 1030, units: 20, amount: 1000, rate: 50, note: /opening/ }],
    ['a rate edit after the readings', [], [['customer', customer()], ['current', 1050], ['rate', 60]], { prev: 1000, units: 50, amount: 3000, rate: 60, note: /opening/ }],
    ['a customer cleared after the figures', [], [['customer', customer()], ['current', 1050], ['customer', undefined]], { prev: 0, units: 1050, amount: 0, rate: 0, note: /^$/ }],
    ['7 units at 0.29', [], [['customer', customer({ rate: 0.29 })], ['current', 1007]], { prev: 1000, units: 7, amount: 2.03, rate: 0.29, note: /opening/ }],
    ['1 unit at 2.675, to the nearest cent', [], [['customer', customer({ rate: 2.675 })], ['current', 1001]], { prev: 1000, units: 1, amount: 2.68, rate: 2.675, note: /opening/ }],
    ['10 units at 1.005', [], [['customer', customer({ rate: 1.005 })], ['current', 1010]], { prev: 1000, units: 10, amount: 10.05, rate: 1.005, note: /opening/ }],
    ['a customer without a rate keeps the rate', [], [['rate', 45], ['customer', customer({ rate: 0 })], ['current', 1010]], { prev: 1000, units: 10, amount: 450, rate: 45, note: /opening/ }],
  ])('%s', (_name, held, edits, want) => {
    const r = reading()
    let note = ''
    for (const [what, value] of edits) {
      if (what === 'customer') note = applyCustomer(r, value as UtilityCustomer | undefined, held, { creating: true, manual: false })
      else {
        if (what === 'current') r.reading = wholeReading(value as number)
        if (what === 'prev') r.prev = value as number
        if (what === 'rate') r.rate = value as number
        recompute(r)
      }
    }
    expect({ prev: r.prev, units: r.units, amount: r.amount, rate: r.rate }).toEqual({ prev: want.prev, units: want.units, amount: want.amount, rate: want.rate })
    expect(note).toMatch(want.note)
  })

  it('an edited reading keeps its previous reading and rate, and a manual previous reading is not refilled', () => {
    const edited = reading({ id: 9, cid: 7, prev: 1200, reading: 1230, rate: 70 })
    expect(applyCustomer(edited, customer(), [], { creating: false, manual: false })).toBe('')
    expect([edited.prev, edited.rate, edited.units, edited.amount]).toEqual([1200, 70, 30, 2100])
    // Clearing the customer of an edited reading keeps its rate.
    applyCustomer(edited, undefined, [], { creating: false, manual: false })
    expect([edited.prev, edited.rate, edited.units, edited.amount]).toEqual([0, 70, 1230, 86100])
    const manual = reading({ prev: 5 })
    applyCustomer(manual, customer(), [], { creating: true, manual: true })
    expect([manual.prev, manual.rate]).toEqual([5, 50])
  })

  it("the previous reading: the customer's own, the highest id among readings of the same moment, leaving out the reading being edited", () => {
    const at = '2026-02-20 08:00:00'
    const held = [
      reading({ id: 3, cid: 7, reading: 1020, created: at }),
      reading({ id: 5, cid: 7, reading: 1030.6, created: at }),
      reading({ id: 4, cid: 7, reading: 1025, created: at }),
      reading({ id: 9, cid: 8, reading: 5000, created: '2026-03-01 08:00:00' }),
    ]
    const day = `from last reading (${new Date(2026, 1, 20).toLocaleDateString()})`
    expect(previousReadingFor(customer(), held)).toEqual({ prev: 1030, note: day })
    expect(previousReadingFor(customer(), held, 5)).toEqual({ prev: 1025, note: day })
    expect(previousReadingFor(customer({ id: 8 }), held, 9)).toEqual({ prev: 1000, note: 'from customer opening' })
  })

  it('without a customer there is no previous reading and no note', () => {
    expect(previousReadingFor(undefined, [reading({ cid: 7, reading: 5 })])).toEqual({ prev: 0, note: '' })
  })
})

describe('the water bill', () => {
  it.each([
    ['balance −2,500 on a bill of 2,500', -2500, 2500, 0, 2500],
    ['a customer in credit after the bill', 300, 2500, -2800, -300],
    ['an older debt and this bill', -4000, 1500, 2500, 4000],
    ['an older debt of 19.70 and this bill of 0.29', -19.99, 0.29, 19.7, 19.99],
  ])('%s', (_name, balance, amount, opening, total) => {
    const bill = waterBillFor(reading({ id: 17, cid: 7, prev: 1000, reading: 1050, units: 50, rate: 50, amount, rdate: '2026-03-05 00:00:00' }), customer({ balance, account: 'MS-0007' }))
    expect(bill).toMatchObject({ invoiceNumber: 'INV-17', date: '2026-03-05 00:00:00', accountNumber: 'MS-0007', openingBalance: opening, totalDue: total })
    expect(Object.is(bill.openingBalance, -0)).toBe(false)
  })

  it.each([
    ['2026-01-31 00:00:00', '2026-03-02 00:00:00'],
    ['2028-01-31 00:00:00', '2028-03-01 00:00:00'],
    // 30 local calendar days, whatever the time of day.
    ['2026-03-05 23:30:00', '2026-04-04 23:30:00'],
    ['garbled', ''],
  ])('a bill dated %s is due %s', (date, due) => {
    expect(addLocalDays(date, 30)).toBe(due)
  })
})

describe('the readings list', () => {
  const customers = new Map([[7, customer()], [8, customer({ id: 8, name: 'Peter Otieno' })]])
  const list = [
    reading({ id: 1, cid: 7, amount: 19.99, units: 20, photo: '/uploads/4/a.webp', rdate: '2026-03-01 00:00:00' }),
    reading({ id: 2, cid: 8, amount: 0.29, units: 10, notes: 'Meter replaced', rdate: '2026-03-03 00:00:00' }),
    reading({ id: 3, cid: 7, amount: 700, units: 14, photo: '/uploads/4/b.webp', rdate: '2026-02-27 00:00:00' }),
    reading({ id: 4, cid: 99, amount: 10, units: 1, rdate: '2026-03-02 00:00:00' }),
  ]
  const march = { start: '2026-03-01 00:00:00', end: '2026-03-31 23:59:59' }
  it.each([
    ['the range, newest reading date first', { search: '', customerId: null }, [2, 4, 1]],
    ['a customer name in any case', { search: 'PETER', customerId: null }, [2]],
    ['the notes', { search: 'replaced', customerId: null }, [2]],
    ['one customer', { search: '', customerId: 7 }, [1]],
    ['a search with spaces around it', { search: '  peter ', customerId: null }, [2]],
    ['nothing for a search matching nothing', { search: 'kisumu', customerId: null }, []],
  ])('keeps %s', (_name, f, ids) => {
    expect(filterReadings(list, customers, march, f).map((r) => r.id)).toEqual(ids)
  })

  it('takes the range to its last second, whatever form the date has, and lists a same-day reading by id, newest first', () => {
    const edges = [
      reading({ id: 10, cid: 7, rdate: '2026-03-31 23:59:59' }),
      reading({ id: 11, cid: 7, rdate: '2026-04-01 00:00:00' }),
      reading({ id: 12, cid: 7, rdate: '2026-03-31' }),
      reading({ id: 13, cid: 7, rdate: '2026-03-15T10:00:00' }),
      reading({ id: 14, cid: 7, rdate: '2026-02-28 23:59:59' }),
      reading({ id: 15, cid: 7, rdate: '2026-03-31 23:59:59' }),
    ]
    expect(filterReadings(edges, customers, march, { search: '', customerId: null }).map((r) => r.id)).toEqual([15, 10, 12, 13])
  })

  it('sums in cents and averages to a whole number; nothing listed averages 0', () => {
    expect(summarizeReadings(list.slice(0, 2))).toEqual({ count: 2, total: 20.28, units: 30, average: 10, withPhotos: 1 })
    // 19.99 + 0.29 + 700 = 720.28 over 3 = 240.09
    expect(summarizeReadings(list.slice(0, 3))).toEqual({ count: 3, total: 720.28, units: 44, average: 240, withPhotos: 2 })
    expect(summarizeReadings([])).toEqual({ count: 0, total: 0, units: 0, average: 0, withPhotos: 0 })
  })

  it.each([
    [7, 1, [1, 2, 3, 4, 5, 6, 7]],
    [8, 1, [1, 2, 3, 4, 5, '...', 8]],
    [8, 4, [1, 2, 3, 4, 5, '...', 8]],
    [8, 5, [1, '...', 4, 5, 6, 7, 8]],
    [12, 6, [1, '...', 5, 6, 7, '...', 12]],
    [12, 9, [1, '...', 8, 9, 10, 11, 12]],
    [12, 12, [1, '...', 8, 9, 10, 11, 12]],
  ])('%i pages with page %i current show %j', (pages, current, want) => {
    expect(pageButtonsKeepingFive(pages, current)).toEqual(want)
  })
})

describe('labels', () => {
  it('writes a short date, a dash for none, and counts in the singular for one', () => {
    expect([shortDate('2026-03-05 00:00:00'), shortDate(''), shortDate('garbled')]).toEqual(['Mar 5, 2026', '-', '-'])
    expect([plural(1, 'invoice'), plural(2, 'invoice'), plural(0, 'reading')]).toEqual(['1 invoice', '2 invoices', '0 readings'])
  })
})

describe('the meter photo', () => {
  it.each([
    [1920, 1080, { sx: 288, sy: 216, sw: 1344, sh: 648, width: 800, height: 386 }],
    [1280, 720, { sx: 192, sy: 144, sw: 896, sh: 432, width: 800, height: 386 }],
    [3000, 4000, { sx: 450, sy: 800, sw: 2100, sh: 2400, width: 800, height: 914 }],
    [1, 1, { sx: 0, sy: 0, sw: 1, sh: 1, width: 800, height: 800 }],
  ])('%i × %i is cropped and scaled to 800 wide', (w, h, want) => {
    expect(meterPhotoGeometry(w, h)).toEqual(want)
  })
})
