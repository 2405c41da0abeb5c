// The operations area: payroll, expenses and the car wash.
import { Car, Receipt, UsersRound } from 'lucide-vue-next'
import { ModuleType } from '../foundation/business/types'
import { areaRoute, pageRoute, type AreaManifest } from '../foundation/areas/registry'
import type { ExpensesBusiness } from './expenses/store'
import type { PayrollBusiness } from './payroll/store'
import type { CarwashBusiness } from './carwash/store'
import { paybillRoutes, paymentClaimRoutes } from '../payments/area'

// The stores of the module types this area declares, for the lookup of a
// business by module type.
declare module '../foundation/business/composables' {
  interface ModuleStores {
    [ModuleType.SUITE_USER_EXPENSES]: ExpensesBusiness
    [ModuleType.SUITE_USER_PAYROLL]: PayrollBusiness
    [ModuleType.SUITE_USER_CARWASH]: CarwashBusiness
  }
}

export const operationsArea: AreaManifest = {
  name: 'operations',
  modules: [
    {
      type: ModuleType.SUITE_USER_EXPENSES,
      root: 'expenses',
      landing: 'dashboard',
      menuGroup: 'Business Operations',
      icon: Receipt,
      sidebar: () => import('./sidebars').then((m) => m.EXPENSES_ADMIN_ROUTES),
      store: () => import('./expenses/store').then((m) => (ctx) => m.createExpensesBusiness(ctx)),
    },
    {
      type: ModuleType.SUITE_USER_PAYROLL,
      root: 'payroll',
      landing: 'employees',
      menuGroup: 'Business Operations',
      icon: UsersRound,
      sidebar: () => import('./sidebars').then((m) => m.PAYROLL_ADMIN_ROUTES),
      store: () => import('./payroll/store').then((m) => (ctx) => m.createPayrollBusiness(ctx)),
    },
    {
      type: ModuleType.SUITE_USER_CARWASH,
      root: 'carwash',
      landing: 'dashboard',
      menuGroup: 'Service Businesses',
      icon: Car,
      sidebar: () => import('./sidebars').then((m) => m.CARWASH_ADMIN_ROUTES),
      store: () => import('./carwash/store').then((m) => (ctx) => m.createCarwashBusiness(ctx)),
    },
  ],
  routes: [
    areaRoute('/payroll/:businessId', [
      pageRoute('employees', 'PayrollEmployeesPage', () => import('./payroll/PayrollEmployeesPage.vue')),
      pageRoute('pay-employees', 'PayrollPayEmployeesPage', () => import('./payroll/PayrollPayEmployeesPage.vue')),
    ]),
    areaRoute('/expenses/:businessId', [
      pageRoute('dashboard', 'ExpensesDashboard', () => import('./expenses/ExpensesDashboard.vue')),
      pageRoute('favorites', 'ExpensesFavoritePage', () => import('./expenses/ExpensesFavoritePage.vue')),
      pageRoute('create', 'NewExpensePage', () => import('./expenses/NewExpensePage.vue')),
    ]),
    areaRoute('/carwash/:businessId', [
      pageRoute('dashboard', 'CarwashDashboardPage', () => import('./carwash/CarwashDashboardPage.vue')),
      pageRoute('new-wash', 'CarwashNewPage', () => import('./carwash/CarwashNewPage.vue')),
      paymentClaimRoutes('payments'),
      paybillRoutes(),
      pageRoute('settings/services', 'CarwashServicesPage', () => import('./carwash/CarwashServicesPage.vue')),
      pageRoute('settings/washers', 'CarwashWashersPage', () => import('./carwash/CarwashWashersPage.vue')),
    ]),
  ],
}
