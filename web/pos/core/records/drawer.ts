// The cash drawer of one selling session as the service computes it: the
// opening balance, every cash movement with the running balance after it,
// the totals, and the audit trail. All money is whole cents.
import { SFSArray, SFSObject } from '../../../foundation/sfs/index'
import { putTextField, readBool, readText, type WireRecord } from '../../../foundation/records/index'
import { readWhole } from './fields'

/** One cash movement: cash in is a credit, cash out a debit. */
export class DrawerEntry implements WireRecord {
  id = 0
  day = ''
  session = 0
  created = ''
  credit = 0
  debit = 0
  note = ''
  uid = 0
  username = ''
  /** The controller opened the drawer; the entry is recorded either way. */
  kickOk = false
  /** Empty when the kick succeeded. */
  kickError = ''
  deleted = false
  deletedAt = ''
  deletedBy = 0
  deletedByName = ''
  /** Balance after this entry. */
  running = 0
  runningSet = false

  encode(): SFSObject {
    const o = new SFSObject()
    o.putLong('id', this.id)
    putTextField(o, 'day', this.day)
    o.putLong('session', this.session)
    putTextField(o, 'created', this.created)
    o.putLong('credit', this.credit)
    o.putLong('debit', this.debit)
    putTextField(o, 'note', this.note)
    o.putLong('uid', this.uid)
    putTextField(o, 'username', this.username)
    o.putBool('kickOk', this.kickOk)
    putTextField(o, 'kickError', this.kickError)
    o.putBool('deleted', this.deleted)
    putTextField(o, 'deletedAt', this.deletedAt)
    o.putLong('deletedBy', this.deletedBy)
    putTextField(o, 'deletedByName', this.deletedByName)
    o.putLong('running', this.running)
    o.putBool('runningSet', this.runningSet)
    return o
  }

  decode(o: SFSObject): this {
    this.id = readWhole(o, 'id')
    this.day = readText(o, 'day')
    this.session = readWhole(o, 'session')
    this.created = readText(o, 'created')
    this.credit = readWhole(o, 'credit')
    this.debit = readWhole(o, 'debit')
    this.note = readText(o, 'note')
    this.uid = readWhole(o, 'uid')
    this.username = readText(o, 'username')
    this.kickOk = readBool(o, 'kickOk')
    this.kickError = readText(o, 'kickError')
    this.deleted = readBool(o, 'deleted')
    this.deletedAt = readText(o, 'deletedAt')
    this.deletedBy = readWhole(o, 'deletedBy')
    this.deletedByName = readText(o, 'deletedByName')
    this.running = readWhole(o, 'running')
    this.runningSet = readBool(o, 'runningSet')
    return this
  }
}

/** A change to the drawer's opening or entries ("opening.set", "entry.delete", ...). */
export class DrawerAudit implements WireRecord {
  id = 0
  day = ''
  session = 0
  created = ''
  action = ''
  uid = 0
  username = ''
  detail = ''
  old = ''
  new = ''

  encode(): SFSObject {
    const o = new SFSObject()
    o.putLong('id', this.id)
    putTextField(o, 'day', this.day)
    o.putLong('session', this.session)
    putTextField(o, 'created', this.created)
    putTextField(o, 'action', this.action)
    o.putLong('uid', this.uid)
    putTextField(o, 'username', this.username)
    putTextField(o, 'detail', this.detail)
    putTextField(o, 'old', this.old)
    putTextField(o, 'new', this.new)
    return o
  }

  decode(o: SFSObject): this {
    this.id = readWhole(o, 'id')
    this.day = readText(o, 'day')
    this.session = readWhole(o, 'session')
    this.created = readText(o, 'created')
    this.action = readText(o, 'action')
    this.uid = readWhole(o, 'uid')
    this.username = readText(o, 'username')
    this.detail = readText(o, 'detail')
    this.old = readText(o, 'old')
    this.new = readText(o, 'new')
    return this
  }
}

/** The drawer of one session (reply key "drawer"). */
export class DrawerDay implements WireRecord {
  /** YYYY-MM-DD the record was computed for. */
  day = ''
  session = 0
  opening = 0
  openingSet = false
  /** "manual" or "carried". */
  source = ''
  setAt = ''
  setBy = 0
  setByName = ''
  /** In the order the service sends them. */
  entries: DrawerEntry[] = []
  audit: DrawerAudit[] = []
  creditTotal = 0
  debitTotal = 0
  /** Opening + credits − debits, as the service computes it. */
  closing = 0
  closingSet = false

  encode(): SFSObject {
    const o = new SFSObject()
    putTextField(o, 'day', this.day)
    o.putLong('session', this.session)
    o.putLong('opening', this.opening)
    o.putBool('openingSet', this.openingSet)
    putTextField(o, 'source', this.source)
    putTextField(o, 'setAt', this.setAt)
    o.putLong('setBy', this.setBy)
    putTextField(o, 'setByName', this.setByName)
    o.putSFSArray('entries', recordArray(this.entries))
    o.putSFSArray('audit', recordArray(this.audit))
    o.putLong('creditTotal', this.creditTotal)
    o.putLong('debitTotal', this.debitTotal)
    o.putLong('closing', this.closing)
    o.putBool('closingSet', this.closingSet)
    return o
  }

  decode(o: SFSObject): this {
    this.day = readText(o, 'day')
    this.session = readWhole(o, 'session')
    this.opening = readWhole(o, 'opening')
    this.openingSet = readBool(o, 'openingSet')
    this.source = readText(o, 'source')
    this.setAt = readText(o, 'setAt')
    this.setBy = readWhole(o, 'setBy')
    this.setByName = readText(o, 'setByName')
    this.entries = readRecordArray(o, 'entries', () => new DrawerEntry())
    this.audit = readRecordArray(o, 'audit', () => new DrawerAudit())
    this.creditTotal = readWhole(o, 'creditTotal')
    this.debitTotal = readWhole(o, 'debitTotal')
    this.closing = readWhole(o, 'closing')
    this.closingSet = readBool(o, 'closingSet')
    return this
  }
}

/**
 * Reads a reply's drawer. Lenient, as the service leaves out what it has not
 * computed: a missing text reads as empty, a number as 0, a flag as false, a
 * list as empty, and no object at all as an empty drawer.
 */
export function decodeDrawerDay(o: SFSObject | null | undefined): DrawerDay {
  const day = new DrawerDay()
  return o ? day.decode(o) : day
}

function recordArray(list: readonly WireRecord[]): SFSArray {
  const a = new SFSArray()
  for (const r of list) a.addSFSObject(r.encode())
  return a
}

/** The objects of an array field as records; entries that are not objects are skipped. */
export function readRecordArray<R extends WireRecord>(o: SFSObject, key: string, make: () => R): R[] {
  const out: R[] = []
  const a = o.getSFSArray(key)
  if (!a) return out
  for (let i = 0; i < a.size(); i++) {
    const e = a.getSFSObject(i)
    if (!e) continue
    const r = make()
    r.decode(e)
    out.push(r)
  }
  return out
}
