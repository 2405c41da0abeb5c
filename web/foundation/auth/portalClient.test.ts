// The client store's hold on the portal's state: what it answers before the
// portal's code has arrived (a stored session, sign-out, pushes), and the
// fetch of that code (once, and again after a failure).
import { describe, expect, it, vi } from 'vitest'
import { SFSObject } from '../sfs/index'
import { memoryStorage } from '../boot/storage'
import { lazy } from '../lazy'
import { createPortalSlot, registerPortalClient, type PortalClient, type PortalDeps } from './portalClient'
import { PORTAL_KEYS } from './portalSession'

const STORED = { [PORTAL_KEYS.token]: 'tok-1', [PORTAL_KEYS.accountId]: '31', [PORTAL_KEYS.kind]: 'utility' }

function deps(stored: Record<string, string> = {}): PortalDeps & { storage: ReturnType<typeof memoryStorage> } {
  return {
    storage: memoryStorage(stored),
    sendMessageRequest: () => 1,
    device: { deviceType: 0, deviceVersion: '1', deviceOsName: 'Linux' },
    auth: { pageLoadState: 0, logoutUser: () => {}, navigate: async () => {}, router: null },
    reload: () => {},
    postNotificationSuccess: () => {},
  }
}

/** A portal state that records what is asked of it. */
function fakeClient(): PortalClient & { asked: string[] } {
  const asked: string[] = []
  return {
    asked,
    token: '',
    businesses: [],
    loading: false,
    loggedIn: false,
    restore: () => void asked.push('restore'),
    auth: async () => void asked.push('auth'),
    clearSession: () => void asked.push('clearSession'),
    onPush: () => void asked.push('onPush'),
    loadBusinesses: async () => {},
    login: async () => {},
    forgotPassword: async () => {},
    clear: () => {},
  }
}

describe('before the portal code arrives', () => {
  it.each([
    ['a stored token', STORED, true],
    ['no stored session', {}, false],
    ['an account without a token', { [PORTAL_KEYS.accountId]: '31' }, false],
  ])('%s: a stored session is %s', (_case, stored, expected) => {
    registerPortalClient(lazy(() => new Promise(() => {})))
    const slot = createPortalSlot(deps(stored))
    expect(slot.hasStoredSession()).toBe(expected)
    expect(slot.current.value).toBeNull()
  })

  it('forgetting the session removes its keys and leaves the staff keys; a push goes nowhere', () => {
    registerPortalClient(lazy(() => new Promise(() => {})))
    const d = deps({ ...STORED, token: 'staff-token' })
    const slot = createPortalSlot(d)
    slot.onPush(new SFSObject())
    slot.clear()
    expect([...d.storage.data]).toEqual([['token', 'staff-token']])
  })
})

describe('fetching the portal code', () => {
  it('makes one state however many ask, and hands it sign-out and pushes from then on', async () => {
    const client = fakeClient()
    const factory = vi.fn(() => client)
    registerPortalClient(lazy(async () => factory))
    const slot = createPortalSlot(deps(STORED))
    const [a, b] = await Promise.all([slot.load(), slot.load()])
    expect(a).toBe(client)
    expect(b).toBe(client)
    expect(factory).toHaveBeenCalledTimes(1)
    expect(slot.current.value).toBe(client)
    slot.onPush(new SFSObject())
    slot.clear()
    expect(client.asked).toEqual(['onPush', 'clearSession'])
  })

  it('a failed fetch rejects and the next ask fetches again', async () => {
    const client = fakeClient()
    let tries = 0
    registerPortalClient(
      lazy(async () => {
        if (++tries === 1) throw new Error('offline')
        return () => client
      }),
    )
    const slot = createPortalSlot(deps())
    await expect(slot.load()).rejects.toThrow('offline')
    expect(slot.current.value).toBeNull()
    await expect(slot.load()).resolves.toBe(client)
    expect(tries).toBe(2)
  })

  it('a state registered as a factory, or already fetched, is there from the start', async () => {
    const client = fakeClient()
    registerPortalClient(() => client)
    expect(createPortalSlot(deps()).current.value).toBe(client)
    const fetched = lazy(async () => () => client)
    await fetched.load()
    registerPortalClient(fetched)
    expect(createPortalSlot(deps()).current.value).toBe(client)
  })
})
