// The shop's desktop controllers (2022-2026). A controller is created under
// a name and answered with a one-time pairing code that works for 15
// minutes; the controller program presents the code (here: `pairController`,
// the test hook, or the control line "controller-pair <code>") and is then
// paired and online, with the printers it advertises. Codes and the
// controller's key are kept only as hashes and never sent to staff: a list
// carries what the page shows and nothing else.
//
// Test prints and drawer pulses print nowhere: they are kept in a log tests
// read, and refused when the controller holding the printer is offline.
import { createHash, randomBytes, randomInt, timingSafeEqual } from 'node:crypto'
import { SFSArray, SFSObject } from '../../../web/foundation/sfs/index'
import { formatDateTime } from '../../../web/foundation/format/date'
import { MessageCode } from '../../../web/foundation/messageCodes'
import { ModuleType } from '../../../web/foundation/business/types'
import { ControllerPrinter, DesktopController } from '../../../web/pos/core/records/index'
import type { DemoCompany } from '../../company'
import { ReplyError } from '../../messageService'
import type { AreaHandler, AreaHost, AreaRequest } from '../area'
import { requireSettings } from './settings'

export const CONTROLLER_NAME_REQUIRED = 'Enter a name for the controller.'
export const CONTROLLER_NAME_TOO_LONG = 'A controller name is at most 64 characters.'
export const CONTROLLER_NOT_FOUND = 'No such desktop controller.'
export const PRINTER_REQUIRED = 'Name the printer.'
export const printerNotFound = (printer: string): string => `No paired controller advertises the printer "${printer}".`
export const controllerOffline = (printer: string): string => `The controller of "${printer}" is offline.`

export const PAIRING_MINUTES = 15
const MAX_NAME = 64
// No 0/O or 1/I: the code is read off one screen and typed on another.
const CODE_LETTERS = 'ABCDEFGHJKLMNPQRSTUVWXYZ23456789'

interface HeldController {
  record: DesktopController
  /** SHA-256 of the pairing code while one is outstanding. */
  codeHash: Buffer | null
  codeExpires: number
  /** SHA-256 of the key the controller signs in with once paired. */
  keyHash: Buffer | null
}

export interface ControllerJob {
  deviceId: number
  printer: string
  kind: 'test' | 'drawer'
  uid: number
}

interface ControllerBook {
  nextId: number
  devices: Map<number, HeldController>
  jobs: ControllerJob[]
}

const books = new WeakMap<DemoCompany, ControllerBook>()

function bookOf(company: DemoCompany): ControllerBook {
  let book = books.get(company)
  if (!book) books.set(company, (book = { nextId: 1, devices: new Map(), jobs: [] }))
  return book
}

const sha256 = (text: string): Buffer => createHash('sha256').update(text).digest()

function newCode(): string {
  let code = ''
  for (let i = 0; i < 6; i++) code += CODE_LETTERS[randomInt(CODE_LETTERS.length)]
  return code
}

const printer = (fields: Partial<ControllerPrinter>): ControllerPrinter => Object.assign(new ControllerPrinter(), fields)

/** A new controller awaiting pairing, and its one-time code. */
function createController(company: DemoCompany, businessId: number, name: string, now: Date): { held: HeldController; code: string } {
  const book = bookOf(company)
  const code = newCode()
  const record = Object.assign(new DesktopController(), { id: book.nextId++, name, business: businessId })
  const held: HeldController = { record, codeHash: sha256(code), codeExpires: now.getTime() + PAIRING_MINUTES * 60_000, keyHash: null }
  book.devices.set(record.id, held)
  return { held, code }
}

/** The demo shop's controllers: one paired and online with two printers, one awaiting pairing. */
export function seedControllers(company: DemoCompany, now: Date): void {
  for (const b of company.businesses.values()) {
    if (b.type !== ModuleType.SUITE_USER_POS) continue
    const counter = createController(company, b.id, 'Counter 1', now)
    Object.assign(counter.held, { codeHash: null, keyHash: sha256(randomBytes(32).toString('hex')) })
    Object.assign(counter.held.record, {
      paired: true,
      online: true,
      platform: 'linux',
      version: '1.4.2',
      lastSeen: formatDateTime(now),
      printers: [printer({ name: 'counter', type: 'usb', queue: 'EPSON_TM_T20' }), printer({ name: 'kitchen', type: 'network', address: '192.168.1.60:9100' })],
    })
    createController(company, b.id, 'Back office', now)
  }
}

/** The controllers of a company as staff see them, by id (tests read these). */
export function controllersOf(company: DemoCompany, businessId: number): DesktopController[] {
  return [...bookOf(company).devices.values()].filter((h) => h.record.business === businessId).map((h) => new DesktopController().decode(h.record.encode()))
}

/** Test prints and drawer pulses taken, oldest first. */
export function controllerJobs(company: DemoCompany): ControllerJob[] {
  return bookOf(company).jobs
}

export interface AgentHello {
  platform?: string
  version?: string
  printers?: Partial<ControllerPrinter>[]
}

/**
 * What the controller program does with its code: the controller it names
 * becomes paired and online, advertising its printers; the code is spent.
 * Returns the controller's id. An unknown, spent or expired code is refused.
 */
export function pairController(company: DemoCompany, code: string, hello: AgentHello = {}, now: Date = new Date()): number {
  const given = sha256(code.trim().toUpperCase())
  for (const held of bookOf(company).devices.values()) {
    if (!held.codeHash || !timingSafeEqual(held.codeHash, given)) continue
    if (now.getTime() > held.codeExpires) throw new Error('the pairing code has expired')
    held.codeHash = null
    held.keyHash = sha256(randomBytes(32).toString('hex'))
    Object.assign(held.record, {
      paired: true,
      online: true,
      platform: hello.platform ?? 'linux',
      version: hello.version ?? '1.4.2',
      lastSeen: formatDateTime(now),
      printers: (hello.printers ?? [{ name: 'counter', type: 'usb' }]).map(printer),
    })
    return held.record.id
  }
  throw new Error('no controller awaits that pairing code')
}

/** A paired controller going off line or coming back. */
export function setControllerOnline(company: DemoCompany, deviceId: number, online: boolean, now: Date = new Date()): void {
  const held = bookOf(company).devices.get(deviceId)
  if (!held?.record.paired) throw new Error(`no paired controller ${deviceId}`)
  held.record.online = online
  if (online) held.record.lastSeen = formatDateTime(now)
}

/** The control line "controller-pair <code>"; null for any other line. */
export function runControllerControl(company: DemoCompany, line: string): string | null {
  const [cmd, code] = line.trim().split(/\s+/)
  if (cmd !== 'controller-pair') return null
  if (!code) throw new Error('controller-pair takes the pairing code')
  return `controller ${pairController(company, code)} paired`
}

function heldOf(company: DemoCompany, ctx: AreaRequest, deviceId: number): HeldController {
  const held = bookOf(company).devices.get(deviceId)
  if (!held || held.record.business !== ctx.business.id) throw new ReplyError(CONTROLLER_NOT_FOUND)
  return held
}

/** The paired controller of this business advertising the printer; refused when none is, or it is offline. */
function onlineHolder(company: DemoCompany, ctx: AreaRequest, name: string): HeldController {
  if (name === '') throw new ReplyError(PRINTER_REQUIRED)
  const holders = [...bookOf(company).devices.values()].filter(
    (h) => h.record.business === ctx.business.id && h.record.paired && h.record.printers.some((p) => p.name === name),
  )
  if (holders.length === 0) throw new ReplyError(printerNotFound(name))
  const online = holders.find((h) => h.record.online)
  if (!online) throw new ReplyError(controllerOffline(name))
  return online
}

const text = (req: SFSObject, key: string): string => (req.getUtfString(key) ?? req.getText(key) ?? '').trim()

function job(host: AreaHost, kind: ControllerJob['kind']): AreaHandler {
  return (req, ctx): undefined => {
    requireSettings(host, ctx)
    const name = text(req, 'printer')
    const held = onlineHolder(host.company, ctx, name)
    bookOf(host.company).jobs.push({ deviceId: held.record.id, printer: name, kind, uid: ctx.user.id })
    return undefined
  }
}

export function controllerHandlers(host: AreaHost, now: () => Date): Record<number, AreaHandler> {
  const { company } = host
  return {
    [MessageCode.MESSAGE_POS_DESKTOP_LIST]: (_req, ctx) => {
      requireSettings(host, ctx)
      const devices = new SFSArray()
      for (const d of controllersOf(company, ctx.business.id)) devices.addSFSObject(d.encode())
      const reply = new SFSObject()
      reply.putSFSArray('devices', devices)
      return reply
    },
    [MessageCode.MESSAGE_POS_DESKTOP_CREATE]: (req, ctx) => {
      requireSettings(host, ctx)
      const name = text(req, 'name')
      if (name === '') throw new ReplyError(CONTROLLER_NAME_REQUIRED)
      if ([...name].length > MAX_NAME) throw new ReplyError(CONTROLLER_NAME_TOO_LONG)
      const { held, code } = createController(company, ctx.business.id, name, now())
      const reply = new SFSObject()
      reply.putLong('deviceId', held.record.id)
      reply.putUtfString('code', code)
      reply.putUtfString('expires', formatDateTime(new Date(held.codeExpires)))
      return reply
    },
    [MessageCode.MESSAGE_POS_DESKTOP_REVOKE]: (req, ctx): undefined => {
      requireSettings(host, ctx)
      const held = heldOf(company, ctx, req.getLong('deviceId') ?? 0)
      bookOf(company).devices.delete(held.record.id)
      return undefined
    },
    [MessageCode.MESSAGE_POS_DESKTOP_TEST]: job(host, 'test'),
    [MessageCode.MESSAGE_POS_DESKTOP_DRAWER]: job(host, 'drawer'),
  }
}
