// The administration area: the system business (business 0) and the
// assistant's integration business.
import { BrainCircuit, Settings2 } from 'lucide-vue-next'
import { ModuleType } from '../foundation/business/types'
import { areaRoute, pageRoute, type AreaManifest } from '../foundation/areas/registry'
import type { IntegrationBusiness } from './assistant/store'
import { portalManagerRoute } from '../portal/area'

/** The assistant's chat, also offered inside the businesses that have one. */
export const assistantChatRoute = () => pageRoute('chat', 'BusinessMcpChatPage', () => import('./assistant/BusinessMcpChatPage.vue'))

// The stores of the module types this area declares, for the lookup of a
// business by module type.
declare module '../foundation/business/composables' {
  interface ModuleStores {
    [ModuleType.SUITE_USER_INTEGRATION]: IntegrationBusiness
  }
}

export const adminArea: AreaManifest = {
  name: 'admin',
  systemStore: () => import('./systemStore').then((m) => (store, ctx) => void m.extendSystemBusiness(store, ctx)),
  modules: [
    {
      type: ModuleType.SUITE_USER_ADMIN,
      root: 'system',
      landing: 'dashboard',
      menuGroup: 'System Administration',
      icon: Settings2,
      sidebar: () => import('./sidebars').then((m) => m.SYSTEM_SIDEBAR),
    },
    {
      type: ModuleType.SUITE_USER_INTEGRATION,
      root: 'integration',
      landing: 'chat',
      menuGroup: 'System Administration',
      icon: BrainCircuit,
      sidebar: () => import('./sidebars').then((m) => m.ASSISTANT_SIDEBAR),
      store: () => import('./assistant/store').then((m) => (ctx) => m.createIntegrationBusiness(ctx)),
    },
  ],
  routes: [
    areaRoute('/system/:businessId', [
      pageRoute('dashboard', 'SystemDashboardPage', () => import('./SystemDashboardPage.vue')),
      pageRoute('staff-sessions', 'SystemSessionsPage', () => import('./SystemSessionsPage.vue')),
      { path: 'live-sessions', redirect: (to) => `/system/${String(to.params.businessId)}/staff-sessions` },
      { path: 'portal-sessions', component: () => import('./SystemSessionsPage.vue'), props: { portalOnly: true }, meta: { page: 'SystemSessionsPage' } },
      pageRoute('users', 'AdminUsersPage', () => import('./AdminUsersPage.vue')),
      pageRoute('permissions', 'AdminPermissionsPage', () => import('./AdminPermissionsPage.vue')),
      pageRoute('sms', 'SystemSmsManagerPage', () => import('./SystemSmsManagerPage.vue')),
      portalManagerRoute(),
      pageRoute('app-updates', 'AppUpdatesPage', () => import('./AppUpdatesPage.vue')),
    ]),
    areaRoute('/integration/:businessId', [assistantChatRoute(), pageRoute('speech', 'BusinessSpeechPage', () => import('./assistant/BusinessSpeechPage.vue'))]),
  ],
}
