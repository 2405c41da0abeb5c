// The water utility area: customers, meter readings and payments.
import { Droplets } from 'lucide-vue-next'
import { ModuleType } from '../foundation/business/types'
import { areaRoute, pageRoute, type AreaManifest } from '../foundation/areas/registry'
import type { UtilityBusiness } from './store'
import { paybillRoutes } from '../payments/area'
import { assistantChatRoute } from '../admin/area'

// The stores of the module types this area declares, for the lookup of a
// business by module type.
declare module '../foundation/business/composables' {
  interface ModuleStores {
    [ModuleType.SUITE_USER_UTILITY]: UtilityBusiness
  }
}

export const utilityArea: AreaManifest = {
  name: 'utility',
  modules: [
    {
      type: ModuleType.SUITE_USER_UTILITY,
      root: 'utility',
      landing: 'dashboard',
      menuGroup: 'Service Businesses',
      icon: Droplets,
      sidebar: () => import('./sidebar').then((m) => m.UTILITY_ADMIN_ROUTES),
      store: () => import('./store').then((m) => (ctx) => m.createUtilityBusiness(ctx)),
    },
  ],
  printTemplates: [
    { name: 'PrintWaterBill', jobs: ['waterBill'], load: () => import('./print/PrintWaterBill.vue') },
    { name: 'PrintUtilityCustomerStatement', jobs: ['utility-customer-statement'], load: () => import('./print/PrintUtilityCustomerStatement.vue') },
    { name: 'PrintPaymentReceipt', jobs: ['paymentReceipt'], load: () => import('./print/PrintPaymentReceipt.vue') },
  ],
  routes: [
    areaRoute('/utility/:businessId', [
      pageRoute('dashboard', 'UtilityDashboardPage', () => import('./UtilityDashboardPage.vue')),
      pageRoute('customers', 'UtilityCustomersPage', () => import('./UtilityCustomersPage.vue')),
      pageRoute('readings', 'UtilityReadingsPage', () => import('./UtilityReadingsPage.vue')),
      pageRoute('payments', 'UtilityPaymentsPage', () => import('./UtilityPaymentsPage.vue')),
      paybillRoutes(),
      assistantChatRoute(),
      pageRoute('sms', 'UtilitySmsCenterPage', () => import('./UtilitySmsCenterPage.vue')),
    ]),
  ],
}
