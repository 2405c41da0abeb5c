// The generic record request and range requests of the stand-in. Both need
// a live staff session that may open the business. A change is pushed as a
// `MESSAGE_STORE_SYNC` to every live session that may open that business,
// before the reply reaches the requester; range results go only to the
// requester, also before the reply.
import { SFSObject } from '../web/foundation/sfs/index'
import { MessageCode } from '../web/foundation/messageCodes'
import { DataRequest } from '../web/foundation/business/dataRequest'
import { StoreOp } from '../web/foundation/business/types'
import { ReplyError, type MessageService, type RequestContext } from './messageService'
import { requireBusiness, sessionMayOpen } from './handshake'
import type { Collection, DemoCompany } from './company'
import { removeUpdate, syncPush, upsertUpdate } from './wire'
import type { SessionTable } from './sessions'

export const NOT_EDITABLE = 'These records cannot be changed here.'
export const NOTHING_TO_SAVE = 'Nothing to save.'
export const MISSING_ID = 'The record to change was not named.'
export const NOT_FOUND = 'That record no longer exists.'
export const UNSUPPORTED = 'That change is not supported.'
export const BAD_RANGE = 'The date range is not valid.'

/** How the stand-in treats one collection of one module type. */
export interface CollectionRule {
  /** The generic record request may upsert and remove its records. */
  crud?: boolean
  /** Records keyed by number (the default) or by text. */
  textKeys?: boolean
  /** Field holding the record's key; "id" by default. */
  keyField?: string
  /** Date-time field that range requests select by; "created" by default. */
  dateField?: string
  /** Field that a range request's `filters` match (ids); without one, filters are ignored. */
  filterField?: string
}

/**
 * Collections by module type and name. Generic changes are allowed only
 * where a rule says so: everything else (staff users, permissions, payment
 * providers) has its own request with its own checks. Areas add their rules
 * as they are built.
 */
export const collectionRules = new Map<string, CollectionRule>([
  ['1:smsTemplates', { crud: true }],
  ['1:unitTypes', { crud: true }],
  ['1:unitRents', { crud: true }],
  ['1:penalties', { crud: true }],
  ['5:smsTemplates', { crud: true }],
  ['5:utilityCustomerPayments', { crud: true }],
  ['6:categories', { crud: true }],
  ['6:suppliers', { crud: true }],
  ['6:supplierPayments', { crud: true }],
  ['6:customerDeposits', { crud: true }],
  ['8:washServices', { crud: true }],
  ['8:washWashers', { crud: true }],
])

export function ruleFor(moduleType: number, name: string): CollectionRule | undefined {
  return collectionRules.get(`${moduleType}:${name}`)
}

const pad2 = (n: number) => String(n).padStart(2, '0')
function localNow(d = new Date()): string {
  return `${d.getFullYear()}-${pad2(d.getMonth() + 1)}-${pad2(d.getDate())} ${pad2(d.getHours())}:${pad2(d.getMinutes())}:${pad2(d.getSeconds())}`
}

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

export function installStoreRequests(messages: MessageService, company: DemoCompany, sessions: SessionTable): void {
  /** The business a request may work on, with its module type. */
  function openBusiness(ctx: RequestContext): { id: number; type: number } {
    requireBusiness(company, sessions, ctx)
    const id = ctx.businessId
    return { id, type: company.businesses.get(id)!.type }
  }

  /** Sends a sync push to every live session that may open the business. */
  function pushToBusiness(businessId: number, message: SFSObject): void {
    for (const { conn, session } of sessions.liveSessions()) {
      if (session.companyCode !== company.code) continue
      const user = company.users.get(session.uid)
      if (user && sessionMayOpen(company, user, session, businessId)) conn.send(message)
    }
  }

  messages.handle(MessageCode.MESSAGE_STORE_CRUD_REQUEST, (req, ctx) => {
    const business = openBusiness(ctx)
    const command = req.getInt('command') ?? 0
    const name = req.getUtfString('key') ?? ''
    const rule = ruleFor(business.type, name)
    if (!rule?.crud) throw new ReplyError(NOT_EDITABLE)
    const keyField = rule.keyField ?? 'id'
    const collections = company.collectionsOf(business.id)
    let col: Collection | undefined = collections.get(name)
    if (!col) {
      col = { kind: 'records', records: new Map() }
      collections.set(name, col)
    }

    if (command === StoreOp.STORE_UPSERT) {
      const item = req.getSFSObject('item')
      if (!item) throw new ReplyError(NOTHING_TO_SAVE)
      if (col.kind === 'dict') {
        col.record = item
        pushToBusiness(business.id, syncPush(MessageCode.MESSAGE_STORE_SYNC, business.id, [upsertUpdate(business.id, name, col)]))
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
        item.putUtfString('created', localNow())
      }
      col.records.set(key, item)
      const one: Collection = { kind: 'records', records: new Map([[key, item]]) }
      pushToBusiness(business.id, syncPush(MessageCode.MESSAGE_STORE_SYNC, business.id, [upsertUpdate(business.id, name, one)]))
      const reply = new SFSObject()
      if (rule.textKeys) reply.putUtfString('id', key)
      else reply.putLong('id', Number(key))
      return reply
    }

    if (command === StoreOp.STORE_REMOVE) {
      if (col.kind === 'dict') {
        col.record = new SFSObject()
        pushToBusiness(business.id, syncPush(MessageCode.MESSAGE_STORE_SYNC, business.id, [removeUpdate(business.id, name, [])]))
        return undefined
      }
      let key: string | null
      if (rule.textKeys) key = req.containsKey('idString') ? (req.getUtfString('idString') ?? '') : null
      else {
        const id = req.containsKey('idLong') ? req.getLong('idLong') : null
        key = id !== null && Number.isSafeInteger(id) ? String(id) : null
      }
      if (key === null || key === '') throw new ReplyError(MISSING_ID)
      if (!col.records.delete(key)) throw new ReplyError(NOT_FOUND)
      pushToBusiness(business.id, syncPush(MessageCode.MESSAGE_STORE_SYNC, business.id, [removeUpdate(business.id, name, [key])]))
      return undefined
    }

    throw new ReplyError(UNSUPPORTED)
  })

  messages.handle(MessageCode.MESSAGE_STORE_DATA_REQUEST, (req, ctx) => {
    const business = openBusiness(ctx)
    const o = req.getSFSObject('request')
    if (!o) throw new ReplyError(BAD_RANGE)
    const request = new DataRequest().decode(o)
    for (const bound of [request.startDate, request.endDate]) {
      if (bound !== '' && !DATE_TIME.test(bound)) throw new ReplyError(BAD_RANGE)
    }
    const start = request.startDate === '' ? '' : comparableDate(request.startDate)
    // An end given as a day alone covers that whole day.
    const end = request.endDate === '' ? '' : request.endDate.length === 10 ? `${request.endDate} 23:59:59` : comparableDate(request.endDate)
    const held = new Set(request.existingKeys.map(String))
    const filters = new Set(request.filters)

    const updates: SFSObject[] = []
    for (const name of new Set(request.keys)) {
      const col = company.collectionsOf(business.id).get(name)
      if (!col || col.kind !== 'records') continue
      const rule = ruleFor(business.type, name) ?? {}
      const dateField = rule.dateField ?? 'created'
      const useFilters = rule.filterField !== undefined && filters.size > 0 && !filters.has(0)
      let picked = [...col.records].filter(([key, rec]) => {
        if (held.has(key)) return false
        if (useFilters && !filters.has(rec.getLong(rule.filterField!) ?? NaN)) return false
        const when = comparableDate(rec.getUtfString(dateField) ?? '')
        if (start !== '' && when < start) return false
        if (end !== '' && when > end) return false
        return true
      })
      if (!rule.textKeys) {
        picked.sort((a, b) => Number(a[0]) - Number(b[0]))
        if (request.lastId > 0) picked = picked.filter(([key]) => Number(key) > request.lastId)
      }
      if (request.pageSize > 0) picked = picked.slice(0, request.pageSize)
      if (picked.length > 0) updates.push(upsertUpdate(business.id, name, { kind: 'records', records: new Map(picked) }))
    }
    if (updates.length > 0) ctx.push(syncPush(MessageCode.MESSAGE_STORE_SYNC, business.id, updates))
    return undefined
  })
}
