// Desktop controllers (pairing, listing, test prints, drawer pulses) and the
// cash drawer ledger of a session. A drawer reply replaces the held drawer;
// a load only when it is for the session selected on the page when it
// arrives, so a slow reply for a session the user has left never replaces
// the one shown, whatever order the replies come in.
import { SFSObject } from '../../foundation/sfs/index'
import { MessageCode } from '../../foundation/messageCodes'
import type { BusinessStore } from '../../foundation/business/store'
import { decodeDesktopControllers, decodeDrawerDay } from './records/index'
import { newDrawerState, type DesktopState, type DrawerSelection, type DrawerState } from './state/drawer'
import { todayDate } from '../../foundation/format/index'
import { replyText } from './requests'
import { wholeCents } from '../../foundation/format/money'
import { type OutcomeNotifier, sendRequest } from '../../foundation/business/requestOutcome'

export interface DeviceStore extends Pick<BusinessStore, 'GLOBAL_REQUEST'> {
  desktop: DesktopState
  drawer: DrawerState
  drawerSelection?: DrawerSelection
}

export type OpeningSource = 'manual' | 'carried'

export function createDeviceActions(store: DeviceStore, notifier: () => OutcomeNotifier, now: () => Date) {
  const error = (title: string, text: string) => notifier().postNotificationError(title, text)
  const success = (title: string, text: string) => notifier().postNotificationSuccess(title, text)

  /**
   * The reply's drawer in place of the held one. The outcome message is the
   * caller's; requests still in flight keep their flags.
   */
  function takeDrawer(reply: SFSObject, message: string, messageIsError: boolean): void {
    const held = store.drawer
    const next = newDrawerState(decodeDrawerDay(reply.getSFSObject('drawer')))
    // A change to a session the page has since left reports its outcome but
    // leaves the drawer shown alone.
    const selected = store.drawerSelection?.session ?? null
    if (selected !== null && selected !== 0 && next.session !== selected) {
      held.message = message
      held.messageIsError = messageIsError
      return
    }
    next.submitting = held.submitting
    next.managing = held.managing
    next.message = message
    next.messageIsError = messageIsError
    store.drawer = next
  }

  function drawerFailed(title: string, text: string): void {
    store.drawer.message = text
    store.drawer.messageIsError = true
    error(title, text)
  }

  const drawerDay = (): string => store.drawer.day || todayDate(now())

  const actions = {
    API_DESKTOP_LIST(quiet = false): number {
      if (!quiet) store.desktop.loading = true
      return sendRequest(
        store,
        MessageCode.MESSAGE_POS_DESKTOP_LIST,
        new SFSObject(),
        (reply) => {
          store.desktop.loading = false
          const devices = decodeDesktopControllers(reply)
          store.desktop.devices = devices
          const pairing = store.desktop.pairing
          if (pairing && devices.some((d) => d.id === pairing.deviceId && d.paired)) store.desktop.pairing = null
        },
        (text) => {
          store.desktop.loading = false
          if (!quiet) error('Desktop Controllers', text)
        },
      )
    },

    API_DESKTOP_CREATE(name: string): number {
      store.desktop.creating = true
      const body = new SFSObject()
      body.putUtfString('name', name)
      return sendRequest(
        store,
        MessageCode.MESSAGE_POS_DESKTOP_CREATE,
        body,
        (reply) => {
          store.desktop.creating = false
          store.desktop.pairing = {
            deviceId: reply.getLong('deviceId') ?? 0,
            code: replyText(reply, 'code'),
            expires: replyText(reply, 'expires'),
          }
          actions.API_DESKTOP_LIST(true)
        },
        (text) => {
          store.desktop.creating = false
          error('Desktop Controller', text)
        },
      )
    },

    API_DESKTOP_REVOKE(deviceId: number): number {
      const body = new SFSObject()
      body.putLong('deviceId', deviceId)
      return sendRequest(
        store,
        MessageCode.MESSAGE_POS_DESKTOP_REVOKE,
        body,
        () => {
          success('Desktop Controller', 'Device revoked')
          actions.API_DESKTOP_LIST(true)
        },
        (text) => error('Desktop Controller', text),
      )
    },

    API_DESKTOP_TEST(printer: string): number {
      store.desktop.testing = true
      const body = new SFSObject()
      body.putUtfString('printer', printer)
      return sendRequest(
        store,
        MessageCode.MESSAGE_POS_DESKTOP_TEST,
        body,
        () => {
          store.desktop.testing = false
          success('Test Print', `Sent to ${printer}`)
        },
        (text) => {
          store.desktop.testing = false
          error('Test Print', text)
        },
      )
    },

    API_DESKTOP_DRAWER(printer: string): number {
      const body = new SFSObject()
      body.putUtfString('printer', printer)
      return sendRequest(
        store,
        MessageCode.MESSAGE_POS_DESKTOP_DRAWER,
        body,
        () => success('Cash Drawer', `Drawer pulsed on ${printer}`),
        (text) => error('Cash Drawer', text),
      )
    },

    API_DRAWER_LOAD(session?: number | null, quiet = false): number {
      const requested = session || store.drawer.session || 0
      if (!quiet) store.drawer.loading = true
      const body = new SFSObject()
      body.putLong('session', requested)
      body.putUtfString('day', drawerDay())
      return sendRequest(
        store,
        MessageCode.MESSAGE_POS_DRAWER_DAY,
        body,
        (reply) => {
          const got = reply.getSFSObject('drawer')
          const gotSession = got?.getLong('session') ?? 0
          const selected = store.drawerSelection?.session ?? null
          const wanted = selected === null ? requested === 0 || gotSession === requested : selected === 0 ? requested === 0 : gotSession === selected
          if (wanted) takeDrawer(reply, store.drawer.message, store.drawer.messageIsError)
          store.drawer.loading = false
        },
        (text) => {
          store.drawer.loading = false
          if (!quiet) error('Cash Drawer', text)
        },
      )
    },

    /** Kicks the drawer open and records the cash; the entry is kept even when the kick fails. */
    API_DRAWER_OPEN(credit: number, debit: number, note: string): number {
      store.drawer.submitting = true
      store.drawer.message = ''
      const body = new SFSObject()
      body.putLong('credit', wholeCents(credit))
      body.putLong('debit', wholeCents(debit))
      body.putUtfString('note', note)
      return sendRequest(
        store,
        MessageCode.MESSAGE_POS_DRAWER_OPEN,
        body,
        (reply) => {
          const kickError = reply.getSFSObject('entry')?.getUtfString('kickError') ?? ''
          store.drawer.submitting = false
          if (kickError !== '') {
            takeDrawer(reply, `Entry recorded, but the drawer kick failed: ${kickError}`, true)
            error('Cash Drawer', kickError)
          } else {
            takeDrawer(reply, 'Drawer opened and entry recorded', false)
          }
        },
        (text) => {
          store.drawer.submitting = false
          drawerFailed('Cash Drawer', text)
        },
      )
    },

    API_DRAWER_SET_OPENING(session: number, source: OpeningSource, opening: number): number {
      store.drawer.managing = true
      store.drawer.message = ''
      const body = new SFSObject()
      body.putLong('session', session)
      body.putUtfString('day', drawerDay())
      body.putUtfString('source', source)
      body.putLong('opening', wholeCents(opening))
      return sendRequest(
        store,
        MessageCode.MESSAGE_POS_DRAWER_OPENING,
        body,
        (reply) => {
          store.drawer.managing = false
          const n = reply.getSFSArray('propagated')?.size() ?? 0
          let message = source === 'carried' ? 'Opening carried from the previous session' : 'Opening balance saved'
          if (n > 0) message += ` · updated ${n} later carried session${n === 1 ? '' : 's'}`
          takeDrawer(reply, message, false)
          success('Opening Balance', 'Saved')
        },
        (text) => {
          store.drawer.managing = false
          drawerFailed('Opening Balance', text)
        },
      )
    },

    API_DRAWER_TOGGLE_ENTRY(session: number, entryId: number, deleted: boolean): number {
      store.drawer.managing = true
      const body = new SFSObject()
      body.putLong('session', session)
      body.putLong('id', entryId)
      body.putBool('deleted', deleted)
      return sendRequest(
        store,
        MessageCode.MESSAGE_POS_DRAWER_ENTRY,
        body,
        (reply) => {
          store.drawer.managing = false
          takeDrawer(reply, deleted ? 'Entry marked deleted' : 'Entry restored', false)
          success('Drawer Entry', deleted ? 'Deleted' : 'Restored')
        },
        (text) => {
          store.drawer.managing = false
          drawerFailed('Drawer Entry', text)
        },
      )
    },
  }
  return actions
}
