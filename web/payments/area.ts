// The payments area: the payments business and the M-Pesa business.
import { Banknote, Smartphone } from 'lucide-vue-next'
import { ModuleType } from '../foundation/business/types'
import { areaRoute, pageRoute, type AreaManifest } from '../foundation/areas/registry'
import type { PaymentsBusiness } from './store'
import type { MpesaBusiness } from './mpesaStore'

/** The paybills page, as other businesses show it under their own paths. */
export const paybillRoutes = (path = 'paybills') =>
  pageRoute(path, 'PaybillManager', () => import('./paybills/PaybillManager.vue'), [
    pageRoute('provider/:providerId', 'PaybillView', () => import('./paybills/PaybillView.vue')),
  ])

/** The payment claims page, as other businesses show it under their own paths. */
export const paymentClaimRoutes = (path: string) =>
  pageRoute(path, 'PaymentsManager', () => import('./claims/PaymentsManager.vue'), [
    pageRoute('provider/:providerId', 'PaymentsView', () => import('./claims/PaymentsView.vue')),
  ])

// The stores of the module types this area declares, for the lookup of a
// business by module type.
declare module '../foundation/business/composables' {
  interface ModuleStores {
    [ModuleType.SUITE_USER_PAYMENTS]: PaymentsBusiness
    [ModuleType.SUITE_USER_MPESA]: MpesaBusiness
  }
}

export const paymentsArea: AreaManifest = {
  name: 'payments',
  modules: [
    {
      type: ModuleType.SUITE_USER_PAYMENTS,
      root: 'payments',
      // A super user lands on the dashboard, everyone else on the devices.
      landing: (adminLevel) => (adminLevel === 1 ? 'dashboard' : 'devices'),
      menuGroup: 'Business Operations',
      icon: Banknote,
      sidebar: () => import('./sidebars').then((m) => m.PAYMENTS_SIDEBAR),
      store: () => import('./store').then((m) => (ctx) => m.createPaymentsBusiness(ctx)),
    },
    {
      type: ModuleType.SUITE_USER_MPESA,
      root: 'mpesa',
      landing: 'agents',
      menuGroup: 'Business Operations',
      icon: Smartphone,
      sidebar: () => import('./sidebars').then((m) => m.MPESA_SIDEBAR),
      store: () => import('./mpesaStore').then((m) => (ctx) => m.createMpesaBusiness(ctx)),
    },
  ],
  routes: [
    areaRoute('/payments/:businessId', [
      pageRoute('dashboard', 'PaymentsDashboardPage', () => import('./claims/PaymentsDashboardPage.vue')),
      pageRoute('devices', 'PaymentsDevicesPage', () => import('./devices/PaymentsDevicesPage.vue'), [
        pageRoute('device/:deviceId', 'PaymentsDeviceViewPage', () => import('./devices/PaymentsDeviceViewPage.vue')),
      ]),
      pageRoute('methods', 'PaymentMethodsPage', () => import('./methods/PaymentMethodsPage.vue')),
      pageRoute('whatsapp', 'WhatsAppDevicesPage', () => import('./mpesa/WhatsAppDevicesPage.vue')),
    ]),
    areaRoute('/mpesa/:businessId', [
      pageRoute('agents', 'MpesaAgentManager', () => import('./mpesa/MpesaAgentManager.vue'), [
        pageRoute('provider/:providerId', 'MpesaAgentView', () => import('./mpesa/MpesaAgentView.vue')),
      ]),
      pageRoute('clients', 'MpesaClientManager', () => import('./mpesa/MpesaClientManager.vue'), [
        pageRoute('provider/:providerId', 'MpesaClientView', () => import('./mpesa/MpesaClientView.vue')),
      ]),
      // Paying the payroll out through M-Pesa: the payroll's page, fetched
      // through the operations area's index when first opened.
      pageRoute('disburse', 'PayrollDisbursePage', () => import('../operations/index').then((m) => m.PayrollDisbursePage)),
    ]),
  ],
}
