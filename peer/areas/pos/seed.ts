// The demo supermarket's records: settings, catalogue, customers, suppliers,
// and three months of trading dated back from when the company was made:
// one selling session a day (today's still open, yesterday's stopped after
// midnight, two older days with an evening session as well; yesterday's
// evening session, with its sales after midnight, is salesSeed.ts's) with its stock
// sheet, 30 to 60 tickets a day by the manager and the cashier, two phone
// orders today booked in no session, quotes, deliveries, deposits (some
// deleted), goods kept for customers and supplier payments. The last month is what initialisation
// sends; the two months before it only range requests find. Everything comes
// from a fixed pseudo-random sequence, so every stand-in starts alike.
//
// Stock is worked out backwards from today's figures: each day's opening is
// its closing plus what it sold less what was delivered, and a delivery is
// made whenever that opening would be more than two weeks of sales.
import { SFSObject } from '../../../web/foundation/sfs/index'
import { formatDateTime } from '../../../web/foundation/format/date'
import { randomSequence } from '../../randomSequence'
import { PaymentProvider, Permission, PermissionGrants, PermissionGrant, SmsTemplate } from '../../../web/foundation/records/index'
import {
  ActiveSession,
  CashierTotals,
  CustomerDeposit,
  CustomerHold,
  Delivery,
  DeliveryDetails,
  DeliveryItem,
  HoldMovement,
  PosCategory,
  PosCustomer,
  PosProduct,
  PosSession,
  PosSettings,
  PosSupplier,
  PosTicket,
  SessionDetails,
  StockSheet,
  StockSheetDetails,
  StockSheetItem,
  SupplierPayment,
  SupplierPrice,
  SupplierPriceList,
  TicketDetails,
  TicketItem,
} from '../../../web/pos/core/records/index'
import { records, type Collection, type DemoBusiness, type DemoCompany } from '../../company'
import { CASHIER_UID, MANAGER_UID, SEED_TIME } from '../../seed'
import { looseGoodsItems } from './inventory'
import { CATEGORIES, CUSTOMERS, PRODUCTS, SMS_TEMPLATES, SUPPLIERS, WALK_IN, buyOf, skuOf, type CatalogueProduct } from './catalogue'
import { fromCents, toCents } from '../../../web/foundation/format/money'
import { checkBalanceCents } from '../../limits'

export const CASH = 1
export const TILL = 2
/** Days of trading initialisation sends, and days before them kept for range requests. */
export const LIVE_DAYS = 30
export const OLDER_DAYS = 60
/** Days back (all in the older months) that had an evening session after the day's. */
const EVENING_DAYS = [30, 37]
/**
 * Yesterday's evening session (salesSeed.ts) is numbered between yesterday's
 * session and today's, as it was opened between them: today's takes the next id.
 */
export const YESTERDAY_EVENING_SESSION = LIVE_DAYS + OLDER_DAYS

/** Quantities in thousandths, so that sums of 0.5 kg keep no binary tail. */
const milli = (x: number) => Math.round(x * 1000)

/** The local midnight `days` before `from`, plus hours and minutes. */
function dayAt(from: Date, days: number, hours = 0, minutes = 0): Date {
  return new Date(from.getFullYear(), from.getMonth(), from.getDate() - days, hours, minutes, 0, 0)
}

interface Line {
  product: CatalogueProduct
  quantity: number
  total: number
}

interface Sale {
  id: number
  day: number
  at: Date
  cid: number
  uid: number
  table: string
  lines: Line[]
  discount: number
  total: number
  payments: Map<number, number>
}

/** Where a record goes: initialisation (the last month) or history. */
type Keep = (name: string, key: number | string, record: () => SFSObject, day: number) => void

/**
 * What every part of the seed shares. The parts draw from one random
 * sequence, so they run in a fixed order and the demo data stays the same.
 */
interface Seeding {
  business: DemoBusiness
  live: Map<string, Collection>
  rnd: () => number
  pick: <T>(list: readonly T[]) => T
  between: (lo: number, hi: number) => number
  now: Date
  days: number
  sessionOfDay: (day: number) => number
  keep: Keep
  /** A product on sale, the ones that sell more drawn more often. */
  weighted: () => CatalogueProduct
  /** When today's session opened. */
  openedToday: Date
  /** The last ticket id given. */
  ticketId: number
}

/**
 * Seeds a point-of-sale business. Returns when each session started, which
 * range requests use to date stock sheets.
 */
export function seedPos(business: DemoBusiness, company: DemoCompany, sessionStarts: Map<string, string> = new Map()): void {
  const rnd = randomSequence(0x5eed + business.id)
  const pick = <T>(list: readonly T[]): T => list[Math.floor(rnd() * list.length)]
  const between = (lo: number, hi: number) => lo + Math.floor(rnd() * (hi - lo + 1))
  const now = company.createdAt
  const days = LIVE_DAYS + OLDER_DAYS
  const live = company.collectionsOf(business.id)
  const liveRecords = new Map<string, Map<string, SFSObject>>()
  // The older months' records are written out only when a range request
  // first looks at them: most stand-ins (every test's) never do.
  const older = new Map<string, [string, () => SFSObject][]>()
  const keep: Keep = (name, key, record, day) => {
    if (day < LIVE_DAYS) {
      let m = liveRecords.get(name)
      if (!m) liveRecords.set(name, (m = new Map()))
      m.set(String(key), record())
    } else {
      let list = older.get(name)
      if (!list) older.set(name, (list = []))
      list.push([String(key), record])
    }
  }
  const onSale = PRODUCTS.filter((p) => !p.disabled)
  const weights = onSale.map((p) => Math.max(0.3, p.daily))
  const totalWeight = weights.reduce((a, b) => a + b, 0)
  const weighted = (): CatalogueProduct => {
    let r = rnd() * totalWeight
    for (let i = 0; i < onSale.length; i++) if ((r -= weights[i]) < 0) return onSale[i]
    return onSale[onSale.length - 1]
  }

  const todayStart = dayAt(now, 0, 6)
  // Today's session opened at 06:00, or an hour ago when the stand-in starts before that.
  const openedToday = todayStart.getTime() < now.getTime() ? todayStart : new Date(now.getTime() - 3_600_000)
  const seeding: Seeding = {
    business,
    live,
    rnd,
    pick,
    between,
    now,
    days,
    sessionOfDay: (day) => (day === 0 ? YESTERDAY_EVENING_SESSION + 1 : days - day),
    keep,
    weighted,
    openedToday,
    ticketId: 0,
  }

  seedSettingsAndCatalogue(seeding)
  const { sales, soldByDay } = seedSales(seeding)
  const { stock, deliveredByDay } = stockBackwards(seeding, soldByDay)
  seedProducts(seeding)
  seedSessions(seeding, sales, stock, deliveredByDay, sessionStarts)
  seedTickets(seeding, sales, sessionStarts)
  const deposits = seedQuotesDepositsAndPayments(seeding)
  const { holds, movements } = customerHolds(seeding, sales)
  seedCustomers(seeding, sales, deposits)

  for (const name of ['sessions', 'stocksheets', 'tickets', 'invoices', 'deliveries', 'customerDeposits', 'supplierPayments']) {
    live.set(name, { kind: 'records', records: liveRecords.get(name) ?? new Map() })
  }
  for (const [name, list] of older) {
    company.historyOf(business.id, name)
    company.history.get(business.id)!.set(name, lazyRecords(list))
  }
  live.set('customerHolds', { kind: 'records', records: holds })
  live.set('customerHoldMovements', { kind: 'records', records: movements })

  grantSidebar(company, business.id)
}

/** Settings, payment methods, categories, suppliers with their prices, SMS templates. */
function seedSettingsAndCatalogue({ business, live }: Seeding): void {
  const settings = Object.assign(new PosSettings(), {
    businessName: business.name,
    businessAddress: 'Moi Avenue, Nairobi',
    businessPhone: '0722 000 111',
    printerName: 'counter',
    receiptMode: 0,
    numOfReceipts: 1,
    paymentMethods: String(TILL),
    viewMode: 'grid',
  })
  live.set('posSettings', { kind: 'dict', record: settings.encode() })
  live.set(
    'paymentProviders',
    records([
      [CASH, Object.assign(new PaymentProvider(), { id: CASH, category: 1, name: 'Cash', credit: true, debit: true, created: SEED_TIME }).encode()],
      [TILL, Object.assign(new PaymentProvider(), { id: TILL, category: 7, name: 'Duka Kuu Till', credit: true, account1: 'DUKA KUU', account2: 'tillaspaybill', account3: '5123456', created: SEED_TIME }).encode()],
    ]),
  )
  live.set('categories', records(CATEGORIES.map((c, i) => [c.id, Object.assign(new PosCategory(), { id: c.id, did: i + 1, name: c.name, icon: c.icon, created: SEED_TIME }).encode()])))
  live.set(
    'suppliers',
    records(
      SUPPLIERS.map(([id, name]) => {
        const prices = new SupplierPriceList()
        for (const p of PRODUCTS.filter((x) => x.supplier === id)) prices.items.set(p.id, Object.assign(new SupplierPrice(), { id: p.id, buy: buyOf(p) }))
        return [id, Object.assign(new PosSupplier(), { id, name, details: prices.toBytes() }).encode()]
      }),
    ),
  )
  live.set('smsTemplates', records(SMS_TEMPLATES.map(([id, name, message]) => [id, Object.assign(new SmsTemplate(), { id, name, message }).encode()])))
}

/** The sales, day by day (oldest first so that ids follow time), and how much of each product each day sold. */
function seedSales(seeding: Seeding): { sales: Sale[]; soldByDay: Map<number, number>[] } {
  const { rnd, pick, between, now, days, weighted, openedToday } = seeding
  const quantityOf = (p: CatalogueProduct): number =>
    p.unit === 'pcs' ? (p.daily >= 10 ? between(1, 4) : between(1, 2)) : pick(p.unit === 'kg' ? [0.5, 1, 1, 1.5, 2, 2.5] : [0.5, 1, 1, 2])

  const sales: Sale[] = []
  const soldByDay: Map<number, number>[] = Array.from({ length: days }, () => new Map())
  for (let day = days - 1; day >= 0; day--) {
    const open = day === 0 ? openedToday : dayAt(now, day, 6)
    const close = day === 0 ? now : dayAt(now, day, 21)
    const span = Math.max(0, close.getTime() - open.getTime() - 600_000)
    // Today sells as much of a day as has passed.
    const count = Math.round(between(30, 60) * Math.min(1, span / (15 * 3_600_000)))
    const times = Array.from({ length: count }, () => open.getTime() + 600_000 + Math.floor(rnd() * span)).sort((a, b) => a - b)
    for (const t of times) {
      const lines: Line[] = []
      const n = between(1, 4)
      for (let i = 0; i < n; i++) {
        const product = weighted()
        if (lines.some((l) => l.product.id === product.id)) continue
        const quantity = quantityOf(product)
        lines.push({ product, quantity, total: fromCents(toCents(quantity * product.sell)) })
      }
      const registered = rnd() < 0.2
      const cid = registered ? pick(CUSTOMERS)[0] : WALK_IN
      const subtotal = lines.reduce((s, l) => s + toCents(l.total), 0)
      const discount = rnd() < 0.05 ? Math.floor(subtotal / 2000) * 100 : 0
      const total = subtotal - discount
      const payments = new Map<number, number>()
      const r = rnd()
      if (registered && r < 0.15) {
        // on credit, nothing paid
      } else if (registered && r < 0.3) {
        payments.set(CASH, fromCents(Math.floor(total / 200) * 100))
      } else if (r < 0.55) {
        payments.set(CASH, fromCents(total))
      } else if (r < 0.9) {
        payments.set(TILL, fromCents(total))
      } else {
        const cash = Math.floor(total / 200) * 100
        payments.set(CASH, fromCents(cash))
        payments.set(TILL, fromCents(total - cash))
      }
      const sale: Sale = {
        id: ++seeding.ticketId,
        day,
        at: new Date(t),
        cid,
        uid: rnd() < 0.7 ? CASHIER_UID : MANAGER_UID,
        table: rnd() < 0.15 ? `T${between(1, 8)}` : '',
        lines,
        discount: fromCents(discount),
        total: fromCents(total),
        payments,
      }
      sales.push(sale)
      for (const l of lines) soldByDay[day].set(l.product.id, (soldByDay[day].get(l.product.id) ?? 0) + milli(l.quantity))
    }
  }
  return { sales, soldByDay }
}

/** Stock backwards from today, with deliveries where it would run high. */
function stockBackwards({ between, days }: Seeding, soldByDay: readonly Map<number, number>[]) {
  const stock = new Map<number, DayStock[]>()
  const deliveredByDay: Map<number, Map<number, number>>[] = Array.from({ length: days }, () => new Map())
  for (const p of PRODUCTS) {
    const rows: DayStock[] = new Array(days)
    let close = milli(p.stock)
    const cap = milli(Math.max(5, p.daily * 14))
    for (let day = 0; day < days; day++) {
      const sold = soldByDay[day].get(p.id) ?? 0
      let add = 0
      let open = close + sold
      if (open > cap) {
        // A delivery that morning brought the stock up to this evening's level.
        add = open - milli(Math.max(1, Math.round(p.daily * between(2, 5))))
        add = Math.max(0, Math.min(add, open))
        open -= add
        if (add > 0) {
          let bySupplier = deliveredByDay[day].get(p.supplier)
          if (!bySupplier) deliveredByDay[day].set(p.supplier, (bySupplier = new Map()))
          bySupplier.set(p.id, add)
        }
      }
      rows[day] = { open, add, sold, close }
      close = open
    }
    stock.set(p.id, rows)
  }
  return { stock, deliveredByDay }
}

function seedProducts({ live }: Seeding): void {
  live.set(
    'products',
    records(
      PRODUCTS.map((p, i) => [
        p.id,
        Object.assign(new PosProduct(), {
          id: p.id,
          did: i + 1,
          category: p.category,
          enabled: !p.disabled,
          name: p.name,
          sku: skuOf(p),
          quantity: p.stock,
          buy: buyOf(p),
          sell: p.sell,
          stock: p.stock,
          baseunit: p.unit,
          unitsperpackage: 1,
          created: SEED_TIME,
        }).encode(),
      ]),
    ),
  )
}

/** Each day's session with its stock sheet and deliveries, and today's active session. */
function seedSessions(
  seeding: Seeding,
  sales: readonly Sale[],
  stock: ReadonlyMap<number, DayStock[]>,
  deliveredByDay: readonly Map<number, Map<number, number>>[],
  sessionStarts: Map<string, string>,
): void {
  const { live, now, days, sessionOfDay, keep, openedToday } = seeding
  let deliveryId = 0
  const salesByDay = new Map<number, Sale[]>()
  for (const s of sales) salesByDay.set(s.day, [...(salesByDay.get(s.day) ?? []), s])
  for (let day = days - 1; day >= 0; day--) {
    const sessionId = sessionOfDay(day)
    const started = day === 0 ? openedToday : dayAt(now, day, 6)
    const startedText = formatDateTime(started)
    sessionStarts.set(String(sessionId), startedText)

    const deliveryIds: number[] = []
    for (const [supplier, items] of deliveredByDay[day]) {
      const details = new DeliveryDetails()
      for (const [pid, add] of items) {
        const p = PRODUCTS.find((x) => x.id === pid)!
        details.items.set(pid, Object.assign(new DeliveryItem(), { id: pid, buy: buyOf(p), quantity: add / 1000 }))
      }
      const id = ++deliveryId
      deliveryIds.push(id)
      keep('deliveries', id, () => Object.assign(new Delivery(), { id, supplier, session: sessionId, created: formatDateTime(dayAt(now, day, 6, 30)), details: details.toBytes() }).encode(), day)
    }

    keep('stocksheets', sessionId, () => stockSheet(sessionId, day, stock), day)
    const sold = salesByDay.get(day) ?? []
    // Yesterday's session was stopped after midnight (or as the stand-in started, if that is sooner).
    const stopped = day === 0 ? '' : day === 1 ? formatDateTime(new Date(Math.min(dayAt(now, 0, 0, 30).getTime(), now.getTime()))) : formatDateTime(dayAt(now, day, 22))
    keep(
      'sessions',
      sessionId,
      () => {
        const details = new SessionDetails()
        details.stocksheet = sessionId
        details.deliveries = deliveryIds
        for (const sale of sold) addToSession(details, sale)
        return Object.assign(new PosSession(), { id: sessionId, stocksheet: sessionId, status: day === 0 ? 0 : 1, started: startedText, stopped, details: details.toBytes() }).encode()
      },
      day,
    )
    if (day === 0) {
      live.set('activeSession', {
        kind: 'dict',
        record: Object.assign(new ActiveSession(), { session: sessionId, stocksheet: sessionId, deliveries: deliveryIds.join(','), created: startedText }).encode(),
      })
    }
  }
}

/**
 * The tickets: every sale in its day's session, two evening sessions of the
 * older months with their sales, and today's phone orders.
 */
function seedTickets(seeding: Seeding, sales: readonly Sale[], sessionStarts: Map<string, string>): void {
  const { now, sessionOfDay, keep } = seeding
  for (const sale of sales) keep('tickets', sale.id, () => saleTicket(sale, sessionOfDay(sale.day)).encode(), sale.day)

  // Two evening sessions in the older months, each on a day that had its
  // day session too: numbered after the others, as a session opened by hand.
  let extraId = YESTERDAY_EVENING_SESSION + 1
  for (const day of EVENING_DAYS) {
    const id = ++extraId
    const startedText = formatDateTime(dayAt(now, day, 22, 10))
    sessionStarts.set(String(id), startedText)
    const sold = [0, 1, 2].map((k): Sale => ({ id: ++seeding.ticketId, day, at: dayAt(now, day, 22, 20 + k * 10), cid: WALK_IN, uid: k === 1 ? MANAGER_UID : CASHIER_UID, table: '', lines: [{ product: PRODUCTS[k], quantity: 1, total: PRODUCTS[k].sell }], discount: 0, total: PRODUCTS[k].sell, payments: new Map([[k === 2 ? TILL : CASH, PRODUCTS[k].sell]]) }))
    keep(
      'sessions',
      id,
      () => {
        const details = new SessionDetails()
        for (const sale of sold) addToSession(details, sale)
        return Object.assign(new PosSession(), { id, stocksheet: sessionOfDay(day), status: 1, started: startedText, stopped: formatDateTime(dayAt(now, day, 23, 50)), details: details.toBytes() }).encode()
      },
      day,
    )
    for (const sale of sold) keep('tickets', sale.id, () => Object.assign(saleTicket(sale, sessionOfDay(sale.day)), { session: id }).encode(), day)
  }

  // Orders taken by phone today and paid to the till, booked in no session.
  for (let k = 0; k < 2; k++) {
    const product = PRODUCTS[5 + k]
    const at = new Date(Math.max(dayAt(now, 0).getTime(), now.getTime() - (40 - k * 15) * 60_000))
    const sale: Sale = { id: ++seeding.ticketId, day: 0, at, cid: CUSTOMERS[k][0], uid: MANAGER_UID, table: '', lines: [{ product, quantity: 2, total: fromCents(toCents(2 * product.sell)) }], discount: 0, total: fromCents(toCents(2 * product.sell)), payments: new Map([[TILL, fromCents(toCents(2 * product.sell))]]) }
    keep('tickets', sale.id, () => Object.assign(saleTicket(sale, sessionOfDay(sale.day)), { session: 0 }).encode(), 0)
  }
}

/** Quotes, deposits and supplier payments; returns each customer's deposits in cents. */
function seedQuotesDepositsAndPayments({ rnd, pick, between, now, days, sessionOfDay, keep, weighted }: Seeding): Map<number, number> {
  let quoteId = 0
  let depositId = 0
  let paymentId = 0
  const deposits = new Map<number, number>()
  for (let day = days - 1; day >= 0; day--) {
    if (day % 3 === 1) {
      const cid = pick(CUSTOMERS)[0]
      const lines = Array.from({ length: between(2, 5) }, () => weighted()).filter((p, i, all) => all.indexOf(p) === i)
      const items = lines.map((product) => {
        const quantity = product.unit === 'pcs' ? between(5, 30) : between(5, 25)
        return { product, quantity, total: fromCents(toCents(quantity * product.sell)) }
      })
      const total = fromCents(items.reduce((s, l) => s + toCents(l.total), 0))
      const sale: Sale = { id: ++quoteId, day, at: dayAt(now, day, between(9, 17), between(0, 59)), cid, uid: MANAGER_UID, table: '', lines: items, discount: 0, total, payments: new Map() }
      keep('invoices', sale.id, () => Object.assign(saleTicket(sale, sessionOfDay(sale.day)), { status: 0 }).encode(), day)
    }
    if (day % 4 === 2) {
      const cid = pick(CUSTOMERS)[0]
      const amount = between(5, 40) * 100
      const id = ++depositId
      // Every fifth deposit was keyed in error and deleted: it credits no one.
      const deleted = id % 5 === 0
      if (!deleted) deposits.set(cid, (deposits.get(cid) ?? 0) + amount)
      // Every third is taken at the counter by the cashier.
      const deposit = Object.assign(new CustomerDeposit(), { id, uid: id % 3 === 0 ? CASHIER_UID : MANAGER_UID, cid, method: rnd() < 0.5 ? CASH : TILL, amount, deleted, notes: deleted ? 'Keyed twice' : 'Account top-up', created: formatDateTime(dayAt(now, day, 10, 15)) })
      keep('customerDeposits', id, () => deposit.encode(), day)
    }
    if (day % 7 === 3) {
      const [supplier] = pick(SUPPLIERS)
      const id = ++paymentId
      const payment = Object.assign(new SupplierPayment(), { id, uid: MANAGER_UID, supplier, method: rnd() < 0.5 ? CASH : TILL, amount: between(20, 120) * 500, notes: 'Delivery payment', created: formatDateTime(dayAt(now, day, 16, 0)) })
      keep('supplierPayments', id, () => payment.encode(), day)
    }
  }
  return deposits
}

/** Goods kept for registered customers on recent paid tickets: two still waiting, one collected. */
function customerHolds({ sessionOfDay }: Seeding, sales: readonly Sale[]) {
  const recent = sales.filter((s) => s.day < 5 && s.cid !== WALK_IN && paidCents(s) >= toCents(s.total)).slice(-3)
  const holds = new Map<string, SFSObject>()
  const movements = new Map<string, SFSObject>()
  recent.forEach((s, i) => {
    const line = s.lines[0]
    const quantity = line.product.unit === 'pcs' ? Math.max(1, Math.floor(line.quantity)) : line.quantity
    const collected = i === 0
    const created = formatDateTime(new Date(s.at.getTime() + 120_000))
    const hold = Object.assign(new CustomerHold(), {
      id: i + 1,
      cid: s.cid,
      ticket: s.id,
      session: sessionOfDay(s.day),
      product: line.product.id,
      quantity,
      remaining: collected ? 0 : quantity,
      unit: line.product.sell,
      unittype: line.product.unit,
      status: collected ? 1 : 0,
      note: collected ? 'Collected by the customer' : 'Customer will pick up later',
      uid: s.uid,
      username: s.uid === CASHIER_UID ? 'Akinyi Cashier' : 'Otieno Manager',
      created,
      updated: created,
      updatedBy: s.uid,
    })
    holds.set(String(hold.id), hold.encode())
    const movement = (id: number, action: string, q: number, note: string) =>
      movements.set(String(id), Object.assign(new HoldMovement(), { id, hold: hold.id, action, quantity: q, session: hold.session, ticket: s.id, uid: s.uid, username: hold.username, created, note }).encode())
    movement(i * 2 + 1, 'open', quantity, 'Kept for the customer')
    if (collected) movement(i * 2 + 2, 'release', quantity, 'Collected')
  })
  return { holds, movements }
}

/** The customers, with what they owe and hold in credit. */
function seedCustomers({ live }: Seeding, sales: readonly Sale[], deposits: ReadonlyMap<number, number>): void {
  const owed = new Map<number, number>()
  for (const s of sales) if (s.cid !== WALK_IN) owed.set(s.cid, (owed.get(s.cid) ?? 0) + toCents(s.total) - paidCents(s))
  // `debt` is only what a previous system handed over (none here); what the
  // sales left unpaid is already in the balance.
  const customer = (id: number, name: string, phone: string, address: string) => {
    const credit = fromCents(toCents(deposits.get(id) ?? 0))
    return Object.assign(new PosCustomer(), { id, did: id, name, phone, address, debt: 0, credit, balance: fromCents(toCents(credit) - (owed.get(id) ?? 0)), created: SEED_TIME }).encode()
  }
  live.set('customers', records([[WALK_IN, customer(WALK_IN, 'Walk-in Customer', '', '')], ...CUSTOMERS.map(([id, name, phone, address]): [number, SFSObject] => [id, customer(id, name, phone, address)])]))
}

interface DayStock {
  open: number
  add: number
  sold: number
  close: number
}

/** The stock sheet of a day's session from the day's stock figures (in thousandths). */
function stockSheet(sessionId: number, day: number, stock: ReadonlyMap<number, DayStock[]>): SFSObject {
  const sheet = new StockSheetDetails()
  for (const p of PRODUCTS) {
    const s = stock.get(p.id)![day]
    // The days are counted in thousandths; a finer trace of stock (a last
    // drop) is carried in today's opening, so the sheet still gives the stock held.
    const trace = day === 0 ? p.stock - milli(p.stock) / 1000 : 0
    sheet.items.set(
      p.id,
      Object.assign(new StockSheetItem(), {
        id: p.id,
        open: s.open / 1000 + trace,
        add: s.add / 1000,
        total: (s.open + s.add) / 1000 + trace,
        sold: s.sold / 1000,
        // Counted at closing; the open session is not counted yet.
        close: day === 0 ? 0 : s.close / 1000,
        buy: buyOf(p),
      }),
    )
  }
  for (const item of looseGoodsItems()) sheet.items.set(item.id, item)
  return Object.assign(new StockSheet(), { id: sessionId, session: sessionId, details: sheet.toBytes() }).encode()
}

/**
 * Records that are written out on first use: a map that fills itself the
 * first time anything reads or changes it.
 */
class LazyRecords extends Map<string, SFSObject> {
  private pending: [string, () => SFSObject][] | null

  constructor(pending: [string, () => SFSObject][]) {
    super()
    this.pending = pending
  }

  private fill(): this {
    const list = this.pending
    if (list) {
      this.pending = null
      for (const [key, make] of list) super.set(key, make())
    }
    return this
  }

  override get size(): number {
    return this.fill() && super.size
  }
  override get(key: string) {
    return this.fill() && super.get(key)
  }
  override has(key: string) {
    return this.fill() && super.has(key)
  }
  override set(key: string, value: SFSObject) {
    this.fill()
    return super.set(key, value)
  }
  override delete(key: string) {
    return this.fill() && super.delete(key)
  }
  override clear() {
    this.pending = null
    super.clear()
  }
  override keys() {
    return this.fill() && super.keys()
  }
  override values() {
    return this.fill() && super.values()
  }
  override entries() {
    return this.fill() && super.entries()
  }
  override [Symbol.iterator]() {
    return this.fill() && super[Symbol.iterator]()
  }
  override forEach(fn: (value: SFSObject, key: string, map: Map<string, SFSObject>) => void, thisArg?: unknown) {
    this.fill()
    super.forEach(fn, thisArg)
  }
}

const lazyRecords = (pending: [string, () => SFSObject][]): Map<string, SFSObject> => new LazyRecords(pending)

function paidCents(s: Pick<Sale, 'payments'>): number {
  let c = 0
  for (const v of s.payments.values()) c += toCents(v)
  return c
}

// A seeded ticket's detail bytes depend only on its items and payments, and
// every stand-in seeds the same sales, so each distinct set is encoded once per
// process; each ticket still gets its own copy of the bytes. The bound keeps a
// long-lived process from holding every set it ever saw.
const detailBytes = new Map<string, Uint8Array>()
const DETAIL_BYTES_KEPT = 20_000

/** Spells a number so that every value the encoder tells apart gives another key (-0 included). */
const spell = (n: number): string => (Object.is(n, -0) ? '-0' : String(n))

function ticketDetailBytes(details: TicketDetails): Uint8Array {
  let key = ''
  for (const i of details.items.values()) key += `${spell(i.id)},${spell(i.quantity)},${spell(i.unit)},${spell(i.total)},${JSON.stringify(i.unittype)};`
  key += '|'
  for (const [id, amount] of details.payments) key += `${spell(id)},${spell(amount)};`
  let bytes = detailBytes.get(key)
  if (!bytes) {
    if (detailBytes.size >= DETAIL_BYTES_KEPT) detailBytes.clear()
    detailBytes.set(key, (bytes = details.toBytes()))
  }
  return bytes.slice()
}

function saleTicket(s: Sale, session: number): PosTicket {
  const details = new TicketDetails()
  for (const l of s.lines) {
    details.items.set(l.product.id, Object.assign(new TicketItem(), { id: l.product.id, quantity: l.quantity, unit: l.product.sell, unittype: l.product.unit, total: l.total }))
  }
  for (const [id, amount] of s.payments) details.payments.set(id, amount)
  return Object.assign(new PosTicket(), {
    id: s.id,
    cid: s.cid,
    uid: s.uid,
    session,
    status: paidCents(s) >= toCents(s.total) ? 1 : 0,
    address: s.table,
    total: s.total,
    discount: s.discount,
    created: formatDateTime(s.at),
    details: ticketDetailBytes(details),
  })
}

/** Adds a sale to its session's takings, in total and by cashier. */
export function addToSession(details: SessionDetails, sale: Pick<Sale, 'uid' | 'total' | 'payments'>): void {
  const paid = paidCents(sale)
  const due = toCents(sale.total)
  details.total = fromCents(toCents(details.total) + due)
  details.paid = fromCents(toCents(details.paid) + Math.min(paid, due))
  details.pending = fromCents(toCents(details.pending) + Math.max(0, due - paid))
  let c = details.cashiers.get(sale.uid)
  if (!c) details.cashiers.set(sale.uid, (c = Object.assign(new CashierTotals(), { id: sale.uid })))
  c.total = fromCents(toCents(c.total) + due)
  c.paid = fromCents(toCents(c.paid) + Math.min(paid, due))
  c.pending = fromCents(toCents(c.pending) + Math.max(0, due - paid))
  for (const [id, amount] of sale.payments) c.payments.set(id, fromCents(toCents(c.payments.get(id) ?? 0) + toCents(amount)))
}

/**
 * Refuses a sale or correction that would take one of its session's
 * takings (in total, by cashier, by payment method) past the bound, against
 * the same figure before it; nothing is kept yet when this is called.
 */
export function checkTakings(after: SessionDetails, before: SessionDetails): void {
  const pair = (a: number | undefined, b: number | undefined) => checkBalanceCents(toCents(a ?? 0), toCents(b ?? 0))
  for (const key of ['total', 'paid', 'pending'] as const) pair(after[key], before[key])
  for (const [uid, c] of after.cashiers) {
    const was = before.cashiers.get(uid)
    for (const key of ['total', 'paid', 'pending'] as const) pair(c[key], was?.[key])
    for (const [method, amount] of c.payments) pair(amount, was?.payments.get(method))
  }
}

/** The sidebar permissions of the point of sale: every entry and child that asks for one. */
export const SIDEBAR_PERMISSIONS: readonly string[] = [
  'sidebar.sessions',
  'sidebar.drawer',
  'sidebar.kiosk.cashier',
  'sidebar.kiosk.invoices',
  'sidebar.kiosk.quotes',
  'sidebar.customers',
  'sidebar.payments.transactions',
  'sidebar.payments.paybills',
  'sidebar.inventory',
  'sidebar.inventory.reconciliation',
  'sidebar.inventory.transfer',
  'sidebar.suppliers',
  'sidebar.reports',
  'sidebar.settings',
]

/** Beyond the sidebar, what the administrators may do: change the drawer's opening and entries. */
const MANAGER_ONLY = ['drawer.manage']

/** What the till's cashier may open: the till, and the payments made to the shop, to claim what they took. */
const CASHIER_SIDEBAR = ['sidebar.kiosk.cashier', 'sidebar.payments.transactions']

/**
 * Adds the sidebar permissions of a point-of-sale business to the system
 * business, granted to the super user and the manager, and the till to the
 * cashier. Permissions already there keep their ids.
 */
function grantSidebar(company: DemoCompany, businessId: number): void {
  const system = company.collectionsOf(0)
  const all = system.get('allPermissions')
  const grants = system.get('allUsersPermissions')
  if (all?.kind !== 'records' || grants?.kind !== 'records') return
  const existing = [...all.records.values()].map((r) => new Permission().decode(r))
  let nextId = Math.max(99, ...existing.map((p) => p.id)) + 1
  const idOf = new Map<string, number>()
  for (const p of existing) if (p.business === businessId) idOf.set(p.name, p.id)
  for (const name of [...SIDEBAR_PERMISSIONS, ...MANAGER_ONLY]) {
    if (idOf.has(name)) continue
    const id = nextId++
    idOf.set(name, id)
    const description = name.startsWith('sidebar.') ? `Open ${name.slice(8).replace('.', ' / ')}` : 'Set the cash drawer opening and delete or restore entries'
    all.records.set(String(id), Object.assign(new Permission(), { id, idx: id, business: businessId, name, description, created: SEED_TIME }).encode())
  }
  const give = (uid: number, names: readonly string[]) => {
    const key = String(uid)
    const held = grants.records.get(key)
    if (!held) return
    const g = new PermissionGrants().decode(held)
    for (const name of names) {
      const pid = idOf.get(name)!
      if (!g.permissions.has(pid)) g.permissions.set(pid, Object.assign(new PermissionGrant(), { uid, pid, granted_by: 1, created: SEED_TIME }))
    }
    grants.records.set(key, g.encode())
  }
  give(1, [...SIDEBAR_PERMISSIONS, ...MANAGER_ONLY])
  give(MANAGER_UID, [...SIDEBAR_PERMISSIONS, ...MANAGER_ONLY])
  give(CASHIER_UID, CASHIER_SIDEBAR)
}
