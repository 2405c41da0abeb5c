// @vitest-environment jsdom
// The system pages mounted on the client store with a scripted connection:
// the level 1 gate, the session poll stopping when the page goes, the
// portal scope of disconnect-all, and the message limit counted in
// characters.
import { afterEach, beforeAll, beforeEach, describe, expect, it, vi } from 'vitest'
import { flushPromises, mount, type VueWrapper } from '@vue/test-utils'
import { fakeService, type FakeService } from '../testing/fakeService'
import { registerAreas } from '../areas'
import { loadSystemStore } from '../foundation/business/moduleStores'
import { MessageCode } from '../foundation/messageCodes'
import SystemSessionsPage from './SystemSessionsPage.vue'
import SystemSmsManagerPage from './SystemSmsManagerPage.vue'
import { SESSIONS_POLL_MS } from './sessionsPolling'

const mounted: VueWrapper[] = []
// Business 0's pages' members come with the administration's code.
beforeAll(async () => {
  registerAreas()
  await loadSystemStore()
})
beforeEach(() => {
  vi.useFakeTimers({ now: new Date(2026, 11, 17, 10, 0, 0), toFake: ['setInterval', 'clearInterval', 'Date'] })
})
afterEach(() => {
  while (mounted.length > 0) mounted.pop()!.unmount()
  vi.useRealTimers()
})

function service(level: number): FakeService {
  registerAreas()
  const svc = fakeService({ 'tillro.businessCode': '4500' })
  svc.store.business.adminUser.level = level
  return svc
}

// eslint-disable-next-line @typescript-eslint/no-explicit-any
function mountIn(component: unknown, svc: FakeService, props: Record<string, unknown> = {}): VueWrapper<any> {
  const w = mount(component as never, { props: props as never, global: { plugins: [svc.pinia] as never } })
  mounted.push(w)
  return w
}

const count = (svc: FakeService, code: number) => svc.sent.filter((f) => f.c === code).length
const session = (id: number, extra: Record<string, unknown> = {}) => ({ id, uid: id, username: `user ${id}`, level: 2, kind: 'staff', connected: '2026-12-17 09:59:00', ...extra })

describe('SystemSessionsPage', () => {
  it('a level 2 user sees the access notice and nothing is asked', async () => {
    const svc = service(2)
    const w = mountIn(SystemSessionsPage, svc)
    await vi.advanceTimersByTimeAsync(SESSIONS_POLL_MS * 2)
    expect(w.find('[data-testid="sessions-denied"]').text()).toContain('System administrator access required')
    expect(count(svc, MessageCode.MESSAGE_SYSTEM_SESSIONS)).toBe(0)
  })

  it('polls every 15 s while open and never after the page is left', async () => {
    const svc = service(1)
    const w = mountIn(SystemSessionsPage, svc)
    expect(count(svc, MessageCode.MESSAGE_SYSTEM_SESSIONS)).toBe(1)
    svc.reply(MessageCode.MESSAGE_SYSTEM_SESSIONS, { sessions: [session(1, { isSelf: true, level: 1 }), session(2), session(3, { kind: 'portal' })] })
    await flushPromises()
    expect(w.findAll('[data-testid="session-row"]').map((r) => r.attributes('data-session-id'))).toEqual(['1', '2'])
    expect(w.find('[data-testid="disconnect-others"]').text()).toBe('Disconnect all other staff sessions (1)')
    expect(w.find('[data-testid="session-row"]').text()).toContain('1m ago')
    await vi.advanceTimersByTimeAsync(SESSIONS_POLL_MS)
    expect(count(svc, MessageCode.MESSAGE_SYSTEM_SESSIONS)).toBe(2)
    w.unmount()
    mounted.pop()
    await vi.advanceTimersByTimeAsync(SESSIONS_POLL_MS * 3)
    expect(count(svc, MessageCode.MESSAGE_SYSTEM_SESSIONS)).toBe(2)
  })

  it('in portal mode, disconnecting the others asks with their number and sends the portal scope; staff sessions stay listed', async () => {
    const svc = service(1)
    const w = mountIn(SystemSessionsPage, svc, { portalOnly: true, ask: { confirm: () => true } })
    svc.reply(MessageCode.MESSAGE_SYSTEM_SESSIONS, {
      sessions: [session(1, { isSelf: true, level: 1 }), session(4, { kind: 'portal', portalAccountId: 9 }), session(5, { kind: 'portal', portalAccountId: 8 })],
    })
    await flushPromises()
    await w.find('[data-testid="disconnect-others"]').trigger('click')
    expect(svc.sent.at(-1)).toMatchObject({ c: MessageCode.MESSAGE_SYSTEM_DISCONNECT_ALL, scope: 'portal', b: 0 })
    svc.reply(MessageCode.MESSAGE_SYSTEM_DISCONNECT_ALL, { count: 2 })
    await flushPromises()
    const system = svc.store.business.getBusiness(0) as unknown as { activeSessions: { id: number }[] }
    expect(system.activeSessions.map((s) => s.id)).toEqual([1])
    expect(w.find('[data-testid="sessions-empty"]').exists()).toBe(true)
  })
})

describe('SystemSmsManagerPage', () => {
  it('asks the balance at mount and counts the message in characters, with no UTF-16 length cap on the box', async () => {
    const svc = service(1)
    const w = mountIn(SystemSmsManagerPage, svc)
    expect(count(svc, MessageCode.MESSAGE_ADMIN_SMS_BALANCE)).toBe(1)
    await w.find('[data-testid="sms-phones"]').setValue('0712000001/0712000002;')
    expect(w.find('[data-testid="sms-count"]').text()).toContain('2 numbers entered.')
    const box = w.find('[data-testid="sms-message"]')
    expect(box.attributes('maxlength')).toBeUndefined()
    await box.setValue('😀'.repeat(720))
    expect(w.find('[data-testid="sms-length"]').text()).toBe('720 / 720')
    expect(w.find('[data-testid="sms-send"]').attributes('disabled')).toBeUndefined()
    await box.setValue('😀'.repeat(721))
    expect(w.find('[data-testid="sms-send"]').attributes('disabled')).toBeDefined()
    await w.find('[data-testid="sms-form"]').trigger('submit')
    expect(count(svc, MessageCode.MESSAGE_ADMIN_SMS_SEND)).toBe(0)
  })
})
