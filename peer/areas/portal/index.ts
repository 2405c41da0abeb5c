// The customer portal of the stand-in: the demo businesses' portal accounts
// (peer/areas/portal/seed.ts), their own sessions and requests (11000 to
// 11008), the administrators' requests on them (11100 to 11105) and the
// push that tells an account's open pages that its data changed (11199).
//
// Portal requests carry no business id, so they do not go through
// `installArea`: the customers' side checks the socket's portal session, the
// administrators' side the socket's staff session (a super user who may open
// the account's business). Neither kind of session opens the other's
// requests.
import type { DemoCompany } from '../../company'
import type { AreaHost } from '../area'
import { verifySecret } from '../../secrets'
import type { PortalDirectory } from './directory'
import { PortalSessionTable } from './portalSessions'
import { PortalLimits, pushToAccount, type PortalArea } from './portalArea'
import { seedPortal } from './seed'
import { installCustomerRequests } from './customer'
import { installAdminRequests } from './admin'

export * from './customer'
export * from './admin'
export { PORTAL_TOO_MANY } from './portalArea'

export interface PortalOptions {
  now?: () => number
  verify?: (secret: string, stored: string) => Promise<boolean>
}

export interface PortalAreaState extends PortalArea {
  directory: PortalDirectory
}

const areas = new WeakMap<DemoCompany, PortalAreaState>()

/** The portal area of a stand-in's company (tests read and change its accounts). */
export function portalOf(company: DemoCompany): PortalAreaState | undefined {
  return areas.get(company)
}

export function installPortalArea(host: AreaHost, options: PortalOptions = {}): PortalAreaState {
  const now = options.now ?? Date.now
  const { directory } = seedPortal(host.company, now())
  const portalSessions = new PortalSessionTable(now)
  const area: PortalAreaState = {
    messages: host.messages,
    company: host.company,
    sessions: host.sessions,
    directory,
    portalSessions,
    limits: new PortalLimits(5, now),
    verify: options.verify ?? verifySecret,
    now,
    pushChange: (accountId, reason) => pushToAccount(host.messages, portalSessions, accountId, reason),
    mediaOrigin: () => host.mediaOrigin?.() ?? '',
  }
  installCustomerRequests(area)
  installAdminRequests(area)
  areas.set(host.company, area)
  return area
}

/**
 * The control line "portal-push <account id> [reason]": tells the account's
 * open portal pages that its data changed. Null for any other line.
 */
export function runPortalControl(company: DemoCompany, line: string): string | null {
  const [cmd, id, reason] = line.trim().split(/\s+/)
  if (cmd !== 'portal-push') return null
  const area = portalOf(company)
  const accountId = Number(id)
  if (!area || !Number.isSafeInteger(accountId) || !area.directory.accounts.has(accountId)) throw new Error(`no portal account ${id ?? ''}`)
  const n = area.pushChange(accountId, reason ?? 'account')
  return `pushed a portal update to account ${accountId} on ${n} socket(s)`
}
