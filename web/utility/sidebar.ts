// The utility business's sidebar: every entry it may show. Each id is a page
// path under the business's root.

export const UTILITY_ADMIN_ROUTES = [
  { id: 'dashboard', icon: '📊', label: 'Dashboard', active: true },
  { id: 'customers', icon: '👥', label: 'Customers', active: true },
  { id: 'readings', icon: '📄', label: 'Invoices', active: true },
  { id: 'payments', icon: '💰', label: 'Payments', active: true },
  { id: 'paybills', icon: '🏦', label: 'Paybills', active: true },
  { id: 'chat', icon: '📨', label: 'AI Chat', active: true },
  { id: 'sms', icon: '📩', label: 'SMS Center', active: true },
] as const
