// The portal's words and rules as tables: initials, greetings, icons by
// label, which photo addresses may be used, the pager, labels, contacts.
import { describe, expect, it } from 'vitest'
import {
  accountKindLabel, adminKindLabel, agreementDate, greeting, initials, lastLoginText, portalKindLabel, statusLabel, statusTone,
} from './portalLabels'
import { acceptedPhotoAddress, amountOf, cardIcon, photoSubtitle, rowAction, rowClickable, sectionIcon, showsAmount } from './portalRows'
import { contactList, pageOf, rangeText, scopeText, uniqueBusinesses } from './portalManager'
import { newPasswordError, PASSWORDS_DIFFER, PASSWORD_SHORT } from './portalProfile'
import { navActive } from './portalNav'

describe('initials', () => {
  it.each([
    ['', '?'],
    ['   ', '?'],
    ['Grace Wambui', 'GW'],
    ['grace wambui njeri', 'GW'],
    ['Otieno', 'OT'],
    ['o', 'O'],
    ['07 Hardware Ltd', '07'],
    ['Élodie Ñandú', 'ÉÑ'],
    ['  amina   hassan ', 'AH'],
  ])('%j → %j', (name, expected) => {
    expect(initials(name)).toBe(expected)
  })
})

describe('greeting by the local hour', () => {
  it.each([
    [0, 'Good morning'],
    [11, 'Good morning'],
    [12, 'Good afternoon'],
    [16, 'Good afternoon'],
    [17, 'Good evening'],
    [23, 'Good evening'],
  ])('%i h: %s', (hour, expected) => {
    expect(greeting(hour)).toBe(expected)
  })
})

describe('icons by the words of a label', () => {
  it.each([
    ['Opening balance', 'landmark'], // "opening" comes before "balance"
    ['Balance due', 'wallet'],
    ['Paid this month', 'wallet'],
    ['Debt', 'landmark'],
    ['Deposit held', 'landmark'],
    ['Credit', 'circle-dollar-sign'],
    ['Monthly Rent', 'house'],
    ['Account status', 'badge-check'],
    ['Last payment', 'calendar-days'],
    ['Last purchase', 'calendar-days'],
    ['Meter number', 'hash'],
    ['Latest reading', 'gauge'],
    ['Rate per unit', 'gauge'],
    ['Loyalty', 'sparkles'],
  ])('card %j → %s', (label, icon) => {
    expect(cardIcon(label)).toBe(icon)
  })

  it.each([
    ['Maintenance requests', 'wrench'],
    ['Repairs', 'wrench'],
    ['Rent payments', 'wallet'], // "payment" comes before "rent"
    ['Purchases', 'shopping-bag'],
    ['Invoices', 'receipt-text'],
    ['Rent charges', 'receipt-text'],
    ['Deposits', 'landmark'],
    ['Penalties', 'triangle-alert'],
    ['Meter readings', 'gauge'],
    ['Meter details', 'droplets'],
    ['Items bought', 'package'],
    ['Receipts', 'receipt-text'],
    ['Notes', 'sparkles'],
  ])('section %j → %s', (title, icon) => {
    expect(sectionIcon(title)).toBe(icon)
  })
})

describe('photo addresses from the service', () => {
  it.each([
    ['/uploads/4/reading-1-ab.webp', '/uploads/4/reading-1-ab.webp'],
    ['uploads/4/x.webp', 'uploads/4/x.webp'],
    ['https://api.example.test/4500/uploads/4/x.webp', 'https://api.example.test/4500/uploads/4/x.webp'],
    ['HTTP://host/x.webp', 'HTTP://host/x.webp'],
    ['  /uploads/4/x.webp\n', '/uploads/4/x.webp'],
    ['javascript:alert(1)', ''],
    ['JavaScript:alert(1)', ''],
    [' \tjava\nscript:alert(1)', ''],
    ['\u0001javascript:alert(1)', ''],
    ['data:image/svg+xml,<svg onload=alert(1)>', ''],
    ['vbscript:msgbox', ''],
    ['file:///etc/passwd', ''],
    ['', ''],
    [42, ''],
    [null, ''],
  ])('%j → %j', (address, expected) => {
    expect(acceptedPhotoAddress(address)).toBe(expected)
  })

  it('a row whose only photo is refused is not clickable', () => {
    expect(rowClickable({ photo: 'javascript:alert(1)' })).toBe(false)
    expect(rowClickable({ photo: '/uploads/4/a.webp' })).toBe(true)
    expect(rowClickable({ ticketId: 7 })).toBe(true)
    expect(rowClickable({ ticketId: 0, photo: '' })).toBe(false)
  })

  it.each([
    [{ photo: '/p.webp' }, 'View meter photo'],
    [{ ticketId: 3 }, 'View details'],
    [{ ticketId: 3, actionLabel: 'Open receipt' }, 'Open receipt'],
  ])('row %j offers %j', (row, action) => {
    expect(rowAction(row)).toBe(action)
  })

  it.each([
    [{ date: '2026-03-01', prev: '120', reading: '134', units: '14' }, '2026-03-01 · 120 → 134 · 14 units'],
    [{ date: '2026-03-01', reading: '134' }, '2026-03-01'],
    [{ prev: 0, reading: 5, units: 5 }, '0 → 5 · 5 units'],
    [{}, ''],
  ])('photo subtitle of %j is %j', (row, subtitle) => {
    expect(photoSubtitle(row)).toBe(subtitle)
  })
})

describe('amounts of a sale', () => {
  it.each([
    ['KES 0.00', 0, false],
    ['-0.50', -0.5, true],
    ['KES -0.50', -0.5, true],
    ['KES 1,234.50', 1234.5, true],
    ['0.0009', 0.0009, false],
    ['', 0, false],
    ['n/a', 0, false],
  ])('%j reads %d and shows: %s', (text, amount, shows) => {
    expect(amountOf(text)).toBe(amount)
    expect(showsAmount(text)).toBe(shows)
  })
})

describe('the pager and the summary line', () => {
  it.each([
    [0, 0, 1, 1],
    [0, 50, 1, 1],
    [0, 51, 1, 2],
    [50, 120, 2, 3],
    [100, 120, 3, 3],
  ])('offset %i of %i is page %i / %i', (offset, total, page, pages) => {
    expect(pageOf(offset, total)).toEqual({ page, pages })
  })

  it.each([
    [0, 0, 0, '0 accounts'],
    [0, 50, 120, '1–50 of 120'],
    [100, 20, 120, '101–120 of 120'],
    [0, 1, 1, '1–1 of 1'],
  ])('offset %i showing %i of %i reads %j', (offset, shown, total, text) => {
    expect(rangeText(offset, shown, total)).toBe(text)
  })

  const list = [
    { businessId: 3, kind: 'rental', name: 'Riverside Apartments' },
    { businessId: 3, kind: 'rental', name: 'Riverside (again)' },
    { businessId: 3, kind: 'utility', name: 'Riverside Water' },
    { businessId: 7, kind: 'carwash', name: 'Sparkle Car Wash' },
  ]

  it('businesses are unique by kind and id, the first kept', () => {
    expect(uniqueBusinesses(list).map((b) => b.name)).toEqual(['Riverside Apartments', 'Riverside Water', 'Sparkle Car Wash'])
  })

  it.each([
    [0, 'All businesses'],
    [3, 'Riverside Apartments · Tenant'],
    [7, 'Sparkle Car Wash · carwash'],
    [99, 'Selected business'],
  ])('scope of business %i reads %j', (id, text) => {
    expect(scopeText(id, list)).toBe(text)
  })
})

describe('labels', () => {
  it.each([
    ['rental', 'Tenant portal', 'Tenant account', 'Tenant'],
    ['pos', 'Shop customer portal', 'Shop account', 'Shop'],
    ['utility', 'Water customer portal', 'Water account', 'Water'],
    ['carwash', 'Car wash portal', 'Customer account', 'carwash'],
    ['', 'Customer portal', 'Customer account', ''],
    ['constructor', 'Customer portal', 'Customer account', 'constructor'],
  ])('kind %j: %s, %s, %s', (kind, portal, account, admin) => {
    expect([portalKindLabel(kind), accountKindLabel(kind), adminKindLabel(kind)]).toEqual([portal, account, admin])
  })

  it.each([
    ['active', 'Active', 'success'],
    ['conflict', 'Duplicate phone', 'danger'],
    ['needs_phone', 'Needs phone', 'warning'],
    ['locked', 'Locked', 'caution'],
    ['disabled', 'Disabled', 'neutral'],
    ['frozen', 'frozen', 'neutral'],
  ])('status %j: %s in %s', (status, label, tone) => {
    expect([statusLabel(status), statusTone(status)]).toEqual([label, tone])
  })

  it.each([
    ['', '—'],
    ['1970-01-01 00:00:00', '—'],
    ['1970-01-01 03:00:00', '—'],
    ['2026-03-01 14:05:00', new Date(2026, 2, 1, 14, 5).toLocaleString()],
    ['soon', 'soon'],
  ])('last login %j shows %j', (value, text) => {
    expect(lastLoginText(value)).toBe(text)
  })

  it.each([
    [false, '', '4 March 2026'],
    [false, '2026-03-02 10:00:00', '4 March 2026'],
    [true, '2026-03-02 10:00:00', '2 March 2026'],
    [true, '', '4 March 2026'],
    [true, 'yesterday', 'yesterday'],
  ])('agreement date, signed %s at %j: %s', (signed, signedAt, text) => {
    expect(agreementDate(signed, signedAt, new Date(2026, 2, 4, 9))).toBe(text)
  })
})

describe('contacts and passwords', () => {
  it.each([
    ['0711000001, ,0711000001', '0711000001', ['0711000001']],
    [' 0722 , 0733,0722', '0711', ['0711', '0722', '0733']],
    ['', '0711', ['0711']],
    ['0722,0722', '', ['0722']],
    ['', '', []],
  ])('answer %j with login %j sends %j', (answer, login, contacts) => {
    expect(contactList(answer, login)).toEqual(contacts)
  })

  it.each([
    ['abcd', 'abce', PASSWORDS_DIFFER], // the match is checked before the length
    ['abcd', 'abcd', PASSWORD_SHORT],
    ['abcdef', 'abcdef', null],
    ['', '', PASSWORD_SHORT],
  ])('new %j and confirm %j: %j', (next, confirm, error) => {
    expect(newPasswordError(next, confirm)).toBe(error)
  })

  it.each([
    ['/portal/pos/2/statement', '/portal/pos/2/statement', true],
    ['/portal/pos/2/statement/x', '/portal/pos/2/statement', true],
    ['/portal/pos/2/statements', '/portal/pos/2/statement', false],
    ['/portal/pos/2/dashboard', '/portal/pos/2/statement', false],
  ])('path %s: %s is current: %s', (path, target, active) => {
    expect(navActive(path, target)).toBe(active)
  })
})
