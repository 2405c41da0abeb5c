// A client store wired to a scripted socket, for component tests of the
// sign-in page and the staff shell: requests are recorded as JSON and the
// test answers them.
import { markRaw } from 'vue'
import { createPinia, setActivePinia, type Pinia } from 'pinia'
import { configureBoot, configureComm, useTlrState } from '../foundation/state/tlrState'
import { memoryStorage } from '../foundation/boot/storage'
import { DeviceType } from '../foundation/device/deviceType'
import type { SocketLike } from '../foundation/comm/commState'
import { registerPortalClient } from '../foundation/auth/portalClient'
import { createPortalState } from '../portal/portalState'

export type Frame = Record<string, unknown> & { c: number; r: number }

export interface FakeService {
  pinia: Pinia
  store: ReturnType<typeof useTlrState>
  storage: ReturnType<typeof memoryStorage>
  /** Every request sent, in order. */
  sent: Frame[]
  /** Answers the last request of this code. */
  reply(code: number, fields?: Record<string, unknown>, ok?: boolean): void
}

export function fakeService(stored: Record<string, string> = {}): FakeService {
  const storage = memoryStorage(stored)
  const sent: Frame[] = []
  configureComm({
    now: () => Date.now(),
    setTimeout: () => 0,
    clearTimeout: () => {},
    random: () => 0.5,
    socketUrl: () => 'wss://service.test/4500/wss',
    createSocket: () => {
      throw new Error('no socket in component tests')
    },
  })
  // The portal's state comes with the store, as if its code had arrived.
  registerPortalClient(createPortalState)
  configureBoot({ storage, deviceType: DeviceType.DEVICE_WEB, webBuild: { timestamp: '', version: '9.14.5' } })
  const pinia = createPinia()
  setActivePinia(pinia)
  const store = useTlrState(pinia)
  const socket: SocketLike = {
    readyState: 1,
    onopen: null,
    onclose: null,
    onerror: null,
    onmessage: null,
    send: (text) => void sent.push(JSON.parse(text) as Frame),
    close: () => {},
  }
  store.comm.socket = markRaw(socket)
  store.comm.isConnected = true
  store.device.deviceVersion = '9.14.5'
  store.device.deviceOsName = 'Linux'
  return {
    pinia,
    store,
    storage,
    sent,
    reply(code, fields = {}, ok = true) {
      const req = [...sent].reverse().find((f) => f.c === code)
      if (!req) throw new Error(`no request ${code} to answer`)
      store.comm.handleFrame(JSON.stringify({ c: code, r: req.r, b: 0, status: ok, ...fields }))
    },
  }
}
