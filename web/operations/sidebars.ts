// The operations businesses' sidebars: every entry each may show. Each id
// is a page path under the business's root.

export const PAYROLL_ADMIN_ROUTES = [
  { id: 'employees', icon: '👥', label: 'Employees', active: true },
  { id: 'pay-employees', icon: '📈', label: 'Pay Employees', active: true },
] as const

export const EXPENSES_ADMIN_ROUTES = [
  { id: 'dashboard', icon: '📈', label: 'Dashboard', active: true },
  { id: 'favorites', icon: '⭐', label: 'Favorites', active: true },
  { id: 'create', icon: '💸', label: 'New Expense', active: true },
] as const

export const CARWASH_ADMIN_ROUTES = [
  { id: 'dashboard', icon: '📊', label: 'Dashboard', active: true },
  { id: 'new-wash', icon: '🧼', label: 'New Wash', active: true },
  { id: 'payments', icon: '💸', label: 'Payments', active: true },
  { id: 'paybills', icon: '💳', label: 'Paybills', active: true },
  {
    id: 'settings', icon: '⚙️', label: 'Settings', active: true,
    children: [
      { id: 'services', icon: '🚿', label: 'Services', active: true },
      { id: 'washers', icon: '🧑\u200d🔧', label: 'Washers', active: true },
    ],
  },
] as const
