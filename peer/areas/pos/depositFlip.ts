// The generic record request on deposits, as the deposits page sends it: an
// upsert of a copy of a held deposit with `deleted` turned over. Nothing
// else goes through it (a deposit is added through the customer's account
// and never removed), and the flip moves the customer's balance by the
// deposit's amount exactly as the customer's own delete and restore do;
// the customer is pushed with the deposit.
import { SFSObject } from '../../../web/foundation/sfs/index'
import { CustomerDeposit, PosCustomer } from '../../../web/pos/core/records/index'
import type { CollectionRule, FollowingRecord, RecordChange } from '../../collectionRules'
import type { DemoCompany } from '../../company'
import { ReplyError } from '../../messageService'
import { DEPOSIT_ALREADY, DEPOSIT_NOT_FOUND, moveBalance } from './customerAccounts'
import { toCentsOrNaN } from '../../../web/foundation/format/money'

export const DEPOSIT_NEVER_REMOVED = 'A deposit is never removed: mark it deleted instead.'
export const DEPOSIT_ONLY_DELETED_CHANGES = 'Only whether a deposit is deleted can be changed here.'

/** The deposit held under the change's key, live or in the older months. */
function heldDeposit(company: DemoCompany, change: RecordChange): CustomerDeposit | undefined {
  const record = change.before ?? company.history.get(change.businessId)?.get(change.name)?.get(change.key)
  return record ? new CustomerDeposit().decode(record) : undefined
}

const sameApartFromDeleted = (a: CustomerDeposit, b: CustomerDeposit): boolean =>
  a.id === b.id && a.uid === b.uid && a.cid === b.cid && a.method === b.method && toCentsOrNaN(a.amount) === toCentsOrNaN(b.amount) && a.notes === b.notes && a.created === b.created

/** Keeps only the fields a deposit has, so that nothing the client added is stored or pushed. */
function trimToDeposit(item: SFSObject): void {
  const known = new Set(new CustomerDeposit().encode().getKeysArray())
  for (const key of item.getKeysArray()) if (!known.has(key)) item.removeElement(key)
}

function checkFlip(company: DemoCompany, change: RecordChange): void {
  if (!change.item) throw new ReplyError(DEPOSIT_NEVER_REMOVED)
  const held = heldDeposit(company, change)
  if (!held) throw new ReplyError(DEPOSIT_NOT_FOUND)
  const sent = new CustomerDeposit().decode(change.item)
  if (!sameApartFromDeleted(sent, held)) throw new ReplyError(DEPOSIT_ONLY_DELETED_CHANGES)
  if (sent.deleted === held.deleted) throw new ReplyError(DEPOSIT_ALREADY)
  trimToDeposit(change.item)
}

/** The customer's balance, moved by the amount that starts or stops counting. */
function balanceFollows(company: DemoCompany, change: RecordChange): FollowingRecord[] {
  const held = heldDeposit(company, change)
  if (!held || !change.item) return []
  const record = change.records('customers').get(String(held.cid))
  if (!record) return []
  const by = new CustomerDeposit().decode(change.item).deleted ? -toCentsOrNaN(held.amount) : toCentsOrNaN(held.amount)
  return [{ name: 'customers', key: String(held.cid), record: moveBalance(new PosCustomer().decode(record), by).encode() }]
}

/** The rule of `customerDeposits`: range requests by customer, and the flip above as its only generic change. */
export function customerDepositsRule(company: DemoCompany): CollectionRule {
  return {
    crud: true,
    filterField: 'cid',
    check: (change) => checkFlip(company, change),
    follows: (change) => balanceFollows(company, change),
  }
}
