// The generic record request and range requests of the stand-in. Both need
// a live staff session that may open the business; a change also needs the
// permissions of the page that edits the collection. A change is pushed as a
// `MESSAGE_STORE_SYNC` to every live session that may open that business,
// before the reply reaches the requester; range results go only to the
// requester, also before the reply, and include the older records that
// initialisation leaves out (the company's history).
import { SFSObject } from '../web/foundation/sfs/index'
import { MessageCode } from '../web/foundation/messageCodes'
import { DataRequest } from '../web/foundation/business/dataRequest'
import { StoreOp } from '../web/foundation/business/types'
import { ReplyError, type MessageService, type RequestContext } from './messageService'
import { BUSINESS_UNAVAILABLE, requireBusiness, requireSession } from './handshake'
import { boundReach, reachableRecords } from './boundReach'
import type { Collection, DemoCompany, DemoUser } from './company'
import { collectionsSeenBy, removeUpdate, syncPush, upsertUpdate } from './wire'
import { sessionMayOpen, type SessionTable } from './sessions'
import type { CollectionRule, CollectionRules, FollowingRecord, RecordChange } from './collectionRules'
import { syncChange } from './businessSync'
import { formatDateTime } from '../web/foundation/format/date'
import { checkTextLimits } from './limits'
import { holdsPermission, NOT_PERMITTED } from './permissions'

export const NOT_EDITABLE = 'These records cannot be changed here.'
export const NOTHING_TO_SAVE = 'Nothing to save.'
export const MISSING_ID = 'The record to change was not named.'
export const NOT_FOUND = 'That record no longer exists.'
export const UNSUPPORTED = 'That change is not supported.'
export const BAD_RANGE = 'The date range is not valid.'

function nextNumericId(records: Map<string, SFSObject>): number {
  let max = 0
  for (const k of records.keys()) {
    const n = Number(k)
    if (Number.isSafeInteger(n) && n > max) max = n
  }
  return max + 1
}

const DATE_TIME = /^\d{4}-\d{2}-\d{2}(?: \d{2}:\d{2}:\d{2}(?:\.\d{1,3})?)?$/

/** A record's date-time as comparable text (YYYY-MM-DD HH:MM:SS), whatever separator it uses. */
function comparableDate(text: string): string {
  return text.replace('T', ' ').slice(0, 19)
}

export function installStoreRequests(messages: MessageService, company: DemoCompany, sessions: SessionTable, rules: CollectionRules): void {
  /** The business a request may work on, with its module type. */
  function openBusiness(ctx: RequestContext): { id: number; type: number; user: DemoUser } {
    const user = requireBusiness(company, sessions, ctx)
    const id = ctx.businessId
    return { id, type: company.businesses.get(id)!.type, user }
  }

  const change = (businessId: number, update: SFSObject, keep: () => void) => syncChange(company, sessions, businessId, [update], keep)

  const heldRecords = (businessId: number) => (name: string): ReadonlyMap<string, SFSObject> => {
    const col = company.collectionsOf(businessId).get(name)
    return col?.kind === 'records' ? col.records : new Map()
  }

  /**
   * Keeps a change of a records collection after its rule's check, with the
   * records it moves in other collections, all in one push.
   */
  function changeRecords(businessId: number, rule: CollectionRule, name: string, key: string, item: SFSObject | null, col: Map<string, SFSObject>, held: () => void, uid: number): void {
    if (item) checkTextLimits(item)
    const pending: RecordChange = { businessId, uid, name, key, item, before: col.get(key), records: heldRecords(businessId) }
    rule.check?.(pending)
    const follows: FollowingRecord[] = rule.follows?.(pending) ?? []
    const byName = new Map<string, Map<string, SFSObject>>()
    for (const f of follows) {
      if (f.name === name) continue
      const m = byName.get(f.name) ?? new Map<string, SFSObject>()
      m.set(f.key, f.record)
      byName.set(f.name, m)
    }
    const main = item ? upsertUpdate(businessId, name, { kind: 'records', records: new Map([[key, item]]) }) : removeUpdate(businessId, name, [key])
    const updates = [main, ...[...byName].map(([n, recs]) => upsertUpdate(businessId, n, { kind: 'records', records: recs }))]
    syncChange(company, sessions, businessId, updates, () => {
      if (item) col.set(key, item)
      else col.delete(key)
      held()
      const collections = company.collectionsOf(businessId)
      for (const [n, recs] of byName) {
        const target = collections.get(n)
        if (target?.kind === 'records') for (const [k, r] of recs) target.records.set(k, r)
        else collections.set(n, { kind: 'records', records: new Map(recs) })
      }
    })
  }

  messages.handle(MessageCode.MESSAGE_STORE_CRUD_REQUEST, (req, ctx) => {
    const business = openBusiness(ctx)
    const command = req.getInt('command') ?? 0
    const name = req.getUtfString('key') ?? ''
    const rule = rules.get(business.type, name)
    if (!rule?.crud) throw new ReplyError(NOT_EDITABLE)
    // The same rights as the page that edits these records, so a request sent by hand gains nothing.
    for (const permission of rules.editPermissionsOf(business.type, name)) {
      if (!holdsPermission(company, business.user.id, business.id, permission)) throw new ReplyError(NOT_PERMITTED)
    }
    const keyField = rule.keyField ?? 'id'
    const collections = company.collectionsOf(business.id)
    const col: Collection = collections.get(name) ?? { kind: 'records', records: new Map() }
    const held = () => collections.set(name, col)

    if (command === StoreOp.STORE_UPSERT) {
      const item = req.getSFSObject('item')
      if (!item) throw new ReplyError(NOTHING_TO_SAVE)
      if (col.kind === 'dict') {
        checkTextLimits(item)
        change(business.id, upsertUpdate(business.id, name, { kind: 'dict', record: item }), () => {
          col.record = item
          held()
        })
        return undefined
      }
      let key: string
      if (rule.textKeys) {
        key = item.getUtfString(keyField) ?? ''
        if (key === '') throw new ReplyError(MISSING_ID)
      } else {
        const id = item.getLong(keyField) ?? 0
        if (!Number.isSafeInteger(id) || id < 0) throw new ReplyError(MISSING_ID)
        // Id 0 asks for a new record; the service gives it the next id.
        key = String(id > 0 ? id : nextNumericId(col.records))
        if (id === 0) item.putLong(keyField, Number(key))
      }
      if (!col.records.has(key) && item.containsKey('created') && (item.getUtfString('created') ?? '') === '') {
        item.putUtfString('created', formatDateTime(new Date()))
      }
      changeRecords(business.id, rule, name, key, item, col.records, held, business.user.id)
      const reply = new SFSObject()
      if (rule.textKeys) reply.putUtfString('id', key)
      else reply.putLong('id', Number(key))
      return reply
    }

    if (command === StoreOp.STORE_REMOVE) {
      if (col.kind === 'dict') {
        change(business.id, removeUpdate(business.id, name, []), () => {
          col.record = new SFSObject()
        })
        return undefined
      }
      let key: string | null
      if (rule.textKeys) key = req.containsKey('idString') ? (req.getUtfString('idString') ?? '') : null
      else {
        const id = req.containsKey('idLong') ? req.getLong('idLong') : null
        key = id !== null && Number.isSafeInteger(id) ? String(id) : null
      }
      if (key === null || key === '') throw new ReplyError(MISSING_ID)
      if (!col.records.has(key)) throw new ReplyError(NOT_FOUND)
      changeRecords(business.id, rule, name, key, null, col.records, () => {}, business.user.id)
      return undefined
    }

    throw new ReplyError(UNSUPPORTED)
  })

  /**
   * The business a range request reads, and for a session bound elsewhere
   * the methods it reaches there: such a request must name only those
   * methods' transactions.
   */
  function rangeBusiness(ctx: RequestContext, request: DataRequest): { id: number; type: number; user: DemoUser; reach: ReadonlySet<number> | null } {
    const { user, session } = requireSession(company, sessions, ctx)
    const id = ctx.businessId
    if (sessionMayOpen(company, user, session, id)) return { id, type: company.businesses.get(id)!.type, user, reach: null }
    const reach = boundReach(company, user, session, id)
    const asked = request.keys.every((k) => k === 'transactions') && request.filters.length > 0 && request.filters.every((f) => reach?.has(f))
    if (!reach || !asked) throw new ReplyError(BUSINESS_UNAVAILABLE)
    return { id, type: company.businesses.get(id)!.type, user, reach }
  }

  messages.handle(MessageCode.MESSAGE_STORE_DATA_REQUEST, (req, ctx) => {
    requireSession(company, sessions, ctx)
    const o = req.getSFSObject('request')
    if (!o) throw new ReplyError(BAD_RANGE)
    const request = new DataRequest().decode(o)
    const business = rangeBusiness(ctx, request)
    for (const bound of [request.startDate, request.endDate]) {
      if (bound !== '' && !DATE_TIME.test(bound)) throw new ReplyError(BAD_RANGE)
    }
    const start = request.startDate === '' ? '' : comparableDate(request.startDate)
    // An end given as a day alone covers that whole day.
    const end = request.endDate === '' ? '' : request.endDate.length === 10 ? `${request.endDate} 23:59:59` : comparableDate(request.endDate)
    const held = new Set(request.existingKeys.map(String))
    const filters = new Set(request.filters)

    const seen = collectionsSeenBy(company, business.id, business.user)
    const updates: SFSObject[] = []
    for (const name of new Set(request.keys)) {
      const col = seen.get(name)
      const live = col?.kind === 'records' ? col.records : undefined
      const older = company.history.get(business.id)?.get(name)
      if (!live && !older) continue
      const rule = rules.get(business.type, name) ?? {}
      const dateField = rule.dateField ?? 'created'
      const dateOf = rule.dateOf ?? ((rec: SFSObject) => rec.getUtfString(dateField) ?? '')
      const useFilters = rule.filterField !== undefined && filters.size > 0 && !filters.has(0)
      const candidates = [...(live ?? []), ...[...(older ?? [])].filter(([key]) => !live?.has(key))]
      let picked = candidates.filter(([key, rec]) => {
        if (held.has(key)) return false
        if (useFilters && !filters.has(rec.getLong(rule.filterField!) ?? NaN)) return false
        const when = comparableDate(dateOf(rec))
        if (start !== '' && when < start) return false
        if (end !== '' && when > end) return false
        return true
      })
      if (!rule.textKeys) {
        picked.sort((a, b) => Number(a[0]) - Number(b[0]))
        if (request.lastId > 0) picked = picked.filter(([key]) => Number(key) > request.lastId)
      }
      if (request.pageSize > 0) picked = picked.slice(0, request.pageSize)
      const records = business.reach ? reachableRecords(name, picked, business.reach) : new Map(picked)
      if (records.size > 0) updates.push(upsertUpdate(business.id, name, { kind: 'records', records }))
    }
    if (updates.length > 0) ctx.push(syncPush(MessageCode.MESSAGE_STORE_SYNC, business.id, updates))
    return undefined
  })
}
