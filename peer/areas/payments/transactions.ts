// The demo payments of the till and the paybill: three months of them, made
// up the same way on every start (a fixed pseudo-random sequence), dated back
// from when the company was made. Customers pay the till for shopping and
// the paybill for rent and water; the paybill is settled to the bank once a
// week. Most payments complete; some are still pending, failed or were
// cancelled, some complete only the next morning, and some are claimed by
// the staff who took them.
import { formatDateTime } from '../../../web/foundation/format/date'
import { MpesaSubtype, PaymentMode, PaymentStatus } from '../../../web/payments/enums'
import { PaymentClaim, PaymentClaims, PaymentTransaction } from '../../../web/payments/records'
import { transactionTime } from './transactionTime'
import { randomSequence } from '../../randomSequence'

export const TILL = 2
export const PAYBILL = 3

/** How many days back the payments go; the newest month is the business's own, the rest only range requests find. */
export const HISTORY_DAYS = 91
export const MONTH_DAYS = 30

const FIRST = [
  'JANE', 'PETER', 'AMINA', 'GRACE', 'KEVIN', 'MARY', 'JOHN', 'FAITH', 'BRIAN', 'MERCY', 'DAVID', 'ESTHER', 'JAMES', 'CAROLINE',
  'JOSEPH', 'WANJIRU', 'ACHIENG', 'KIPROP', 'NJERI', 'MUTUA', 'CHEBET', 'FATUMA', 'DANIEL', 'LUCY', 'SAMUEL', 'EUNICE', 'NAFULA', 'BARAKA',
]
const LAST = [
  'MUTHONI', 'OCHIENG', 'HASSAN', 'WAMBUI', 'KIPLAGAT', 'ATIENO', 'KAMAU', 'WANJIKU', 'OMONDI', 'CHEPKOECH', 'MWANGI', 'NJOROGE',
  'KARIUKI', 'OTIENO', 'WEKESA', 'KIPTOO', 'AKINYI', 'ODHIAMBO', 'NYAMBURA', 'KILONZO', 'BARASA', 'JEPTOO', 'MOHAMED', 'WAFULA',
]
const FAILURES = [
  'The customer did not enter the PIN in time.',
  'The customer has insufficient funds.',
  'The request was cancelled by the customer.',
]
const UNITS = ['A1', 'A2', 'A3', 'B1', 'B2', 'B4', 'C1', 'C3', 'W-1001', 'W-1002', 'W-1007']
const REFERENCE_CHARS = 'ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789'

// The demo staff PINs (README). No demo figure contains one, so that a scan
// of everything the stand-in sends can tell that no PIN goes out.
const LOOKS_LIKE_A_PIN = /2580|3690|1470|4747/

/** A value made by `make` whose text holds no demo PIN. */
export function withoutPin<T>(make: () => T): T {
  for (;;) {
    const v = make()
    if (!LOOKS_LIKE_A_PIN.test(String(v))) return v
  }
}

/** Epoch milliseconds moved on by whole seconds until their text holds no demo PIN. */
export function timestampWithoutPin(ms: number): number {
  while (LOOKS_LIKE_A_PIN.test(String(ms))) ms += 1000
  return ms
}

/** The local date-time `days` before `from` at that time of day. */
export function dayAt(from: Date, days: number, hours: number, minutes: number, seconds = 0): Date {
  const d = new Date(from)
  d.setDate(d.getDate() - days)
  d.setHours(hours, minutes, seconds, 0)
  return d
}

/** The staff who claim payments: the cashier at the till, the manager and the administrator at the paybill. */
const CLAIMERS: Record<number, number[]> = { [TILL]: [3, 3, 2], [PAYBILL]: [1, 2] }

/** Every demo payment of the till and the paybill, oldest first, with ids in that order. */
export function demoTransactions(madeAt: Date): PaymentTransaction[] {
  const rand = randomSequence(4500)
  const pick = <T>(list: readonly T[]): T => list[Math.floor(rand() * list.length)]
  const int = (from: number, to: number) => from + Math.floor(rand() * (to - from + 1))
  const phone = () => withoutPin(() => `07${String(int(0, 99_999_999)).padStart(8, '0')}`)
  const reference = () => withoutPin(() => 'S' + Array.from({ length: 9 }, () => pick([...REFERENCE_CHARS])).join(''))
  const made = formatDateTime(madeAt)

  const out: PaymentTransaction[] = []
  for (let days = HISTORY_DAYS - 1; days >= 0; days--) {
    const today: PaymentTransaction[] = []
    for (const provider of [TILL, PAYBILL]) {
      const count = provider === TILL ? int(3, 6) : int(1, 3)
      for (let i = 0; i < count; i++) today.push(payment(provider, days))
    }
    // The paybill goes to the bank every Monday morning.
    if (dayAt(madeAt, days, 8, 0).getDay() === 1) today.push(settlement(days))
    today.sort((a, b) => (a.created < b.created ? -1 : a.created > b.created ? 1 : 0))
    // Nothing happens after the company was made.
    out.push(...today.filter((t) => t.created <= made && transactionTime(t) <= made))
  }
  out.forEach((t, i) => (t.id = i + 1))
  return out

  function payment(provider: number, days: number): PaymentTransaction {
    const till = provider === TILL
    const created = dayAt(madeAt, days, int(7, 21), int(0, 59), int(0, 59))
    // Shopping is mostly small; rent and water run larger.
    const amount = withoutPin(() => Math.max(50, Math.min(25_000, Math.round((till ? 50 + rand() ** 2.4 * 12_000 : 500 + rand() ** 0.8 * 24_500) / 10) * 10)))
    const t = Object.assign(new PaymentTransaction(), {
      provider,
      mode: PaymentMode.PAYMENT_MODE_CREDIT,
      subtype: till ? MpesaSubtype.MPESA_TILL : MpesaSubtype.MPESA_PAYBILL,
      bid: till ? 2 : 3,
      amount,
      name: `${pick(FIRST)} ${pick(LAST)}`,
      phone: phone(),
      reference: reference(),
      till: till ? '5123456' : '',
      paybill: till ? '' : '400200',
      account: till ? '' : pick(UNITS),
      kid: rand() < 0.3 ? withoutPin(() => String(int(20_000_000, 39_999_999))) : '',
    })
    const roll = rand()
    // Only the last days still have payments waiting.
    if (days <= 2 && roll < 0.2) {
      Object.assign(t, { status: PaymentStatus.PAYMENT_PENDING, created: formatDateTime(created) })
    } else if (roll > 0.94) {
      Object.assign(t, { status: PaymentStatus.PAYMENT_FAILED, created: formatDateTime(created), processed: formatDateTime(new Date(created.getTime() + 40_000)), remarks: pick(FAILURES) })
    } else if (roll > 0.89) {
      Object.assign(t, { status: PaymentStatus.PAYMENT_CANCELLED, created: formatDateTime(created), cancelled: formatDateTime(new Date(created.getTime() + 300_000)), remarks: 'Cancelled at the counter.' })
    } else {
      // A late evening payment may be confirmed only the next morning.
      const overnight = !till && rand() < 0.25
      const start = overnight ? dayAt(madeAt, days, 23, int(0, 59), int(0, 59)) : created
      const done = overnight ? dayAt(madeAt, days - 1, int(6, 8), int(0, 59), int(0, 59)) : new Date(start.getTime() + int(2, 50) * 1000)
      Object.assign(t, {
        status: PaymentStatus.PAYMENT_COMPLETED,
        created: formatDateTime(start),
        processed: formatDateTime(done),
        completed: formatDateTime(done),
      })
      if (rand() < 0.25) claim(t, done)
    }
    return t
  }

  function claim(t: PaymentTransaction, done: Date): void {
    const claims = new PaymentClaims()
    const who = pick(CLAIMERS[t.provider])
    // Now and then two people share a payment (two sales paid at once).
    const half = Math.round(t.amount / 2)
    const split = rand() < 0.2 && !LOOKS_LIKE_A_PIN.test(`${half} ${t.amount - half}`) ? half : t.amount
    const at = timestampWithoutPin(done.getTime() + int(1, 30) * 60_000)
    claims.claims.set(who, Object.assign(new PaymentClaim(), { uid: who, timestamp: at, total: split }))
    if (split !== t.amount) {
      const other = who === 2 ? 3 : 2
      claims.claims.set(other, Object.assign(new PaymentClaim(), { uid: other, timestamp: timestampWithoutPin(at + 120_000), total: t.amount - split }))
    }
    t.uid = who
    t.details = claims.toBytes()
  }

  function settlement(days: number): PaymentTransaction {
    const at = dayAt(madeAt, days, 9, 30)
    return Object.assign(new PaymentTransaction(), {
      provider: PAYBILL,
      status: PaymentStatus.PAYMENT_COMPLETED,
      mode: PaymentMode.PAYMENT_MODE_DEBIT,
      subtype: MpesaSubtype.MPESA_PAYBILL,
      bid: 3,
      uid: 1,
      amount: int(18, 25) * 1000,
      created: formatDateTime(at),
      processed: formatDateTime(at),
      completed: formatDateTime(new Date(at.getTime() + 60_000)),
      name: 'RIVERSIDE APARTMENTS',
      reference: reference(),
      paybill: '400200',
      account: '1107 2245 8890',
      remarks: 'Weekly settlement to the bank.',
    })
  }
}
