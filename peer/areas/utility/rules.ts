// What the stand-in checks on every change of a water customer, reading or
// payment made through the generic record request, and the customers'
// balances it recomputes and pushes with each change.
import type { SFSObject } from '../../../web/foundation/sfs/index'
import { ModuleType } from '../../../web/foundation/business/types'
import { UtilityCustomer, UtilityCustomerPayment, UtilityReading } from '../../../web/utility/records'
import type { CollectionRule, FollowingRecord, RecordChange } from '../../collectionRules'
import type { DemoCompany } from '../../company'
import type { UploadStore } from '../../uploads'
import { ReplyError } from '../../messageService'
import { balanceCents, paymentsOf, readingsOf, withChange } from './balances'
import { checkBalanceCents, checkCents, checkMoneyFields } from '../../limits'
import { fromCents, toCentsOrNaN } from '../../../web/foundation/format/money'

export const NAME_REQUIRED = 'Enter the customer name.'
export const ACCOUNT_REQUIRED = 'Enter the account number.'
export const NO_SUCH_CUSTOMER = 'That customer does not exist.'
export const PHOTO_REQUIRED = 'A meter reading needs a photo of the meter.'
export const PHOTO_NOT_FOUND = 'The meter photo was not uploaded for this business.'
export const NO_SUCH_METHOD = 'That payment method does not exist.'
export const AMOUNT_NOT_POSITIVE = 'The amount must be more than 0.'
export const REFERENCE_TAKEN = 'Another payment already has this reference: a paybill payment is recorded once.'
export const CUSTOMER_HAS_RECORDS = 'This customer has readings or payments and cannot be removed.'

const CUSTOMERS = 'utilityCustomers'
const READINGS = 'utilityReadings'
const PAYMENTS = 'utilityCustomerPayments'

/** The collection's records as they will be after the change. */
function after(change: RecordChange, name: string): Iterable<SFSObject> {
  return change.name === name ? withChange(change.records(name), change.key, change.item) : change.records(name).values()
}

function customerOf(change: RecordChange, id: number): UtilityCustomer | undefined {
  for (const o of after(change, CUSTOMERS)) if ((o.getLong('id') ?? 0) === id) return new UtilityCustomer().decode(o)
  return undefined
}

/** The customers a change of a reading or payment touches (before and after), with their balances recomputed. */
function balancesMoved(change: RecordChange): FollowingRecord[] {
  const ids = new Set<number>()
  for (const o of [change.before, change.item]) if (o) ids.add(o.getLong('cid') ?? 0)
  const readings = readingsOf(after(change, READINGS))
  const payments = paymentsOf(after(change, PAYMENTS))
  const [heldReadings, heldPayments] = [readingsOf(change.records(READINGS).values()), paymentsOf(change.records(PAYMENTS).values())]
  const out: FollowingRecord[] = []
  for (const id of ids) {
    const c = customerOf(change, id)
    if (!c) continue
    // Worked out before the change is kept, so a balance past the bound refuses it.
    const cents = checkBalanceCents(balanceCents(id, c.debt, readings, payments), balanceCents(id, c.debt, heldReadings, heldPayments))
    c.balance = fromCents(cents)
    out.push({ name: CUSTOMERS, key: String(id), record: c.encode() })
  }
  return out
}

function checkCustomer(change: RecordChange): void {
  if (!change.item) {
    const id = Number(change.key)
    const has = (name: string) => [...change.records(name).values()].some((o) => (o.getLong('cid') ?? 0) === id)
    if (has(READINGS) || has(PAYMENTS)) throw new ReplyError(CUSTOMER_HAS_RECORDS)
    return
  }
  const c = new UtilityCustomer().decode(change.item)
  if (c.name.trim() === '') throw new ReplyError(NAME_REQUIRED)
  if (c.account.trim() === '') throw new ReplyError(ACCOUNT_REQUIRED)
  // The balance is the service's: whatever the client sent is replaced, and
  // an opening debt that would take it past the bound is refused.
  const [readings, payments] = [readingsOf(change.records(READINGS).values()), paymentsOf(change.records(PAYMENTS).values())]
  const heldDebt = change.before ? new UtilityCustomer().decode(change.before).debt : 0
  c.balance = fromCents(checkBalanceCents(balanceCents(c.id, c.debt, readings, payments), balanceCents(c.id, heldDebt, readings, payments)))
  change.item.putDouble('balance', c.balance)
}

function checkReading(change: RecordChange, uploads: UploadStore | undefined): void {
  if (!change.item) return
  const r = new UtilityReading().decode(change.item)
  if (!customerOf(change, r.cid)) throw new ReplyError(NO_SUCH_CUSTOMER)
  if (r.photo.trim() === '') throw new ReplyError(PHOTO_REQUIRED)
  const m = /^\/uploads\/(\d+)\/([^/]+)$/.exec(r.photo)
  if (!m || Number(m[1]) !== change.businessId || (uploads && !uploads.files.has(`${m[1]}/${m[2]}`))) throw new ReplyError(PHOTO_NOT_FOUND)
  const units = Math.max(0, r.reading - r.prev)
  const amount = toCentsOrNaN(units * r.rate)
  checkCents(amount)
  change.item.putLong('units', units)
  change.item.putDouble('amount', fromCents(amount))
}

function checkPayment(change: RecordChange, company: DemoCompany): void {
  if (!change.item) return
  checkMoneyFields(change.item, ['amount'])
  const p = new UtilityCustomerPayment().decode(change.item)
  if (!customerOf(change, p.cid)) throw new ReplyError(NO_SUCH_CUSTOMER)
  if (!(p.amount > 0)) throw new ReplyError(AMOUNT_NOT_POSITIVE)
  const methods = [...company.businesses.values()]
    .filter((b) => b.type === ModuleType.SUITE_USER_PAYMENTS)
    .some((b) => {
      const col = company.collectionsOf(b.id).get('providerModels')
      return col?.kind === 'records' && col.records.has(String(p.method))
    })
  if (!methods) throw new ReplyError(NO_SUCH_METHOD)
  // A paybill transaction is assigned once: no two payments (a deleted one
  // included, as it can be restored) carry the same reference.
  const reference = p.reference.trim()
  if (reference === '') return
  for (const [key, o] of change.records(PAYMENTS)) {
    if (key !== change.key && new UtilityCustomerPayment().decode(o).reference.trim() === reference) throw new ReplyError(REFERENCE_TAKEN)
  }
}

/** The payments a range request selects by: when they were made, else when they were entered. */
const paymentDate = (o: SFSObject) => (o.getUtfString('completed') ?? '') || (o.getUtfString('created') ?? '')

export function utilityCollectionRules(company: DemoCompany, uploads: UploadStore | undefined): Record<string, CollectionRule> {
  return {
    [CUSTOMERS]: { crud: true, check: checkCustomer },
    [READINGS]: { crud: true, dateField: 'rdate', filterField: 'cid', check: (c) => checkReading(c, uploads), follows: balancesMoved },
    [PAYMENTS]: { crud: true, dateOf: paymentDate, filterField: 'cid', check: (c) => checkPayment(c, company), follows: balancesMoved },
    smsTemplates: { crud: true },
  }
}
