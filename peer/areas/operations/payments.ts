// What the operations handlers read of the company's payments business: its
// methods and their configuration, found by module type. Nothing here
// changes a payment record.
import type { SFSObject } from '../../../web/foundation/sfs/index'
import { ModuleType } from '../../../web/foundation/business/types'
import { PaymentMethodCategory, PaymentProvider, ProviderConfig } from '../../../web/payments/records'
import type { DemoCompany } from '../../company'

function recordsOf(company: DemoCompany, type: number, name: string): Map<string, SFSObject> {
  for (const b of company.businesses.values()) {
    if (b.type !== type) continue
    const col = company.collectionsOf(b.id).get(name)
    if (col?.kind === 'records') return col.records
  }
  return new Map()
}

export function paymentMethod(company: DemoCompany, id: number): { provider: PaymentProvider; config: ProviderConfig | undefined } | undefined {
  const p = recordsOf(company, ModuleType.SUITE_USER_PAYMENTS, 'providerModels').get(String(id))
  if (!p) return undefined
  const c = recordsOf(company, ModuleType.SUITE_USER_PAYMENTS, 'providerConfigs').get(String(id))
  return { provider: new PaymentProvider().decode(p), config: c ? new ProviderConfig().decode(c) : undefined }
}

/** A method that pays out and whose paying out is not switched off. */
export function paysOut(company: DemoCompany, id: number): PaymentProvider | undefined {
  const m = paymentMethod(company, id)
  return m && m.provider.debit && !m.config?.disableDebit ? m.provider : undefined
}

export function isAgent(company: DemoCompany, id: number): boolean {
  return paymentMethod(company, id)?.provider.category === PaymentMethodCategory.METHOD_MPESA_AGENT
}

/** The expense categories of the company's expenses business. */
export function expenseCategoryExists(company: DemoCompany, id: number): boolean {
  return id > 0 && recordsOf(company, ModuleType.SUITE_USER_EXPENSES, 'categories').has(String(id))
}

export function nextId(records: Map<string, SFSObject>): number {
  let max = 0
  for (const k of records.keys()) max = Math.max(max, Number(k) || 0)
  return max + 1
}
