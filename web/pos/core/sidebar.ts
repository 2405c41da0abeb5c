// The point of sale's sidebar. Entries marked requireAuth show only to users
// holding "sidebar." + the entry id (+ "." + the child id for a child).
import type { AdminRoute } from '../../foundation/business/types'

const entry = (id: string, icon: string, label: string, requireAuth?: boolean, children?: AdminRoute[]): AdminRoute => {
  const route: AdminRoute = { id, icon, label, active: true }
  if (requireAuth !== undefined) route.requireAuth = requireAuth
  if (children) route.children = children
  return route
}

/** The entries in order; "transfer" is active only while stock transfers are enabled. */
export function posAdminRoutes(stockTransferEnabled: boolean): AdminRoute[] {
  const transfer = entry('transfer', '🚚', 'Transfers', true)
  transfer.active = stockTransferEnabled
  return [
    entry('sessions', '🕒', 'Sessions', true),
    entry('sales', '💰', 'Sales'),
    entry('drawer', 'drawer', 'Cash Drawer', true),
    entry('kiosk', '🏪', 'Kiosk', undefined, [
      entry('cashier', '💵', 'Cashier', true),
      entry('tickets', '🎟️', 'Tickets'),
      entry('invoices', '🧾', 'Invoices', true),
      entry('quotes', '📝', 'Quotes', true),
    ]),
    entry('customers', '👥', 'Customers', true, [
      entry('listing', '📋', 'Listing'),
      entry('deposits', '📥', 'Deposits'),
      entry('holds', '🤝', 'Customer Holds'),
    ]),
    entry('payments', '💸', 'Payments', undefined, [
      entry('transactions', '💳', 'Transactions', true),
      entry('paybills', '🏦', 'Paybills', true),
    ]),
    entry('inventory', '📦', 'Inventory', true, [
      entry('categories', '🏷️', 'Categories'),
      entry('products', '🛍️', 'Products'),
      entry('reconciliation', '🔄', 'Reconciliation', true),
      entry('stocksheets', '📄', 'Stocksheets'),
      transfer,
    ]),
    entry('suppliers', '🏢', 'Suppliers', true, [
      entry('deliveries', '🚚', 'Deliveries'),
      entry('payments', '💰', 'Payments'),
      entry('manage', '🔧', 'Manage'),
    ]),
    entry('chat', '📨', 'AI Chat'),
    entry('sms', '📩', 'SMS Center', false),
    entry('reports', '📑', 'Reports', true),
    entry('settings', '⚙️', 'Settings', true),
  ]
}
