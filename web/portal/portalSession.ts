// A portal session as the service's replies carry it.
import { emptySession, type PortalSessionInfo } from '../foundation/auth/portalSession'
import { numberOf, textOf, type Plain } from './portalRows'

/** A session reply read as a session; fields the reply lacks keep the `base` values. */
export function sessionFromReply(reply: Plain, base: PortalSessionInfo = emptySession()): PortalSessionInfo {
  const text = (key: string, fallback: string) => (key in reply ? textOf(reply[key]) : fallback)
  const whole = (key: string, fallback: number) => {
    if (!(key in reply)) return fallback
    const n = numberOf(reply[key])
    return Number.isSafeInteger(n) ? n : 0
  }
  return {
    token: text('token', base.token),
    accountId: whole('accountId', base.accountId),
    kind: text('kind', base.kind),
    businessId: whole('businessId', base.businessId),
    businessName: text('businessName', base.businessName),
    name: text('name', base.name),
    phone: text('phone', base.phone),
  }
}
