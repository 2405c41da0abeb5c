// The demo portal accounts of the stand-in's company: customers of the
// shop, the rentals, the water business and the car wash, in every status
// (two tenants share a phone, one has none, one shop customer is locked,
// one water customer is disabled, one holds a temporary password). Every
// account shows its business's own records (books.ts).
//
// Demo sign-in (also in README.md): tenants "nyumba-2026", shop customers
// "duka-2026", water customers "maji-2026", car wash customers "osha-2026";
// Faith Njeri's temporary password "MAJI-7Q4K". Only scrypt hashes are kept.
import { formatDateTime } from '../../../web/foundation/format/date'
import type { DemoCompany } from '../../company'
import { NEVER, PortalDirectory, portalKindOf, type PortalAccount, type PortalKind } from './directory'

const HASH = {
  rental: 'scrypt$16384$8$1$gxhMD6gXcLL81GJYRXlWgg==$X0IM+CjpDuqNx1L9WY6c+zMbuIRmT4tuv7A2uZ9yBKw=',
  pos: 'scrypt$16384$8$1$MiPjjCc/w366lJOCFscmzg==$0bvnGqtPsCS12r5XSSIGtYho1kq/zsbHwP4gHicnajo=',
  utility: 'scrypt$16384$8$1$df2Mmk+n0oAD1+/aqfVcmA==$O/5tW+5xOtxtW1r4oOEL+XCzJPS7zv0lkFz62pdCixI=',
  carwash: 'scrypt$16384$8$1$UzsAUjAng9wNZr1i6J1Edw==$eCCM/ZPPvl0ZwCgUBiNt6yJDpEn9NWGPi88TyEUt6YI=',
  temporary: 'scrypt$16384$8$1$3ojBPuoDKregtrUhr2lW3Q==$detToKAHLZ/FZaupoBburKB3VNqlW7grjVS4T6CePy8=',
} as const

export interface PortalSeed {
  directory: PortalDirectory
}

/** The local date-time `days` days before `now`, at the given hour. */
function daysAgo(now: Date, days: number, hour = 10, minute = 15): string {
  const d = new Date(now.getFullYear(), now.getMonth(), now.getDate() - days, hour, minute, 0)
  return formatDateTime(d)
}


type Base = Omit<PortalAccount, 'id' | 'businessId' | 'kind' | 'ledger' | 'rate' | 'meterNumber' | 'contract' | 'temp' | 'lastLogin' | 'contacts'> &
  Partial<Pick<PortalAccount, 'contract' | 'temp' | 'lastLogin' | 'contacts' | 'rate' | 'meterNumber'>>

/** `issuedAt` dates the temporary password that is in force (ms since the epoch). */
export function seedPortal(company: DemoCompany, issuedAt: number = Date.now()): PortalSeed {
  const directory = new PortalDirectory(company)
  const now = company.createdAt
  const ago = (days: number, hour?: number, minute?: number) => daysAgo(now, days, hour, minute)

  const businessOf = (kind: PortalKind) => [...company.businesses.values()].find((b) => portalKindOf(b) === kind)

  function add(kind: PortalKind, base: Base): PortalAccount | null {
    const b = businessOf(kind)
    if (!b) return null
    return directory.add({
      businessId: b.id,
      kind,
      contract: null,
      temp: null,
      lastLogin: NEVER,
      contacts: [],
      rate: 0,
      meterNumber: '',
      ...base,
      ledger: [],
    })
  }

  // Rentals: one agreement waiting for its signature, one signed; two tenants
  // on one phone; one tenant without a phone. What they show comes from the
  // rental's own records (books.ts).
  add('rental', { localId: 4, name: 'Peter Kamau', loginPhone: '0711222333', status: 'active', passwordHash: HASH.rental, reference: 'T-0004', building: '', unit: '', address: '', since: '', contract: { signed: false, signedAt: '' }, lastLogin: ago(3, 20, 12), contacts: [{ phone: '0722987654', smsEnabled: true }] })
  add('rental', { localId: 7, name: 'Mary Achieng', loginPhone: '0711444555', status: 'active', passwordHash: HASH.rental, reference: 'T-0007', building: '', unit: '', address: '', since: '', contract: { signed: true, signedAt: '2025-11-20 14:32:00' }, lastLogin: ago(1, 7, 45) })
  add('rental', { localId: 9, name: 'James Mwangi', loginPhone: '0722555666', status: 'conflict', passwordHash: HASH.rental, reference: 'T-0009', building: '', unit: '', address: '', since: '' })
  add('rental', { localId: 10, name: 'Lucy Wanjiru', loginPhone: '0722555666', status: 'conflict', passwordHash: HASH.rental, reference: 'T-0010', building: '', unit: '', address: '', since: '' })
  add('rental', { localId: 12, name: 'Hassan Ali', loginPhone: '', status: 'needs_phone', passwordHash: '', reference: 'T-0012', building: '', unit: '', address: '', since: '' })

  // The shop: two of its customers, one locked; what they show comes from the shop's own records (books.ts).
  add('pos', { localId: 4, name: 'Amina Hassan', loginPhone: '0733567890', status: 'active', passwordHash: HASH.pos, reference: 'C-0004', building: '', unit: '', address: '', since: '', lastLogin: ago(5, 13, 2) })
  add('pos', { localId: 8, name: 'John Kamau', loginPhone: '0713901234', status: 'locked', passwordHash: HASH.pos, reference: 'C-0008', building: '', unit: '', address: '', since: '' })

  // Water: the accounts alone; what they show comes from the utility's own records (books.ts).
  add('utility', { localId: 42, name: 'Grace Wambui', loginPhone: '0722000111', status: 'active', passwordHash: HASH.utility, reference: '', building: '', unit: '', address: '', since: '', lastLogin: ago(6, 8, 3), contacts: [{ phone: '0733555111', smsEnabled: false }] })
  add('utility', { localId: 43, name: 'Samuel Kiprop', loginPhone: '0722000222', status: 'disabled', passwordHash: HASH.utility, reference: '', building: '', unit: '', address: '', since: '' })
  add('utility', { localId: 44, name: 'Faith Njeri', loginPhone: '0722000333', status: 'active', passwordHash: '', reference: '', building: '', unit: '', address: '', since: '', temp: { hash: HASH.temporary, expiresAt: issuedAt + 24 * 3600 * 1000 } })

  // The car wash keeps no customer list: its customer is known by the
  // vehicle its washes name, and sees the car wash's own washes of it (books.ts).
  add('carwash', { localId: 5, name: 'Brian Omondi', loginPhone: '0700123456', status: 'active', passwordHash: HASH.carwash, reference: 'CW-0005', building: '', unit: '', address: '', since: '2025-12-01', vehicle: 'KCA 123X' })
  return { directory }
}
