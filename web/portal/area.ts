// The customer portal: its own layout and pages, its client state (fetched
// with the customer sign-in, a stored portal session, or the access page),
// and the administration's page that manages portal access.
import { pageRoute, type AreaManifest } from '../foundation/areas/registry'
import { useTlrState } from '../foundation/state/tlrState'

/** The portal access page, shown among the system business's pages; it works on the portal's state, fetched with it. */
export const portalManagerRoute = () =>
  pageRoute('portal', 'PortalManagerPage', () => Promise.all([import('./PortalManagerPage.vue'), useTlrState().loadPortal()]).then(([m]) => m))

export const portalArea: AreaManifest = {
  name: 'portal',
  modules: [],
  portalState: () => import('./portalState').then((m) => m.createPortalState),
  // The portal's pages belong to the customer's own session: a staff session
  // started later on the device must not come back to them.
  notRemembered: ['/portal/'],
  routes: [
    pageRoute('/portal/:kind/:businessId', 'PortalLayout', () => import('./PortalLayout.vue'), [
      { path: '', redirect: (to) => `/portal/${String(to.params.kind)}/${String(to.params.businessId)}/dashboard` },
      pageRoute('dashboard', 'PortalDashboardPage', () => import('./PortalDashboardPage.vue')),
      pageRoute('statement', 'PortalStatementPage', () => import('./PortalStatementPage.vue')),
      pageRoute('profile', 'PortalProfilePage', () => import('./PortalProfilePage.vue')),
    ]),
  ],
}
