// The staff shell's sidebar: which of a business's entries show for the
// signed-in user, which one is current, where each leads, and when the
// current route is one the user may not see.
import type { AdminRoute } from '../business/types'

export interface SidebarEntry {
  id: string
  icon: string
  label: string
  /** The children that show; empty for a plain link. */
  children: AdminRoute[]
}

/** `has(name)` tells whether the user holds a permission for the route's business. */
export function visibleSidebar(routes: AdminRoute[], has: (name: string) => boolean): SidebarEntry[] {
  const out: SidebarEntry[] = []
  for (const r of routes) {
    if (!r.active) continue
    if (r.requireAuth && !has(`sidebar.${r.id}`)) continue
    const children = (r.children ?? []).filter((c) => c.active && (!c.requireAuth || has(`sidebar.${r.id}.${c.id}`)))
    out.push({ id: r.id, icon: r.icon, label: r.label, children })
  }
  return out
}

function segments(path: string): string[] {
  return path.split('?')[0].split('#')[0].split('/').filter((s) => s !== '')
}

/** The route's path below area and business: /pos/5/kiosk/cashier → "kiosk/cashier". */
export function subPathOf(path: string): string {
  return segments(path).slice(2).join('/')
}

export function entryActive(entry: SidebarEntry, sub: string): boolean {
  const [first, second, ...rest] = sub.split('/')
  if (first !== entry.id) return false
  const oneSegment = second === undefined && rest.length === 0
  return entry.children.length === 0 || oneSegment || entry.children.some((c) => c.id === second)
}

export function childActive(entry: SidebarEntry, child: AdminRoute, sub: string): boolean {
  const [first, second] = sub.split('/')
  return first === entry.id && second === child.id
}

/** A group opens by itself when the route is one of its children or below one. */
export function groupOpenFor(entry: SidebarEntry, sub: string): boolean {
  return entry.children.some((c) => {
    const base = `${entry.id}/${c.id}`
    return sub === base || sub.startsWith(base + '/')
  })
}

/** "/" + area + "/" + business id + "/" + entry id (+ "/" + child id), from the current path. */
export function entryTarget(currentPath: string, entryId: string, childId?: string): string {
  const [area = '', businessId = ''] = segments(currentPath)
  const base = `/${area}/${businessId}/${entryId}`
  return childId === undefined ? base : `${base}/${childId}`
}

/**
 * A route the sidebar hides because it needs a permission: no shown entry
 * is the whole sub-path, but an active entry of the business with that id
 * requires one. (A hidden child is only left out of the sidebar.)
 */
export function deniedBySidebar(sub: string, shown: SidebarEntry[], routes: AdminRoute[]): boolean {
  if (shown.some((e) => e.id === sub)) return false
  const entry = routes.find((r) => r.active && r.id === sub)
  return entry !== undefined && entry.requireAuth === true
}

/** The route's business id: the parameter when it is a whole number, else −1. */
export function routeBusinessIdOf(param: unknown): number {
  const text = Array.isArray(param) ? param[0] : param
  return typeof text === 'string' && /^\d{1,9}$/.test(text) ? Number(text) : -1
}
