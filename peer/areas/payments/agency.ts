// The M-Pesa agency of the demo payments business: the agent's float and
// working balance, a month of deposits and withdrawals across the
// commission bands, the client account's credits and debits of every
// subtype, the rights to move float and change the agent PIN, and the
// provider commands (balance, move float, change the agent PIN). The agent
// PIN is kept sealed here only; it never goes into a record.
import type { SFSObject } from '../../../web/foundation/sfs/index'
import { formatDateTime } from '../../../web/foundation/format/date'
import { Permission, PermissionGrant, PermissionGrants } from '../../../web/foundation/records/foundation'
import { MpesaSubtype, PaymentMode, PaymentStatus } from '../../../web/payments/enums'
import { PaymentTransaction, ProviderConfig } from '../../../web/payments/records'
import type { DemoCompany } from '../../company'
import { SEED_TIME } from '../../seed'
import { ReplyError } from '../../messageService'
import { randomSequence } from '../../randomSequence'
import { hashSecret, verifySecret } from '../../secrets'
import type { AreaRequest } from '../area'
import { AGENT, CLIENT } from './requestSeed'
import { dayAt, withoutPin } from './transactions'
import { idOf, numberOf, textOf } from '../../requestFields'
import { checkMoney } from '../../limits'
import { fromCents, toCents } from '../../../web/foundation/format/money'

export const NO_SUCH_METHOD = 'No such payment method.'
export const NOT_PERMITTED = 'You do not have permission to do this.'
export const UNKNOWN_COMMAND = 'This command is not known.'
export const NOT_AN_AGENT = 'Only an M-Pesa agent account has a working balance.'
export const BAD_MOVE_AMOUNT = 'Move amount must be more than 0'
export const MOVE_TOO_LARGE = 'The working balance is too low for this move.'
export const BAD_PIN = 'A PIN is 4 to 6 digits.'
export const WRONG_PIN = 'The old PIN is not correct.'

/** The demo agent PIN, sealed ("0468": its leading zero is lost when sent as a number and restored here). */
const DEMO_AGENT_PIN_HASH = 'scrypt$16384$8$1$bwM6XZAYzcNmSPOTZCPHeA==$cvd6NTei/tZy3WVdIR5G4aqojRFtxmMRglKXBqkOuTI='
const agentPins = new WeakMap<DemoCompany, Map<number, string>>()

function pinsOf(company: DemoCompany): Map<number, string> {
  let pins = agentPins.get(company)
  if (!pins) agentPins.set(company, (pins = new Map([[AGENT, DEMO_AGENT_PIN_HASH]])))
  return pins
}

/** First id of the agency's transactions, clear of the till's and paybill's. */
export const AGENCY_FIRST_ID = 800_001
export const AGENT_FLOAT = 84_320
export const AGENT_WORKING = 36_500

const NAMES = ['JANE MUTHONI', 'PETER OCHIENG', 'AMINA HASSAN', 'KEVIN KAMAU', 'MERCY WANJIKU', 'DAVID OMONDI', 'FAITH NJOROGE', 'SAMUEL KIPTOO', 'LUCY ATIENO']
/** Amounts that fall in many commission bands. */
const AGENT_AMOUNTS = [60, 100, 100.99, 300, 750, 1_200, 2_000, 3_000, 4_500, 6_000, 9_000, 12_000, 18_000, 23_000, 28_000, 38_000, 48_000, 65_000]
const CLIENT_TARGETS: Partial<PaymentTransaction>[] = [
  { subtype: MpesaSubtype.MPESA_SEND_MONEY, phone: '0722614380' },
  { subtype: MpesaSubtype.MPESA_PAYBILL, paybill: '888880', account: 'INV-2231' },
  { subtype: MpesaSubtype.MPESA_TILL, till: '5544332' },
  { subtype: MpesaSubtype.MPESA_POCHI, phone: '0733218805' },
]

/** A month of the agent's deposits and withdrawals and the client account's credits and debits, oldest first. */
export function agencyTransactions(madeAt: Date): PaymentTransaction[] {
  const rand = randomSequence(4501)
  const int = (from: number, to: number) => from + Math.floor(rand() * (to - from + 1))
  const pick = <T>(list: readonly T[]): T => list[Math.floor(rand() * list.length)]
  const made = formatDateTime(madeAt)
  const out: PaymentTransaction[] = []
  for (let days = 29; days >= 0; days--) {
    for (let i = 0; i < 4; i++) {
      const at = formatDateTime(dayAt(madeAt, days, int(7, 20), int(0, 59), int(0, 59)))
      const mode = i % 2 === 0 ? PaymentMode.PAYMENT_MODE_CREDIT : PaymentMode.PAYMENT_MODE_DEBIT
      const status = int(0, 9) === 0 ? PaymentStatus.PAYMENT_FAILED : PaymentStatus.PAYMENT_COMPLETED
      const done = status === PaymentStatus.PAYMENT_COMPLETED
      const ref = withoutPin(() => `SA${String(int(0, 99_999_999)).padStart(8, '0')}`)
      out.push(Object.assign(new PaymentTransaction(), {
        provider: AGENT, mode, status, bid: 1, uid: 2, amount: pick(AGENT_AMOUNTS), name: pick(NAMES), created: at, processed: at, completed: done ? at : '',
        phone: withoutPin(() => `07${String(int(10_000_000, 99_999_999))}`), kid: withoutPin(() => String(int(20_000_000, 39_999_999))), reference: ref,
        remarks: done ? '' : 'Float too low.',
      }))
    }
    for (let i = 0; i < 3; i++) {
      const at = formatDateTime(dayAt(madeAt, days, int(8, 19), int(0, 59), int(0, 59)))
      const debit = i > 0
      const target = debit ? pick(CLIENT_TARGETS) : { subtype: MpesaSubtype.MPESA_SEND_MONEY, phone: withoutPin(() => `07${String(int(10_000_000, 99_999_999))}`) }
      out.push(Object.assign(new PaymentTransaction(), {
        provider: CLIENT, mode: debit ? PaymentMode.PAYMENT_MODE_DEBIT : PaymentMode.PAYMENT_MODE_CREDIT, status: PaymentStatus.PAYMENT_COMPLETED, bid: 1, uid: 2,
        amount: withoutPin(() => int(2, 400) * 50), name: debit ? pick(['KPLC PREPAID', 'TOTAL ENERGIES', 'MAJI BORA', 'JOHN KAMAU']) : pick(NAMES),
        created: at, processed: at, completed: at, reference: withoutPin(() => `SC${String(int(0, 99_999_999)).padStart(8, '0')}`), ...target,
      }))
    }
  }
  const kept = out.filter((t) => t.created <= made).sort((a, b) => (a.created < b.created ? -1 : a.created > b.created ? 1 : 0))
  kept.forEach((t, i) => (t.id = AGENCY_FIRST_ID + i))
  return kept
}

/** Adds the agency to the payments business's collections and grants its rights to the manager and the super user. */
export function seedAgency(company: DemoCompany, paymentsBusiness: number): void {
  const collections = company.collectionsOf(paymentsBusiness)
  const configs = collections.get('providerConfigs')
  const transactions = collections.get('transactions')
  if (configs?.kind !== 'records' || transactions?.kind !== 'records') return
  const ago = (minutes: number) => formatDateTime(new Date(company.createdAt.getTime() - minutes * 60_000))
  const config = (c: Partial<ProviderConfig>) => Object.assign(new ProviderConfig(), { status: 1, sim: 2, hasBalance: true }, c).encode()
  configs.records.set(String(AGENT), config({ id: AGENT, hasWorkingBalance: true, balance: AGENT_FLOAT, workingBalance: AGENT_WORKING, lastSeen: ago(2), lastBalanceUpdate: ago(12), lastWorkingBalanceUpdate: ago(12) }))
  configs.records.set(String(CLIENT), config({ id: CLIENT, balance: 158_940.5, lastSeen: ago(2), lastBalanceUpdate: ago(20) }))
  for (const t of agencyTransactions(company.createdAt)) transactions.records.set(String(t.id), t.encode())
  grantAgencyRights(company, paymentsBusiness)
}

function grantAgencyRights(company: DemoCompany, paymentsBusiness: number): void {
  const system = company.collectionsOf(0)
  const all = system.get('allPermissions')
  const grants = system.get('allUsersPermissions')
  if (all?.kind !== 'records' || grants?.kind !== 'records') return
  let id = 0
  for (const k of all.records.keys()) id = Math.max(id, Number(k) || 0)
  const added: number[] = []
  for (const [right, text] of [['change_pin', 'Change the M-Pesa PIN of'], ['move_money', 'Move float on']]) {
    id++
    all.records.set(String(id), Object.assign(new Permission(), { id, business: paymentsBusiness, name: `payments.${right}-${AGENT}`, description: `${text} Duka Kuu Agent`, created: SEED_TIME }).encode())
    added.push(id)
  }
  for (const uid of [1, 2]) {
    const record = grants.records.get(String(uid))
    const held = record ? new PermissionGrants().decode(record) : new PermissionGrants()
    for (const pid of added) held.permissions.set(pid, Object.assign(new PermissionGrant(), { uid, pid, granted_by: 1, created: SEED_TIME }))
    grants.records.set(String(uid), held.encode() as SFSObject)
  }
}

/** The user holds "payments.<right>-<provider>" in this payments business. */
function holdsRight(company: DemoCompany, uid: number, business: number, right: string, provider: number): boolean {
  const system = company.collectionsOf(0)
  const all = system.get('allPermissions')
  const grants = system.get('allUsersPermissions')
  if (all?.kind !== 'records' || grants?.kind !== 'records') return false
  const name = `payments.${right}-${provider}`
  let pid = 0
  for (const r of all.records.values()) {
    const p = new Permission().decode(r)
    if (p.name === name && p.business === business) pid = pid || p.id
  }
  const held = grants.records.get(String(uid))
  return pid !== 0 && held !== undefined && new PermissionGrants().decode(held).permissions.has(pid)
}

/** A PIN sent as a number: 4 to 6 digits, a 4-digit PIN's leading zeros restored. */
export function pinText(n: number): string | null {
  if (!Number.isSafeInteger(n) || n < 0 || n > 999_999) return null
  const text = String(n)
  return text.length <= 4 ? text.padStart(4, '0') : text
}

/** Provider commands of one payments business: balance, moveFloat and changeAgentPin, each with its right. */
export function providerCommand(company: DemoCompany) {
  return async (req: SFSObject, ctx: AreaRequest): Promise<void> => {
    const provider = idOf(req, 'provider')
    const configs = ctx.records('providerConfigs')
    const record = configs.get(String(provider))
    if (!ctx.records('providerModels').has(String(provider)) || !record) throw new ReplyError(NO_SUCH_METHOD)
    const config = new ProviderConfig().decode(record)
    const command = textOf(req, 'command')
    const right = command === 'balance' ? 'transact' : command === 'moveFloat' ? 'move_money' : command === 'changeAgentPin' ? 'change_pin' : null
    if (right === null) throw new ReplyError(UNKNOWN_COMMAND)
    if (!holdsRight(company, ctx.user.id, ctx.business.id, right, provider)) throw new ReplyError(NOT_PERMITTED)
    const now = formatDateTime(new Date())
    if (command === 'balance') {
      Object.assign(config, { lastBalanceUpdate: now }, config.hasWorkingBalance ? { lastWorkingBalanceUpdate: now } : {})
    } else if (command === 'moveFloat') {
      if (!config.hasWorkingBalance) throw new ReplyError(NOT_AN_AGENT)
      const amount = numberOf(req, 'amount')
      if (!(Number.isFinite(amount) && amount > 0)) throw new ReplyError(BAD_MOVE_AMOUNT)
      checkMoney(amount)
      const cents = toCents(amount)
      const working = toCents(config.workingBalance)
      if (cents > working) throw new ReplyError(MOVE_TOO_LARGE)
      Object.assign(config, { workingBalance: fromCents(working - cents), balance: fromCents(toCents(config.balance) + cents), lastBalanceUpdate: now, lastWorkingBalanceUpdate: now })
    } else {
      const oldPin = pinText(numberOf(req, 'oldPin'))
      const newPin = pinText(numberOf(req, 'newPin'))
      if (oldPin === null || newPin === null) throw new ReplyError(BAD_PIN)
      const pins = pinsOf(company)
      const sealed = pins.get(provider)
      if (sealed === undefined || !(await verifySecret(oldPin, sealed))) throw new ReplyError(WRONG_PIN)
      pins.set(provider, await hashSecret(newPin))
      return
    }
    ctx.save('providerConfigs', [[provider, config.encode()]])
  }
}

