// The rental business's sidebar: every entry it may show. Each id is a page
// path under the business's root.

export const RENTAL_SIDEBAR = [
  { id: 'dashboard', icon: '📊', label: 'Dashboard', active: true },
  { id: 'premises', icon: '🏢', label: 'Premises', active: true },
  { id: 'payments', icon: '💰', label: 'Payments', active: true },
  { id: 'paybills', icon: '💳', label: 'Paybills', active: true },
  { id: 'tenants', icon: '👥', label: 'Tenants', active: true },
  { id: 'maintenance', icon: '🔧', label: 'Maintenance', active: true },
  { id: 'chat', icon: '📨', label: 'AI Chat', active: true },
  { id: 'sms', icon: '📩', label: 'SMS Center', active: true },
  { id: 'kra', icon: '🏛️', label: 'KRA Returns', active: true },
  { id: 'reports', icon: '📊', label: 'Reports', active: false },
  {
    id: 'settings',
    icon: '⚙️',
    label: 'Settings',
    active: true,
    children: [
      { id: 'unit-types', icon: '🏠', label: 'Unit Types', active: true },
      { id: 'sms-templates', icon: '💬', label: 'SMS Templates', active: true },
    ],
  },
] as const
