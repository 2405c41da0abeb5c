// The portal's navigation: its three pages under the account's kind and
// business, and which one is current.

export interface PortalNavEntry {
  label: string
  short: string
  target: string
}

export function portalNav(kind: string, businessId: string): PortalNavEntry[] {
  const base = `/portal/${kind}/${businessId}`
  return [
    { label: 'Overview', short: 'Home', target: `${base}/dashboard` },
    { label: 'Statement', short: 'Statement', target: `${base}/statement` },
    { label: 'Profile & Security', short: 'Profile', target: `${base}/profile` },
  ]
}

/** An entry is current on its own path and below it. */
export const navActive = (path: string, target: string): boolean => path === target || path.startsWith(target + '/')

/** The statement asks for one page of up to this many entries. */
export const STATEMENT_LIMIT = 200
