// The demo portal accounts of the stand-in's company: customers of the
// shop, the rentals, the water business and the car wash, in every status
// (two tenants share a phone, one has none, one shop customer is locked,
// one water customer is disabled, one holds a temporary password). Shop and
// car wash customers carry a month of history dated back from the company's
// creation; tenants and water customers show their business's own records.
//
// Demo sign-in (also in README.md): tenants "nyumba-2026", shop customers
// "duka-2026", water customers "maji-2026", car wash customers "osha-2026";
// Faith Njeri's temporary password "MAJI-7Q4K". Only scrypt hashes are kept.
import { formatDateTime } from '../../../web/foundation/format/date'
import type { DemoCompany } from '../../company'
import { NEVER, PortalDirectory, portalKindOf, type LedgerEntry, type PortalAccount, type PortalKind, type PortalSale } from './directory'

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

const CATALOGUE = {
  milk: { name: 'Fresh Milk 500ml', unit: 'pcs', price: 65 },
  bread: { name: 'White Bread 400g', unit: 'pcs', price: 60 },
  sugar: { name: 'Sugar 2kg', unit: 'pcs', price: 280 },
  oil: { name: 'Cooking Oil 1l', unit: 'pcs', price: 340 },
  rice: { name: 'Pishori Rice', unit: 'kg', price: 180 },
  eggs: { name: 'Eggs (tray of 30)', unit: 'tray', price: 420 },
  tea: { name: 'Tea Leaves 250g', unit: 'pcs', price: 150 },
  soap: { name: 'Bar Soap 1kg', unit: 'pcs', price: 210 },
} as const

function sale(ticketId: number, lines: [keyof typeof CATALOGUE, number][], extra: Partial<PortalSale> = {}): PortalSale {
  const items = lines.map(([k, quantity]) => ({ ...CATALOGUE[k], quantity }))
  const total = items.reduce((s, i) => s + i.quantity * i.price, 0) + (extra.discount ?? 0) + (extra.tax ?? 0)
  return { ticketId, reference: `S-${String(ticketId).padStart(6, '0')}`, status: 'Paid', items, discount: 0, tax: 0, paid: total, ...extra }
}

/** `issuedAt` dates the temporary password that is in force (ms since the epoch). */
export function seedPortal(company: DemoCompany, issuedAt: number = Date.now()): PortalSeed {
  const directory = new PortalDirectory(company)
  const now = company.createdAt
  const ago = (days: number, hour?: number, minute?: number) => daysAgo(now, days, hour, minute)

  const businessOf = (kind: PortalKind) => [...company.businesses.values()].find((b) => portalKindOf(b) === kind)

  function add(kind: PortalKind, base: Base, ledger: LedgerEntry[]): PortalAccount | null {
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
      ledger,
    })
  }

  // Rentals: one agreement waiting for its signature, one signed; two tenants
  // on one phone; one tenant without a phone. What they show comes from the
  // rental's own records (books.ts).
  add('rental', { localId: 4, name: 'Peter Kamau', loginPhone: '0711222333', status: 'active', passwordHash: HASH.rental, reference: 'T-0004', building: '', unit: '', address: '', since: '', contract: { signed: false, signedAt: '' }, lastLogin: ago(3, 20, 12), contacts: [{ phone: '0722987654', smsEnabled: true }] }, [])
  add('rental', { localId: 7, name: 'Mary Achieng', loginPhone: '0711444555', status: 'active', passwordHash: HASH.rental, reference: 'T-0007', building: '', unit: '', address: '', since: '', contract: { signed: true, signedAt: '2025-11-20 14:32:00' }, lastLogin: ago(1, 7, 45) }, [])
  add('rental', { localId: 9, name: 'James Mwangi', loginPhone: '0722555666', status: 'conflict', passwordHash: HASH.rental, reference: 'T-0009', building: '', unit: '', address: '', since: '' }, [])
  add('rental', { localId: 10, name: 'Lucy Wanjiru', loginPhone: '0722555666', status: 'conflict', passwordHash: HASH.rental, reference: 'T-0010', building: '', unit: '', address: '', since: '' }, [])
  add('rental', { localId: 12, name: 'Hassan Ali', loginPhone: '', status: 'needs_phone', passwordHash: '', reference: 'T-0012', building: '', unit: '', address: '', since: '' }, [])

  // The shop: purchases with their lines, one on credit paid off later; one locked customer.
  add(
    'pos',
    { localId: 21, name: 'Amina Hassan', loginPhone: '0733100200', status: 'active', passwordHash: HASH.pos, reference: 'C-0021', building: '', unit: '', address: 'Moi Avenue, Nairobi', since: '2025-03-02', lastLogin: ago(5, 13, 2) },
    [
      { date: ago(26, 8, 12), kind: 'sale', description: 'Purchase', amount: 0, sale: sale(301, [['milk', 2], ['bread', 1], ['eggs', 1]]) },
      { date: ago(19, 17, 40), kind: 'sale', description: 'Purchase', amount: 0, sale: sale(318, [['rice', 5], ['oil', 1], ['sugar', 1]], { discount: -50 }) },
      { date: ago(12, 11, 5), kind: 'sale', description: 'Purchase', amount: 0, sale: sale(342, [['soap', 2], ['tea', 1]], { status: 'Credit', paid: 200 }) },
      { date: ago(9, 9, 30), kind: 'payment', description: 'Credit repaid', amount: 370, reference: 'SKG7Y3B6D', method: 'M-Pesa' },
      { date: ago(4, 18, 20), kind: 'sale', description: 'Purchase', amount: 0, sale: sale(377, [['milk', 4], ['bread', 2], ['sugar', 1]], { tax: 0 }) },
      { date: ago(1, 19, 55), kind: 'sale', description: 'Purchase', amount: 0, sale: sale(391, [['oil', 2], ['rice', 2]], { status: 'Credit', paid: 0 }) },
    ],
  )
  add('pos', { localId: 22, name: 'John Otieno', loginPhone: '0733300400', status: 'locked', passwordHash: HASH.pos, reference: 'C-0022', building: '', unit: '', address: '', since: '2025-08-19' }, [
    { date: ago(15, 10, 0), kind: 'sale', description: 'Purchase', amount: 0, sale: sale(355, [['bread', 3]]) },
  ])

  // Water: the accounts alone; what they show comes from the utility's own records (books.ts).
  add(
    'utility',
    { localId: 42, name: 'Grace Wambui', loginPhone: '0722000111', status: 'active', passwordHash: HASH.utility, reference: '', building: '', unit: '', address: '', since: '', lastLogin: ago(6, 8, 3), contacts: [{ phone: '0733555111', smsEnabled: false }] },
    [],
  )
  add('utility', { localId: 43, name: 'Samuel Kiprop', loginPhone: '0722000222', status: 'disabled', passwordHash: HASH.utility, reference: '', building: '', unit: '', address: '', since: '' }, [])
  add(
    'utility',
    { localId: 44, name: 'Faith Njeri', loginPhone: '0722000333', status: 'active', passwordHash: '', reference: '', building: '', unit: '', address: '', since: '', temp: { hash: HASH.temporary, expiresAt: issuedAt + 24 * 3600 * 1000 } },
    [],
  )

  // The car wash: a few washes of one car.
  add(
    'carwash',
    { localId: 5, name: 'Brian Omondi', loginPhone: '0700123456', status: 'active', passwordHash: HASH.carwash, reference: 'CW-0005', building: '', unit: '', address: '', since: '2025-12-01' },
    [
      { date: ago(21, 10, 0), kind: 'wash', description: 'Full wash', amount: 800, reference: 'KDA 123X' },
      { date: ago(21, 10, 30), kind: 'payment', description: 'Wash', amount: 800, reference: 'SKM9D4F1G', method: 'M-Pesa' },
      { date: ago(7, 15, 0), kind: 'wash', description: 'Exterior wash', amount: 400, reference: 'KDA 123X' },
      { date: ago(7, 15, 20), kind: 'payment', description: 'Wash', amount: 400, reference: 'SKN2H8J5K', method: 'Cash' },
    ],
  )
  return { directory }
}
