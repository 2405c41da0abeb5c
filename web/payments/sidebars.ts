// The payments area's sidebars: every entry each business may show. Each id
// is a page path under the business's root.

export const PAYMENTS_SIDEBAR = [
  { id: 'dashboard', icon: '📈', label: 'Dashboard', active: true },
  { id: 'devices', icon: '📱', label: 'Devices', active: true },
  { id: 'methods', icon: '💳', label: 'Payment methods', active: true },
] as const

export const MPESA_SIDEBAR = [
  { id: 'agents', icon: '🏦', label: 'Agents', active: true },
  { id: 'clients', icon: '💼', label: 'Clients', active: true },
  { id: 'disburse', icon: '🗓️', label: 'Disburse', active: true },
] as const
