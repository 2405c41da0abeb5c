// What a session bound to one business may reach of the payments business:
// the payment methods that business takes money on (its paybills) and the
// transactions recorded on them, so that a cashier can read and claim the
// payments made to the shop's own till. Nothing else of the payments business
// (other methods, their configuration, pending requests, phones, messages)
// reaches such a session, and the only requests it may make there are the
// ones an area names as reachable, for one of those methods.
import { SFSObject } from '../web/foundation/sfs/index'
import { StoreOp } from '../web/foundation/business/types'
import type { DemoCompany, DemoUser } from './company'
import { sessionMayOpen, type StaffSession } from './sessions'

/** The collections of the payments business a bound session is sent, each kept to its methods. */
const REACHABLE = new Set(['categories', 'providerModels', 'transactions'])

/** The ids of a business's `paybillProviders` text ("1,2,4"); anything that is not a positive id is left out. */
export function paybillMethods(text: string): Set<number> {
  const ids = new Set<number>()
  for (const part of text.split(',')) {
    const t = part.trim()
    if (!/^\d+$/.test(t)) continue
    const n = Number(t)
    if (Number.isSafeInteger(n) && n > 0) ids.add(n)
  }
  return ids
}

/**
 * The payment methods of `businessId` that the session reaches without
 * opening that business: set only for the payments business, a session bound
 * to a business of its own (the session's, else the user's), and that
 * business's paybill methods; null otherwise (also when the session opens the
 * business fully).
 */
export function boundReach(company: DemoCompany, user: DemoUser, session: StaffSession, businessId: number): ReadonlySet<number> | null {
  if (businessId === 0 || businessId !== company.paymentBusinessId || !company.businesses.has(businessId)) return null
  if (sessionMayOpen(company, user, session, businessId)) return null
  const home = session.businessId !== 0 ? session.businessId : user.businessId
  if (home === 0 || !sessionMayOpen(company, user, session, home)) return null
  const methods = paybillMethods(company.businesses.get(home)?.paybillProviders ?? '')
  return methods.size > 0 ? methods : null
}

/** Whether one record of a reachable collection belongs to the reached methods. */
function reachableRecord(name: string, key: string, record: SFSObject, methods: ReadonlySet<number>): boolean {
  if (name === 'categories') return true
  if (name === 'providerModels') return methods.has(Number(key))
  if (name === 'transactions') return methods.has(record.getLong('provider') ?? Number.NaN)
  return false
}

/** The records of one collection that the reached methods keep. */
export function reachableRecords(name: string, records: Iterable<[string, SFSObject]>, methods: ReadonlySet<number>): Map<string, SFSObject> {
  const kept = new Map<string, SFSObject>()
  if (!REACHABLE.has(name)) return kept
  for (const [key, record] of records) if (reachableRecord(name, key, record, methods)) kept.set(key, record)
  return kept
}

/**
 * The updates of a store push cut down to what the reached methods keep:
 * upserts keep their reachable records; removals of reachable collections
 * pass by key (a key says nothing the session did not hold); updates of any
 * other collection go.
 */
export function reachableUpdates(updates: readonly SFSObject[], methods: ReadonlySet<number>): SFSObject[] {
  const kept: SFSObject[] = []
  for (const u of updates) {
    const name = u.getUtfString('k') ?? ''
    if (!REACHABLE.has(name)) continue
    if (u.getInt('o') !== StoreOp.STORE_UPSERT) {
      kept.push(u)
      continue
    }
    const p = u.getSFSObject('p')
    if (!p) continue
    const records: [string, SFSObject][] = []
    for (const key of p.getKeysArray()) {
      const r = p.getSFSObject(key)
      if (r) records.push([key, r])
    }
    const mine = reachableRecords(name, records, methods)
    if (mine.size === 0) continue
    const out = new SFSObject()
    for (const key of u.getKeysArray()) if (key !== 'p') out.putEntry(key, u.getEntry(key)!)
    const payload = new SFSObject()
    for (const [key, r] of mine) payload.putSFSObject(key, r)
    out.putSFSObject('p', payload)
    kept.push(out)
  }
  return kept
}
