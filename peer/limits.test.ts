// The bounds of the stand-in's records. Money: the rule itself, and every
// way an amount reaches a stored record refusing what the client's amount
// fields could never send (not a number, fractions of a cent, more than 12
// whole digits) while taking an ordinary amount through the same request.
// Texts: names, notes and descriptions refused past their lengths by every
// way a record is kept.
import { describe, expect, it } from 'vitest'
import { MessageCode } from '../web/foundation/messageCodes'
import { sfsToJson } from '../web/foundation/sfs/index'
import { SupplierPayment } from '../web/pos/core/records/index'
import { TempTransaction } from '../web/payments/records'
import { peerPerTest, type Json } from './testing/testPeer'
import { seedDemoCompany } from './seed'
import type { Peer } from './server'
import {
  DESCRIPTION_MAX, DESCRIPTION_TOO_LONG, MONEY_MAX_CENTS, MONEY_OUT_OF_RANGE, NAME_MAX, NAME_TOO_LONG, NOTE_MAX, NOTE_TOO_LONG, SMS_TEMPLATE_MESSAGE_MAX, SMS_TEMPLATE_NAME_MAX,
  checkBalanceCents, isMoney,
} from './limits'
import * as formLimits from '../web/foundation/format/textLimits'
import * as templateForm from '../web/foundation/editor/smsTemplates'
import { AGENT, CLIENT } from './areas/payments/requestSeed'

describe('the money rule', () => {
  it.each([
    [0, true],
    [12.5, true],
    [0.1 + 0.2, true], // the noise of adding decimals in binary is not a fraction of a cent
    [19.99, true], // 1998.9999999999998 cents in binary
    [0.29, true], // 28.999999999999996 cents
    [1.005, false], // 100.49999999999999 cents
    [2.675, false], // 267.5 cents
    [-40, true], // the sign is each request's own rule
    [999_999_999_999.99, true],
    [1_000_000_000_000, false],
    [1e15, false],
    [1e300, false],
    [0.001, false],
    [12.345, false],
    [Number.NaN, false],
    [Number.POSITIVE_INFINITY, false],
  ])('%d is money: %s', (x, money) => {
    expect(isMoney(x)).toBe(money)
  })
})

describe('the balance rule', () => {
  const MAX = MONEY_MAX_CENTS
  it.each([
    ['at the bound, in credit', MAX, 0, true],
    ['at the bound, owed', -MAX, 0, true],
    ['a cent past it', MAX + 1, MAX, false],
    ['a cent past it, owed', -MAX - 1, -MAX, false],
    ['past it from the other end', -MAX - 1, MAX, false],
    // Already past without the change (rent fallen due): it may come back, or stay where it is, but go no further.
    ['past it, moving back toward zero', MAX + 5, MAX + 10, true],
    ['past it, unchanged', -MAX - 10, -MAX - 10, true],
    ['past it, moving further', MAX + 11, MAX + 10, false],
    ['not a number', Number.NaN, 0, false],
    ['not a number after one past the bound', Number.NaN, MAX + 10, false],
  ])('%s', (_, cents, before, taken) => {
    if (taken) expect(checkBalanceCents(cents, before)).toBe(cents)
    else expect(() => checkBalanceCents(cents, before)).toThrow(MONEY_OUT_OF_RANGE)
  })
})

const stand = peerPerTest()
const start = () => stand.start({ company: seedDemoCompany(new Date(2026, 2, 15, 12, 0, 0)) })

const records = (peer: Peer, business: number, name: string): Map<string, unknown> => {
  const col = peer.company.collectionsOf(business).get(name)
  return col?.kind === 'records' ? col.records : new Map()
}
const snapshot = (peer: Peer, business: number, name: string) => [...records(peer, business, name)].map(([k, v]) => [k, sfsToJson(v as never)])

interface Way {
  name: string
  business: number
  uid: number
  /** The collection the amount is kept in, unchanged by a refusal. */
  kept: string
  /** Amounts in whole cents rather than currency units (fractions are refused by the request's own rule). */
  inCents?: boolean
  /** A price per unit: bounded, but fractions of a cent are allowed. */
  rate?: boolean
  ok: number
  request: (peer: Peer, amount: number) => Json
}

const SHOP = 2
const RENTALS = 3
const WATER = 4
const EXPENSES = 5
const CARWASH = 7
const PAYMENTS = 1

const ways: Way[] = [
  { name: 'a customer deposit (2014)', business: SHOP, uid: 2, kept: 'customerDeposits', ok: 500, request: (_p, amount) => ({ c: MessageCode.MESSAGE_POS_TOPUP_CUSTOMER, b: SHOP, cid: 2, amount, method: 2, notes: '' }) },
  {
    name: 'an opening debt (2013)',
    business: SHOP,
    uid: 2,
    kept: 'customers',
    ok: 250,
    request: (_p, debt) => ({ c: MessageCode.MESSAGE_POS_CREATE_UPDATE_CUSTOMER, b: SHOP, customer: { id: 0, name: 'Wanjiku Njeri', phone: '0722333444', debt } }),
  },
  {
    name: 'a supplier payment (generic edit)',
    business: SHOP,
    uid: 2,
    kept: 'supplierPayments',
    ok: 1_000,
    request: (_p, amount) => ({ c: MessageCode.MESSAGE_STORE_CRUD_REQUEST, b: SHOP, command: 2, key: 'supplierPayments', item: sfsToJson(Object.assign(new SupplierPayment(), { supplier: 1, method: 1, amount }).encode()) }),
  },
  { name: 'cash into the drawer (2028)', business: SHOP, uid: 2, kept: 'sessions', inCents: true, ok: 1_250, request: (_p, credit) => ({ c: MessageCode.MESSAGE_POS_DRAWER_OPEN, b: SHOP, credit, debit: 0, note: '' }) },
  { name: 'a selling price (2001)', business: SHOP, uid: 2, kept: 'products', rate: true, ok: 70, request: (_p, sell) => ({ c: MessageCode.MESSAGE_POS_CREATE_UPDATE_PRODUCT, b: SHOP, items: { '6': { id: 6, name: 'Sugar 1kg', sell } } }) },
  {
    name: 'the amount paid for a wash (901)',
    business: CARWASH,
    uid: 1,
    kept: 'washManual',
    ok: 1_000,
    request: (peer, paid_amount) => {
      const photo = (records(peer, CARWASH, 'washManual').values().next().value as { getUtfString(k: string): string | null }).getUtfString('photo')
      return { c: MessageCode.MESSAGE_ADMIN_CARWASH_CREATE_MANUAL, b: CARWASH, model: { name: 'KCA 123X', washer: 1, services: '1,3', payable_amount: 800, paid_amount, photo, is_paid: true } }
    },
  },
  {
    name: 'a rent payment (106)',
    business: RENTALS,
    uid: 1,
    kept: 'payments',
    ok: 1_500,
    request: (peer, amount) => {
      const tenants = records(peer, RENTALS, 'tenants') as Map<string, { getUtfString(k: string): string | null }>
      const units = [...(records(peer, RENTALS, 'units') as Map<string, { getLong(k: string): number | null }>).values()]
      const unit = units.find((u) => (u.getLong('tenant') ?? 0) > 0 && tenants.get(String(u.getLong('tenant')))?.getUtfString('status') === 'active')!
      return { c: MessageCode.MESSAGE_ADMIN_PAYMENT_CREATE, b: RENTALS, id: 0, pid: 0, bid: unit.getLong('bid'), hid: unit.getLong('id'), uid: unit.getLong('tenant'), amount, created: '', received: '2026-03-14 10:00:00', name: 'PAYER', code: 'QWE123ABC' }
    },
  },
  {
    name: 'a water payment (generic edit)',
    business: WATER,
    uid: 1,
    kept: 'utilityCustomerPayments',
    ok: 100,
    request: (_p, amount) => ({ c: MessageCode.MESSAGE_STORE_CRUD_REQUEST, b: WATER, command: 2, key: 'utilityCustomerPayments', item: { id: 0, cid: 1, amount, method: 1 } }),
  },
  {
    name: 'an expense (1701)',
    business: EXPENSES,
    uid: 2,
    kept: 'expenses',
    ok: 500,
    request: (_p, amount) => ({ c: MessageCode.MESSAGE_ADMIN_EXPENSE_CREATE, b: EXPENSES, model: { name: 'KPLC', amount, category: 5, payment: CLIENT, subtype: 1, paybill: '888880', account: '3718' }, preferredAgent: 0, autoConfirm: true }),
  },
  {
    name: 'a payment request',
    business: PAYMENTS,
    uid: 1,
    kept: 'tempTransactions',
    ok: 1_500,
    request: (_p, amount) => ({ c: MessageCode.MESSAGE_ADMIN_PAYMENT_TRANSACTION_MANUAL_CREATE, b: PAYMENTS, model: sfsToJson(Object.assign(new TempTransaction(), { provider: AGENT, amount, phone: '0712345678', kid: '30218845' }).encode()), uPin: 1234 }),
  },
]

const TOO_MUCH = [1e300, 1e15, 1_000_000_000_000]
const NOT_CENTS = [12.345, 100.001]

describe('every way an amount is kept holds to the money rule', () => {
  it.each(ways)('$name: refuses what is not money, keeping nothing, and takes an ordinary amount', async ({ business, uid, kept, inCents, rate, ok, request }) => {
    const peer = await start()
    const c = await stand.signedIn(peer, uid)
    const bad = inCents ? TOO_MUCH.map((x) => x * 100) : [...TOO_MUCH, ...(rate ? [] : NOT_CENTS)]
    const before = snapshot(peer, business, kept)
    for (const amount of bad) {
      expect(await c.reply(request(peer, amount)), String(amount)).toMatchObject({ status: false, error: MONEY_OUT_OF_RANGE })
    }
    expect(snapshot(peer, business, kept)).toEqual(before)
    expect(await c.reply(request(peer, ok)), 'an ordinary amount').toMatchObject({ status: true })
  })
})

interface TextWay {
  name: string
  business: number
  uid: number
  kept: string
  max: number
  error: string
  request: (peer: Peer, text: string) => Json
}

const washOf = (peer: Peer, name: string) => {
  const photo = (records(peer, CARWASH, 'washManual').values().next().value as { getUtfString(k: string): string | null }).getUtfString('photo')
  return { c: MessageCode.MESSAGE_ADMIN_CARWASH_CREATE_MANUAL, b: CARWASH, model: { name, washer: 1, services: '1,3', payable_amount: 800, paid_amount: 800, photo, is_paid: true } }
}
const repair = (fields: Json) => ({ c: MessageCode.MESSAGE_ADMIN_REPAIR_UPDATE, b: RENTALS, id: 0, uid: 10, status: 0, priority: 3, category: 1, cost: 0, created: '', resolved: '', title: 'No water', description: 'Tap dry', remarks: '', ...fields })

const textWays: TextWay[] = [
  { name: 'a wash name (901)', business: CARWASH, uid: 1, kept: 'washManual', max: NAME_MAX, error: NAME_TOO_LONG, request: washOf },
  { name: 'a customer name (2013)', business: SHOP, uid: 2, kept: 'customers', max: NAME_MAX, error: NAME_TOO_LONG, request: (_p, name) => ({ c: MessageCode.MESSAGE_POS_CREATE_UPDATE_CUSTOMER, b: SHOP, customer: { id: 0, name, phone: '0722333444' } }) },
  { name: 'a product name (2001)', business: SHOP, uid: 2, kept: 'products', max: NAME_MAX, error: NAME_TOO_LONG, request: (_p, name) => ({ c: MessageCode.MESSAGE_POS_CREATE_UPDATE_PRODUCT, b: SHOP, items: { '6': { id: 6, name } } }) },
  { name: 'a supplier name (generic edit)', business: SHOP, uid: 2, kept: 'suppliers', max: NAME_MAX, error: NAME_TOO_LONG, request: (_p, name) => ({ c: MessageCode.MESSAGE_STORE_CRUD_REQUEST, b: SHOP, command: 2, key: 'suppliers', item: { id: 0, name } }) },
  {
    name: 'supplier payment notes (generic edit)',
    business: SHOP,
    uid: 2,
    kept: 'supplierPayments',
    max: NOTE_MAX,
    error: NOTE_TOO_LONG,
    request: (_p, notes) => ({ c: MessageCode.MESSAGE_STORE_CRUD_REQUEST, b: SHOP, command: 2, key: 'supplierPayments', item: sfsToJson(Object.assign(new SupplierPayment(), { supplier: 1, method: 1, amount: 100, notes }).encode()) }),
  },
  {
    name: 'an expense name (1701)',
    business: EXPENSES,
    uid: 2,
    kept: 'expenses',
    max: NAME_MAX,
    error: NAME_TOO_LONG,
    request: (_p, name) => ({ c: MessageCode.MESSAGE_ADMIN_EXPENSE_CREATE, b: EXPENSES, model: { name, amount: 500, category: 5, payment: CLIENT, subtype: 1, paybill: '888880', account: '3718' }, preferredAgent: 0, autoConfirm: true }),
  },
  { name: 'an employee name', business: 6, uid: 2, kept: 'employees', max: NAME_MAX, error: NAME_TOO_LONG, request: (_p, name) => ({ c: MessageCode.MESSAGE_ADMIN_PAYROLL_CREATE_UPDATE_EMPLOYEE, b: 6, employee: { id: 0, name, pfrequency: 2, basesalary: 5000 } }) },
  {
    name: 'a staff user name',
    business: 0,
    uid: 1,
    kept: 'allUsers',
    max: NAME_MAX,
    error: NAME_TOO_LONG,
    request: (_p, username) => ({ c: MessageCode.MESSAGE_ADMIN_CREATE_UPDATE_USER, b: 0, user: { id: 0, level: 3, pin: 0, isLogin: true, username, password: 'njeri-pass', phone: '+254711000111', created: '' }, permissions: [] }),
  },
  { name: 'a repair title', business: RENTALS, uid: 1, kept: 'repairs', max: NAME_MAX, error: NAME_TOO_LONG, request: (_p, title) => repair({ title }) },
  { name: 'a repair description', business: RENTALS, uid: 1, kept: 'repairs', max: DESCRIPTION_MAX, error: DESCRIPTION_TOO_LONG, request: (_p, description) => repair({ description }) },
  { name: 'repair remarks', business: RENTALS, uid: 1, kept: 'repairs', max: NOTE_MAX, error: NOTE_TOO_LONG, request: (_p, remarks) => repair({ remarks }) },
]

describe('every way a record is kept holds names, notes and descriptions to their lengths', () => {
  it.each(textWays)('$name: refuses one character more (and 100,000), keeping nothing, and takes the longest allowed', async ({ business, uid, kept, max, error, request }) => {
    const peer = await start()
    const c = await stand.signedIn(peer, uid)
    const before = snapshot(peer, business, kept)
    for (const text of ['é'.repeat(max + 1), 'x'.repeat(100_000)]) {
      expect(await c.reply(request(peer, text)), `${text.length} characters`).toMatchObject({ status: false, error })
    }
    expect(snapshot(peer, business, kept)).toEqual(before)
    // Characters, not UTF-16 units: an emoji counts once.
    expect(await c.reply(request(peer, '😀'.repeat(max))), 'the longest allowed').toMatchObject({ status: true })
  })
})

describe('the forms and the service hold texts to the same lengths', () => {
  // Each side keeps its own figure: a form that lets more through than the
  // service keeps, or refuses what the service takes, fails here.
  it.each([
    ['names', formLimits.NAME_MAX, NAME_MAX],
    ['notes', formLimits.NOTE_MAX, NOTE_MAX],
    ['descriptions', formLimits.DESCRIPTION_MAX, DESCRIPTION_MAX],
    ['SMS template names', templateForm.SMS_TEMPLATE_NAME_MAX, SMS_TEMPLATE_NAME_MAX],
    ['SMS template messages', templateForm.SMS_TEMPLATE_MESSAGE_MAX, SMS_TEMPLATE_MESSAGE_MAX],
  ])('%s', (_name, form, service) => {
    expect(form).toBe(service)
  })
})
