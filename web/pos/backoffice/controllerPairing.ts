// What the settings page shows of desktop controllers: the pairing command a
// manager copies onto the till computer, the address the controller dials,
// and the lines of each controller and printer.
//
// The command is pasted into a shell, so every argument goes in single
// quotes, the one quoting a POSIX shell reads with no expansion at all: a
// controller name holding $, `, ! or " is passed as typed, never run.
import type { ControllerPrinter, DesktopController } from '../core/records/index'
import { formatLocalDate, localTimeText, parseDateTime } from '../../foundation/format/date'

export const AGENT_PROGRAM = 'velto-agent'
export const DEFAULT_PAIRING_NAME = 'Counter 1'

/** One argument in POSIX single quotes; a quote inside is closed, escaped and reopened ('\''). */
export function shellQuote(arg: string): string {
  return `'${arg.replaceAll("'", `'\\''`)}'`
}

/** The controller's command to pair with the service, each argument quoted. */
export function pairingCommand(agentUrl: string, code: string, name: string): string {
  return [AGENT_PROGRAM, ...['pair', '--server', agentUrl, '--code', code, '--name', name].map(shellQuote)].join(' ')
}

const FOUR_DIGITS = /^\d{4}$/

/**
 * Where a controller connects: always the service itself over TLS, under the
 * company's business code when there is one. (The page's own host would be
 * the till in the desktop shell, never the service.) A host built with its
 * own scheme keeps only its host part.
 */
export function agentUrl(serviceHost: string, businessCode: string): string {
  const host = serviceHost.trim().replace(/^[a-z][a-z0-9+.-]*:\/\//i, '').replace(/\/+$/, '')
  const code = businessCode.trim()
  return FOUR_DIGITS.test(code) ? `wss://${host}/${code}/agent` : `wss://${host}/agent`
}

const readable = (d: Date): boolean => !Number.isNaN(d.getTime())

/** When a pairing code stops working: a local time, "in 15 minutes" when the service gave none, an unreadable text as received. */
export function expiryText(expires: string): string {
  if (expires.trim() === '') return 'in 15 minutes'
  const d = parseDateTime(expires)
  return readable(d) ? `${formatLocalDate(d)} ${localTimeText(d)}` : expires
}

/** "<platform> · v<version> · last seen <time>", with a word in place of what a controller never said. */
export function controllerLine(d: Pick<DesktopController, 'platform' | 'version' | 'lastSeen'>): string {
  let seen = 'never'
  if (d.lastSeen !== '') {
    const t = parseDateTime(d.lastSeen)
    seen = readable(t) ? `${formatLocalDate(t)} ${localTimeText(t)}` : d.lastSeen
  }
  return `${d.platform || 'unknown platform'} · v${d.version || '?'} · last seen ${seen}`
}

export const printerKind = (p: Pick<ControllerPrinter, 'type'>): string => `· ${p.type || 'printer'}`

export const revokeQuestion = (name: string): string => `Revoke "${name}"? It will no longer be able to print.`
