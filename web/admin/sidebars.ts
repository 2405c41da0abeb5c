// The administration businesses' sidebars: every entry each may show.
// Each id is a page path under the business's root.

export const SYSTEM_SIDEBAR = [
  { id: 'dashboard', icon: '🖥️', label: 'Dashboard', active: true },
  { id: 'staff-sessions', icon: '🟢', label: 'Staff Sessions', active: true },
  { id: 'portal-sessions', icon: '🌐', label: 'Portal Sessions', active: true },
  { id: 'users', icon: '👥', label: 'Users', active: true },
  { id: 'permissions', icon: '🔑', label: 'Permissions', active: true },
  { id: 'sms', icon: '✉️', label: 'SMS Manager', active: true },
  { id: 'portal', icon: '🛡️', label: 'Portal Access', active: true },
] as const

export const ASSISTANT_SIDEBAR = [
  { id: 'chat', icon: '🤖', label: 'AI Chat', active: true },
  { id: 'speech', icon: '🎙️', label: 'AI Speech', active: true },
  { id: 'ai', icon: '📈', label: 'AI Forecast', active: false },
] as const
