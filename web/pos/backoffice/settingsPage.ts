// What the shop's settings page does with its store: the form's working
// copy, remade whenever the synced settings change (a save by anyone, here or
// on another till); the save with its checks; the providers chosen; and the
// desktop controllers, listed quietly every five seconds while the page is
// open, paired with a one-time code, tested and revoked.
import { computed, reactive, watch } from 'vue'
import { SFSObject } from '../../foundation/sfs/index'
import { MessageCode } from '../../foundation/messageCodes'
import { DeviceType } from '../../foundation/device/deviceType'
import type { SafeStorage } from '../../foundation/boot/storage'
import type { PaymentProvider } from '../../foundation/records/index'
import type { PosBusiness } from '../core/posStore'
import { localPrinterKey } from '../core/posStore'
import type { DesktopController } from '../core/records/index'
import { checkSave, chooseProvider, chosenProviders, workingCopy } from './posSettingsForm'
import { DEFAULT_PAIRING_NAME, pairingCommand, revokeQuestion } from './controllerPairing'
import { type OutcomeNotifier, sendRequest } from '../../foundation/business/requestOutcome'

export const LIST_EVERY_MS = 5000

/** The phone's Bluetooth printers offered besides none: one built-in entry, a name with its hardware address. */
export const LOCAL_PRINTERS = [{ value: 'BlueTooth Printer 66:22:B5:4C:1A:07', label: 'BlueTooth Printer (66:22:B5:4C:1A:07)' }] as const

export type SettingsStore = Pick<
  PosBusiness,
  | 'model'
  | 'posSettings'
  | 'desktop'
  | 'selectedLocalPrinter'
  | 'GLOBAL_REQUEST'
  | 'API_DESKTOP_LIST'
  | 'API_DESKTOP_CREATE'
  | 'API_DESKTOP_REVOKE'
  | 'API_DESKTOP_TEST'
  | 'API_DESKTOP_DRAWER'
>

export interface SettingsPageHost {
  notifier(): OutcomeNotifier
  /** The platform's yes/no question. */
  confirm(question: string): boolean
  copyText(text: string): Promise<void>
  storage(): Pick<SafeStorage, 'get' | 'set'>
  deviceType(): DeviceType
  /** Where controllers connect (see agentUrl). */
  agentUrl(): string
  /** The payments business's providers, for the check boxes. */
  providers(): PaymentProvider[]
  setTimeout(fn: () => void, ms: number): unknown
  clearTimeout(id: unknown): void
}

export function createSettingsPage(store: SettingsStore, host: SettingsPageHost) {
  const state = reactive({
    copy: workingCopy(store.posSettings),
    saving: false,
    newName: '',
    /** The name the pairing command carries: the last one added here. */
    pairingName: DEFAULT_PAIRING_NAME,
    localPrinter: '',
  })

  // Any change of the synced record, ours confirmed or another till's,
  // replaces the form: what is on screen is what the service holds.
  watch(
    () => store.posSettings,
    (settings) => {
      state.copy = workingCopy(settings)
    },
    { deep: true },
  )

  const chosen = computed(() => chosenProviders(state.copy.paymentMethods))
  const providers = computed(() => host.providers())
  const command = computed(() => {
    const p = store.desktop.pairing
    return p ? pairingCommand(host.agentUrl(), p.code, state.pairingName) : ''
  })
  const showLocalPrinter = computed(() => {
    const t = host.deviceType()
    return t === DeviceType.DEVICE_ANDROID || t === DeviceType.DEVICE_IOS
  })

  let timer: unknown = null
  let running = false
  function tick(): void {
    timer = null
    if (!running) return
    store.API_DESKTOP_LIST(true)
    timer = host.setTimeout(tick, LIST_EVERY_MS)
  }

  return {
    state,
    chosen,
    providers,
    command,
    showLocalPrinter,

    /** A quiet list now and every five seconds until `stop`. */
    start(): void {
      if (running) return
      running = true
      tick()
      if (showLocalPrinter.value) {
        state.localPrinter = host.storage().get(localPrinterKey(store.model.id)) ?? ''
        if (store.selectedLocalPrinter !== state.localPrinter) store.selectedLocalPrinter = state.localPrinter
      }
    },
    stop(): void {
      running = false
      if (timer !== null) host.clearTimeout(timer)
      timer = null
    },

    save(): void {
      if (state.saving) return
      const checked = checkSave(state.copy)
      const notifier = host.notifier()
      if (!checked.ok) {
        notifier.postNotificationError(checked.title, checked.text)
        return
      }
      state.saving = true
      const body = new SFSObject()
      body.putSFSObject('settings', checked.settings.encode())
      sendRequest(
        store,
        MessageCode.MESSAGE_POS_UPDATE_SETTINGS,
        body,
        () => {
          state.saving = false
          notifier.postNotificationSuccess('Settings Saved', 'POS settings have been updated successfully')
        },
        (text) => {
          state.saving = false
          notifier.postNotificationError('Save Failed', text)
        },
      )
    },

    isChosen: (id: number): boolean => chosen.value.includes(id),
    choose(id: number, checked: boolean): void {
      state.copy.paymentMethods = chooseProvider(state.copy.paymentMethods, id, checked)
    },

    refresh: (): void => void store.API_DESKTOP_LIST(false),

    addController(): void {
      const name = state.newName.trim()
      if (name === '' || store.desktop.creating) return
      state.pairingName = name
      store.API_DESKTOP_CREATE(name)
      state.newName = ''
    },

    async copyCommand(): Promise<void> {
      const notifier = host.notifier()
      try {
        await host.copyText(command.value)
        notifier.postNotificationSuccess('Pairing Command', 'Copied to clipboard')
      } catch {
        notifier.postNotificationError('Pairing Command', 'Could not copy; select the command manually')
      }
    },

    revoke(device: Pick<DesktopController, 'id' | 'name'>): void {
      if (host.confirm(revokeQuestion(device.name))) store.API_DESKTOP_REVOKE(device.id)
    },

    testPrint(device: Pick<DesktopController, 'online'>, printer: string): void {
      if (device.online && !store.desktop.testing) store.API_DESKTOP_TEST(printer)
    },
    openDrawer(device: Pick<DesktopController, 'online'>, printer: string): void {
      if (device.online) store.API_DESKTOP_DRAWER(printer)
    },

    chooseLocalPrinter(value: string): void {
      state.localPrinter = value
      host.storage().set(localPrinterKey(store.model.id), value)
      store.selectedLocalPrinter = value
    },
  }
}

export type SettingsPage = ReturnType<typeof createSettingsPage>
