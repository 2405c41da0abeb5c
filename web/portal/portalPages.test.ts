// @vitest-environment jsdom
// The portal's components on the page, with the client store on a scripted
// connection: sections and rows, the sale, photo and contract windows, the
// dashboard's agreement, the password change, the frame and the access page.
import { afterEach, describe, expect, it, vi } from 'vitest'
import { flushPromises, mount, type VueWrapper } from '@vue/test-utils'
import { defineComponent, h, nextTick } from 'vue'
import { RouterView, createMemoryHistory, createRouter } from 'vue-router'
import { fakeService, type FakeService } from '../testing/fakeService'
import type { PortalSlice } from './portalState'

/** The client store's portal state, registered with the store in component tests. */
const portalOf = (svc: FakeService) => svc.store.portal as PortalSlice
import { MessageCode } from '../foundation/messageCodes'
import PortalSections from './PortalSections.vue'
import PortalSaleModal from './PortalSaleModal.vue'
import PortalPhotoModal from './PortalPhotoModal.vue'
import PortalContractModal from './PortalContractModal.vue'
import PortalDashboardPage from './PortalDashboardPage.vue'
import PortalProfilePage from './PortalProfilePage.vue'
import PortalLayout from './PortalLayout.vue'
import PortalManagerPage from './PortalManagerPage.vue'
import { AGREEMENT_SECTIONS } from './contractText'
import { sectionsOf, type PortalCard } from './portalRows'
import { PASSWORDS_DIFFER, PASSWORD_CHANGED } from './portalProfile'
import { MESSAGES, type ManagerAsk } from './portalManager'

const mounted: VueWrapper[] = []
afterEach(() => {
  while (mounted.length > 0) mounted.pop()!.unmount()
  document.body.innerHTML = ''
  vi.useRealTimers()
})

function mountIn<T>(component: T, svc: FakeService | null, props: Record<string, unknown> = {}, plugins: unknown[] = []): VueWrapper<any> {
  const w = mount(component as never, { props: props as never, attachTo: document.body, global: { plugins: [...(svc ? [svc.pinia] : []), ...plugins] as never } })
  mounted.push(w)
  return w as VueWrapper<any>
}

const body = () => document.body
const q = (selector: string) => body().querySelector(selector) as HTMLElement | null
const qa = (selector: string) => [...body().querySelectorAll(selector)] as HTMLElement[]
const click = async (el: Element | null) => {
  if (!el) throw new Error('nothing to click')
  ;(el as HTMLElement).click()
  await flushPromises()
}
const lastRequest = (svc: FakeService, code: number) => [...svc.sent].reverse().find((f) => f.c === code)

describe('PortalSections', () => {
  const cards: PortalCard[] = [
    { label: 'Balance due', value: 'KES 2,400.00', hint: 'After March rent', tone: 'danger' },
    { label: 'Paid this month', value: 'KES 18,000.00', hint: '', tone: 'success' },
    { label: 'Meter number', value: 'MS-0042', hint: '', tone: '' },
  ]
  const sections = sectionsOf([
    {
      title: 'Meter readings',
      columns: [{ key: 'date', label: 'Date' }, { key: 'prev', label: 'Previous' }, { key: 'reading', label: 'Reading' }, { key: 'units', label: 'Units', align: 'right' }, { key: 'amount', label: 'Amount', align: 'right' }],
      rows: [
        { date: '2026-03-01', prev: '120', reading: '134', units: '14', amount: 'KES 1,400.00', photo: '/uploads/4/reading-1-a.webp' },
        { date: '2026-02-01', prev: '104', reading: '120', units: '16', amount: 'KES 1,600.00', photo: 'javascript:alert(1)' },
      ],
    },
    { title: 'Purchases', columns: [{ key: 'ref', label: 'Sale' }, { key: 'total', label: 'Total' }], rows: [{ total: 'KES 90.00', ticketId: 12, actionLabel: 'Open receipt' }] },
    { title: 'Penalties', columns: [], rows: [] },
  ])

  it('cards take their icon and colour from what they say; sections count their rows or say there are none', () => {
    const w = mountIn(PortalSections, null, { cards, sections })
    expect(w.findAll('[data-testid="portal-card"] [data-icon]').map((e) => e.attributes('data-icon'))).toEqual(['wallet', 'wallet', 'hash'])
    expect(w.findAll('[data-testid="portal-card-value"]').map((e) => e.attributes('data-tone'))).toEqual(['danger', 'success', 'default'])
    expect(w.text()).toContain('After March rent')
    expect(w.findAll('[data-testid="portal-section"] [data-icon]').map((e) => e.attributes('data-icon'))).toEqual(['gauge', 'shopping-bag', 'triangle-alert'])
    expect(w.findAll('[data-testid="portal-section-count"]').map((e) => e.text())).toEqual(['2 records', '1 record', '0 records'])
    expect(w.findAll('[data-testid="portal-section"]')[2].text()).toContain('Nothing here yet.')
  })

  it('rows that open something are clickable by pointer and Enter, with the photo mark; a refused photo opens nothing', async () => {
    const w = mountIn(PortalSections, null, { cards: [], sections })
    const rows = w.findAll('[data-testid="portal-row"]')
    expect(rows.map((r) => r.attributes('tabindex'))).toEqual(['0', undefined, '0'])
    expect(rows.map((r) => r.attributes('title'))).toEqual(['View meter photo', undefined, 'Open receipt'])
    expect(rows.map((r) => r.find('[data-testid="photo-mark"]').exists())).toEqual([true, false, false])
    await rows[0].trigger('click')
    await rows[1].trigger('click')
    await rows[2].trigger('keydown', { key: 'Enter' })
    expect((w.emitted('rowClick') ?? []).map(([row]) => (row as { date?: string; ticketId?: number }).date ?? (row as { ticketId: number }).ticketId)).toEqual(['2026-03-01', 12])
  })

  it('on narrow screens each row is a card: its heading, the meter block instead of its three columns, and the action line', () => {
    const w = mountIn(PortalSections, null, { cards: [], sections })
    const [reading, refused, sale] = w.findAll('[data-testid="portal-row-card"]')
    expect(reading.find('p').text()).toBe('2026-03-01')
    expect(reading.find('[data-testid="meter-block"]').text()).toContain('120 → 134')
    expect(reading.findAll('dt').map((d) => d.text())).toEqual(['Amount'])
    expect(reading.find('button').text()).toBe('View meter photo')
    expect(refused.find('button').exists()).toBe(false)
    expect(sale.find('p').text()).toBe('—')
    expect(sale.find('button').text()).toBe('Open receipt')
  })
})

describe('the sale window', () => {
  const sale = (discount: string, tax: string) => ({
    sale: {
      reference: 'S-2026-0312', date: '2026-03-01 10:20', status: 'Paid', discount, tax, total: 'KES 480.00', paid: 'KES 480.00', balance: 'KES 0.00',
      items: [{ name: 'Fresh Milk 500ml', quantity: '2', unit: 'pcs', price: '65.00', total: '130.00' }],
    },
  })

  it.each([
    ['KES 0.00', 'KES 0.00', []],
    ['-0.50', 'KES 16.00', ['Discount', 'Tax']],
    ['KES 0.0005', 'KES 1.00', ['Tax']],
  ])('discount %j and tax %j show %j', async (discount, tax, shown) => {
    const svc = fakeService()
    mountIn(PortalSaleModal, svc, { ticketId: 312 })
    await nextTick()
    expect(q('[data-testid="sale-modal"]')?.textContent).toContain('Loading sale details...')
    expect(lastRequest(svc, MessageCode.MESSAGE_PORTAL_PAGE)?.page).toBe('sale:312')
    svc.reply(MessageCode.MESSAGE_PORTAL_PAGE, sale(discount, tax))
    await flushPromises()
    const labels = qa('[data-testid="sale-amounts"] dt').map((d) => d.textContent)
    expect(labels).toEqual([...shown, 'Total', 'Paid', 'Balance'])
    expect(q('[data-testid="sale-item-count"]')?.textContent).toBe('1 item')
    expect(q('[data-testid="sale-item"]')?.textContent).toContain('2 pcs × 65.00')
    expect(q('[data-testid="sale-status"]')?.getAttribute('data-tone')).toBe('success')
  })

  it.each([
    [{}, true, 'Sale not found.'],
    [{ error: 'That sale is not yours.' }, false, 'That sale is not yours.'],
    [{}, false, 'Could not load this sale.'],
  ])('a reply %j (success %s) shows %j', async (reply, ok, text) => {
    const svc = fakeService()
    mountIn(PortalSaleModal, svc, { ticketId: 5 })
    svc.reply(MessageCode.MESSAGE_PORTAL_PAGE, reply, ok)
    await flushPromises()
    expect(q('[data-testid="sale-error"]')?.textContent?.trim()).toBe(text)
  })
})

describe('the photo window', () => {
  it('links to the photo in a new tab without handing over the page, and says when it does not load', async () => {
    const w = mountIn(PortalPhotoModal, null, { url: 'https://service.test/4500/uploads/4/reading-1-a.webp', title: 'Meter reading photo', subtitle: '2026-03-01 · 14 units' })
    await nextTick()
    const link = q('[data-testid="photo-new-tab"]') as HTMLAnchorElement
    expect([link.tagName, link.getAttribute('target'), link.getAttribute('rel'), link.textContent?.trim()]).toEqual(['A', '_blank', 'noopener noreferrer', 'Open photo in a new tab'])
    expect(q('[data-testid="photo-image"]')?.getAttribute('alt')).toBe('Meter reading')
    q('[data-testid="photo-image"]')!.dispatchEvent(new Event('error'))
    await nextTick()
    expect(q('[data-testid="photo-failed"]')?.textContent).toContain('Photo could not be loaded.')
    expect(q('[data-testid="photo-failed"] a')?.textContent?.trim()).toBe('Open the original image')
    expect(q('[data-slot="dialog-close"]')?.textContent?.trim()).toBe('Close photo')
    await click(q('[data-slot="dialog-close"]'))
    expect(w.emitted('close')).toHaveLength(1)
  })

  it('an address with another scheme never reaches a link or an image', async () => {
    mountIn(PortalPhotoModal, null, { url: 'javascript:alert(1)', title: 't', subtitle: '' })
    await nextTick()
    expect(qa('a').length).toBe(0)
    expect(q('img')).toBeNull()
    expect(body().innerHTML).not.toContain('javascript:')
  })
})

describe('the tenancy agreement', () => {
  const props = { businessName: 'Riverside Apartments', tenantName: 'Peter Kamau', building: 'Block A', unit: 'A4', signed: false, signedAt: '' }

  it('the twenty-five sections in order, the facts, and the date of signing once signed', async () => {
    vi.useFakeTimers({ now: new Date(2026, 2, 4, 9), toFake: ['Date'] })
    mountIn(PortalContractModal, fakeService(), { ...props, signed: true, signedAt: '2026-03-02 10:15:00' })
    await nextTick()
    const titles = qa('[data-testid="contract-section"] h3').map((e) => e.textContent)
    expect(titles).toEqual(AGREEMENT_SECTIONS.map((s) => s.title))
    expect(titles).toHaveLength(25)
    expect(titles[5]).toBe('VACATING THE PREMISES')
    const text = q('[data-testid="contract-body"]')!.textContent!
    for (const term of ["30 days' written notice", '1st day of each month', 'KSHs. 1,000', '15 working days', 'at most one vehicle', 'within 3 days']) expect(text).toContain(term)
    expect(q('[data-testid="contract-facts"]')?.textContent).toContain('Block A · A4')
    expect(q('[data-testid="contract-facts"]')?.textContent).toContain('2 March 2026')
    expect(q('[data-testid="contract-signed"]')?.textContent?.trim()).toBe('Contract signed on 2026-03-02 10:15:00')
  })

  it('cannot be closed while signing; signing emits the time and closes', async () => {
    const svc = fakeService()
    const w = mountIn(PortalContractModal, svc, props)
    await nextTick()
    expect(q('[data-testid="contract-facts"]')?.textContent).toContain('Peter Kamau')
    await click(q('[data-testid="contract-sign"]'))
    expect(q('[data-testid="contract-sign"]')?.textContent).toContain('Signing contract...')
    q('[data-testid="contract-modal"]')!.dispatchEvent(new KeyboardEvent('keydown', { key: 'Escape', bubbles: true }))
    await click(q('[data-slot="dialog-close"]'))
    expect(w.emitted('close')).toBeUndefined()
    svc.reply(MessageCode.MESSAGE_PORTAL_SIGN_RENTAL_CONTRACT, { signed: true, signedAt: '2026-03-04 09:00:00' })
    await flushPromises()
    expect(w.emitted('signed')).toEqual([['2026-03-04 09:00:00']])
    expect(w.emitted('close')).toHaveLength(1)
  })

  it('a refused signature shows why, or a fall-back', async () => {
    const svc = fakeService()
    const w = mountIn(PortalContractModal, svc, props)
    await nextTick()
    await click(q('[data-testid="contract-sign"]'))
    svc.reply(MessageCode.MESSAGE_PORTAL_SIGN_RENTAL_CONTRACT, {}, false)
    await flushPromises()
    expect(q('[data-testid="contract-error"]')?.textContent?.trim()).toBe('Could not sign the contract. Please try again.')
    expect(w.emitted('close')).toBeUndefined()
  })
})

describe('the dashboard', () => {
  const rental = (signed: boolean) => ({
    account: { name: 'Peter Kamau', phone: '0711222333', reference: 'T-0004', status: 'active', building: 'Block A', unit: 'A4', since: '2025-06-01' },
    contract: { signed, signedAt: signed ? '2026-03-02 10:15:00' : '' },
    contacts: [],
    cards: [{ label: 'Balance due', value: 'KES 0.00', tone: 'success' }],
    sections: [],
  })

  function rentalSession() {
    const svc = fakeService()
    Object.assign(portalOf(svc), { kind: 'rental', businessId: 3, businessName: 'Riverside Apartments', name: 'Peter', loggedIn: true })
    return svc
  }

  it('loads itself, greets by the hour and opens an unsigned agreement on every load until it is signed', async () => {
    vi.useFakeTimers({ now: new Date(2026, 2, 4, 15, 30), toFake: ['Date'] })
    const svc = rentalSession()
    mountIn(PortalDashboardPage, svc)
    expect(qa('[data-slot="skeleton"]')).toHaveLength(4)
    svc.reply(MessageCode.MESSAGE_PORTAL_INIT, rental(false))
    await flushPromises()
    expect(q('[data-testid="greeting"]')?.textContent).toBe('Good afternoon')
    expect(q('[data-testid="account-card"]')?.textContent).toContain('Tenant account')
    expect(q('[data-testid="account-card"]')?.textContent).toContain('T-0004 / 0711222333')
    expect(q('[data-testid="account-card"]')?.textContent).toContain('Unit A4')
    expect(q('[data-testid="contract-modal"]')).not.toBeNull()
    await click(q('[data-slot="dialog-close"]'))
    expect(q('[data-testid="contract-modal"]')).toBeNull()
    expect(q('[data-testid="contract-banner"]')?.textContent).toContain('Sign your tenancy contract')

    // a push brings the dashboard again: still unsigned, so it opens again
    svc.store.comm.handleFrame(JSON.stringify({ c: MessageCode.MESSAGE_PORTAL_PUSH }))
    svc.reply(MessageCode.MESSAGE_PORTAL_INIT, rental(false))
    await flushPromises()
    expect(q('[data-testid="contract-modal"]')).not.toBeNull()

    await click(q('[data-testid="contract-sign"]'))
    svc.reply(MessageCode.MESSAGE_PORTAL_SIGN_RENTAL_CONTRACT, { signed: true, signedAt: '2026-03-04 15:31:00' })
    await flushPromises()
    expect(q('[data-testid="contract-thanks"]')?.textContent).toContain('Contract signed successfully. Thank you.')
    svc.reply(MessageCode.MESSAGE_PORTAL_INIT, rental(true))
    await flushPromises()
    expect(q('[data-testid="contract-modal"]')).toBeNull()
    expect(q('[data-testid="contract-banner"]')?.textContent).toContain('Signed 2026-03-02 10:15:00')
  })

  it('a failed load shows its text above the placeholders', async () => {
    const svc = rentalSession()
    mountIn(PortalDashboardPage, svc)
    svc.reply(MessageCode.MESSAGE_PORTAL_INIT, { error: 'Your account is being updated.' }, false)
    await flushPromises()
    expect(q('[data-testid="page-error"]')?.textContent?.trim()).toBe('Your account is being updated.')
    expect(qa('[data-slot="skeleton"]')).toHaveLength(4)
  })
})

describe('the password change', () => {
  async function fill(values: [string, string, string]) {
    const ids = ['portal-current-password', 'portal-new-password', 'portal-confirm-password']
    for (const [i, id] of ids.entries()) {
      const input = q(`#${id}`) as HTMLInputElement
      input.value = values[i]
      input.dispatchEvent(new Event('input'))
    }
    await nextTick()
    q('[data-testid="password-form"]')!.dispatchEvent(new Event('submit'))
    await flushPromises()
  }

  it('mismatched short entries report the mismatch first and send nothing; a change empties the form', async () => {
    const svc = fakeService()
    portalOf(svc).dashboard = { account: {}, contacts: [{ phone: '0711', isLogin: true }, { phone: '0722', smsEnabled: true }, { phone: '0733' }] }
    mountIn(PortalProfilePage, svc)
    expect(qa('[data-testid="contacts"] li').map((li) => [...li.children].map((c) => c.textContent?.trim()))).toEqual([
      ['0711', 'Login number'],
      ['0722', 'SMS'],
      ['0733', 'Disabled'],
    ])
    await fill(['old-pass', 'abcd', 'abce'])
    expect(q('[data-testid="password-error"]')?.textContent?.trim()).toBe(PASSWORDS_DIFFER)
    expect(lastRequest(svc, MessageCode.MESSAGE_PORTAL_CHANGE_PASSWORD)).toBeUndefined()

    await fill(['old-pass', 'maji-2027', 'maji-2027'])
    expect(lastRequest(svc, MessageCode.MESSAGE_PORTAL_CHANGE_PASSWORD)).toMatchObject({ current: 'old-pass', new: 'maji-2027' })
    svc.reply(MessageCode.MESSAGE_PORTAL_CHANGE_PASSWORD)
    await flushPromises()
    expect(q('[data-testid="password-done"]')?.textContent?.trim()).toBe(PASSWORD_CHANGED)
    expect(qa('input').map((i) => (i as HTMLInputElement).value)).toEqual(['', '', ''])
  })

  it('a refusal shows the service text and keeps what was typed', async () => {
    const svc = fakeService()
    mountIn(PortalProfilePage, svc)
    await fill(['wrong', 'maji-2027', 'maji-2027'])
    svc.reply(MessageCode.MESSAGE_PORTAL_CHANGE_PASSWORD, { error: 'The current password is not correct.' }, false)
    await flushPromises()
    expect(q('[data-testid="password-error"]')?.textContent?.trim()).toBe('The current password is not correct.')
    expect((q('#portal-new-password') as HTMLInputElement).value).toBe('maji-2027')
  })
})

describe('the portal frame', () => {
  it('names the kind and the customer, and marks the current page in both navigations', async () => {
    const svc = fakeService()
    Object.assign(portalOf(svc), { kind: 'utility', businessId: 4, businessName: 'Maji Safi Water', name: 'grace wambui', phone: '0722000111' })
    const Empty = defineComponent({ render: () => h('p', 'page') })
    const router = createRouter({ history: createMemoryHistory(), routes: [{ path: '/portal/:kind/:businessId', component: PortalLayout, children: [{ path: ':page', component: Empty }] }] })
    await router.push('/portal/utility/4/statement')
    mountIn(defineComponent({ render: () => h(RouterView) }), svc, {}, [router])
    await flushPromises()
    expect(q('[data-testid="portal-kind"]')?.textContent).toBe('Water customer portal')
    expect(q('[data-testid="portal-initials"]')?.textContent?.trim()).toBe('GW')
    const current = (id: string) => qa(`[data-testid="${id}"]`).map((a) => [a.textContent?.trim(), a.getAttribute('aria-current')])
    expect(current('portal-nav')).toEqual([['Overview', null], ['Statement', 'page'], ['Profile & Security', null]])
    expect(current('portal-tab')).toEqual([['Home', null], ['Statement', 'page'], ['Profile', null]])
    expect(qa('[data-testid="portal-nav"]').map((a) => a.getAttribute('href'))).toEqual(['/portal/utility/4/dashboard', '/portal/utility/4/statement', '/portal/utility/4/profile'])
  })
})

describe('the portal access page', () => {
  const accounts = [
    { id: 11, name: 'Peter Kamau', businessName: 'Riverside Apartments', kind: 'rental', localId: 4, status: 'conflict', loginPhone: '0711222333', tempActive: false, lastLogin: '1970-01-01 00:00:00' },
    { id: 12, name: '', businessName: 'Sparkle Car Wash', kind: 'carwash', localId: 2, status: 'active', loginPhone: '', tempActive: true, lastLogin: '' },
  ]
  const ask: ManagerAsk = { prompt: () => null, confirm: () => false, copy: async () => {} }

  async function opened() {
    const svc = fakeService()
    const w = mountIn(PortalManagerPage, svc, { ask })
    svc.reply(MessageCode.MESSAGE_PORTAL_BUSINESSES, { businesses: [{ businessId: 3, kind: 'rental', name: 'Riverside Apartments' }] })
    await flushPromises()
    expect(lastRequest(svc, MessageCode.MESSAGE_PORTAL_ADMIN_LIST)).toMatchObject({ businessId: 3, limit: 50, offset: 0 })
    svc.reply(MessageCode.MESSAGE_PORTAL_ADMIN_LIST, { accounts, total: 2, offset: 0 })
    await flushPromises()
    return { svc, w }
  }

  it('lists the accounts with their labels, and asks for a password in a masked field', async () => {
    const { svc } = await opened()
    expect(q('[data-testid="manager-summary"]')?.textContent).toBe('Riverside Apartments · Tenant · 1–2 of 2')
    const rows = qa('[data-testid="account-row"]')
    expect(rows.map((r) => [...r.querySelectorAll('td')].slice(0, 6).map((td) => td.textContent?.trim()))).toEqual([
      ['Peter KamauRiverside Apartments · #4', 'Tenant', '0711222333', 'Duplicate phone', 'Own password', '—'],
      ['—Sparkle Car Wash · #2', 'carwash', '—', 'Active', 'Temporary active', '—'],
    ])
    expect(q('[data-testid="pager-page"]')?.textContent).toBe('1 / 1')

    await click(rows[0].querySelector('[data-testid="action-set-password"]'))
    expect(q('[data-testid="password-dialog"]')?.textContent).toContain('Set a new password for Peter Kamau. Minimum 6 characters.')
    const input = q('[data-testid="password-dialog-input"]') as HTMLInputElement
    expect(input.type).toBe('password')
    input.value = 'karibu-2026'
    input.dispatchEvent(new Event('input'))
    await nextTick()
    await click(q('[data-testid="password-dialog-save"]'))
    expect(lastRequest(svc, MessageCode.MESSAGE_PORTAL_ADMIN_SET_PASSWORD)).toMatchObject({ accountId: 11, password: 'karibu-2026' })
    svc.reply(MessageCode.MESSAGE_PORTAL_ADMIN_SET_PASSWORD)
    await flushPromises()
    expect(q('[data-testid="manager-success"]')?.textContent?.trim()).toBe(MESSAGES.passwordSet)
    expect(q('[data-testid="password-dialog"]')).toBeNull()
  })

  it('shows a temporary password until dismissed, and forgets it when the page is left', async () => {
    const { svc, w } = await opened()
    await click(qa('[data-testid="action-temporary"]')[0])
    svc.reply(MessageCode.MESSAGE_PORTAL_ADMIN_TEMP, { temporary: 'K7-PQ2-M9', expires: '2026-03-05 09:00:00' })
    await flushPromises()
    expect(q('[data-testid="temp-password"]')?.textContent).toBe('K7-PQ2-M9')
    expect(q('[data-testid="temp-box"]')?.textContent).toContain(`Expires ${new Date(2026, 2, 5, 9).toLocaleString()}. It has been sent by SMS where possible.`)
    w.unmount()
    mounted.splice(mounted.indexOf(w), 1)
    expect([portalOf(svc).lastTempPassword, portalOf(svc).lastTempExpires]).toEqual(['', ''])
  })
})
