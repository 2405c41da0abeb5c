// @vitest-environment jsdom
// Staff sign-in on the page: the PIN rules, the keypad, the requests and
// what their replies do, the password and reset views, the customer tiles
// and the company switch.
import { afterEach, describe, expect, it, vi } from 'vitest'
import { mount, type VueWrapper } from '@vue/test-utils'
import { nextTick } from 'vue'
import AuthPage from './AuthPage.vue'
import { fakeService, type FakeService } from '../../testing/fakeService'
import { PIN_ERROR, deleteKeyDisabled, digitKeyDisabled, pinError, pressDelete, pressDigit, sanitizePinInput } from './pinRules'
import { AuthPageMode } from './authPageMode'
import { PORTAL_NONE } from './portalSignIn'
import { CODE_INVALID, CODE_NOT_SAVED, SHELL_SETUP_PAGE } from './companySwitch'
import { MessageCode } from '../messageCodes'
import { PageLoadState } from '../boot/pageLoadState'
import { until } from '../../testing/until'

let wrapper: VueWrapper | undefined
afterEach(() => {
  wrapper?.unmount()
  wrapper = undefined
})

describe('PIN rules', () => {
  it.each([
    // [rule, input, expected]
    ['paste of five digits with a letter and a hyphen keeps the digits in order', () => sanitizePinInput('12a-345'), '12345'],
    ['a seventh typed digit is dropped', () => sanitizePinInput('1234567'), '123456'],
    ['spaces and signs are stripped', () => sanitizePinInput(' +2 5 8 0 '), '2580'],
    ['typing may enter a leading zero', () => sanitizePinInput('0258'), '0258'],
    ['the keypad cannot enter a leading zero', () => pressDigit('', '0', false), null],
    ['the keypad enters 0 after another digit', () => pressDigit('1', '0', false), '10'],
    ['a seventh tapped digit is dropped', () => pressDigit('123456', '7', false), null],
    ['no digit while signing in', () => pressDigit('12', '3', true), null],
    ['delete removes the last digit', () => pressDelete('258', false), '25'],
    ['delete does nothing on an empty PIN', () => pressDelete('', false), null],
    ['delete does nothing while signing in', () => pressDelete('25', true), null],
    ['four digits may be sent', () => pinError('2580'), null],
    ['six digits may be sent', () => pinError('258013'), null],
    ['a typed leading zero is refused', () => pinError('0258'), PIN_ERROR],
    ['three digits are refused', () => pinError('258'), PIN_ERROR],
    ['seven digits are refused', () => pinError('2580134'), PIN_ERROR],
    ['digit keys disable at six digits', () => digitKeyDisabled('123456', false), true],
    ['digit keys disable while working', () => digitKeyDisabled('1', true), true],
    ['delete disables on an empty PIN', () => deleteKeyDisabled('', false), true],
    ['delete enables with a digit', () => deleteKeyDisabled('1', false), false],
  ])('%s', (_rule, run, expected) => {
    expect(run()).toBe(expected)
  })
})

function mountPage(svc: FakeService, props: Record<string, unknown> = {}) {
  wrapper = mount(AuthPage, { props: { pathname: '/', search: '', inShell: false, load: vi.fn(), ...props }, global: { plugins: [svc.pinia] } })
  return wrapper
}

const pinValue = (w: VueWrapper) => (w.get('[data-testid="pin-input"]').element as HTMLInputElement).value
const tap = async (w: VueWrapper, keys: string) => {
  for (const k of keys) await w.get(`[data-testid="key-${k}"]`).trigger('click')
}
const pinRequests = (svc: FakeService) => svc.sent.filter((f) => f.c === MessageCode.MESSAGE_LOGIN_PIN)

describe('PIN sign-in on the page', () => {
  it('keypad: no leading zero, at most six digits, delete, and the error cleared by a key', async () => {
    const svc = fakeService({ 'tillro.businessCode': '4500' })
    const w = mountPage(svc)
    await tap(w, '0')
    expect(pinValue(w)).toBe('')
    svc.store.auth.loginError = 'old'
    await tap(w, '2580123')
    expect(pinValue(w)).toBe('258012')
    expect(svc.store.auth.loginError).toBe('')
    expect(w.get('[data-testid="key-9"]').attributes('disabled')).toBeDefined()
    await w.get('[data-testid="key-delete"]').trigger('click')
    await w.get('[data-testid="key-delete"]').trigger('click')
    expect(pinValue(w)).toBe('2580')
    expect(w.get('[data-testid="key-delete"]').attributes('aria-label')).toBe('Delete last digit')
    expect(w.get('[data-testid="key-delete"]').attributes('disabled')).toBeUndefined()
  })

  it('paste filtering, and a typed leading zero or three digits refused without a request', async () => {
    const svc = fakeService()
    const w = mountPage(svc)
    const input = w.get('[data-testid="pin-input"]')
    expect([input.attributes('type'), input.attributes('maxlength'), input.attributes('inputmode'), input.attributes('placeholder')]).toEqual([
      'password', '6', 'none', '4 to 6 digits',
    ])
    await input.setValue('12a-345')
    expect(pinValue(w)).toBe('12345')
    for (const typed of ['0258', '258']) {
      await input.setValue(typed)
      await w.get('[data-testid="pin-form"]').trigger('submit')
      expect(w.get('[data-testid="login-error"]').text()).toBe(PIN_ERROR)
    }
    expect(pinRequests(svc)).toEqual([])
  })

  it('sends the PIN with the device, ignores a second submit, and reloads on success', async () => {
    const svc = fakeService()
    const w = mountPage(svc)
    await tap(w, '2580')
    await w.get('[data-testid="pin-form"]').trigger('submit')
    await w.get('[data-testid="pin-form"]').trigger('submit')
    expect(pinRequests(svc)).toEqual([{ c: MessageCode.MESSAGE_LOGIN_PIN, b: 0, pin: '2580', dt: 0, dv: '9.14.5', os: 'Linux', r: expect.any(Number) }])
    expect(w.get('[data-testid="sign-in-submit"]').text()).toBe('Please wait...')
    expect(w.get('[data-testid="key-1"]').attributes('disabled')).toBeDefined()
    svc.reply(MessageCode.MESSAGE_LOGIN_PIN, { tk: 'token-abc', bi: 0, uid: 1 })
    expect([...svc.storage.data]).toEqual([['token', 'token-abc'], ['uid', '1'], ['bi', '0']])
    expect([svc.store.auth.loginWorking, svc.store.auth.pageLoadState, svc.store.comm.reloadPage]).toEqual([false, PageLoadState.SYNCHRONIZING, true])
  })

  it('shows the service text on a refusal and keeps the PIN', async () => {
    const svc = fakeService()
    const w = mountPage(svc)
    await tap(w, '9999')
    await w.get('[data-testid="pin-form"]').trigger('submit')
    svc.reply(MessageCode.MESSAGE_LOGIN_PIN, { error: 'The PIN is not correct.' }, false)
    await nextTick()
    expect(w.get('[data-testid="login-error"]').text()).toBe('The PIN is not correct.')
    expect([pinValue(w), svc.store.auth.loginWorking, svc.store.comm.reloadPage, svc.storage.data.size]).toEqual(['9999', false, false, 0])
  })

  it('a success without a session is not taken for a sign-in', async () => {
    const svc = fakeService()
    const w = mountPage(svc)
    await tap(w, '2580')
    await w.get('[data-testid="pin-form"]').trigger('submit')
    svc.reply(MessageCode.MESSAGE_LOGIN_PIN, { bi: 0 })
    await nextTick()
    expect(w.find('[data-testid="login-error"]').exists()).toBe(true)
    expect([svc.storage.data.size, svc.store.comm.reloadPage]).toEqual([0, false])
  })
})

describe('password sign-in and reset', () => {
  it('the switch is hidden; the password form sends the fields as typed; the links move between views', async () => {
    const svc = fakeService()
    const w = mountPage(svc)
    const sw = w.get('[data-testid="method-switch"]')
    expect([sw.attributes('hidden'), sw.attributes('aria-hidden')]).toEqual(['', 'true'])
    expect(w.find('[data-testid="password-form"]').exists()).toBe(false)
    await w.get('[data-testid="method-password"]').trigger('click')
    const form = w.get('[data-testid="password-form"]')
    await form.get('#staff-username').setValue(' Otieno Manager ')
    await form.get('#staff-password').setValue('karibu manager ')
    await form.trigger('submit')
    const req = svc.sent.find((f) => f.c === MessageCode.MESSAGE_LOGIN)!
    expect([req.u, req.p]).toEqual([' Otieno Manager ', 'karibu manager '])
    expect(form.get('#staff-username').attributes('readonly')).toBeDefined()
    expect(form.get('#staff-password').attributes('readonly')).toBeDefined()
    svc.reply(MessageCode.MESSAGE_LOGIN, { error: 'The username or password is not correct.' }, false)
    await nextTick()

    await w.findAll('button').find((b) => b.text() === 'Forgot your password?')!.trigger('click')
    expect(svc.store.auth.authPage).toBe(AuthPageMode.FORGOT_PASSWORD)
    const before = svc.sent.length
    await w.get('[data-testid="reset-form"]').trigger('submit')
    expect([svc.sent.length, w.find('[data-testid="reset-form"]').exists()]).toEqual([before, true])
    await w.findAll('button').find((b) => b.text() === 'Sign in here')!.trigger('click')
    expect(svc.store.auth.authPage).toBe(AuthPageMode.LOGIN)
    // choosing the staff audience again brings back the PIN
    await w.get('[data-testid="audience-staff"]').trigger('click')
    expect(w.find('[data-testid="pin-form"]').exists()).toBe(true)
  })
})

describe('password fields', () => {
  it.each([
    ['staff', {}, 'staff-password'],
    ['customer', { search: '?portal=1' }, 'portal-password'],
  ])('the %s password shows and hides what was typed with its button', async (_who, props, id) => {
    const svc = fakeService()
    const w = mountPage(svc, props)
    await nextTick()
    // the customer sign-in is fetched when first shown
    await until(() => w.find('[data-testid="pin-form"], [data-testid="customer-sign-in"]').exists(), 'the sign-in form')
    if (id === 'staff-password') await w.get('[data-testid="method-password"]').trigger('click')
    expect(w.find(`label[for="${id}"]`).exists()).toBe(true)
    await w.get(`#${id}`).setValue('siri yangu')
    expect(w.get(`#${id}`).attributes('type')).toBe('password')
    await w.get('button[aria-label="Show password"]').trigger('click')
    expect(w.get(`#${id}`).attributes('type')).toBe('text')
    expect((w.get(`#${id}`).element as HTMLInputElement).value).toBe('siri yangu')
    await w.get('button[aria-label="Hide password"]').trigger('click')
    expect(w.get(`#${id}`).attributes('type')).toBe('password')
  })
})

describe('customer sign-in without any portal business', () => {
  it('shows Tenant, Shop and Water and refuses the submit with its own message', async () => {
    const svc = fakeService()
    const w = mountPage(svc, { search: '?portal=1' })
    await until(() => w.find('[data-testid="customer-sign-in"]').exists(), 'the customer sign-in')
    expect(w.get('[data-testid="service-tiles"]').findAll('button').map((b) => b.text())).toEqual(['Tenant', 'Shop', 'Water'])
    expect(w.get('[data-testid="portal-submit"]').attributes('disabled')).toBeDefined()
    await w.get('[data-testid="customer-sign-in"]').trigger('submit')
    expect(w.get('[data-testid="portal-error"]').text()).toBe(PORTAL_NONE)
  })
})

describe('switching company', () => {
  it.each([
    ['45a06', '4506', null],
    ['450', null, CODE_INVALID],
  ])('in a browser, "Save & reload" with %s', async (entry, stored, error) => {
    const svc = fakeService({ 'tillro.businessCode': '4500', token: 't', uid: '1', bi: '0' })
    const load = vi.fn()
    const w = mountPage(svc, { load })
    expect(w.get('[data-testid="current-business"]').text()).toBe('Business 4500')
    await w.get('[data-testid="switch-company"]').trigger('click')
    expect(w.get('[data-testid="switch-company"]').text()).toBe('Cancel')
    expect((w.get('[data-testid="switch-code"]').element as HTMLInputElement).value).toBe('4500')
    await w.get('[data-testid="switch-code"]').setValue(entry)
    await w.get('[data-testid="switch-form"]').trigger('submit')
    if (stored) {
      // the stored session is ended on the service first, then dropped
      await vi.waitFor(() => expect(svc.sent.some((f) => f.c === MessageCode.MESSAGE_LOGOUT)).toBe(true))
      expect(svc.storage.get('token')).toBe('t')
      svc.reply(MessageCode.MESSAGE_LOGOUT)
      await vi.waitFor(() => expect(load).toHaveBeenCalledWith(`/${stored}/auth`))
      expect([...svc.storage.data]).toEqual([['tillro.businessCode', stored]])
    } else {
      await nextTick()
      expect(w.get('[data-testid="switch-error"]').text()).toBe(error)
      expect(svc.storage.get('tillro.businessCode')).toBe('4500')
      expect(load).not.toHaveBeenCalled()
    }
  })

  it('reports a browser that cannot keep the code', async () => {
    const svc = fakeService({ 'tillro.businessCode': '4500' })
    svc.storage.set = () => {} // a full or refused storage
    const w = mountPage(svc)
    await w.get('[data-testid="switch-company"]').trigger('click')
    await w.get('[data-testid="switch-code"]').setValue('4506')
    await w.get('[data-testid="switch-form"]').trigger('submit')
    await vi.waitFor(() => expect(w.get('[data-testid="switch-error"]').text()).toBe(CODE_NOT_SAVED))
  })

  it('inside the desktop shell, "Switch business" drops the session keys and opens the first-run page', async () => {
    const svc = fakeService({ 'tillro.businessCode': '4500', uid: '1', bi: '0' })
    const load = vi.fn()
    const w = mountPage(svc, { inShell: true, load })
    expect(w.find('[data-testid="downloads"]').exists()).toBe(false)
    expect(w.get('[data-testid="switch-company"]').text()).toBe('Switch business')
    await w.get('[data-testid="switch-company"]').trigger('click')
    await vi.waitFor(() => expect(load).toHaveBeenCalledWith(SHELL_SETUP_PAGE))
    expect([...svc.storage.data]).toEqual([['tillro.businessCode', '4500']])
  })
})

describe('sign-out', () => {
  it('reloads on success and keeps the session on failure', async () => {
    const svc = fakeService({ token: 'tk', uid: '1', bi: '0' })
    const { store } = svc
    store.API_LOGOUT()
    expect(store.auth.logoutWorking).toBe(true)
    svc.reply(MessageCode.MESSAGE_LOGOUT, { error: 'no' }, false)
    expect([store.auth.logoutWorking, store.auth.loggedIn, svc.storage.get('token')]).toEqual([false, true, 'tk'])
    store.API_LOGOUT()
    svc.reply(MessageCode.MESSAGE_LOGOUT)
    expect([store.auth.loggedIn, store.auth.token, svc.storage.data.size, store.auth.pageLoadState, store.comm.reloadPage]).toEqual([
      false, '', 0, PageLoadState.SYNCHRONIZING, true,
    ])
  })
})
