// How an area of the suite plugs into the stand-in. Each area has a folder
// peer/areas/<area>/ whose index.ts exports one install function calling
// `installArea` once with everything the area adds (see
// peer/areas/payments/index.ts):
//
//   installArea(peer, {
//     moduleType: ModuleType.SUITE_USER_PAYMENTS,
//     seed: seedPayments,                                  // fills each business of that type
//     collections: { transactions: { filterField: 'provider' } },  // for range requests (and generic edits)
//     requests: { [MessageCode.X]: handleX },             // by message code
//   })
//
// A request handler runs only for a live staff session that may open the
// request's business, and only when that business is of the area's type:
// the check is made here, once. Handlers change records through `ctx.save`
// and `ctx.remove`, which push the change to every session of the business
// before the reply, and refuse with `ReplyError(TEXT)`, the texts exported by
// the area module.
import type { SFSObject } from '../../web/foundation/sfs/index'
import { messageCodeName } from '../../web/foundation/messageCodes'
import type { Collection, DemoBusiness, DemoCompany, DemoUser } from '../company'
import type { CollectionRule, CollectionRules } from '../collectionRules'
import { ReplyError, type HandlerResult, type MessageService, type RequestContext } from '../messageService'
import { sessionMayOpen, type SessionTable } from '../sessions'
import type { SignInLimits } from '../signIn'
import type { UploadStore } from '../uploads'
import { BUSINESS_UNAVAILABLE, requireSession } from '../handshake'
import { boundReach } from '../boundReach'
import { syncChange } from '../businessSync'
import { removeUpdate, upsertUpdate } from '../wire'
import { checkTextLimits } from '../limits'

export const NOT_FOR_THIS_BUSINESS = 'This request is not available for this business.'

/** What an area works with; a started stand-in is one. */
export interface AreaHost {
  messages: MessageService
  company: DemoCompany
  sessions: SessionTable
  collectionRules: CollectionRules
  /** The sign-in limits, which other requests that check a PIN count against too. */
  signInLimiter: SignInLimits
  /** Uploaded images, for areas that seed pictures. */
  uploads?: UploadStore
  /** The HTTPS origin the stand-in serves its files from, once it listens. */
  mediaOrigin?: () => string
}

/** A request of an area, from a session that may open its business. */
export interface AreaRequest extends RequestContext {
  user: DemoUser
  business: DemoBusiness
  /** The records of a collection of the business (created empty on first use). */
  records(name: string): Map<string, SFSObject>
  /** Stores records under their keys and pushes them to every session of the business, before the reply. */
  save(name: string, entries: Iterable<[string | number, SFSObject]>): void
  /** Removes records by key and pushes the removal; keys not held are left out. Returns the keys removed. */
  remove(name: string, keys: Iterable<string | number>): string[]
}

export type AreaHandler = (request: SFSObject, ctx: AreaRequest) => HandlerResult | Promise<HandlerResult>

export interface AreaSpec {
  /** The module type of the businesses the area serves. */
  moduleType: number
  /** Fills a business of this type that has no collections yet (the demo data every fresh stand-in starts with). */
  seed?: (business: DemoBusiness, company: DemoCompany) => void
  /** Rules of the area's collections: what range requests select and how, whether generic edits may change them. */
  collections?: Record<string, CollectionRule>
  /** Request handlers by message code. */
  requests?: Record<number, AreaHandler>
  /**
   * The requests a session bound to another business may also make here, by
   * message code: each says whether the request stays within the payment
   * methods that session reaches (peer/boundReach.ts).
   */
  reachable?: Record<number, (request: SFSObject, methods: ReadonlySet<number>) => boolean>
}

// The areas' handlers of each stand-in, by message code and module type: two
// areas may answer the same code for businesses of their own types.
const handlersOf = new WeakMap<MessageService, Map<number, Map<number, Reachable>>>()

export function installArea(host: AreaHost, spec: AreaSpec): void {
  const { company } = host
  if (spec.seed) {
    for (const b of company.businesses.values()) {
      if (b.type === spec.moduleType && (company.collections.get(b.id)?.size ?? 0) === 0) spec.seed(b, company)
    }
  }
  for (const [name, rule] of Object.entries(spec.collections ?? {})) host.collectionRules.set(spec.moduleType, name, rule)

  let byCode = handlersOf.get(host.messages)
  if (!byCode) {
    byCode = new Map()
    handlersOf.set(host.messages, byCode)
  }
  for (const [codeText, handler] of Object.entries(spec.requests ?? {})) {
    const code = Number(codeText)
    let byType = byCode.get(code)
    if (!byType) {
      const types = new Map<number, Reachable>()
      byType = types
      host.messages.handle(code, (req, ctx) => dispatch(host, types, req, ctx))
    }
    if (byType.has(spec.moduleType)) throw new Error(`two areas answer ${messageCodeName(code) ?? code} for module type ${spec.moduleType}`)
    const within = spec.reachable?.[code]
    byType.set(spec.moduleType, { handler, within })
    byCode.set(code, byType)
  }
}

/** An area's handler of one code, and whether a bound session's request stays within what it reaches. */
interface Reachable {
  handler: AreaHandler
  within?: (request: SFSObject, methods: ReadonlySet<number>) => boolean
}

function dispatch(host: AreaHost, byType: Map<number, Reachable>, req: SFSObject, ctx: RequestContext) {
  const { company, sessions } = host
  const { user, session } = requireSession(company, sessions, ctx)
  if (!sessionMayOpen(company, user, session, ctx.businessId)) {
    // A session bound elsewhere: only a request its area names, within the methods it reaches.
    const reach = boundReach(company, user, session, ctx.businessId)
    const within = reach ? byType.get(company.businesses.get(ctx.businessId)!.type)?.within : undefined
    if (!reach || !within || !within(req, reach)) throw new ReplyError(BUSINESS_UNAVAILABLE)
  }
  const business = company.businesses.get(ctx.businessId)!
  const handler = byType.get(business.type)?.handler
  if (!handler) throw new ReplyError(NOT_FOR_THIS_BUSINESS)

  const collections = company.collectionsOf(business.id)
  const records = (name: string): Map<string, SFSObject> => {
    const col: Collection | undefined = collections.get(name)
    if (col?.kind === 'records') return col.records
    if (col) throw new Error(`${name} is a one-record collection`)
    const fresh = new Map<string, SFSObject>()
    collections.set(name, { kind: 'records', records: fresh })
    return fresh
  }
  const area: AreaRequest = {
    ...ctx,
    user,
    business,
    records,
    save(name, entries) {
      const changed = new Map([...entries].map(([k, v]): [string, SFSObject] => [String(k), v]))
      if (changed.size === 0) return
      for (const record of changed.values()) checkTextLimits(record)
      syncChange(company, sessions, business.id, [upsertUpdate(business.id, name, { kind: 'records', records: changed })], () => {
        const held = records(name)
        for (const [k, v] of changed) held.set(k, v)
      })
    },
    remove(name, keys) {
      const held = records(name)
      const gone = [...new Set([...keys].map(String))].filter((k) => held.has(k))
      if (gone.length === 0) return gone
      syncChange(company, sessions, business.id, [removeUpdate(business.id, name, gone)], () => {
        for (const k of gone) held.delete(k)
      })
      return gone
    },
  }
  return handler(req, area)
}
