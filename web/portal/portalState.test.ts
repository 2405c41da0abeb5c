// The portal slice in the client store, against a scripted connection: what
// each operation sends, what its reply does, and what web storage holds
// after each step of a portal session.
import { afterEach, describe, expect, it, vi } from 'vitest'
import { createMemoryHistory, createRouter, type Router } from 'vue-router'
import { defineComponent } from 'vue'
import { fakeService, type FakeService, type Frame } from '../testing/fakeService'
import type { PortalSlice } from './portalState'

/** The client store's portal state, registered with the store in component tests. */
const portalOf = (svc: FakeService) => svc.store.portal as PortalSlice
import { MessageCode } from '../foundation/messageCodes'
import { PageLoadState } from '../foundation/boot/pageLoadState'
import { LOGOUT_WAIT_MS, NOT_CONNECTED, NO_PORTAL_SESSION, NO_SESSION_IN_REPLY } from './portalState'
import { SFSObject } from '../foundation/sfs/index'

afterEach(() => {
  vi.useRealTimers()
})

const Empty = defineComponent({ render: () => null })

async function service(stored: Record<string, string> = {}, path = '/'): Promise<FakeService> {
  const svc = fakeService(stored)
  const router = createRouter({
    history: createMemoryHistory(),
    routes: [
      { path: '/', component: Empty },
      { path: '/portal/:kind/:businessId/:page', component: Empty },
    ],
  })
  await router.replace(path)
  svc.store.auth.setRouter(router)
  return svc
}

/** The route the store's router shows. */
const currentPath = (svc: FakeService) => (svc.store.auth.router as unknown as Router).currentRoute.value.path

/** The last request of this code without its envelope ("c", "r"); fails when there is none. */
function body(svc: FakeService, code: number): Record<string, unknown> {
  const frame = [...svc.sent].reverse().find((f) => f.c === code)
  if (!frame) throw new Error(`no request ${code}`)
  const { c: _c, r: _r, ...rest } = frame as Frame
  return rest
}

const storedKeys = (svc: FakeService) => Object.fromEntries([...svc.storage.data].filter(([k]) => k.startsWith('portal_')))

const SESSION = {
  token: 'tok-1', accountId: 31, kind: 'utility', businessId: 4, businessName: 'Maji Safi Water', name: 'Grace Wambui', phone: '0722000111',
}
const SESSION_KEYS = {
  portal_token: 'tok-1', portal_account_id: '31', portal_kind: 'utility', portal_business_id: '4',
  portal_business_name: 'Maji Safi Water', portal_name: 'Grace Wambui', portal_phone: '0722000111',
}

describe('portal requests', () => {
  type P = PortalSlice
  it.each<[string, (p: P) => Promise<unknown>, number, Record<string, unknown>, Record<string, unknown>?]>([
    ['loadBusinesses', (p) => p.loadBusinesses(), MessageCode.MESSAGE_PORTAL_BUSINESSES, {}],
    [
      'login', (p) => p.login('utility', 4, '0722000111', 'maji-2026'), MessageCode.MESSAGE_PORTAL_LOGIN,
      { kind: 'utility', businessId: 4, phone: '0722000111', password: 'maji-2026', dt: 0, dv: '9.14.5', os: 'Linux' },
      { token: 't' },
    ],
    ['init', (p) => (Object.assign(p, { kind: 'pos', businessId: 2 }), p.init()), MessageCode.MESSAGE_PORTAL_INIT, {}],
    ['page with its defaults', (p) => p.page('dashboard'), MessageCode.MESSAGE_PORTAL_PAGE, { page: 'dashboard', limit: 50, offset: 0 }],
    ['the statement', (p) => p.page('statement', 200, 0), MessageCode.MESSAGE_PORTAL_PAGE, { page: 'statement', limit: 200, offset: 0 }],
    ['sale', (p) => p.sale(812), MessageCode.MESSAGE_PORTAL_PAGE, { page: 'sale:812', limit: 1, offset: 0 }],
    ['changePassword', (p) => p.changePassword('old-one', 'new-one'), MessageCode.MESSAGE_PORTAL_CHANGE_PASSWORD, { current: 'old-one', new: 'new-one' }],
    ['signRentalContract', (p) => p.signRentalContract(), MessageCode.MESSAGE_PORTAL_SIGN_RENTAL_CONTRACT, {}],
    ['forgotPassword', (p) => p.forgotPassword('rental', 3, '0711'), MessageCode.MESSAGE_PORTAL_FORGOT_PASSWORD, { kind: 'rental', businessId: 3, phone: '0711' }],
    [
      'adminList with every filter', (p) => p.adminList({ kind: 'pos', businessId: 2, status: 'locked', search: 'ann' }, 100),
      MessageCode.MESSAGE_PORTAL_ADMIN_LIST, { kind: 'pos', businessId: 2, status: 'locked', search: 'ann', limit: 50, offset: 100 },
    ],
    [
      'adminList without filters', (p) => p.adminList({ kind: '', businessId: 0, status: '', search: '' }),
      MessageCode.MESSAGE_PORTAL_ADMIN_LIST, { limit: 50, offset: 0 },
    ],
    ['adminSetPassword', (p) => p.adminSetPassword(7, 'secret-7'), MessageCode.MESSAGE_PORTAL_ADMIN_SET_PASSWORD, { accountId: 7, password: 'secret-7' }],
    ['adminTemp', (p) => p.adminTemp(7), MessageCode.MESSAGE_PORTAL_ADMIN_TEMP, { accountId: 7 }],
    ['adminUpdate of the phone only', (p) => p.adminUpdate(7, { loginPhone: '0700' }), MessageCode.MESSAGE_PORTAL_ADMIN_UPDATE, { accountId: 7, loginPhone: '0700' }],
    [
      'adminUpdate of status and contacts', (p) => p.adminUpdate(7, { status: 'locked', contacts: ['0700', '0711'] }),
      MessageCode.MESSAGE_PORTAL_ADMIN_UPDATE, { accountId: 7, status: 'locked', contacts: ['0700', '0711'] },
    ],
    ['adminResetPhone', (p) => p.adminResetPhone(7), MessageCode.MESSAGE_PORTAL_ADMIN_RESET_PHONE, { accountId: 7 }],
    ['adminSync', (p) => p.adminSync(), MessageCode.MESSAGE_PORTAL_ADMIN_SYNC, {}],
  ])('%s sends its code and fields, with no business id', async (_name, run, code, fields, reply = {}) => {
    const svc = await service()
    const done = run(portalOf(svc))
    expect(body(svc, code)).toEqual(fields)
    svc.reply(code, reply)
    await done
  })

  it('auth sends the stored token and account; logout sends nothing of its own', async () => {
    const svc = await service(SESSION_KEYS, '/portal/utility/4/dashboard')
    portalOf(svc).restore()
    const authed = portalOf(svc).auth()
    expect(body(svc, MessageCode.MESSAGE_PORTAL_AUTH)).toEqual({ tk: 'tok-1', accountId: 31 })
    svc.reply(MessageCode.MESSAGE_PORTAL_AUTH, {})
    await vi.waitFor(() => body(svc, MessageCode.MESSAGE_PORTAL_INIT))
    svc.reply(MessageCode.MESSAGE_PORTAL_INIT, {})
    await authed
    const out = portalOf(svc).logout()
    expect(body(svc, MessageCode.MESSAGE_PORTAL_LOGOUT)).toEqual({})
    svc.reply(MessageCode.MESSAGE_PORTAL_LOGOUT)
    await out
  })

  it('a request without an open connection rejects at once instead of waiting forever', async () => {
    const svc = await service()
    svc.store.comm.socket!.readyState = 3
    await expect(portalOf(svc).sale(1)).rejects.toThrow(NOT_CONNECTED)
  })

  it('failures reject with the service text; replies come back as plain values', async () => {
    const svc = await service()
    const p = portalOf(svc)
    const signing = p.signRentalContract()
    svc.reply(MessageCode.MESSAGE_PORTAL_SIGN_RENTAL_CONTRACT, { signed: true, signedAt: '2026-03-02 10:15:00' })
    expect(await signing).toEqual({ signed: true, signedAt: '2026-03-02 10:15:00' })
    const again = p.signRentalContract()
    svc.reply(MessageCode.MESSAGE_PORTAL_SIGN_RENTAL_CONTRACT, { signed: 1, signedAt: 5 })
    expect(await again).toEqual({ signed: false, signedAt: '' })

    const changing = p.changePassword('a', 'b')
    svc.reply(MessageCode.MESSAGE_PORTAL_CHANGE_PASSWORD, { error: 'The current password is not correct.' }, false)
    await expect(changing).rejects.toThrow('The current password is not correct.')
    const changed = p.changePassword('a', 'bbbbbb')
    svc.reply(MessageCode.MESSAGE_PORTAL_CHANGE_PASSWORD)
    await changed
    expect(svc.store.comm.notifications).toEqual([{ type: 'success', title: 'Password Changed', message: 'Your portal password has been updated.' }])

    const sale = p.sale(9)
    svc.reply(MessageCode.MESSAGE_PORTAL_PAGE, { sale: { reference: 'S-9', items: [] } })
    expect((await sale).sale).toEqual({ reference: 'S-9', items: [] })
  })

  it('the business list: entries read safely, and a failure resolves and keeps the list', async () => {
    const svc = await service()
    const p = portalOf(svc)
    const loading = p.loadBusinesses()
    expect(p.businessesLoading).toBe(true)
    svc.reply(MessageCode.MESSAGE_PORTAL_BUSINESSES, {
      businesses: [{ businessId: 3, kind: 'rental', name: 'Riverside Apartments' }, 'junk', { businessId: '4', kind: 'utility' }],
    })
    await loading
    expect(p.businesses).toEqual([
      { businessId: 3, kind: 'rental', name: 'Riverside Apartments' },
      { businessId: 4, kind: 'utility', name: '' },
    ])
    const failing = p.loadBusinesses()
    svc.reply(MessageCode.MESSAGE_PORTAL_BUSINESSES, { error: 'down' }, false)
    await expect(failing).resolves.toBeUndefined()
    expect([p.businesses.length, p.businessesLoading]).toEqual([2, false])
  })
})

describe('a portal session, step by step, in web storage', () => {
  it('sign-in writes the seven keys, ends the staff session and reloads once', async () => {
    const svc = await service({ token: 'staff-token', uid: '1', bi: '0' })
    const p = portalOf(svc)
    const signing = p.login('utility', 4, '0722000111', 'pw')
    expect(p.loading).toBe(true)
    expect(svc.store.comm.reloadPage).toBe(false)
    svc.reply(MessageCode.MESSAGE_PORTAL_LOGIN, { ...SESSION, name: '' })
    await signing
    // the empty name is no key at all
    const { portal_name: _name, ...withoutName } = SESSION_KEYS
    expect(storedKeys(svc)).toEqual(withoutName)
    expect(['token', 'uid', 'bi'].map((k) => svc.storage.data.has(k))).toEqual([false, false, false])
    expect([p.loggedIn, svc.store.auth.loggedIn, svc.store.comm.reloadPage]).toEqual([true, false, true])
    expect(svc.store.auth.pageLoadState).toBe(PageLoadState.SYNCHRONIZING)
  })

  it('a refused sign-in keeps everything and shows the text; a reply without a token starts nothing', async () => {
    const svc = await service({ token: 'staff-token', uid: '1', bi: '0' })
    const p = portalOf(svc)
    const refused = p.login('rental', 3, '0700', 'bad')
    svc.reply(MessageCode.MESSAGE_PORTAL_LOGIN, { error: 'The phone number or password is not correct.' }, false)
    await expect(refused).rejects.toThrow('The phone number or password is not correct.')
    expect([p.error, p.loading, p.loggedIn]).toEqual(['The phone number or password is not correct.', false, false])

    const empty = p.login('rental', 3, '0700', 'pw')
    svc.reply(MessageCode.MESSAGE_PORTAL_LOGIN, { accountId: 5 })
    await expect(empty).rejects.toThrow(NO_SESSION_IN_REPLY)
    expect(storedKeys(svc)).toEqual({})
    expect([svc.storage.data.get('token'), svc.store.comm.reloadPage]).toEqual(['staff-token', false])
  })

  it('restore reads the keys; resuming without a token sends nothing', async () => {
    const svc = await service({ ...SESSION_KEYS, portal_account_id: 'x12' })
    const p = portalOf(svc)
    p.restore()
    expect([p.token, p.accountId, p.kind, p.businessId, p.name]).toEqual(['tok-1', 0, 'utility', 4, 'Grace Wambui'])

    const none = await service()
    portalOf(none).restore()
    await expect(portalOf(none).auth()).rejects.toThrow(NO_PORTAL_SESSION)
    expect(none.sent.filter((f) => f.c === MessageCode.MESSAGE_PORTAL_AUTH)).toEqual([])
  })

  it('resuming: the reply refreshes the keys, the dashboard loads, the page completes on the dashboard', async () => {
    const svc = await service(SESSION_KEYS)
    const p = portalOf(svc)
    p.restore()
    const resumed = p.auth()
    svc.reply(MessageCode.MESSAGE_PORTAL_AUTH, { name: 'Grace W. Wambui' })
    await vi.waitFor(() => body(svc, MessageCode.MESSAGE_PORTAL_INIT))
    expect(storedKeys(svc)).toEqual({ ...SESSION_KEYS, portal_name: 'Grace W. Wambui' })
    expect(svc.store.auth.pageLoadState).not.toBe(PageLoadState.COMPLETE)
    svc.reply(MessageCode.MESSAGE_PORTAL_INIT, { cards: [{ label: 'Balance' }] })
    await resumed
    expect(p.loggedIn).toBe(true)
    expect(p.dashboard?.cards).toEqual([{ label: 'Balance' }])
    expect(svc.store.auth.pageLoadState).toBe(PageLoadState.COMPLETE)
    expect(currentPath(svc)).toBe('/portal/utility/4/dashboard')
  })

  it('a refused token clears every key', async () => {
    const svc = await service({ ...SESSION_KEYS, token: 'staff' })
    const p = portalOf(svc)
    p.restore()
    const resumed = p.auth()
    svc.reply(MessageCode.MESSAGE_PORTAL_AUTH, { error: 'Your portal session has ended.' }, false)
    await expect(resumed).rejects.toThrow('Your portal session has ended.')
    expect(storedKeys(svc)).toEqual({})
    expect([p.loggedIn, p.token, p.accountId]).toEqual([false, '', 0])
    expect(svc.storage.data.get('token')).toBe('staff')
  })

  it('init under a portal page stays there; a failed init keeps the dashboard and still completes the page', async () => {
    const svc = await service(SESSION_KEYS, '/portal/utility/4/statement')
    const p = portalOf(svc)
    p.restore()
    const first = p.init()
    svc.reply(MessageCode.MESSAGE_PORTAL_INIT, { account: { name: 'Grace' } })
    await first
    expect(currentPath(svc)).toBe('/portal/utility/4/statement')
    svc.store.auth.pageLoadState = PageLoadState.SYNCHRONIZING
    const second = p.init()
    svc.reply(MessageCode.MESSAGE_PORTAL_INIT, { error: 'Busy' }, false)
    await expect(second).rejects.toThrow('Busy')
    expect([p.pageError, p.dashboard?.account]).toEqual(['Busy', { name: 'Grace' }])
    expect(svc.store.auth.pageLoadState).toBe(PageLoadState.COMPLETE)
  })

  it('the staff sign-out keeps the portal keys; a portal push re-initialises only a signed-in portal', async () => {
    const svc = await service({ ...SESSION_KEYS, token: 'staff', uid: '1', bi: '0' })
    const p = portalOf(svc)
    svc.store.auth.logoutUser()
    expect(storedKeys(svc)).toEqual(SESSION_KEYS)

    const push = JSON.stringify({ c: MessageCode.MESSAGE_PORTAL_PUSH, kind: 'statement' })
    svc.store.comm.handleFrame(push)
    expect(svc.sent.filter((f) => f.c === MessageCode.MESSAGE_PORTAL_INIT)).toEqual([])
    p.restore()
    p.loggedIn = true
    svc.store.comm.handleFrame(push)
    expect(body(svc, MessageCode.MESSAGE_PORTAL_INIT)).toEqual({})
  })

  it.each([
    ['the service confirms', (svc: FakeService) => svc.reply(MessageCode.MESSAGE_PORTAL_LOGOUT)],
    ['the service refuses', (svc: FakeService) => svc.reply(MessageCode.MESSAGE_PORTAL_LOGOUT, {}, false)],
    ['the service never answers', () => vi.advanceTimersByTime(LOGOUT_WAIT_MS)],
  ])('sign-out clears the session and reloads when %s', async (_case, answer) => {
    vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout'] })
    const svc = await service(SESSION_KEYS)
    const p = portalOf(svc)
    p.restore()
    p.loggedIn = true
    p.dashboard = { cards: [] }
    const out = p.logout()
    answer(svc)
    await out
    expect(storedKeys(svc)).toEqual({})
    expect([p.loggedIn, p.dashboard, svc.store.comm.reloadPage]).toEqual([false, null, true])
  })

  it('a staff sign-in forgets the portal session', async () => {
    const svc = await service(SESSION_KEYS)
    portalOf(svc).restore()
    const pin = new SFSObject()
    pin.putUtfString('pin', '2580')
    svc.store.API_LOGIN_PIN(pin)
    svc.reply(MessageCode.MESSAGE_LOGIN_PIN, { tk: 'staff-token', uid: 1, bi: 0 })
    expect(storedKeys(svc)).toEqual({})
    expect([portalOf(svc).token, svc.storage.data.get('token')]).toEqual(['', 'staff-token'])
  })
})

describe('administration replies', () => {
  it('the list reads accounts safely, defaults its total and offset, and keeps the last list on failure', async () => {
    const svc = await service()
    const p = portalOf(svc)
    const listing = p.adminList({}, 50)
    expect(p.adminLoading).toBe(true)
    svc.reply(MessageCode.MESSAGE_PORTAL_ADMIN_LIST, {
      accounts: [
        { id: 5, name: 'Ann', businessName: 'Duka', kind: 'pos', localId: 12, status: 'active', loginPhone: '0700', tempActive: true, lastLogin: '2026-03-01 08:00:00' },
        7,
        { id: 6 },
      ],
    })
    await listing
    expect(p.adminAccounts.map((a) => [a.id, a.name, a.tempActive, a.loginPhone])).toEqual([[5, 'Ann', true, '0700'], [6, '', false, '']])
    expect([p.adminTotal, p.adminOffset, p.adminLoading]).toEqual([2, 0, false])

    const failing = p.adminList({})
    svc.reply(MessageCode.MESSAGE_PORTAL_ADMIN_LIST, { error: 'Only administrators may manage portal access.' }, false)
    await expect(failing).rejects.toThrow('Only administrators may manage portal access.')
    expect([p.adminError, p.adminAccounts.length]).toEqual(['Only administrators may manage portal access.', 2])

    const paged = p.adminList({}, 50)
    svc.reply(MessageCode.MESSAGE_PORTAL_ADMIN_LIST, { accounts: [], total: 120, offset: 50 })
    await paged
    expect([p.adminTotal, p.adminOffset, p.adminError]).toEqual([120, 50, ''])
  })

  it('a temporary password is kept with its expiry and given back', async () => {
    const svc = await service()
    const p = portalOf(svc)
    const issuing = p.adminTemp(4)
    svc.reply(MessageCode.MESSAGE_PORTAL_ADMIN_TEMP, { temporary: 'K7-PQ2-M9', expires: '2026-03-02 09:00:00' })
    expect(await issuing).toBe('K7-PQ2-M9')
    expect([p.lastTempPassword, p.lastTempExpires]).toEqual(['K7-PQ2-M9', '2026-03-02 09:00:00'])
  })

  it('sync tells the user when it is done', async () => {
    const svc = await service()
    const syncing = portalOf(svc).adminSync()
    svc.reply(MessageCode.MESSAGE_PORTAL_ADMIN_SYNC)
    await syncing
    expect(svc.store.comm.notifications).toEqual([{ type: 'success', title: 'Portal Sync', message: 'Portal accounts were refreshed from the business records.' }])
  })
})
