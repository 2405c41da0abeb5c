// The customer portal: its own layout and pages, and the administration's
// page that manages portal access.
import { pageRoute, type AreaManifest } from '../foundation/areas/registry'

/** The portal access page, shown among the system business's pages. */
export const portalManagerRoute = () => pageRoute('portal', 'PortalManagerPage', () => import('./PortalManagerPage.vue'))

export const portalArea: AreaManifest = {
  name: 'portal',
  modules: [],
  routes: [
    pageRoute('/portal/:kind/:businessId', 'PortalLayout', () => import('./PortalLayout.vue'), [
      { path: '', redirect: (to) => `/portal/${String(to.params.kind)}/${String(to.params.businessId)}/dashboard` },
      pageRoute('dashboard', 'PortalDashboardPage', () => import('./PortalDashboardPage.vue')),
      pageRoute('statement', 'PortalStatementPage', () => import('./PortalStatementPage.vue')),
      pageRoute('profile', 'PortalProfilePage', () => import('./PortalProfilePage.vue')),
    ]),
  ],
}
