// What the system business receives of its own: the service's pushed
// metrics, the live sessions of the company and the SMS campaign result.
// Each metrics record writes and reads its typed-object fields in order;
// sessions are read only.
import { SFSObject, type SFSArray } from '../foundation/sfs/index'
import { readBool, readDouble, readInt, readLong, readText, type WireRecord } from '../foundation/records/wire'

export class SystemMetrics implements WireRecord {
  mid = 0
  mts = 0
  ramVss = 0
  bootTime = ''

  encode(): SFSObject {
    const o = new SFSObject()
    o.putLong('mid', this.mid)
    o.putLong('mts', this.mts)
    o.putLong('ramVss', this.ramVss)
    o.putUtfString('bootTime', this.bootTime)
    return o
  }

  decode(o: SFSObject): this {
    this.mid = readLong(o, 'mid')
    this.mts = readLong(o, 'mts')
    this.ramVss = readLong(o, 'ramVss')
    this.bootTime = readText(o, 'bootTime')
    return this
  }
}

export class ThreadMetrics implements WireRecord {
  tid = 0
  mid = 0
  mts = 0

  encode(): SFSObject {
    const o = new SFSObject()
    o.putLong('tid', this.tid)
    o.putLong('mid', this.mid)
    o.putLong('mts', this.mts)
    return o
  }

  decode(o: SFSObject): this {
    this.tid = readLong(o, 'tid')
    this.mid = readLong(o, 'mid')
    this.mts = readLong(o, 'mts')
    return this
  }
}

const POOL_CLASS_LONGS = ['chunkSize', 'totalAllocated', 'inUse', 'peakUsage', 'pooled', 'memoryUsed'] as const

export class BufferPoolClass implements WireRecord {
  classId = 0
  chunkSize = 0
  totalAllocated = 0
  inUse = 0
  peakUsage = 0
  pooled = 0
  memoryUsed = 0

  encode(): SFSObject {
    const o = new SFSObject()
    o.putInt('classId', this.classId)
    for (const k of POOL_CLASS_LONGS) o.putLong(k, this[k])
    return o
  }

  decode(o: SFSObject): this {
    this.classId = readInt(o, 'classId')
    for (const k of POOL_CLASS_LONGS) this[k] = readLong(o, k)
    return this
  }
}

export class BufferPoolMetrics implements WireRecord {
  arenaSize = 0
  arenaUsed = 0
  arenaUtilization = 0
  totalSystemBytes = 0
  totalActiveBytes = 0
  totalPooledBytes = 0
  poolingEfficiency = 0
  /** By class id. */
  classes = new Map<number, BufferPoolClass>()

  encode(): SFSObject {
    const o = new SFSObject()
    o.putLong('arenaSize', this.arenaSize)
    o.putLong('arenaUsed', this.arenaUsed)
    o.putDouble('arenaUtilization', this.arenaUtilization)
    o.putLong('totalSystemBytes', this.totalSystemBytes)
    o.putLong('totalActiveBytes', this.totalActiveBytes)
    o.putLong('totalPooledBytes', this.totalPooledBytes)
    o.putDouble('poolingEfficiency', this.poolingEfficiency)
    const classes = new SFSObject()
    for (const [id, c] of this.classes) classes.putSFSObject(String(id), c.encode())
    o.putSFSObject('classes', classes)
    return o
  }

  decode(o: SFSObject): this {
    this.arenaSize = readLong(o, 'arenaSize')
    this.arenaUsed = readLong(o, 'arenaUsed')
    this.arenaUtilization = readDouble(o, 'arenaUtilization')
    this.totalSystemBytes = readLong(o, 'totalSystemBytes')
    this.totalActiveBytes = readLong(o, 'totalActiveBytes')
    this.totalPooledBytes = readLong(o, 'totalPooledBytes')
    this.poolingEfficiency = readDouble(o, 'poolingEfficiency')
    this.classes = new Map()
    const classes = o.getSFSObject('classes')
    for (const key of classes?.getKeysArray() ?? []) {
      const entry = classes!.getSFSObject(key)
      if (!entry) continue
      const c = new BufferPoolClass().decode(entry)
      this.classes.set(c.classId, c)
    }
    return this
  }
}

/** Thread id → its metrics, from the typed object keyed by thread id; keys that are not whole numbers are left out. */
export function decodeThreadMetrics(o: SFSObject | null): Map<number, ThreadMetrics> {
  const out = new Map<number, ThreadMetrics>()
  for (const key of o?.getKeysArray() ?? []) {
    const id = Number(key)
    const entry = o!.getSFSObject(key)
    if (!Number.isSafeInteger(id) || !entry) continue
    out.set(id, new ThreadMetrics().decode(entry))
  }
  return out
}

/** One open connection of the company, staff or portal customer. */
export interface LiveSession {
  id: number
  uid: number
  username: string
  level: number
  /** "portal" for customer sessions; anything else is a staff session. */
  kind: string
  ip: string
  remote: string
  userAgent: string
  os: string
  device: number
  version: string
  connected: string
  lastSeen: string
  portalAccountId: number
  portalKind: string
  portalBusiness: number
  portalLocalId: number
  portalBusinessName: string
  portalPhone: string
  isSelf: boolean
}

export const PORTAL_KIND = 'portal'

export function decodeLiveSession(o: SFSObject): LiveSession {
  return {
    id: readInt(o, 'id'),
    uid: readLong(o, 'uid'),
    username: readText(o, 'username'),
    level: readInt(o, 'level'),
    kind: readText(o, 'kind'),
    ip: readText(o, 'ip'),
    remote: readText(o, 'remote'),
    userAgent: readText(o, 'userAgent'),
    os: readText(o, 'os'),
    device: readInt(o, 'device'),
    version: readText(o, 'version'),
    connected: readText(o, 'connected'),
    lastSeen: readText(o, 'lastSeen'),
    portalAccountId: readLong(o, 'portalAccountId'),
    portalKind: readText(o, 'portalKind'),
    portalBusiness: readLong(o, 'portalBusiness'),
    portalLocalId: readLong(o, 'portalLocalId'),
    portalBusinessName: readText(o, 'portalBusinessName'),
    portalPhone: readText(o, 'portalPhone'),
    isSelf: readBool(o, 'isSelf'),
  }
}

/** The sessions of a reply or push ("sessions"); entries that are not objects are skipped. */
export function decodeLiveSessions(list: SFSArray | null): LiveSession[] {
  const out: LiveSession[] = []
  for (let i = 0; i < (list?.size() ?? 0); i++) {
    const entry = list!.getSFSObject(i)
    if (entry) out.push(decodeLiveSession(entry))
  }
  return out
}

/** The current SMS campaign as the manager page follows it. */
export interface CampaignResult {
  campaignId: number
  status: string
  total: number
  queued: number
  skipped: number
  sent: number
  delivered: number
  failed: number
  unknown: number
}
