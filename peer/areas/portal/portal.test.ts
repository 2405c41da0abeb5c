// The customer portal of the stand-in: sign-in of the demo accounts and its
// refusals and limits, portal and staff sessions kept apart, the pages laid
// out per kind, the password change, the temporary password by SMS, the
// agreement's signature, the administrators' requests, and that no reply
// carries a password or a hash but the one that hands over a temporary one.
import { describe, expect, it } from 'vitest'
import https from 'node:https'
import { MessageCode } from '../../../web/foundation/messageCodes'
import { SFSObject, objectToSfs, sfsToJson } from '../../../web/foundation/sfs/index'
import { AUTH_REFUSED, NOT_SIGNED_IN } from '../../handshake'
import { seedDemoCompany } from '../../seed'
import { verifySecret } from '../../secrets'
import { records } from '../../company'
import { ca, peerPerTest, until, type Json, type PeerClient } from '../../testing/testPeer'
import type { Peer } from '../../server'
import {
  ACCOUNT_UNAVAILABLE, ADMIN_ONLY, BAD_PHONE, BAD_STATUS, CURRENT_PASSWORD_WRONG, NO_LOGIN_PHONE, NO_SUCH_PAGE, PASSWORD_TOO_SHORT,
  PORTAL_DISABLED, PORTAL_LOCKED, PORTAL_NOT_SIGNED_IN, PORTAL_SESSION_ENDED, PORTAL_SHARED_PHONE, PORTAL_TOO_MANY, SALE_NOT_YOURS,
  TENANTS_ONLY, TOO_MANY_CONTACTS, WRONG_PORTAL_LOGIN, portalOf, runPortalControl,
} from './index'
import { CASH_METHOD, utilityCustomerBooks } from '../utility/index'
import { repairStatusLabel, tenantBooks } from '../rentals/index'
import { shopCustomerBooks } from '../pos/index'
import { PosCustomer, PosTicket, TicketDetails, TicketItem } from '../../../web/pos/core/records/index'
import { WashEntry } from '../../../web/operations/carwash/records'
import { kesMoney } from '../../../web/foundation/format/money'

const stand = peerPerTest()

// Demo accounts (README.md): business ids of the demo company.
const SHOP = 2
const RENTALS = 3
const WATER = 4
const WASH = 7
const PASSWORDS = ['nyumba-2026', 'duka-2026', 'maji-2026', 'osha-2026', 'MAJI-7Q4K']

const login = (kind: string, businessId: number, phone: string, password: string) => ({
  c: MessageCode.MESSAGE_PORTAL_LOGIN, kind, businessId, phone, password, dt: 0, dv: '9.14.5', os: 'Linux',
})
const GRACE = login('utility', WATER, '0722000111', 'maji-2026')
const PETER = login('rental', RENTALS, '0711222333', 'nyumba-2026')
const AMINA = login('pos', SHOP, '0733567890', 'duka-2026')
const BRIAN = login('carwash', WASH, '0700123456', 'osha-2026')

/** A fresh stand-in made at a fixed local time, so that the seeded month has known dates. */
const start = () => stand.start({ company: seedDemoCompany(new Date(2026, 2, 15, 12, 0, 0)) })

/** A collection of records as a business holds it. */
function heldRecords(peer: Peer, businessId: number, name: string): Map<string, SFSObject> {
  const col = peer.company.collectionsOf(businessId).get(name)
  return col?.kind === 'records' ? col.records : new Map()
}

const accountNamed = (peer: Peer, name: string) => [...portalOf(peer.company)!.directory.accounts.values()].find((a) => a.name === name)!

/** Signs a customer in and resumes the session on a fresh socket, as the page does after its reload. */
async function customer(peer: Peer, request: Json = GRACE): Promise<{ c: PeerClient; session: Json }> {
  const first = await stand.connect(peer.wsUrl('4500'))
  const session = await first.reply(request)
  expect(session).toMatchObject({ status: true })
  const c = await stand.connect(peer.wsUrl('4500'))
  expect(await c.reply({ c: MessageCode.MESSAGE_PORTAL_AUTH, tk: session.token, accountId: session.accountId })).toMatchObject({ status: true })
  return { c, session }
}

// Staff users: 1 super user, 2 manager, 3 cashier of business 2.
const list = (fields: Json = {}) => ({ c: MessageCode.MESSAGE_PORTAL_ADMIN_LIST, limit: 50, offset: 0, ...fields })

describe('portal sign-in', () => {
  it.each([
    ['a water customer', GRACE, { kind: 'utility', businessId: WATER, businessName: 'Maji Safi Water', name: 'Grace Wambui', phone: '0722000111' }],
    ['a tenant, with the phone written another way', login('rental', RENTALS, '+254 711 222 333', 'nyumba-2026'), { kind: 'rental', name: 'Peter Kamau' }],
    ['a shop customer', AMINA, { kind: 'pos', name: 'Amina Hassan', phone: '0733567890' }],
    ['a car wash customer', BRIAN, { kind: 'carwash', name: 'Brian Omondi' }],
    ['a temporary password', login('utility', WATER, '0722000333', 'MAJI-7Q4K'), { name: 'Faith Njeri' }],
  ])('%s signs in and the token resumes the session on a new socket', async (_name, request, expected) => {
    const peer = await start()
    const { c, session } = await customer(peer, request)
    expect(session).toMatchObject(expected)
    expect(session.token).toMatch(/^[A-Za-z0-9_-]{43}$/)
    expect(await c.reply({ c: MessageCode.MESSAGE_PORTAL_INIT })).toMatchObject({ status: true })
  })

  it.each([
    ['a wrong password', login('utility', WATER, '0722000111', 'maji-2025'), WRONG_PORTAL_LOGIN],
    ['an unknown phone', login('utility', WATER, '0799999999', 'maji-2026'), WRONG_PORTAL_LOGIN],
    ['another business of the same phone', login('utility', RENTALS, '0722000111', 'maji-2026'), WRONG_PORTAL_LOGIN],
    ['an empty password', login('utility', WATER, '0722000111', ''), WRONG_PORTAL_LOGIN],
    ['a locked account', login('pos', SHOP, '0713901234', 'duka-2026'), PORTAL_LOCKED],
    ['a disabled account', login('utility', WATER, '0722000222', 'maji-2026'), PORTAL_DISABLED],
    ['a phone shared by two accounts', login('rental', RENTALS, '0722555666', 'nyumba-2026'), PORTAL_SHARED_PHONE],
  ])('refuses %s and issues nothing', async (_name, request, error) => {
    const peer = await start()
    const c = await stand.connect(peer.wsUrl('4500'))
    expect(await c.reply(request)).toMatchObject({ status: false, error })
    expect(portalOf(peer.company)!.portalSessions.size).toBe(0)
  })

  it('an expired temporary password no longer signs in', async () => {
    const peer = await start()
    accountNamed(peer, 'Faith Njeri').temp!.expiresAt = Date.now() - 1
    const c = await stand.connect(peer.wsUrl('4500'))
    expect(await c.reply(login('utility', WATER, '0722000333', 'MAJI-7Q4K'))).toMatchObject({ status: false, error: WRONG_PORTAL_LOGIN })
  })

  it('five failures lock the phone out, even with the right password, and the address for other phones', async () => {
    const peer = await start()
    const c = await stand.connect(peer.wsUrl('4500'))
    for (let i = 0; i < 5; i++) expect((await c.reply(login('utility', WATER, '0722000111', `guess-${i}`))).error).toBe(WRONG_PORTAL_LOGIN)
    expect(await c.reply(GRACE)).toMatchObject({ status: false, error: PORTAL_TOO_MANY })
    expect(await c.reply(PETER)).toMatchObject({ status: false, error: PORTAL_TOO_MANY })
    // the forgotten-password request counts against the same limits
    expect(await c.reply({ c: MessageCode.MESSAGE_PORTAL_FORGOT_PASSWORD, kind: 'rental', businessId: RENTALS, phone: '0711222333' })).toMatchObject({
      status: false, error: PORTAL_TOO_MANY,
    })
    portalOf(peer.company)!.limits.reset()
    expect((await c.reply(GRACE)).status).toBe(true)
  })

  it('lists the demo businesses that offer a portal, without any session', async () => {
    const peer = await start()
    const c = await stand.connect(peer.wsUrl('4500'))
    expect((await c.reply({ c: MessageCode.MESSAGE_PORTAL_BUSINESSES })).businesses).toEqual([
      { businessId: SHOP, kind: 'pos', name: 'Duka Kuu Supermarket' },
      { businessId: RENTALS, kind: 'rental', name: 'Riverside Apartments' },
      { businessId: WATER, kind: 'utility', name: 'Maji Safi Water' },
      { businessId: WASH, kind: 'carwash', name: 'Sparkle Car Wash' },
    ])
  })

  it('sign-out ends the session everywhere; a locked account cannot resume', async () => {
    const peer = await start()
    const { c, session } = await customer(peer)
    expect((await c.reply({ c: MessageCode.MESSAGE_PORTAL_LOGOUT })).status).toBe(true)
    expect(await c.reply({ c: MessageCode.MESSAGE_PORTAL_INIT })).toMatchObject({ status: false, error: PORTAL_NOT_SIGNED_IN })
    const again = await stand.connect(peer.wsUrl('4500'))
    expect(await again.reply({ c: MessageCode.MESSAGE_PORTAL_AUTH, tk: session.token, accountId: session.accountId })).toMatchObject({
      status: false, error: PORTAL_SESSION_ENDED,
    })

    const peter = await customer(peer, PETER)
    accountNamed(peer, 'Peter Kamau').status = 'locked'
    expect(await peter.c.reply({ c: MessageCode.MESSAGE_PORTAL_INIT })).toMatchObject({ status: false, error: PORTAL_SESSION_ENDED })
  })
})

describe('portal and staff sessions stay apart', () => {
  it('a portal token opens no staff session, and a portal socket no staff request', async () => {
    const peer = await start()
    const { c, session } = await customer(peer)
    expect(await c.reply({ c: MessageCode.MESSAGE_AUTH, uid: session.accountId, tk: session.token })).toMatchObject({ status: false, error: AUTH_REFUSED })
    for (const request of [{ c: MessageCode.MESSAGE_INIT_ADMIN }, { c: MessageCode.MESSAGE_INIT_ADMIN, b: WATER }, list()]) {
      expect(await c.reply(request)).toMatchObject({ status: false, error: NOT_SIGNED_IN })
    }
    expect(peer.sessions.size).toBe(0)
  })

  it('a staff token opens no portal session, and a staff socket no portal request', async () => {
    const peer = await start()
    const token = peer.sessions.issue(1, '4500')
    const c = await stand.connect(peer.wsUrl('4500'))
    expect(await c.reply({ c: MessageCode.MESSAGE_PORTAL_AUTH, tk: token, accountId: 1 })).toMatchObject({ status: false, error: PORTAL_SESSION_ENDED })
    expect((await c.reply({ c: MessageCode.MESSAGE_AUTH, uid: 1, tk: token })).status).toBe(true)
    for (const code of [MessageCode.MESSAGE_PORTAL_INIT, MessageCode.MESSAGE_PORTAL_PAGE, MessageCode.MESSAGE_PORTAL_CHANGE_PASSWORD, MessageCode.MESSAGE_PORTAL_SIGN_RENTAL_CONTRACT, MessageCode.MESSAGE_PORTAL_LOGOUT]) {
      expect(await c.reply({ c: code, page: 'statement', current: 'x', new: 'yyyyyy' })).toMatchObject({ status: false, error: PORTAL_NOT_SIGNED_IN })
    }
  })

  it.each([
    ['no session', null, NOT_SIGNED_IN],
    ['a manager (level 2)', 2, ADMIN_ONLY],
    ['a cashier (level 3)', 3, ADMIN_ONLY],
  ])('the access requests refuse %s', async (_name, uid, error) => {
    const peer = await start()
    const c = uid === null ? await stand.connect(peer.wsUrl('4500')) : await stand.signedIn(peer, uid)
    const grace = accountNamed(peer, 'Grace Wambui')
    for (const request of [
      list(),
      { c: MessageCode.MESSAGE_PORTAL_ADMIN_SET_PASSWORD, accountId: grace.id, password: 'taken-over' },
      { c: MessageCode.MESSAGE_PORTAL_ADMIN_TEMP, accountId: grace.id },
      { c: MessageCode.MESSAGE_PORTAL_ADMIN_UPDATE, accountId: grace.id, status: 'disabled' },
      { c: MessageCode.MESSAGE_PORTAL_ADMIN_RESET_PHONE, accountId: grace.id },
      { c: MessageCode.MESSAGE_PORTAL_ADMIN_SYNC },
    ]) {
      expect(await c.reply(request)).toMatchObject({ status: false, error })
    }
    expect([grace.status, grace.temp, portalOf(peer.company)!.directory.outbox]).toEqual(['active', null, []])
  })
})

describe('portal pages', () => {
  it('lays out the overview per kind: the account, contacts, cards and sections', async () => {
    const peer = await start()
    const water = await customer(peer)
    const init = await water.c.reply({ c: MessageCode.MESSAGE_PORTAL_INIT })
    expect(init.contract).toBeUndefined()
    expect(init.contacts).toEqual([
      { phone: '0722000111', isLogin: true, smsEnabled: true },
      { phone: '0733555111', isLogin: false, smsEnabled: false },
    ])
    // photos on the stand-in's own host, stored with the readings
    const readings = init.sections[0]
    const stored = readings.rows.map((r: Json) => {
      const m = /^https:\/\/127\.0\.0\.1:\d+\/uploads\/(\d+\/reading-\d+-[0-9a-f]{32}\.webp)$/.exec(r.photo)
      return m ? peer.uploads.files.has(m[1]) : null
    })
    expect(stored.length).toBeGreaterThan(0)
    expect(stored.every((x: boolean | null) => x === true)).toBe(true)

    const tenant = await customer(peer, PETER)
    const rental = await tenant.c.reply({ c: MessageCode.MESSAGE_PORTAL_INIT })
    expect(rental.contract).toEqual({ signed: false, signedAt: '' })
    expect(rental.sections.map((s: Json) => s.title)).toEqual(['Rent payments', 'Repairs'])
  })

  it('a tenant sees the rental\'s own records, and a rent payment staff record shows on the next page', async () => {
    const peer = await start()
    const books = () => tenantBooks(peer.company, RENTALS, 4)!
    const { tenant, unit, payments, repairs } = books()
    expect(tenant.balance).toBeGreaterThan(0)
    const { c } = await customer(peer, PETER)
    const init = await c.reply({ c: MessageCode.MESSAGE_PORTAL_INIT })
    expect(init.account).toMatchObject({ name: tenant.name, building: tenant.building, unit: unit!.name, since: tenant.entered.slice(0, 10) })
    expect(init.cards.slice(0, 2).map((x: Json) => [x.label, x.value, x.tone])).toEqual([
      ['Monthly Rent', kesMoney(unit!.cost), undefined],
      ['Balance due', kesMoney(tenant.balance), 'danger'],
    ])
    expect(init.sections[0].rows.map((r: Json) => r.reference)).toEqual(payments.map((p) => p.code))
    expect(init.sections[1].rows.map((r: Json) => [r.issue, r.status])).toEqual([...repairs].reverse().map((r) => [r.title, repairStatusLabel(r)]))

    const admin = await stand.signedIn(peer)
    const paid = await admin.reply({ c: MessageCode.MESSAGE_ADMIN_PAYMENT_CREATE, b: RENTALS, id: 0, pid: 3, bid: unit!.bid, hid: unit!.id, uid: 4, amount: 2400, created: '', received: '2026-03-15 11:00:00', name: 'PETER KAMAU', code: 'SKPORTAL01' })
    expect(paid.status).toBe(true)
    const statement = await c.reply({ c: MessageCode.MESSAGE_PORTAL_PAGE, page: 'statement', limit: 50, offset: 0 })
    const rentPayments = statement.sections.find((x: Json) => x.title === 'Payments')
    expect(rentPayments.rows[0]).toMatchObject({ reference: 'SKPORTAL01', amount: kesMoney(2400) })
    // whatever the rental's pages now say the tenant owes
    const now = books().tenant.balance
    expect(statement.cards.at(-1)).toMatchObject(now > 0 ? { label: 'Balance', value: kesMoney(now) } : now < 0 ? { label: 'Credit', value: kesMoney(-now) } : { value: kesMoney(0) })
  })

  it('a water customer sees the utility\'s own records, and a payment staff record shows on the next page', async () => {
    const peer = await start()
    const books = () => utilityCustomerBooks(peer.company, WATER, 42)!
    const { customer: grace, readings, payments } = books()
    const { c } = await customer(peer)
    const init = await c.reply({ c: MessageCode.MESSAGE_PORTAL_INIT })
    expect(init.account).toMatchObject({ name: grace.name, reference: grace.account, address: grace.address, since: grace.created.slice(0, 10) })
    const latest = readings.at(-1)!
    const credit = (balance: number) => (balance > 0 ? ['Credit', kesMoney(balance)] : ['Balance due', kesMoney(-balance)])
    expect(init.cards.map((x: Json) => [x.label, x.value])).toEqual([
      ['Meter number', grace.account],
      ['Latest reading', `${latest.reading} m³`],
      ['Rate per unit', kesMoney(grace.rate)],
      credit(grace.balance),
    ])
    expect(init.sections[0].rows.map((r: Json) => [r.date, r.prev, r.reading, r.units, r.amount])).toEqual(
      [...readings].reverse().map((r) => [r.created.slice(0, 10), String(r.prev), String(r.reading), String(r.units), kesMoney(r.amount)]),
    )
    const statement = async () => (await c.reply({ c: MessageCode.MESSAGE_PORTAL_PAGE, page: 'statement', limit: 50, offset: 0 }))
    const paid = (await statement()).sections[1].rows.map((r: Json) => r.reference)
    expect(paid).toEqual([...payments].reverse().map((p) => p.reference))

    // Staff record a cash payment on the utility's payments page.
    const admin = await stand.signedIn(peer)
    const recorded = await admin.reply({
      c: MessageCode.MESSAGE_STORE_CRUD_REQUEST, b: WATER, command: 2, key: 'utilityCustomerPayments',
      item: { id: 0, cid: 42, amount: 750, method: CASH_METHOD, notes: '', reference: 'PAY-COUNTER-1', deleted: false, completed: '2026-03-15 11:00:00', created: '' },
    })
    expect(recorded.status).toBe(true)
    const after = await statement()
    expect(after.sections[1].rows[0]).toMatchObject({ reference: 'PAY-COUNTER-1', amount: kesMoney(750), method: 'Cash' })
    expect(books().customer.balance).toBeCloseTo(grace.balance + 750, 2)
    expect(after.cards.at(-1)).toMatchObject({ label: credit(books().customer.balance)[0], value: credit(books().customer.balance)[1] })
  })

  it('a water customer whom the utility no longer holds is shown nothing of the old records', async () => {
    const peer = await start()
    const { c } = await customer(peer)
    const held = peer.company.collectionsOf(WATER).get('utilityCustomers')!
    if (held.kind === 'records') held.records.delete('42')
    const init = await c.reply({ c: MessageCode.MESSAGE_PORTAL_INIT })
    expect(init.sections.map((s: Json) => s.rows.length)).toEqual([0, 0])
    expect(init.cards.at(-1)).toMatchObject({ value: 'KES 0.00' })
  })

  it('a reading photo is served as a WebP image, and a missing one is not found', async () => {
    const peer = await start()
    const get = (path: string) =>
      new Promise<{ status: number; body: Buffer; type: string }>((resolve, reject) => {
        https.get(`${peer.url}${path}`, { ca }, (res) => {
          const chunks: Buffer[] = []
          res.on('data', (d: Buffer) => chunks.push(d))
          res.on('end', () => resolve({ status: res.statusCode ?? 0, body: Buffer.concat(chunks), type: String(res.headers['content-type']) }))
        }).on('error', reject)
      })
    const { c } = await customer(peer)
    const rows = (await c.reply({ c: MessageCode.MESSAGE_PORTAL_INIT })).sections[0].rows
    const [newest, oldest] = [rows[0], rows.at(-1)].map((r: Json) => new URL(r.photo).pathname)
    const image = await get(newest)
    expect([image.status, image.type, image.body.toString('latin1', 0, 4) + image.body.toString('latin1', 8, 12)]).toEqual([200, 'image/webp', 'RIFFWEBP'])
    peer.uploads.files.delete(oldest.replace(/^\/uploads\//, ''))
    expect((await get(oldest)).status).toBe(404)
  })

  it('the statement caps its limit, and a sale opens only for the customer who bought it', async () => {
    const peer = await start()
    const shop = await customer(peer, AMINA)
    const mine = shopCustomerBooks(peer.company, SHOP, 4)!.tickets.map((t) => t.ticket.id).reverse()
    expect(mine.length).toBeGreaterThan(3)
    const statement = await shop.c.reply({ c: MessageCode.MESSAGE_PORTAL_PAGE, page: 'statement', limit: 5000, offset: 0 })
    // the shop's older months too, back into the year before
    expect(statement.period).toMatch(/^\d{1,2} \w{3} 2025 – \d{1,2} \w{3} 2026$/)
    const purchases = statement.sections[0]
    expect(purchases.title).toBe('Purchases')
    expect(purchases.rows.map((r: Json) => r.ticketId)).toEqual(mine)
    const one = await shop.c.reply({ c: MessageCode.MESSAGE_PORTAL_PAGE, page: 'statement', limit: 2, offset: 1 })
    expect(one.sections[0].rows.map((r: Json) => r.ticketId)).toEqual(mine.slice(1, 3))

    // John Kamau's purchases are not Amina's
    const johns = shopCustomerBooks(peer.company, SHOP, 8)!.tickets[0].ticket.id
    expect(await shop.c.reply({ c: MessageCode.MESSAGE_PORTAL_PAGE, page: `sale:${johns}`, limit: 1, offset: 0 })).toMatchObject({ status: false, error: SALE_NOT_YOURS })
    expect(await shop.c.reply({ c: MessageCode.MESSAGE_PORTAL_PAGE, page: `sale:${mine[0]}x`, limit: 1, offset: 0 })).toMatchObject({ status: false, error: NO_SUCH_PAGE })
  })

  it('a shop customer sees the shop\'s own records, and a sale on account and a deposit staff record show on the next page', async () => {
    const peer = await start()
    // The customer as the shop's customers page holds them.
    const record = () => new PosCustomer().decode(heldRecords(peer, SHOP, 'customers').get('4')!)
    const amina = record()
    // The shop keeps deposits above 0 and what is owed below.
    const balanceCard = (balance: number, label: string) => (balance > 0 ? { label: 'Credit', value: kesMoney(balance) } : { label, value: kesMoney(-balance) })
    const { c } = await customer(peer, AMINA)
    const init = await c.reply({ c: MessageCode.MESSAGE_PORTAL_INIT })
    expect(init.account).toMatchObject({ name: amina.name, phone: amina.phone, address: amina.address, since: amina.created.slice(0, 10) })
    expect(init.cards[2]).toMatchObject(balanceCard(amina.balance, 'Credit balance'))

    // The cashier sells on account (nothing paid) at the till.
    const cashier = await stand.signedIn(peer, 3)
    const details = new TicketDetails()
    details.items.set(101, Object.assign(new TicketItem(), { id: 101, quantity: 3, unit: 65, unittype: 'pcs', total: 195 }))
    const ticket = Object.assign(new PosTicket(), { cid: 4, total: 195, details: details.toBytes() })
    const sold = await cashier.reply({ c: MessageCode.MESSAGE_POS_CREATE_TICKET, b: SHOP, ticket: sfsToJson(ticket.encode()) as Json })
    expect(sold.status).toBe(true)
    const statement = async () => c.reply({ c: MessageCode.MESSAGE_PORTAL_PAGE, page: 'statement', limit: 200, offset: 0 })
    const afterSale = await statement()
    expect(afterSale.sections[0].rows[0]).toMatchObject({ ticketId: sold.ticketId, items: '1', total: kesMoney(195) })
    expect(record().balance).toBeCloseTo(amina.balance - 195, 2)
    expect(afterSale.cards[1]).toMatchObject(balanceCard(record().balance, 'Balance'))
    const sale = await c.reply({ c: MessageCode.MESSAGE_PORTAL_PAGE, page: `sale:${sold.ticketId}`, limit: 1, offset: 0 })
    expect(sale.sale).toMatchObject({ status: 'Credit', total: kesMoney(195), paid: kesMoney(0), balance: kesMoney(195) })
    expect(sale.sale.items).toEqual([{ name: 'Fresh Milk 500ml', quantity: '3', unit: 'pcs', price: '65.00', total: '195.00' }])

    // The manager takes a deposit towards the account.
    const manager = await stand.signedIn(peer, 2)
    expect((await manager.reply({ c: MessageCode.MESSAGE_POS_TOPUP_CUSTOMER, b: SHOP, cid: 4, amount: 500, method: 1, notes: 'Counter top-up' })).status).toBe(true)
    const afterDeposit = await statement()
    expect(afterDeposit.sections[1].rows[0]).toMatchObject({ reference: 'Counter top-up', method: 'Cash', amount: kesMoney(500) })
    expect(record().balance).toBeCloseTo(amina.balance - 195 + 500, 2)
    const dashboard = await c.reply({ c: MessageCode.MESSAGE_PORTAL_INIT })
    expect(dashboard.cards[2]).toMatchObject(balanceCard(record().balance, 'Credit balance'))
  })

  it('a car-wash customer sees the washes of their vehicle, and a wash staff record shows on the next page', async () => {
    const peer = await start()
    const held = () => [...heldRecords(peer, WASH, 'washManual').values()].map((o) => new WashEntry().decode(o))
    const kca = held().filter((w) => w.name === 'KCA 123X')
    expect(kca.length).toBeGreaterThan(1)
    const { c } = await customer(peer, BRIAN)
    const statement = async () => c.reply({ c: MessageCode.MESSAGE_PORTAL_PAGE, page: 'statement', limit: 200, offset: 0 })
    const before = await statement()
    const newestFirst = [...kca].sort((a, b) => b.washtime.localeCompare(a.washtime))
    expect(before.sections[0].rows.map((r: Json) => [r.date, r.vehicle, r.amount, r.status])).toEqual(
      newestFirst.map((w) => [w.washtime.slice(0, 10), 'KCA 123X', kesMoney(w.payable_amount), w.is_paid ? 'Paid' : 'Unpaid']),
    )
    expect(before.sections[1].rows.map((r: Json) => r.reference)).toEqual(newestFirst.filter((w) => w.is_paid).map((w) => `w-#${w.id}`))
    const unpaid = (list: WashEntry[]) => list.filter((w) => !w.is_paid).reduce((sum, w) => sum + Math.round(w.payable_amount * 100), 0) / 100
    expect(before.cards.at(-1)).toMatchObject({ value: kesMoney(unpaid(kca)) })

    // The attendant records a wash of the same car, written another way, and leaves it unpaid.
    const washer = await stand.signedIn(peer, 4)
    const photo = kca[0].photo
    const made = await washer.reply({ c: MessageCode.MESSAGE_ADMIN_CARWASH_CREATE_MANUAL, b: WASH, model: { name: 'kca123x', washer: 1, services: '1,3', payable_amount: 800, paid_amount: 800, photo, is_paid: false } })
    expect(made.status).toBe(true)
    const after = await statement()
    expect(after.sections[0].rows[0]).toMatchObject({ vehicle: 'kca123x', service: 'Normal Wash, Wax', amount: kesMoney(800), status: 'Unpaid' })
    expect(after.cards.at(-1)).toMatchObject({ label: 'Balance', value: kesMoney(unpaid(kca) + 800), tone: 'danger' })
    // Its payment confirmed, it is paid on the next page.
    const id = Math.max(...held().map((w) => w.id))
    expect((await washer.reply({ c: MessageCode.MESSAGE_ADMIN_CARWASH_PAYMENT_UPDATE, b: WASH, wid: id, isPaid: true })).status).toBe(true)
    const paid = await statement()
    expect(paid.sections[1].rows[0]).toMatchObject({ reference: `w-#${id}`, amount: kesMoney(800) })
    expect(paid.cards.at(-1)).toMatchObject({ value: kesMoney(unpaid(kca)) })
    // Another vehicle's washes are not his.
    expect(after.sections[0].rows.every((r: Json) => r.vehicle.replace(/\s/g, '').toUpperCase() === 'KCA123X')).toBe(true)
  })
})

describe('what customers change', () => {
  it('changes the password after checking the current one and the length', async () => {
    const peer = await start()
    const { c } = await customer(peer)
    const change = (current: string, next: string) => c.reply({ c: MessageCode.MESSAGE_PORTAL_CHANGE_PASSWORD, current, new: next })
    expect(await change('wrong', 'maji-2027')).toMatchObject({ status: false, error: CURRENT_PASSWORD_WRONG })
    expect(await change('maji-2026', 'short')).toMatchObject({ status: false, error: PASSWORD_TOO_SHORT })
    expect((await change('maji-2026', 'maji-2027')).status).toBe(true)
    const fresh = await stand.connect(peer.wsUrl('4500'))
    expect((await fresh.reply(GRACE)).error).toBe(WRONG_PORTAL_LOGIN)
    expect((await fresh.reply({ ...GRACE, password: 'maji-2027' })).status).toBe(true)
  })

  it('a forgotten password answers alike for any phone and sends a temporary one only to an account', async () => {
    const peer = await start()
    const c = await stand.connect(peer.wsUrl('4500'))
    const forgot = (phone: string) => c.reply({ c: MessageCode.MESSAGE_PORTAL_FORGOT_PASSWORD, kind: 'utility', businessId: WATER, phone })
    const known = await forgot('0722000111')
    const unknown = await forgot('0799000000')
    const strip = ({ r: _r, ...rest }: Json) => rest
    expect(strip(known)).toEqual(strip(unknown))
    const outbox = portalOf(peer.company)!.directory.outbox
    expect(outbox.map((m) => m.to)).toEqual(['0722000111'])
    const temporary = /password is ([A-Z2-9]{4}-[A-Z2-9]{4})\./.exec(outbox[0].text)![1]
    expect((await c.reply({ ...GRACE, password: temporary })).status).toBe(true)
    // the own password still works too
    expect((await c.reply(GRACE)).status).toBe(true)
  })

  it('a tenant signs the agreement once; the account\'s other pages are told', async () => {
    const peer = await start()
    const { c, session } = await customer(peer, PETER)
    const other = await stand.connect(peer.wsUrl('4500'))
    await other.reply({ c: MessageCode.MESSAGE_PORTAL_AUTH, tk: session.token, accountId: session.accountId })
    const signed = await c.reply({ c: MessageCode.MESSAGE_PORTAL_SIGN_RENTAL_CONTRACT })
    expect(signed).toMatchObject({ status: true, signed: true })
    expect(signed.signedAt).toMatch(/^\d{4}-\d{2}-\d{2} \d{2}:\d{2}:\d{2}$/)
    await until(() => other.got.some((f) => f.c === MessageCode.MESSAGE_PORTAL_PUSH))
    const again = await c.reply({ c: MessageCode.MESSAGE_PORTAL_SIGN_RENTAL_CONTRACT })
    expect(again.signedAt).toBe(signed.signedAt)
    expect((await c.reply({ c: MessageCode.MESSAGE_PORTAL_INIT })).contract).toEqual({ signed: true, signedAt: signed.signedAt })

    const water = await customer(peer)
    expect(await water.c.reply({ c: MessageCode.MESSAGE_PORTAL_SIGN_RENTAL_CONTRACT })).toMatchObject({ status: false, error: TENANTS_ONLY })
  })

  it('the control line pushes to the account\'s open pages only', async () => {
    const peer = await start()
    const grace = await customer(peer)
    const peter = await customer(peer, PETER)
    expect(runPortalControl(peer.company, `portal-push ${accountNamed(peer, 'Grace Wambui').id}`)).toMatch(/on 1 socket\(s\)$/)
    await until(() => grace.c.got.some((f) => f.c === MessageCode.MESSAGE_PORTAL_PUSH))
    expect(peter.c.got.some((f) => f.c === MessageCode.MESSAGE_PORTAL_PUSH)).toBe(false)
    expect(runPortalControl(peer.company, 'asset-version 3')).toBeNull()
    expect(() => runPortalControl(peer.company, 'portal-push 999')).toThrow('no portal account 999')
  })
})

describe('portal access administration', () => {
  it('lists the accounts of the businesses the session may open, by filter, 50 at most', async () => {
    const peer = await start()
    const c = await stand.signedIn(peer)
    const all = await c.reply(list({ limit: 500 }))
    expect([all.total, all.offset, all.accounts.length]).toEqual([11, 0, 11])
    expect(Object.keys(all.accounts[0])).toEqual(['id', 'name', 'businessName', 'kind', 'localId', 'status', 'loginPhone', 'tempActive', 'lastLogin'])
    const names = async (fields: Json) => (await c.reply(list(fields))).accounts.map((a: Json) => a.name)
    expect(await names({ businessId: RENTALS, status: 'conflict' })).toEqual(['James Mwangi', 'Lucy Wanjiru'])
    expect(await names({ kind: 'utility', search: '0722 000' })).toEqual(['Faith Njeri', 'Grace Wambui', 'Samuel Kiprop'])
    expect(await names({ search: 'grace' })).toEqual(['Grace Wambui'])
    expect((await c.reply(list({ limit: 3, offset: 9 }))).accounts).toHaveLength(2)
    expect(all.accounts.find((a: Json) => a.name === 'Faith Njeri').tempActive).toBe(true)
    expect(all.accounts.find((a: Json) => a.name === 'Hassan Ali')).toMatchObject({ status: 'needs_phone', loginPhone: '', lastLogin: '1970-01-01 00:00:00' })
  })

  it('a super user bound to one business sees and changes only that business\'s accounts', async () => {
    const peer = await start()
    peer.company.users.get(1)!.businessId = WATER
    const c = await stand.connect(peer.wsUrl('4500'))
    expect((await c.reply({ c: MessageCode.MESSAGE_AUTH, uid: 1, tk: peer.sessions.issue(1, '4500', WATER) })).status).toBe(true)
    expect((await c.reply(list())).accounts.map((a: Json) => a.businessName)).toEqual(['Maji Safi Water', 'Maji Safi Water', 'Maji Safi Water'])
    const peter = accountNamed(peer, 'Peter Kamau')
    expect(await c.reply({ c: MessageCode.MESSAGE_PORTAL_ADMIN_TEMP, accountId: peter.id })).toMatchObject({ status: false, error: ACCOUNT_UNAVAILABLE })
  })

  it('setting a password ends the account\'s portal sessions and closes their pages; a short one is refused', async () => {
    const peer = await start()
    const { session } = await customer(peer)
    const admin = await stand.signedIn(peer)
    const id = accountNamed(peer, 'Grace Wambui').id
    const sessions = portalOf(peer.company)!.portalSessions
    const open = () => peer.messages.connections().filter((conn) => conn.open).length
    expect(await admin.reply({ c: MessageCode.MESSAGE_PORTAL_ADMIN_SET_PASSWORD, accountId: id, password: 'abc' })).toMatchObject({ status: false, error: PASSWORD_TOO_SHORT })
    expect(sessions.socketsOf(id)).toHaveLength(1)
    const before = open()
    expect((await admin.reply({ c: MessageCode.MESSAGE_PORTAL_ADMIN_SET_PASSWORD, accountId: id, password: 'karibu-grace' })).status).toBe(true)
    expect(await verifySecret('karibu-grace', accountNamed(peer, 'Grace Wambui').passwordHash)).toBe(true)
    expect([sessions.socketsOf(id), sessions.verify(id, session.token, '4500')]).toEqual([[], null])
    await until(() => open() === before - 1)
  })

  it('a temporary password is in the reply, works for 24 hours and is sent to the login phone', async () => {
    const peer = await start()
    const admin = await stand.signedIn(peer)
    const account = accountNamed(peer, 'Grace Wambui')
    const before = Date.now()
    const issued = await admin.reply({ c: MessageCode.MESSAGE_PORTAL_ADMIN_TEMP, accountId: account.id })
    expect(issued.temporary).toMatch(/^[A-Z2-9]{4}-[A-Z2-9]{4}$/)
    expect(account.temp!.expiresAt - before).toBeGreaterThanOrEqual(24 * 3600 * 1000)
    expect(account.temp!.expiresAt - before).toBeLessThan(24 * 3600 * 1000 + 60_000)
    expect(issued.expires).toMatch(/^\d{4}-\d{2}-\d{2} \d{2}:\d{2}:\d{2}$/)
    expect(portalOf(peer.company)!.directory.outbox.map((m) => [m.to, m.text.includes(issued.temporary)])).toEqual([['0722000111', true]])
    const c = await stand.connect(peer.wsUrl('4500'))
    expect((await c.reply({ ...GRACE, password: issued.temporary })).status).toBe(true)
    account.temp!.expiresAt = Date.now() - 1
    expect((await c.reply({ ...GRACE, password: issued.temporary })).error).toBe(WRONG_PORTAL_LOGIN)
  })

  it('reset by SMS needs a login phone, sends the password only by SMS and ends the sessions', async () => {
    const peer = await start()
    const admin = await stand.signedIn(peer)
    const hassan = accountNamed(peer, 'Hassan Ali')
    expect(await admin.reply({ c: MessageCode.MESSAGE_PORTAL_ADMIN_RESET_PHONE, accountId: hassan.id })).toMatchObject({ status: false, error: NO_LOGIN_PHONE })
    const grace = await customer(peer)
    const reset = await admin.reply({ c: MessageCode.MESSAGE_PORTAL_ADMIN_RESET_PHONE, accountId: accountNamed(peer, 'Grace Wambui').id })
    expect(reset.status).toBe(true)
    expect(Object.keys(reset).filter((k) => !['b', 'c', 'r', 'status'].includes(k))).toEqual([])
    const outbox = portalOf(peer.company)!.directory.outbox
    expect(outbox.map((m) => m.to)).toEqual(['0722000111'])
    expect(portalOf(peer.company)!.portalSessions.verify(grace.session.accountId, grace.session.token, '4500')).toBeNull()
  })

  it('updates only the given fields, checks them all first, and tells the account\'s pages', async () => {
    const peer = await start()
    const admin = await stand.signedIn(peer)
    const grace = await customer(peer)
    const account = accountNamed(peer, 'Grace Wambui')
    const update = (fields: Json) => admin.reply({ c: MessageCode.MESSAGE_PORTAL_ADMIN_UPDATE, accountId: account.id, ...fields })
    expect(await update({ status: 'frozen', loginPhone: '0799' })).toMatchObject({ status: false, error: BAD_PHONE })
    expect(await update({ status: 'frozen' })).toMatchObject({ status: false, error: BAD_STATUS })
    expect(await update({ contacts: ['0711000001', '0711000002', '0711000003', '0711000004', '0711000005', '0711000006'] })).toMatchObject({
      status: false, error: TOO_MANY_CONTACTS,
    })
    expect([account.status, account.loginPhone, account.contacts.length]).toEqual(['active', '0722000111', 1])

    expect((await update({ contacts: ['0722000111', '0711000001'] })).status).toBe(true)
    expect([account.loginPhone, account.contacts]).toEqual(['0722000111', [{ phone: '0711000001', smsEnabled: true }]])
    await until(() => grace.c.got.some((f) => f.c === MessageCode.MESSAGE_PORTAL_PUSH))

    // a login phone another account of the business holds puts both in conflict; moving away frees the other
    const samuel = accountNamed(peer, 'Samuel Kiprop')
    const faith = accountNamed(peer, 'Faith Njeri')
    expect((await update({ loginPhone: '0722000333' })).status).toBe(true)
    expect([account.status, faith.status, samuel.status]).toEqual(['conflict', 'conflict', 'disabled'])
    expect((await update({ loginPhone: '0722000444' })).status).toBe(true)
    expect([account.status, faith.status]).toEqual(['active', 'active'])
    expect((await update({ status: 'locked' })).status).toBe(true)
    expect(account.status).toBe('locked')
  })

  it('sync makes accounts of the businesses\' customer records', async () => {
    const peer = await start()
    const admin = await stand.signedIn(peer)
    peer.company.collectionsOf(WATER).set(
      'utilityCustomers',
      records([
        [42, objectToSfs({ id: 42, name: 'Grace W. Wambui', phone: '0722000111' })],
        [77, objectToSfs({ id: 77, name: 'Kevin Mutua', phone: '0722000777' })],
        [78, objectToSfs({ id: 78, name: 'No Phone', phone: '' })],
      ]),
    )
    expect((await admin.reply({ c: MessageCode.MESSAGE_PORTAL_ADMIN_SYNC })).status).toBe(true)
    expect(accountNamed(peer, 'Grace W. Wambui').localId).toBe(42)
    expect(accountNamed(peer, 'Kevin Mutua')).toMatchObject({ status: 'active', passwordHash: '', loginPhone: '0722000777' })
    expect(accountNamed(peer, 'No Phone').status).toBe('needs_phone')
  })
})

describe('secrets never leave the stand-in', () => {
  it('no reply or push carries a password or a hash, but the reply that hands over a temporary password', async () => {
    const peer = await start()
    const { c, session } = await customer(peer)
    const admin = await stand.signedIn(peer)
    const id = session.accountId
    await c.request({ c: MessageCode.MESSAGE_PORTAL_INIT })
    await c.request({ c: MessageCode.MESSAGE_PORTAL_PAGE, page: 'statement', limit: 200, offset: 0 })
    await c.request({ c: MessageCode.MESSAGE_PORTAL_CHANGE_PASSWORD, current: 'maji-2026', new: 'maji-2027' })
    await c.request({ c: MessageCode.MESSAGE_PORTAL_FORGOT_PASSWORD, kind: 'utility', businessId: WATER, phone: '0722000111' })
    await admin.request(list())
    await admin.request({ c: MessageCode.MESSAGE_PORTAL_ADMIN_UPDATE, accountId: id, contacts: ['0711000001'] })
    const temp = await admin.reply({ c: MessageCode.MESSAGE_PORTAL_ADMIN_TEMP, accountId: id })
    await admin.request({ c: MessageCode.MESSAGE_PORTAL_ADMIN_RESET_PHONE, accountId: id })
    await admin.request({ c: MessageCode.MESSAGE_PORTAL_ADMIN_SET_PASSWORD, accountId: id, password: 'karibu-grace' })
    await admin.request(list())
    const sms = portalOf(peer.company)!.directory.outbox.map((m) => /password is (\S+)\./.exec(m.text)![1])
    const secrets = [...PASSWORDS, 'maji-2027', 'karibu-grace', ...sms]
    const tempReply = admin.texts.find((t) => t.includes(`"temporary":"${temp.temporary}"`))
    for (const text of [...c.texts, ...admin.texts.filter((t) => t !== tempReply)]) {
      expect(text).not.toMatch(/scrypt\$|passwordHash|"temp"|"hash"/)
      for (const secret of secrets) expect(text).not.toContain(secret)
    }
    expect(tempReply).toBeDefined()
  })
})
