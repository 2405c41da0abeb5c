// A tenant's penalties on the profile: every status, newest first, a page of
// them at a time; deleting and restoring send a changed copy, so the held
// penalty changes only when the service pushes it back. Sums add cents.
import { PenaltyStatus, TenantPenalty } from '../records'
import { fromCents, toCentsHalfAwayFromZero } from '../../foundation/format/money'
import { pageOf, pageWindow } from '../../foundation/format/paging'

/** The editor's names; the list keeps the service's "Noise complaint Fine". */
export const EDITOR_CATEGORIES = ['Late Payment Fee', 'Noise Complaint Fine', 'Damage Fine', 'General Fine'] as const
export const SHOW_OPTIONS = ['5', '15', '30', 'All'] as const
export type ShowOption = (typeof SHOW_OPTIONS)[number]

export function tenantPenalties(tenantId: number, penalties: Iterable<TenantPenalty>): TenantPenalty[] {
  const out: TenantPenalty[] = []
  for (const p of penalties) if (p.uid === tenantId) out.push(p)
  return out.sort((a, b) => b.id - a.id)
}

export function penaltyPage(list: readonly TenantPenalty[], show: ShowOption, page: number) {
  const size = show === 'All' ? Math.max(1, list.length) : Number(show)
  const { pages, page: p, first, last } = pageWindow(list.length, page, size)
  return { rows: pageOf(list, p, size), page: p, pages, first, last }
}

/** A copy with another status, for the generic update. */
export function withStatus(p: TenantPenalty, status: number): TenantPenalty {
  return Object.assign(new TenantPenalty().decode(p.encode()), { status })
}

export const isDeleted = (p: TenantPenalty): boolean => p.status === PenaltyStatus.DELETED

/** The active penalties' sum, added in cents. */
export function activePenaltySum(list: Iterable<TenantPenalty>): number {
  let cents = 0
  for (const p of list) if (p.status === PenaltyStatus.ACTIVE) cents += toCentsHalfAwayFromZero(p.amount)
  return fromCents(cents)
}

/** A new penalty of the tenant, active. */
export const newPenaltyFor = (tenantId: number): TenantPenalty => Object.assign(new TenantPenalty(), { uid: tenantId, status: PenaltyStatus.ACTIVE })

/** Save waits for an amount of at least a cent. */
export const canSavePenalty = (p: TenantPenalty | null): boolean => p !== null && toCentsHalfAwayFromZero(Number(p.amount)) >= 1
