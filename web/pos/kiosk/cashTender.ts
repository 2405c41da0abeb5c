// The cash tender's arithmetic: what the customer handed over, how much of
// it goes to the bill and the change to give, each rounded to the cent.
// The panel computes only; the host records the payment and the drawer tally.
import { roundToCentsPlusEpsilon } from '../../foundation/format/money'

/** The typed amount as a number: empty or unreadable counts as 0. */
export function typedAmount(text: string | number | null | undefined): number {
  if (typeof text === 'number') return Number.isFinite(text) ? text : 0
  const t = (text ?? '').trim()
  if (t === '') return 0
  const n = Number(t)
  return Number.isFinite(n) ? n : 0
}

export interface CashTender {
  received: number
  due: number
  applied: number
  change: number
  canApply: boolean
}

export function cashTender(typed: string | number | null | undefined, dueProp: number | null | undefined): CashTender {
  const received = Math.max(0, roundToCentsPlusEpsilon(typedAmount(typed)))
  const due = Math.max(0, roundToCentsPlusEpsilon(typeof dueProp === 'number' && Number.isFinite(dueProp) ? dueProp : 0))
  const applied = Math.min(received, due)
  const change = Math.max(0, roundToCentsPlusEpsilon(received - applied))
  return { received, due, applied, change, canApply: received > 0 && due > 0 }
}

export const DEFAULT_QUICK_AMOUNTS = [100, 200, 500, 1000] as const
