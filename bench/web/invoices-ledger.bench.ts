// The invoices list (last month's range, a search of four letters, newest
// first, the first page of 20) and the general ledger of the month, over
// 20,000 tickets, each against filtering and sorting a plain array of
// objects whose times, labels and paid amounts were worked out beforehand,
// measured in the same run. Prints the ratios; the target is within 3×.
// Run: npx tsx bench/web/invoices-ledger.bench.ts
import { formatDateTime } from '../../web/foundation/format/date'
import { PosCustomer, PosProduct, PosTicket, TicketDetails, TicketItem } from '../../web/pos/core/records/index'
import { listRecords, rangeOf } from '../../web/pos/backoffice/invoiceList'
import { generalLedger, ledgerPeriod, periodTickets } from '../../web/pos/backoffice/ledgers'
import { printPair, timePair } from './pair'

const N = 20_000
const ROUNDS = 21
const NOW = new Date(2026, 0, 15, 12, 0)
const NAMES = ['Wanjiru Kamau', 'Otieno Ochieng', 'Akinyi Atieno', 'Mwangi Kariuki', 'Njeri Wambui']
const customers = new Map(NAMES.map((name, i) => [i + 2, Object.assign(new PosCustomer(), { id: i + 2, name })]))
const products = new Map(Array.from({ length: 50 }, (_, i) => [i + 1, Object.assign(new PosProduct(), { id: i + 1, name: `Product ${i + 1}` })]))

const tickets = Array.from({ length: N }, (_, i) => {
  const d = new TicketDetails()
  const lines = 1 + (i % 4)
  let total = 0
  for (let k = 0; k < lines; k++) {
    const id = 1 + ((i + k * 7) % 50)
    d.items.set(id, Object.assign(new TicketItem(), { id, quantity: 1 + k, unit: 50, total: 50 * (1 + k) }))
    total += 50 * (1 + k)
  }
  if (i % 3) d.payments.set(1, total)
  // Spread over the last 60 days, a few minutes apart.
  const created = formatDateTime(new Date(NOW.getTime() - ((i * 259_000) % (60 * 86_400_000))))
  return Object.assign(new PosTicket(), { id: i + 1, cid: i % 6 === 0 ? 0 : 2 + (i % 5), address: i % 6 === 0 ? `Table ${i % 9}` : '', created, total, status: i % 3 ? 1 : 0, details: d.toBytes() })
})
const look = { customers, products }
const store = new Map(tickets.map((t) => [t.id, t]))

// The plain side: everything a list needs, worked out once.
const plain = tickets.map((t) => {
  const d = TicketDetails.fromBytes(t.details)
  const [m] = t.created.split(' ')
  void m
  const ms = new Date(t.created.replace(' ', 'T')).getTime()
  const customer = (t.cid > 0 ? customers.get(t.cid)?.name ?? '' : t.address || 'Cash Customer').toLowerCase()
  const items = (d.items.size === 1 ? products.get([...d.items.keys()][0])?.name ?? '1 item' : `${d.items.size} items`).toLowerCase()
  let paid = 0
  for (const v of d.payments.values()) paid += v
  return { id: t.id, ms, customer, items, total: t.total, paid, status: t.status }
})

const TEXT = 'wanj'
const range = rangeOf({ timeFilter: 'month', startDate: '', endDate: '' }, NOW)
const [from, to] = [range.start.getTime(), range.end.getTime()]

const plainList = () =>
  plain
    .filter((r) => r.ms >= from && r.ms <= to && (r.customer.includes(TEXT) || String(r.id).includes(TEXT) || r.items.includes(TEXT)))
    .sort((a, b) => b.ms - a.ms)
    .slice(0, 20)
const pageList = () => listRecords(store.values(), range, TEXT, look).slice(0, 20)

const period = ledgerPeriod('month', '', '', NOW)
const plainLedger = () => {
  const rows = plain.filter((r) => r.ms >= from && r.ms <= to).sort((a, b) => a.ms - b.ms)
  let balance = 0
  return rows.map((r) => ({ id: r.id, balance: (balance += r.paid - r.total) }))
}
const pageLedger = () => generalLedger(periodTickets(store.values(), period))

const expectedList = plainList().map((r) => r.id).join()
const expectedRows = plainLedger().length

const lists = (rounds: number) =>
  timePair(
    { run: plainList, check: (kept) => { if (kept.length === 0) throw new Error('the plain list kept nothing') } },
    { run: pageList, check: (kept) => { if (kept.map((t) => t.id).join() !== expectedList) throw new Error('the invoices list differs from the plain one') } },
    rounds,
  )
const ledgers = (rounds: number) =>
  timePair(
    { run: plainLedger, check: (rows) => { if (rows.length === 0) throw new Error('the plain ledger has no rows') } },
    { run: pageLedger, check: (l) => { if (l.rows.length !== expectedRows) throw new Error(`the ledger has ${l.rows.length} rows, not ${expectedRows}`) } },
    rounds,
  )

lists(3)
ledgers(3)
const [baseList, fullList] = lists(ROUNDS)
const [baseLedger, fullLedger] = ledgers(ROUNDS)
printPair(`invoices list, ${N} tickets, last month, "${TEXT}", newest first, page of 20`, ['plain array of pre-parsed objects', baseList], ['the invoices list', fullList], ROUNDS, '3×')
printPair(`general ledger, ${N} tickets, last month`, ['plain array of pre-parsed objects', baseLedger], ['the general ledger', fullLedger], ROUNDS, '3×')
