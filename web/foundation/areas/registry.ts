// The registry of the suite's areas. Each area declares itself in one
// manifest (its `area.ts`): the module types it serves with their landing
// page, menu group, icon, sidebar and store loader, its lazy routes, its
// print jobs with their templates, and the routes a later session must not
// come back to. The app's entry registers the manifests; the foundation
// reads them from here and never imports an area, nor names one.
import type { Component } from 'vue'
import type { RouteRecordRaw } from 'vue-router'
import RouterViewLayout from '../boot/screens/RouterViewLayout.vue'
import type { BusinessStoreFactory, SystemStoreExtension } from '../business/moduleStores'
import type { PortalClientFactory } from '../auth/portalClient'

/** A sidebar entry as an area declares it; the store copies it into `adminRoutes`. */
export interface SidebarDecl {
  /** The page path under the module's root (a child's is the parent's id, "/", its own). */
  readonly id: string
  readonly icon: string
  readonly label: string
  /** An inactive entry is never shown. */
  readonly active: boolean
  readonly requireAuth?: boolean
  readonly children?: readonly SidebarDecl[]
}

/** One module type an area serves. */
export interface AreaModule {
  type: number
  /** The first path segment of the module's pages: `/<root>/<businessId>/...`. */
  root: string
  /** The page a menu tile opens, under the root; it may depend on the user's admin level. */
  landing: string | ((adminLevel: number) => string)
  /** The title of the staff menu's group the module's tiles join. */
  menuGroup: string
  /** The menu tile's icon. */
  icon: Component
  /** Every entry the module's sidebar may show; fetched with the area's code, so the entry script does not carry it. */
  sidebar: () => Promise<readonly SidebarDecl[]>
  /** The module's store, fetched when a business of the type is first listed; without one the plain store serves. */
  store?: () => Promise<BusinessStoreFactory>
}

/** A print template as an area declares it, with the job names a page queues for it. */
export interface PrintTemplateDecl {
  /** The template's name. */
  readonly name: string
  /** The job names it renders; several may share one template. */
  readonly jobs: readonly string[]
  /** Its component, fetched when a job first needs it; without one the job prints an empty area. */
  readonly load?: () => Promise<{ default: Component }>
  /** Printed on an 80 mm roll, as long as its content, whatever page size the job asks for. */
  readonly roll?: boolean
}

export interface AreaManifest {
  name: string
  modules: AreaModule[]
  /** Top-level routes; pages only as `() => import(...)`, so they load when first opened. */
  routes: RouteRecordRaw[]
  /** The area's print templates, each with the job names it renders; a job name belongs to one area. */
  printTemplates?: readonly PrintTemplateDecl[]
  /** Path prefixes of pages the route memory never keeps: a session started later must not come back to them. */
  notRemembered?: readonly string[]
  /** Business 0's pages' state and actions, added to the foundation's system store after sign-in, before the businesses load. */
  systemStore?: () => Promise<SystemStoreExtension>
  /** The customer portal's client state, fetched when first needed. */
  portalState?: () => Promise<PortalClientFactory>
}

const manifests: AreaManifest[] = []
let groupOrder: string[] = []

/** Adds an area, or replaces the one of the same name (registering twice changes nothing). */
export function registerArea(manifest: AreaManifest): void {
  const at = manifests.findIndex((m) => m.name === manifest.name)
  if (at >= 0) manifests[at] = manifest
  else manifests.push(manifest)
}

/** The staff menu's groups, in the order they are shown. */
export function registerMenuGroups(titles: string[]): void {
  groupOrder = [...titles]
}

export const registeredAreas = (): readonly AreaManifest[] => manifests
export const menuGroupOrder = (): readonly string[] => groupOrder

/** The module declaration of a type, if an area serves it. */
export function areaModule(type: number): AreaModule | undefined {
  for (const m of manifests) {
    const found = m.modules.find((mod) => mod.type === type)
    if (found) return found
  }
  return undefined
}

/** The template a job name prints with, if an area declares one. */
export function areaPrintTemplate(jobName: string): PrintTemplateDecl | undefined {
  for (const m of manifests) {
    const found = m.printTemplates?.find((t) => t.jobs.includes(jobName))
    if (found) return found
  }
  return undefined
}

/** Whether an area asks that the route memory never keep a path. */
export function isNotRemembered(path: string): boolean {
  return manifests.some((m) => m.notRemembered?.some((prefix) => path.startsWith(prefix)) ?? false)
}

/** A route to an area's page, loaded when first opened; `meta.page` names the page. */
export function pageRoute(path: string, name: string, component: () => Promise<unknown>, children?: RouteRecordRaw[]): RouteRecordRaw {
  const r = { path, component, meta: { page: name } } as RouteRecordRaw
  if (children) (r as { children?: RouteRecordRaw[] }).children = children
  return r
}

/** A group of routes under one path, shown through a plain router view. */
export function areaRoute(path: string, children: RouteRecordRaw[]): RouteRecordRaw {
  return { path, component: RouterViewLayout, children }
}
