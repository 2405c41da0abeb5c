// Portal accounts derived from the businesses' own customer records, where
// a business has them: a new customer gets an account (with no password
// until one is issued), a known one keeps its account with the name and
// phone of the record.
import type { SFSObject } from '../../../web/foundation/sfs/index'
import type { DemoBusiness } from '../../company'
import { NEVER, portalKindOf, type PortalDirectory, type PortalKind } from './directory'

/** Where each kind of business keeps its customers, and the fields that name them. */
const SOURCES: Partial<Record<PortalKind, { collection: string; name: string[]; phone: string[] }>> = {
  rental: { collection: 'tenants', name: ['name', 'fullName'], phone: ['phone', 'username'] },
  pos: { collection: 'customers', name: ['name'], phone: ['phone'] },
  utility: { collection: 'utilityCustomers', name: ['name'], phone: ['phone'] },
}

function firstText(record: SFSObject, keys: string[]): string {
  for (const k of keys) {
    const v = record.getUtfString(k) ?? record.getText(k)
    if (v && v.trim() !== '') return v.trim()
  }
  return ''
}

/** Brings the accounts of these businesses in line with their customer records; returns how many accounts were added. */
export function syncFromCustomers(directory: PortalDirectory, businesses: DemoBusiness[]): number {
  let added = 0
  for (const b of businesses) {
    const kind = portalKindOf(b)
    const source = kind ? SOURCES[kind] : undefined
    const col = directory.company.collectionsOf(b.id).get(source?.collection ?? '')
    if (!kind || !source || col?.kind !== 'records') continue
    for (const record of col.records.values()) {
      const localId = record.getLong('id') ?? 0
      if (!Number.isSafeInteger(localId) || localId <= 0) continue
      const name = firstText(record, source.name)
      const phone = firstText(record, source.phone)
      const known = [...directory.accounts.values()].find((a) => a.businessId === b.id && a.localId === localId)
      if (known) {
        if (name !== '') known.name = name
        if (phone !== '') known.loginPhone = phone
        continue
      }
      directory.add({
        businessId: b.id, kind, localId, name, loginPhone: phone, status: phone === '' ? 'needs_phone' : 'active', passwordHash: '', temp: null,
        contacts: [], lastLogin: NEVER, reference: '', building: '', unit: '', address: '', since: '', contract: kind === 'rental' ? { signed: false, signedAt: '' } : null,
        rate: 0, meterNumber: '', ledger: [],
      })
      added++
    }
    directory.reconcile(b.id)
  }
  return added
}
