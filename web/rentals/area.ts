// The rentals area: premises, tenants, rent payments and tax returns.
import { Building2 } from 'lucide-vue-next'
import { ModuleType } from '../foundation/business/types'
import { areaRoute, pageRoute, type AreaManifest } from '../foundation/areas/registry'
import type { RentalBusiness } from './store'
import { paybillRoutes } from '../payments/area'
import { assistantChatRoute } from '../admin/area'

const tenantProfile = () => import('./tenants/RentalTenantProfilePage.vue')
const tenantCreate = () => import('./tenants/RentalTenantCreateProfilePage.vue')

// The stores of the module types this area declares, for the lookup of a
// business by module type.
declare module '../foundation/business/composables' {
  interface ModuleStores {
    [ModuleType.SUITE_USER_TENANT]: RentalBusiness
  }
}

export const rentalsArea: AreaManifest = {
  name: 'rentals',
  modules: [
    {
      type: ModuleType.SUITE_USER_TENANT,
      root: 'rental',
      landing: 'dashboard',
      menuGroup: 'Real Estate Management',
      icon: Building2,
      sidebar: () => import('./sidebar').then((m) => m.RENTAL_SIDEBAR),
      store: () => import('./store').then((m) => (ctx) => m.createRentalBusiness(ctx)),
    },
  ],
  printTemplates: [
    { name: 'PrintAdvocateInvoice', jobs: ['advocateInvoice'], load: () => import('./advocate/PrintAdvocateInvoice.vue') },
    { name: 'PrintAdvocatePaymentReceipt', jobs: ['advocatePaymentReceipt'], load: () => import('./advocate/PrintAdvocatePaymentReceipt.vue') },
    { name: 'PrintRentalPaymentReceipt', jobs: ['rentalPaymentReceipt'], load: () => import('./payments/PrintRentalPaymentReceipt.vue') },
    { name: 'PrintTenantStatement', jobs: ['tenant-statement'], load: () => import('./tenants/PrintTenantStatement.vue') },
  ],
  routes: [
    areaRoute('/rental/:businessId', [
      pageRoute('dashboard', 'RentalDashboardPage', () => import('./dashboard/RentalDashboardPage.vue')),
      pageRoute('premises', 'RentalListingPremisesPage', () => import('./premises/RentalListingPremisesPage.vue'), [
        pageRoute('building/:buildingId', 'RentalBuildingPage', () => import('./premises/RentalBuildingPage.vue'), [
          pageRoute('unit/:unitId', 'RentalUnitPage', () => import('./premises/RentalUnitPage.vue'), [
            pageRoute('tenant/create', 'RentalTenantCreateProfilePage', tenantCreate),
            pageRoute('tenant/:tenantId', 'RentalTenantProfilePage', tenantProfile),
          ]),
        ]),
      ]),
      {
        path: 'payments',
        children: [
          pageRoute('', 'RentalListingPaymentsPage', () => import('./payments/RentalListingPaymentsPage.vue')),
          pageRoute('create', 'RentalNewPaymentsPage', () => import('./payments/RentalNewPaymentsPage.vue')),
          pageRoute('edit/:paymentId', 'RentalEditPaymentsPage', () => import('./payments/RentalEditPaymentsPage.vue')),
        ],
      },
      paybillRoutes(),
      pageRoute('tenants', 'RentalTenantsPage', () => import('./tenants/RentalTenantsPage.vue'), [pageRoute('tenant/:tenantId', 'RentalTenantProfilePage', tenantProfile)]),
      pageRoute('reports', 'RentalReportsPage', () => import('./reports/RentalReportsPage.vue')),
      pageRoute('maintenance', 'RentalMaintenancePage', () => import('./maintenance/RentalMaintenancePage.vue')),
      pageRoute('kra', 'RentalKraPage', () => import('./kra/RentalKraPage.vue')),
      assistantChatRoute(),
      pageRoute('sms', 'RentalSmsCenterPage', () => import('./messaging/RentalSmsCenterPage.vue')),
      areaRoute('settings', [
        pageRoute('unit-types', 'RentalSettingsPage', () => import('./premises/RentalSettingsPage.vue')),
        pageRoute('sms-templates', 'RentalSmsTemplatesPage', () => import('./messaging/RentalSmsTemplatesPage.vue')),
      ]),
    ]),
  ],
}
