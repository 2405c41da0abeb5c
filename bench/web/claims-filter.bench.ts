// The claims page after a search keystroke: re-filtering and summarising
// 10,000 claimed payments (whose claims the page decoded once, when the
// window's list changed), against one pass that only decodes their claim
// bytes, measured in the same run. Prints the ratio; the target is within
// 2×. Run: npx tsx bench/web/claims-filter.bench.ts
import { PaymentClaim, PaymentClaims, PaymentTransaction } from '../../web/payments/records'
import { claimRows, claimSummary, decodePaymentClaims, filterClaimRows, type ClaimFilters } from '../../web/payments/claims/claims'

const N = 10_000
const ROUNDS = 31
const NAMES = ['WANJIRU KAMAU', 'OTIENO OUMA', 'ACHIENG ATIENO', 'KIPROP KIPTOO', 'NJERI WAMBUI', 'MWANGI KARIUKI', 'CHEBET JEPTOO', 'MUTUA MUSYOKA']
const USERS = new Map([[1, 'Wanjiku Admin'], [2, 'Otieno Manager'], [3, 'Akinyi Cashier']])
const pad = (n: number) => String(n).padStart(2, '0')

function payments(): PaymentTransaction[] {
  return Array.from({ length: N }, (_, i) => {
    const amount = 100 + ((i * 37) % 9_900)
    const claims = new PaymentClaims()
    const who = 1 + (i % 3)
    const part = i % 4 === 0 ? Math.round(amount / 2) : amount
    claims.claims.set(who, Object.assign(new PaymentClaim(), { uid: who, timestamp: 1_773_000_000_000 + i * 1000, total: part }))
    if (part !== amount) claims.claims.set(who === 3 ? 1 : who + 1, Object.assign(new PaymentClaim(), { uid: who === 3 ? 1 : who + 1, timestamp: 1_773_000_000_000 + i * 1000, total: (amount - part) / 2 }))
    const processed = `2026-03-${pad(1 + (i % 14))} ${pad(i % 24)}:${pad(i % 60)}:00`
    return Object.assign(new PaymentTransaction(), {
      id: i + 1, provider: 2, status: 100, amount, processed, completed: processed,
      name: NAMES[i % NAMES.length], phone: `07${String(10_000_000 + i * 7).slice(-8)}`, reference: `S${(i * 7919).toString(36).toUpperCase().padStart(9, 'Q')}`,
      details: claims.toBytes(),
    })
  })
}

const median = (x: number[]) => [...x].sort((p, q) => p - q)[Math.floor(x.length / 2)]

const list = payments()
const rows = claimRows(list, 3, USERS)
const filters: ClaimFilters = { search: 'wa', claim: 'all', user: 'all' }

function decodeOnly(): number {
  let n = 0
  for (const t of list) n += decodePaymentClaims(t.details)?.claims.size ?? 0
  return n
}
function keystroke(): number {
  const kept = filterClaimRows(rows, filters)
  return claimSummary(kept, filters.user).withClaims
}

function measure(rounds: number): [number, number] {
  const base: number[] = []
  const full: number[] = []
  for (let r = 0; r < rounds; r++) {
    const runBase = () => {
      const t0 = performance.now()
      if (decodeOnly() === 0) throw new Error('nothing decoded')
      base.push(performance.now() - t0)
    }
    const runFull = () => {
      const t0 = performance.now()
      if (keystroke() === 0) throw new Error('nothing kept')
      full.push(performance.now() - t0)
    }
    // Alternate the order so that a busy machine slows both alike.
    if (r % 2 === 0) {
      runBase()
      runFull()
    } else {
      runFull()
      runBase()
    }
  }
  return [median(base), median(full)]
}

measure(5) // warm-up
const [base, full] = measure(ROUNDS)
console.log(`claims page, ${N} claimed payments, search "${filters.search}" (${filterClaimRows(rows, filters).length} kept):`)
console.log(`  decoding every claim once:          ${base.toFixed(2)} ms (median of ${ROUNDS})`)
console.log(`  re-filter and summary per keystroke: ${full.toFixed(2)} ms (median of ${ROUNDS})`)
console.log(`  ratio: ${(full / base).toFixed(2)}× (target within 2×)`)
