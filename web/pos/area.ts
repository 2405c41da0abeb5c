// The point of sale area: the kiosk, the back office, customers, inventory
// and suppliers.
import { ShoppingCart } from 'lucide-vue-next'
import { ModuleType } from '../foundation/business/types'
import { areaRoute, pageRoute, type AreaManifest } from '../foundation/areas/registry'
import type { PosBusiness } from './core/posStore'
import { paybillRoutes, paymentClaimRoutes } from '../payments/area'
import { assistantChatRoute } from '../admin/area'

// The stores of the module types this area declares, for the lookup of a
// business by module type.
declare module '../foundation/business/composables' {
  interface ModuleStores {
    [ModuleType.SUITE_USER_POS]: PosBusiness
  }
}

export const posArea: AreaManifest = {
  name: 'pos',
  modules: [
    {
      type: ModuleType.SUITE_USER_POS,
      root: 'pos',
      landing: 'sales',
      menuGroup: 'Point of Sale',
      icon: ShoppingCart,
      // every entry, the stock transfers' included
      sidebar: () => import('./core/sidebar').then((m) => m.posAdminRoutes(true)),
      store: () => import('./core/posStore').then((m) => (ctx) => m.createPosBusiness(ctx)),
    },
  ],
  printTemplates: [
    { name: 'PrintReceipt', jobs: ['receipt'], roll: true, load: () => import('./core/print/PrintReceipt.vue') },
    { name: 'PrintStocksheetComponent', jobs: ['stocksheet'], load: () => import('./core/print/PrintStocksheetComponent.vue') },
    { name: 'PrintKemvarInvoice', jobs: ['invoice'], load: () => import('./core/print/PrintKemvarInvoice.vue') },
    { name: 'PrintCustomerLedgerInfo', jobs: ['customer-info-ledger'], load: () => import('./core/print/PrintCustomerLedgerInfo.vue') },
    { name: 'PrintCustomerLedgerDetails', jobs: ['customer-detail0-ledger'], load: () => import('./core/print/PrintCustomerLedgerDetails.vue') },
    // Queued by no page; the reports page is no template, so the job prints an empty area.
    { name: 'PosReportsPage', jobs: ['daily-report'] },
    { name: 'PrintDeliveryPage', jobs: ['delivery-order', 'delivery-note'], load: () => import('./core/print/PrintDeliveryPage.vue') },
  ],
  routes: [
    areaRoute('/pos/:businessId', [
      pageRoute('sessions', 'PosSessionsPage', () => import('./backoffice/PosSessionsPage.vue')),
      pageRoute('sales', 'PosSalesPage', () => import('./backoffice/PosSalesPage.vue')),
      pageRoute('drawer', 'PosDrawerPage', () => import('./backoffice/PosDrawerPage.vue')),
      pageRoute('kiosk/cashier', 'PosCashierWrapper', () => import('./kiosk/PosCashierWrapper.vue')),
      pageRoute('kiosk/tickets', 'PosTicketsWrapper', () => import('./kiosk/PosTicketsWrapper.vue')),
      pageRoute('kiosk/invoices', 'PosInvoicesPage', () => import('./backoffice/PosInvoicesPage.vue')),
      pageRoute('kiosk/quotes', 'PosQuotesPage', () => import('./backoffice/PosQuotesPage.vue')),
      pageRoute('customers/listing', 'PosCustomersPage', () => import('./customers/PosCustomersPage.vue')),
      pageRoute('customers/deposits', 'PosCustomerDeposits', () => import('./customers/PosCustomerDeposits.vue')),
      pageRoute('customers/holds', 'PosHoldsPage', () => import('./customers/PosHoldsPage.vue')),
      assistantChatRoute(),
      pageRoute('sms', 'PosSmsCenterPage', () => import('./customers/PosSmsCenterPage.vue')),
      paymentClaimRoutes('payments/transactions'),
      paybillRoutes('payments/paybills'),
      pageRoute('inventory/categories', 'PosManageCategoriesPage', () => import('./inventory/PosManageCategoriesPage.vue')),
      pageRoute('inventory/products', 'PosProductsWrapper', () => import('./inventory/PosProductsWrapper.vue')),
      pageRoute('inventory/reconciliation', 'PosReconciliationWrapper', () => import('./inventory/PosReconciliationWrapper.vue')),
      pageRoute('inventory/stocksheets', 'PosStockWrapper', () => import('./inventory/PosStockWrapper.vue')),
      pageRoute('inventory/transfer', 'PosStockTransferWrapper', () => import('./inventory/PosStockTransferWrapper.vue')),
      pageRoute('suppliers/deliveries', 'PosSupplierWrapper', () => import('./inventory/PosSupplierWrapper.vue')),
      pageRoute('suppliers/payments', 'PosSupplierPayments', () => import('./inventory/PosSupplierPayments.vue')),
      { ...pageRoute('suppliers/manage', 'PosManageSuppliersPage', () => import('./inventory/PosManageSuppliersPage.vue')), name: 'pos-management-suppliers' },
      pageRoute('settings', 'PosSettingsPage', () => import('./backoffice/PosSettingsPage.vue')),
      pageRoute('reports', 'PosReportsPage', () => import('./backoffice/PosReportsPage.vue')),
    ]),
  ],
}
