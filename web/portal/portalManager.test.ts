// The portal access page's behaviour against a recorded slice: opening,
// filters and paging, each row action with its messages, and the
// temporary password's life.
import { describe, expect, it } from 'vitest'
import { reactive } from 'vue'
import type { PortalBusiness } from '../foundation/auth/portalSignIn'
import type { AccountChanges, AdminFilters, PortalAccount } from './portalAdmin'
import {
  CONTACTS_QUESTION, LOGIN_PHONE_QUESTION, MESSAGES, createPortalManager, resetDone, resetQuestion, type ManagerAsk, type ManagerPortal,
} from './portalManager'

const account = (id: number, extra: Partial<PortalAccount> = {}): PortalAccount => ({
  id, name: `Customer ${id}`, businessName: 'Riverside Apartments', kind: 'rental', localId: id * 10, status: 'active',
  loginPhone: `07110000${String(id).padStart(2, '0')}`, tempActive: false, lastLogin: '', ...extra,
})

type Call = [string, ...unknown[]]

/** A slice that records every call; `fail` makes the named operation reject with its text. */
function fakePortal(businesses: PortalBusiness[] = [], total = 3) {
  const calls: Call[] = []
  const fail: Record<string, string | undefined> = {}
  const check = (name: string) => {
    if (fail[name] !== undefined) throw new Error(fail[name])
  }
  const portal: ManagerPortal = reactive({
    businesses: [] as PortalBusiness[],
    adminAccounts: [] as PortalAccount[],
    adminTotal: 0,
    adminOffset: 0,
    adminLoading: false,
    adminError: '',
    lastTempPassword: '',
    lastTempExpires: '',
    async loadBusinesses() {
      calls.push(['loadBusinesses'])
      portal.businesses = businesses
    },
    async adminList(filters: AdminFilters, offset = 0) {
      calls.push(['adminList', { ...filters }, offset])
      check('adminList')
      portal.adminAccounts = [account(1), account(2, { loginPhone: '' }), account(3)].slice(0, Math.max(0, Math.min(50, total - offset)))
      portal.adminTotal = total
      portal.adminOffset = offset
    },
    async adminSetPassword(id: number, password: string) {
      calls.push(['adminSetPassword', id, password])
      check('adminSetPassword')
    },
    async adminTemp(id: number) {
      calls.push(['adminTemp', id])
      check('adminTemp')
      portal.lastTempPassword = 'K7-PQ2'
      portal.lastTempExpires = '2026-03-02 09:00:00'
      return 'K7-PQ2'
    },
    async adminUpdate(id: number, changes: AccountChanges) {
      calls.push(['adminUpdate', id, changes])
      check('adminUpdate')
    },
    async adminResetPhone(id: number) {
      calls.push(['adminResetPhone', id])
      check('adminResetPhone')
    },
    async adminSync() {
      calls.push(['adminSync'])
      check('adminSync')
    },
  })
  return { portal, calls, fail }
}

/** Answers the page's questions from a queue and records them. */
function asker(answers: (string | null | boolean)[] = [], copyFails = false) {
  const asked: string[] = []
  const copied: string[] = []
  const ask: ManagerAsk = {
    prompt: (message, defaultValue) => (asked.push(`${message} [${defaultValue}]`), answers.shift() as string | null),
    confirm: (message) => (asked.push(message), answers.shift() as boolean),
    copy: async (text) => {
      if (copyFails) throw new Error('denied')
      copied.push(text)
    },
  }
  return { ask, asked, copied }
}

const RIVERSIDE: PortalBusiness = { businessId: 3, kind: 'rental', name: 'Riverside Apartments' }
const DUKA: PortalBusiness = { businessId: 2, kind: 'pos', name: 'Duka Kuu Supermarket' }
const ALL_FILTERS = { businessId: 0, status: '', search: '' }

describe('opening and filtering', () => {
  it('loads the businesses when there are none, preselects the first and lists from the start', async () => {
    const { portal, calls } = fakePortal([RIVERSIDE, RIVERSIDE, DUKA])
    const m = createPortalManager(portal, asker().ask)
    await m.open()
    expect(calls).toEqual([['loadBusinesses'], ['adminList', { businessId: 3, status: '', search: '' }, 0]])
    expect(m.summary()).toBe('Riverside Apartments · Tenant · 1–3 of 3')
    expect(m.filtered()).toBe(true)

    const again = createPortalManager(portal, asker().ask)
    calls.length = 0
    await again.open()
    expect(calls.map((c) => c[0])).toEqual(['adminList'])
  })

  it('no business at all lists every account', async () => {
    const { portal, calls } = fakePortal([], 0)
    const m = createPortalManager(portal, asker().ask)
    await m.open()
    expect(calls.at(-1)).toEqual(['adminList', ALL_FILTERS, 0])
    expect([m.summary(), m.filtered(), m.canGoBack(), m.canGoOn()]).toEqual(['All businesses · 0 accounts', false, false, false])
  })

  it('paging keeps the filters of the list shown, not those typed since', async () => {
    const { portal, calls } = fakePortal([DUKA], 120)
    const m = createPortalManager(portal, asker().ask)
    m.state.status = 'locked'
    m.state.search = '  ann '
    await m.apply()
    const applied = { businessId: 0, status: 'locked', search: 'ann' }
    expect(calls.at(-1)).toEqual(['adminList', applied, 0])
    m.state.search = 'typed but not applied'
    expect(await m.next()).toBe(true)
    expect(calls.at(-1)).toEqual(['adminList', applied, 50])
    expect(await m.previous()).toBe(true)
    expect(calls.at(-1)).toEqual(['adminList', applied, 0])
    expect(await m.previous()).toBe(false)
    expect(calls.length).toBe(3)
  })

  it('a failed list shows the service text or the fall-back; "Show all businesses" clears every filter', async () => {
    const { portal, calls, fail } = fakePortal([DUKA])
    const m = createPortalManager(portal, asker().ask)
    fail.adminList = 'Only administrators may manage portal access.'
    await m.open()
    expect(m.state.error).toBe('Only administrators may manage portal access.')
    fail.adminList = ''
    await m.apply()
    expect(m.state.error).toBe(MESSAGES.listFailed)
    fail.adminList = undefined
    m.state.status = 'conflict'
    await m.showAll()
    expect([m.state.error, m.filtered()]).toEqual(['', false])
    expect(calls.at(-1)).toEqual(['adminList', ALL_FILTERS, 0])
  })
})

describe('row actions', () => {
  const opened = async (answers: (string | null | boolean)[] = [], businesses: PortalBusiness[] = [DUKA]) => {
    const f = fakePortal(businesses)
    const a = asker(answers)
    const m = createPortalManager(f.portal, a.ask)
    await m.open()
    f.calls.length = 0
    return { ...f, ...a, m }
  }

  it.each<[string, (m: ReturnType<typeof createPortalManager>, a: PortalAccount) => Promise<void>, (string | boolean)[], Call, string]>([
    ['set password', async (m, a) => (m.askPassword(a), m.setPassword('new-pass')), [], ['adminSetPassword', 1, 'new-pass'], MESSAGES.passwordSet],
    ['temporary', (m, a) => m.temporary(a), [], ['adminTemp', 1], MESSAGES.tempIssued],
    ['reset by SMS', (m, a) => m.resetBySms(a), [true], ['adminResetPhone', 1], resetDone(account(1))],
    ['edit login', (m, a) => m.editLogin(a), [' 0799000111 '], ['adminUpdate', 1, { loginPhone: '0799000111' }], MESSAGES.phoneUpdated],
    ['contacts', (m, a) => m.editContacts(a), ['0722, ,0711000001'], ['adminUpdate', 1, { contacts: ['0711000001', '0722'] }], MESSAGES.contactsUpdated],
    ['status', (m, a) => m.setStatus(a, 'needs_phone'), [], ['adminUpdate', 1, { status: 'needs_phone' }], 'Status changed to Needs phone.'],
  ])('%s: the request, a green message and the list again from the start', async (_name, run, answers, call, message) => {
    const { m, calls } = await opened(answers)
    m.state.error = 'an earlier failure'
    await run(m, account(1))
    expect(calls).toEqual([call, ['adminList', { businessId: 2, status: '', search: '' }, 0]])
    expect([m.state.success, m.state.error, m.state.busyId]).toEqual([message, '', 0])
  })

  it.each<[string, string, (m: ReturnType<typeof createPortalManager>, a: PortalAccount) => Promise<void>, (string | boolean)[], string]>([
    ['set password', 'adminSetPassword', async (m, a) => (m.askPassword(a), m.setPassword('x')), [], MESSAGES.passwordFailed],
    ['temporary', 'adminTemp', (m, a) => m.temporary(a), [], MESSAGES.tempFailed],
    ['reset by SMS', 'adminResetPhone', (m, a) => m.resetBySms(a), [true], MESSAGES.resetFailed],
    ['edit login', 'adminUpdate', (m, a) => m.editLogin(a), ['0799'], MESSAGES.phoneFailed],
    ['contacts', 'adminUpdate', (m, a) => m.editContacts(a), [''], MESSAGES.contactsFailed],
    ['status', 'adminUpdate', (m, a) => m.setStatus(a, 'locked'), [], MESSAGES.statusFailed],
  ])('%s: a refusal shows the service text, or the fall-back when it has none', async (_name, op, run, answers, fallback) => {
    const { m, calls, fail } = await opened([...answers, ...answers])
    fail[op] = 'Passwords must have at least 6 characters.'
    await run(m, account(1))
    expect(m.state.error).toBe('Passwords must have at least 6 characters.')
    fail[op] = ''
    await run(m, account(1))
    expect(m.state.error).toBe(fallback)
    expect(calls.filter((c) => c[0] === 'adminList')).toEqual([])
  })

  it('what sends nothing: an empty or cancelled password, a cancelled phone or contacts answer, a declined reset', async () => {
    const { m, calls, asked } = await opened([null, '   ', null, false])
    m.askPassword(account(1))
    expect(m.state.passwordFor?.id).toBe(1)
    await m.setPassword('')
    m.askPassword(account(1))
    m.cancelPassword()
    await m.editLogin(account(1))
    await m.editLogin(account(1))
    await m.editContacts(account(1))
    await m.resetBySms(account(1))
    expect(calls).toEqual([])
    expect([m.state.passwordFor, m.state.error, m.state.success]).toEqual([null, '', ''])
    expect(asked).toEqual([
      `${LOGIN_PHONE_QUESTION} [0711000001]`,
      `${LOGIN_PHONE_QUESTION} [0711000001]`,
      `${CONTACTS_QUESTION} []`,
      resetQuestion(account(1)),
    ])
  })

  it('reset by SMS without a login phone says so and asks nothing', async () => {
    const { m, calls, asked } = await opened([true])
    await m.resetBySms(account(2, { loginPhone: '' }))
    expect([m.state.error, calls, asked]).toEqual([MESSAGES.noLoginPhone, [], []])
    expect(resetQuestion(account(1))).toContain('0711000001')
    expect(resetDone(account(1))).toBe('A new temporary password was sent by SMS to 0711000001. The account\'s portal sessions were ended.')
  })

  it('the temporary password and the sync clear the green message first; other actions keep it until they succeed', async () => {
    const { m, fail } = await opened()
    m.state.success = 'Login phone updated.'
    fail.adminTemp = 'Busy'
    await m.temporary(account(1))
    expect([m.state.success, m.state.error]).toEqual(['', 'Busy'])
    m.state.success = 'Login phone updated.'
    fail.adminUpdate = 'Busy'
    await m.setStatus(account(1), 'locked')
    expect([m.state.success, m.state.error]).toEqual(['Login phone updated.', 'Busy'])
  })
})

describe('sync and the temporary password', () => {
  it('sync refreshes, reloads the businesses and lists again; a failure says so', async () => {
    const { portal, calls, fail } = fakePortal([DUKA])
    const m = createPortalManager(portal, asker().ask)
    await m.open()
    calls.length = 0
    const running = m.sync()
    expect(m.state.syncing).toBe(true)
    await running
    expect(calls.map((c) => c[0])).toEqual(['adminSync', 'loadBusinesses', 'adminList'])
    expect([m.state.success, m.state.syncing]).toEqual([MESSAGES.synced, false])
    fail.adminSync = ''
    await m.sync()
    expect([m.state.success, m.state.error]).toEqual(['', MESSAGES.syncFailed])
  })

  it('copy reports either way; dismiss forgets the password and its expiry', async () => {
    const { portal } = fakePortal([DUKA])
    const ok = asker()
    const m = createPortalManager(portal, ok.ask)
    await m.temporary(account(1))
    await m.copyTemp()
    expect([ok.copied, m.state.success]).toEqual([['K7-PQ2'], MESSAGES.copied])
    const refused = createPortalManager(portal, asker([], true).ask)
    await refused.copyTemp()
    expect(refused.state.error).toBe(MESSAGES.copyFailed)
    m.dismissTemp()
    expect([portal.lastTempPassword, portal.lastTempExpires]).toEqual(['', ''])
  })
})
