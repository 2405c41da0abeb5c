// The route table and the router. Routing never leaves the page: history is
// kept in memory, so the address bar keeps the entry page's address. Area
// pages are loaded when first opened.
import { createMemoryHistory, createRouter, type RouteRecordRaw, type Router } from 'vue-router'
import RouterViewLayout from './screens/RouterViewLayout.vue'
import AdminMenuPage from '../shell/AdminMenuPage.vue'

/** A route to a built area's page, loaded when first opened. */
function lazy(path: string, name: string, component: () => Promise<unknown>, children?: RouteRecordRaw[]): RouteRecordRaw {
  const r = { path, component, meta: { page: name } } as RouteRecordRaw
  if (children) (r as { children?: RouteRecordRaw[] }).children = children
  return r
}

function area(path: string, children: RouteRecordRaw[]): RouteRecordRaw {
  return { path, component: RouterViewLayout, children }
}

const rentalTenantProfile = () => import('../../rentals/tenants/RentalTenantProfilePage.vue')
const rentalTenantCreate = () => import('../../rentals/tenants/RentalTenantCreateProfilePage.vue')

const assistantChat = () => lazy('chat', 'BusinessMcpChatPage', () => import('../../admin/assistant/BusinessMcpChatPage.vue'))
const paybills = (path = 'paybills') =>
  lazy(path, 'PaybillManager', () => import('../../payments/paybills/PaybillManager.vue'), [
    lazy('provider/:providerId', 'PaybillView', () => import('../../payments/paybills/PaybillView.vue')),
  ])
const payments = (path: string) =>
  lazy(path, 'PaymentsManager', () => import('../../payments/claims/PaymentsManager.vue'), [
    lazy('provider/:providerId', 'PaymentsView', () => import('../../payments/claims/PaymentsView.vue')),
  ])

export const routes: RouteRecordRaw[] = [
  // the empty path: the first screen, whatever the page address is
  { path: '/', component: AdminMenuPage, meta: { page: 'AdminMenuPage' } },
  area('/system/:businessId', [
    lazy('dashboard', 'SystemDashboardPage', () => import('../../admin/SystemDashboardPage.vue')),
    lazy('staff-sessions', 'SystemSessionsPage', () => import('../../admin/SystemSessionsPage.vue')),
    { path: 'live-sessions', redirect: (to) => `/system/${String(to.params.businessId)}/staff-sessions` },
    { path: 'portal-sessions', component: () => import('../../admin/SystemSessionsPage.vue'), props: { portalOnly: true }, meta: { page: 'SystemSessionsPage' } },
    lazy('users', 'AdminUsersPage', () => import('../../admin/AdminUsersPage.vue')),
    lazy('permissions', 'AdminPermissionsPage', () => import('../../admin/AdminPermissionsPage.vue')),
    lazy('sms', 'SystemSmsManagerPage', () => import('../../admin/SystemSmsManagerPage.vue')),
    lazy('portal', 'PortalManagerPage', () => import('../../portal/PortalManagerPage.vue')),
    lazy('app-updates', 'AppUpdatesPage', () => import('../../admin/AppUpdatesPage.vue')),
  ]),
  area('/integration/:businessId', [assistantChat(), lazy('speech', 'BusinessSpeechPage', () => import('../../admin/assistant/BusinessSpeechPage.vue'))]),
  area('/payments/:businessId', [
    lazy('dashboard', 'PaymentsDashboardPage', () => import('../../payments/claims/PaymentsDashboardPage.vue')),
    lazy('devices', 'PaymentsDevicesPage', () => import('../../payments/devices/PaymentsDevicesPage.vue'), [
      lazy('device/:deviceId', 'PaymentsDeviceViewPage', () => import('../../payments/devices/PaymentsDeviceViewPage.vue')),
    ]),
    lazy('methods', 'PaymentMethodsPage', () => import('../../payments/methods/PaymentMethodsPage.vue')),
    lazy('whatsapp', 'WhatsAppDevicesPage', () => import('../../payments/mpesa/WhatsAppDevicesPage.vue')),
  ]),
  area('/payroll/:businessId', [
    lazy('employees', 'PayrollEmployeesPage', () => import('../../operations/payroll/PayrollEmployeesPage.vue')),
    lazy('pay-employees', 'PayrollPayEmployeesPage', () => import('../../operations/payroll/PayrollPayEmployeesPage.vue')),
  ]),
  area('/expenses/:businessId', [
    lazy('dashboard', 'ExpensesDashboard', () => import('../../operations/expenses/ExpensesDashboard.vue')),
    lazy('favorites', 'ExpensesFavoritePage', () => import('../../operations/expenses/ExpensesFavoritePage.vue')),
    lazy('create', 'NewExpensePage', () => import('../../operations/expenses/NewExpensePage.vue')),
  ]),
  area('/mpesa/:businessId', [
    lazy('agents', 'MpesaAgentManager', () => import('../../payments/mpesa/MpesaAgentManager.vue'), [
      lazy('provider/:providerId', 'MpesaAgentView', () => import('../../payments/mpesa/MpesaAgentView.vue')),
    ]),
    lazy('clients', 'MpesaClientManager', () => import('../../payments/mpesa/MpesaClientManager.vue'), [
      lazy('provider/:providerId', 'MpesaClientView', () => import('../../payments/mpesa/MpesaClientView.vue')),
    ]),
    lazy('disburse', 'PayrollDisbursePage', () => import('../../operations/payroll/PayrollDisbursePage.vue')),
  ]),
  area('/rental/:businessId', [
    lazy('dashboard', 'RentalDashboardPage', () => import('../../rentals/dashboard/RentalDashboardPage.vue')),
    lazy('premises', 'RentalListingPremisesPage', () => import('../../rentals/premises/RentalListingPremisesPage.vue'), [
      lazy('building/:buildingId', 'RentalBuildingPage', () => import('../../rentals/premises/RentalBuildingPage.vue'), [
        lazy('unit/:unitId', 'RentalUnitPage', () => import('../../rentals/premises/RentalUnitPage.vue'), [
          lazy('tenant/create', 'RentalTenantCreateProfilePage', rentalTenantCreate),
          lazy('tenant/:tenantId', 'RentalTenantProfilePage', rentalTenantProfile),
        ]),
      ]),
    ]),
    {
      path: 'payments',
      children: [
        lazy('', 'RentalListingPaymentsPage', () => import('../../rentals/payments/RentalListingPaymentsPage.vue')),
        lazy('create', 'RentalNewPaymentsPage', () => import('../../rentals/payments/RentalNewPaymentsPage.vue')),
        lazy('edit/:paymentId', 'RentalEditPaymentsPage', () => import('../../rentals/payments/RentalEditPaymentsPage.vue')),
      ],
    },
    paybills(),
    lazy('tenants', 'RentalTenantsPage', () => import('../../rentals/tenants/RentalTenantsPage.vue'), [lazy('tenant/:tenantId', 'RentalTenantProfilePage', rentalTenantProfile)]),
    lazy('reports', 'RentalReportsPage', () => import('../../rentals/reports/RentalReportsPage.vue')),
    lazy('maintenance', 'RentalMaintenancePage', () => import('../../rentals/maintenance/RentalMaintenancePage.vue')),
    lazy('kra', 'RentalKraPage', () => import('../../rentals/kra/RentalKraPage.vue')),
    assistantChat(),
    lazy('sms', 'RentalSmsCenterPage', () => import('../../rentals/messaging/RentalSmsCenterPage.vue')),
    area('settings', [lazy('unit-types', 'RentalSettingsPage', () => import('../../rentals/premises/RentalSettingsPage.vue')), lazy('sms-templates', 'RentalSmsTemplatesPage', () => import('../../rentals/messaging/RentalSmsTemplatesPage.vue'))]),
  ]),
  area('/carwash/:businessId', [
    lazy('dashboard', 'CarwashDashboardPage', () => import('../../operations/carwash/CarwashDashboardPage.vue')),
    lazy('new-wash', 'CarwashNewPage', () => import('../../operations/carwash/CarwashNewPage.vue')),
    payments('payments'),
    paybills(),
    lazy('settings/services', 'CarwashServicesPage', () => import('../../operations/carwash/CarwashServicesPage.vue')),
    lazy('settings/washers', 'CarwashWashersPage', () => import('../../operations/carwash/CarwashWashersPage.vue')),
  ]),
  area('/pos/:businessId', [
    lazy('sessions', 'PosSessionsPage', () => import('../../pos/backoffice/PosSessionsPage.vue')),
    lazy('sales', 'PosSalesPage', () => import('../../pos/backoffice/PosSalesPage.vue')),
    lazy('drawer', 'PosDrawerPage', () => import('../../pos/backoffice/PosDrawerPage.vue')),
    lazy('kiosk/cashier', 'PosCashierWrapper', () => import('../../pos/kiosk/PosCashierWrapper.vue')),
    lazy('kiosk/tickets', 'PosTicketsWrapper', () => import('../../pos/kiosk/PosTicketsWrapper.vue')),
    lazy('kiosk/invoices', 'PosInvoicesPage', () => import('../../pos/backoffice/PosInvoicesPage.vue')),
    lazy('kiosk/quotes', 'PosQuotesPage', () => import('../../pos/backoffice/PosQuotesPage.vue')),
    lazy('customers/listing', 'PosCustomersPage', () => import('../../pos/customers/PosCustomersPage.vue')),
    lazy('customers/deposits', 'PosCustomerDeposits', () => import('../../pos/customers/PosCustomerDeposits.vue')),
    lazy('customers/holds', 'PosHoldsPage', () => import('../../pos/customers/PosHoldsPage.vue')),
    assistantChat(),
    lazy('sms', 'PosSmsCenterPage', () => import('../../pos/customers/PosSmsCenterPage.vue')),
    payments('payments/transactions'),
    paybills('payments/paybills'),
    lazy('inventory/categories', 'PosManageCategoriesPage', () => import('../../pos/inventory/PosManageCategoriesPage.vue')),
    lazy('inventory/products', 'PosProductsWrapper', () => import('../../pos/inventory/PosProductsWrapper.vue')),
    lazy('inventory/reconciliation', 'PosReconciliationWrapper', () => import('../../pos/inventory/PosReconciliationWrapper.vue')),
    lazy('inventory/stocksheets', 'PosStockWrapper', () => import('../../pos/inventory/PosStockWrapper.vue')),
    lazy('inventory/transfer', 'PosStockTransferWrapper', () => import('../../pos/inventory/PosStockTransferWrapper.vue')),
    lazy('suppliers/deliveries', 'PosSupplierWrapper', () => import('../../pos/inventory/PosSupplierWrapper.vue')),
    lazy('suppliers/payments', 'PosSupplierPayments', () => import('../../pos/inventory/PosSupplierPayments.vue')),
    { ...lazy('suppliers/manage', 'PosManageSuppliersPage', () => import('../../pos/inventory/PosManageSuppliersPage.vue')), name: 'pos-management-suppliers' },
    lazy('settings', 'PosSettingsPage', () => import('../../pos/backoffice/PosSettingsPage.vue')),
    lazy('reports', 'PosReportsPage', () => import('../../pos/backoffice/PosReportsPage.vue')),
  ]),
  area('/utility/:businessId', [
    lazy('dashboard', 'UtilityDashboardPage', () => import('../../utility/UtilityDashboardPage.vue')),
    lazy('customers', 'UtilityCustomersPage', () => import('../../utility/UtilityCustomersPage.vue')),
    lazy('readings', 'UtilityReadingsPage', () => import('../../utility/UtilityReadingsPage.vue')),
    lazy('payments', 'UtilityPaymentsPage', () => import('../../utility/UtilityPaymentsPage.vue')),
    paybills(),
    assistantChat(),
    lazy('sms', 'UtilitySmsCenterPage', () => import('../../utility/UtilitySmsCenterPage.vue')),
  ]),
  lazy('/portal/:kind/:businessId', 'PortalLayout', () => import('../../portal/PortalLayout.vue'), [
    { path: '', redirect: (to) => `/portal/${String(to.params.kind)}/${String(to.params.businessId)}/dashboard` },
    lazy('dashboard', 'PortalDashboardPage', () => import('../../portal/PortalDashboardPage.vue')),
    lazy('statement', 'PortalStatementPage', () => import('../../portal/PortalStatementPage.vue')),
    lazy('profile', 'PortalProfilePage', () => import('../../portal/PortalProfilePage.vue')),
  ]),
  { path: '/:unknown(.*)*', redirect: '/' },
]

export interface RouterHooks {
  saveScroll(fullPath: string): void
  restoreScroll(fullPath: string): void
  /** Remembers the last route (never "/"). */
  saveCurrentRoute(fullPath: string): void
  defer?(fn: () => void): void
}

/** The router with in-memory history starting at the empty path, and its two hooks. */
export function createAppRouter(hooks: RouterHooks): Router {
  const router = createRouter({ history: createMemoryHistory(), routes })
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
