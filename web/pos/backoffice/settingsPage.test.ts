// The settings page against a point-of-sale store on a recording connection:
// the working copy after a sync, the save and its checks, the providers, the
// controller list on a fake clock, pairing, copying, revoking and the phone's
// printer.
import { describe, expect, it } from 'vitest'
import { effectScope, nextTick } from 'vue'
import { MessageCode } from '../../foundation/messageCodes'
import { DeviceType } from '../../foundation/device/deviceType'
import { PaymentProvider } from '../../foundation/records/index'
import { FakeClock } from '../../testing/fakeClock'
import { posFixture } from '../../testing/pos/posFixture'
import { createSettingsPage, LIST_EVERY_MS, type SettingsPageHost } from './settingsPage'

const SETTINGS = { businessName: 'Duka Kuu', paymentMethods: '3, ,5', shiftEndtime: '', staffIdleLogoutSeconds: 90, printerName: 'counter' }
const DEVICE = { id: 8, name: 'Counter 1', business: 2, paired: true, online: true, printers: [{ name: 'counter', type: 'usb' }] }

function setup(options: { deviceType?: DeviceType; stored?: Record<string, string>; copy?: () => Promise<void> } = {}) {
  const f = posFixture({ deviceType: options.deviceType, stored: options.stored })
  f.push({ k: 'posSettings', p: SETTINGS })
  const clock = new FakeClock()
  const asked: string[] = []
  const copied: string[] = []
  let answer = true
  const host: SettingsPageHost = {
    notifier: () => f.env.notifier(),
    confirm: (q) => (asked.push(q), answer),
    copyText: options.copy ?? (async (t) => void copied.push(t)),
    storage: () => f.storage,
    deviceType: () => options.deviceType ?? DeviceType.DEVICE_WEB,
    agentUrl: () => 'wss://api.tillro.africa/4500/agent',
    providers: () => [Object.assign(new PaymentProvider(), { id: 3, name: 'Cash' }), Object.assign(new PaymentProvider(), { id: 5, name: 'Till', description: 'M-Pesa' })],
    setTimeout: clock.setTimeout,
    clearTimeout: clock.clearTimeout,
  }
  const scope = effectScope()
  const page = scope.run(() => createSettingsPage(f.store, host))!
  const codes = () => f.sent.map((s) => s.code)
  return { f, page, clock, asked, copied, codes, scope, say: (yes: boolean) => (answer = yes) }
}

describe('the settings form', () => {
  it('starts from the synced settings and is replaced, edits and all, by the next sync', async () => {
    const { f, page } = setup()
    expect([page.state.copy.businessName, page.state.copy.shiftEndtime]).toEqual(['Duka Kuu', '23:59'])
    page.state.copy.businessName = 'half typed'
    f.push({ k: 'posSettings', p: { ...SETTINGS, businessName: 'Saved elsewhere' } })
    await nextTick()
    expect(page.state.copy.businessName).toBe('Saved elsewhere')
    page.state.copy.businessName = 'mine'
    expect(f.store.posSettings.businessName).toBe('Saved elsewhere')
  })

  it('saves the checked copy once, toasts the outcome, and keeps the copy after a failure', () => {
    const { f, page, codes } = setup()
    Object.assign(page.state.copy, { staffIdleLogoutSeconds: 12.7, shiftEndtime: ' 07:30 ', kickDrawerOnSale: true })
    page.save()
    page.save()
    expect([codes(), page.state.saving]).toEqual([[MessageCode.MESSAGE_POS_UPDATE_SETTINGS], true])
    const sent = f.sent[0].json.settings as Record<string, unknown>
    expect([sent.staffIdleLogoutSeconds, sent.shiftEndtime, sent.kickDrawerOnSale, sent.stockTranferEnabled, sent.paymentMethods]).toEqual([12, '07:30', true, false, '3, ,5'])
    f.fail('Refused')
    expect([page.state.saving, f.toasts.at(-1), page.state.copy.kickDrawerOnSale]).toEqual([false, 'error:Save Failed:Refused', true])
    page.save()
    f.reply()
    expect([page.state.saving, f.toasts.at(-1)]).toEqual([false, 'success:Settings Saved:POS settings have been updated successfully'])
  })

  it('sends nothing with a roll time that is not HH:MM', () => {
    const { f, page } = setup()
    page.state.copy.shiftEndtime = '24:00'
    page.save()
    expect([f.sent.length, page.state.saving, f.toasts]).toEqual([0, false, ['error:Invalid auto-roll time:Choose a valid time in HH:MM format.']])
  })

  it('checks the providers the text names and writes the choice back', () => {
    const { page } = setup()
    expect([page.isChosen(3), page.isChosen(5)]).toEqual([true, true])
    page.choose(3, false)
    expect(page.state.copy.paymentMethods).toBe('5')
    page.choose(3, true)
    expect(page.state.copy.paymentMethods).toBe('5,3')
  })
})

describe('desktop controllers on the page', () => {
  it('lists quietly on start and every five seconds until left', () => {
    const { f, page, clock, codes } = setup()
    page.start()
    expect([codes(), f.store.desktop.loading]).toEqual([[MessageCode.MESSAGE_POS_DESKTOP_LIST], false])
    f.fail('offline')
    expect(f.toasts).toEqual([])
    clock.advance(LIST_EVERY_MS - 1)
    expect(f.sent.length).toBe(1)
    clock.advance(1)
    clock.advance(LIST_EVERY_MS)
    expect(f.sent.length).toBe(3)
    page.stop()
    clock.advance(LIST_EVERY_MS * 3)
    expect([f.sent.length, clock.pending()]).toEqual([3, []])
    page.refresh()
    expect(f.store.desktop.loading).toBe(true)
    f.fail('offline')
    expect(f.toasts).toEqual(['error:Desktop Controllers:offline'])
  })

  it('pairs under the trimmed name, shows the command, and drops the box once the list shows it paired', () => {
    const { f, page, clock } = setup()
    page.start()
    page.state.newName = '   '
    page.addController()
    expect(f.sent.length).toBe(1)
    page.state.newName = "  Mama's till "
    page.addController()
    page.addController()
    expect([f.sent[1].code, f.sent[1].json.name, page.state.newName, f.sent.length]).toEqual([MessageCode.MESSAGE_POS_DESKTOP_CREATE, "Mama's till", '', 2])
    f.reply({ deviceId: 12, code: 'K7Q2', expires: '' })
    expect(page.command.value).toBe(`velto-agent 'pair' '--server' 'wss://api.tillro.africa/4500/agent' '--code' 'K7Q2' '--name' 'Mama'\\''s till'`)
    f.reply({ devices: [{ ...DEVICE, id: 12, paired: false }] })
    expect(f.store.desktop.pairing).not.toBeNull()
    clock.advance(LIST_EVERY_MS)
    f.reply({ devices: [{ ...DEVICE, id: 12 }] })
    expect([f.store.desktop.pairing, page.command.value]).toEqual([null, ''])
  })

  it('copies the command and says so, or says how to copy it by hand', async () => {
    const ok = setup()
    ok.f.store.desktop.pairing = { deviceId: 1, code: 'AB', expires: '' }
    await ok.page.copyCommand()
    expect([ok.copied, ok.f.toasts]).toEqual([[ok.page.command.value], ['success:Pairing Command:Copied to clipboard']])
    const refused = setup({ copy: () => Promise.reject(new Error('denied')) })
    await refused.page.copyCommand()
    expect(refused.f.toasts).toEqual(['error:Pairing Command:Could not copy; select the command manually'])
  })

  it('revokes only after a yes', () => {
    const { f, page, asked, say, codes } = setup()
    say(false)
    page.revoke({ id: 8, name: 'Counter 1' })
    say(true)
    page.revoke({ id: 8, name: 'Counter 1' })
    expect(asked).toEqual(['Revoke "Counter 1"? It will no longer be able to print.', 'Revoke "Counter 1"? It will no longer be able to print.'])
    expect([codes(), f.sent[0].json.deviceId]).toEqual([[MessageCode.MESSAGE_POS_DESKTOP_REVOKE], 8])
  })

  it('tests and pulses only through an online controller, one test at a time', () => {
    const { f, page, codes } = setup()
    page.testPrint({ online: false }, 'counter')
    page.openDrawer({ online: false }, 'counter')
    expect(f.sent).toEqual([])
    page.testPrint({ online: true }, 'counter')
    page.testPrint({ online: true }, 'kitchen')
    page.openDrawer({ online: true }, 'counter')
    expect(codes()).toEqual([MessageCode.MESSAGE_POS_DESKTOP_TEST, MessageCode.MESSAGE_POS_DESKTOP_DRAWER])
  })
})

describe('the phone\'s Bluetooth printer', () => {
  it('is offered on Android and iOS only', () => {
    expect([DeviceType.DEVICE_WEB, DeviceType.DEVICE_DESKTOP, DeviceType.DEVICE_ANDROID, DeviceType.DEVICE_IOS].map((t) => setup({ deviceType: t }).page.showLocalPrinter.value)).toEqual([false, false, true, true])
  })

  it('is read from web storage into the store, and a choice writes both', () => {
    const { f, page } = setup({ deviceType: DeviceType.DEVICE_ANDROID, stored: { localPrinter_2: 'BT-1' } })
    page.start()
    expect([page.state.localPrinter, f.store.selectedLocalPrinter]).toEqual(['BT-1', 'BT-1'])
    page.chooseLocalPrinter('')
    expect([f.storage.get('localPrinter_2'), f.store.selectedLocalPrinter]).toEqual(['', ''])
  })
})
