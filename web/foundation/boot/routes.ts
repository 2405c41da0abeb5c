// The route table and the router. Routing never leaves the page: history is
// kept in memory, so the address bar keeps the entry page's address. Area
// pages are loaded when first opened; the areas declare them in their
// manifests, registered before the router is made.
import { createMemoryHistory, createRouter, type RouteRecordRaw, type Router } from 'vue-router'
import AdminMenuPage from '../shell/AdminMenuPage.vue'
import { registeredAreas } from '../areas/registry'

/** The route table: the menu, every registered area's routes, and a way back to the menu from anywhere else. */
export function appRoutes(): RouteRecordRaw[] {
  return [
    // the empty path: the first screen, whatever the page address is
    { path: '/', component: AdminMenuPage, meta: { page: 'AdminMenuPage' } },
    ...registeredAreas().flatMap((a) => a.routes),
    { path: '/:unknown(.*)*', redirect: '/' },
  ]
}

export interface RouterHooks {
  saveScroll(fullPath: string): void
  restoreScroll(fullPath: string): void
  /** Remembers the last route (never "/"). */
  saveCurrentRoute(fullPath: string): void
  defer?(fn: () => void): void
}

/** The router with in-memory history starting at the empty path, and its two hooks. */
export function createAppRouter(hooks: RouterHooks): Router {
  const router = createRouter({ history: createMemoryHistory(), routes: appRoutes() })
  const defer = hooks.defer ?? ((fn) => setTimeout(fn, 0))
  router.beforeEach((_to, from) => {
    if (from.matched.length > 0) hooks.saveScroll(from.fullPath)
  })
  router.afterEach((to, _from, failure) => {
    if (failure) return
    if (to.fullPath !== '/') hooks.saveCurrentRoute(to.fullPath)
    defer(() => hooks.restoreScroll(to.fullPath))
  })
  return router
}
