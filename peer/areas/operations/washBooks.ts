// One car-wash customer's books as the car wash's own pages keep them. The
// car wash keeps no customer list: a wash names the item washed (a plate or
// a tag), so a customer's washes are those of their vehicle, oldest first,
// each with the names of its services. Other parts of the stand-in (the
// customer portal) read a customer's figures here, so that they never tell
// a customer anything the staff pages do not.
import { WashEntry, WashService } from '../../../web/operations/carwash/records'
import type { DemoCompany } from '../../company'

export interface WashBooksEntry {
  wash: WashEntry
  /** The chosen services' names, in the order chosen; an id no longer on the price list is left out. */
  services: string[]
}

/** A plate or tag in one form for comparing: upper case, without spaces. */
export const itemKey = (name: string): string => name.replace(/\s+/g, '').toUpperCase()

/** The washes of the item `item` at the car wash `businessId`, oldest first. */
export function washBooks(company: DemoCompany, businessId: number, item: string): WashBooksEntry[] {
  const cols = company.collectionsOf(businessId)
  const recordsOf = (name: string) => {
    const col = cols.get(name)
    return col?.kind === 'records' ? [...col.records.values()] : []
  }
  const key = itemKey(item)
  if (key === '') return []
  const services = new Map(recordsOf('washServices').map((o) => new WashService().decode(o)).map((s) => [s.id, s.name]))
  const when = (w: WashEntry) => w.washtime || w.created
  return recordsOf('washManual')
    .map((o) => new WashEntry().decode(o))
    .filter((w) => itemKey(w.name) === key)
    .sort((a, b) => when(a).localeCompare(when(b)) || a.id - b.id)
    .map((wash) => ({
      wash,
      services: wash.services
        .split(',')
        .map((part) => services.get(Number(part.trim())))
        .filter((name): name is string => name !== undefined),
    }))
}
