// The shop's settings record (2020): checked by the service's own rules,
// kept whole and pushed to every session of the business before the reply.
// Only staff who may open the settings page may change it.
import type { SFSObject } from '../../../web/foundation/sfs/index'
import { PosSettings } from '../../../web/pos/core/records/index'
import { syncChange } from '../../businessSync'
import { upsertUpdate } from '../../wire'
import { ReplyError } from '../../messageService'
import type { AreaHandler, AreaHost, AreaRequest } from '../area'
import { holdsPermission, NOT_PERMITTED } from './backOffice'

export const SETTINGS_PERMISSION = 'sidebar.settings'
export const SETTINGS_REQUIRED = 'Send the settings to save.'
export const BAD_RECEIPT_MODE = 'Choose a receipt mode from the list.'
export const BAD_VIEW_MODE = 'Choose grid or list view.'
export const BAD_ROLL_TIME = 'Choose a valid time in HH:MM format.'

/** Kept when the roll time is left empty, and when the idle time is not a number of seconds. */
export const DEFAULT_ROLL_TIME = '23:59'
export const DEFAULT_IDLE_SECONDS = 60

/** The roll time to keep: trimmed, the default when empty; null when it is not a time of day as HH:MM. */
export function rollTime(text: string): string | null {
  const t = text.trim() || DEFAULT_ROLL_TIME
  const m = /^(\d{2}):(\d{2})$/.exec(t)
  return m && Number(m[1]) < 24 && Number(m[2]) < 60 ? t : null
}

/** The idle sign-out time to keep: whole seconds of 0 or more; anything else is the default. */
export function idleTime(seconds: number): number {
  return Number.isFinite(seconds) && seconds >= 0 ? Math.trunc(seconds) : DEFAULT_IDLE_SECONDS
}

/** Refuses staff who may not open the settings page. */
export function requireSettings(host: AreaHost, ctx: AreaRequest): void {
  if (!holdsPermission(host.company, ctx.user.id, ctx.business.id, SETTINGS_PERMISSION)) throw new ReplyError(NOT_PERMITTED)
}

/** The settings to keep from a request, or the text that refuses it. */
export function checkedSettings(sent: SFSObject | null | undefined): PosSettings {
  if (!sent) throw new ReplyError(SETTINGS_REQUIRED)
  const settings = new PosSettings().decode(sent)
  if (![0, 1, 2, 3].includes(settings.receiptMode)) throw new ReplyError(BAD_RECEIPT_MODE)
  if (settings.viewMode !== 'grid' && settings.viewMode !== 'list') throw new ReplyError(BAD_VIEW_MODE)
  // A negative idle time means the default; a bad roll time is refused.
  const roll = rollTime(settings.shiftEndtime)
  if (roll === null) throw new ReplyError(BAD_ROLL_TIME)
  settings.shiftEndtime = roll
  settings.staffIdleLogoutSeconds = idleTime(settings.staffIdleLogoutSeconds)
  return settings
}

/** 2020: {settings}; the new record comes back by sync, the reply is empty. */
export function saveSettings(host: AreaHost): AreaHandler {
  return (req: SFSObject, ctx: AreaRequest): undefined => {
    requireSettings(host, ctx)
    const record = checkedSettings(req.getSFSObject('settings')).encode()
    const id = ctx.business.id
    syncChange(host.company, host.sessions, id, [upsertUpdate(id, 'posSettings', { kind: 'dict', record })], () => {
      host.company.collectionsOf(id).set('posSettings', { kind: 'dict', record })
    })
    return undefined
  }
}
