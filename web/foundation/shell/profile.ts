// Values of the staff profile page: the connection time and the sample data
// that stands in for what the service does not send.

/** H:MM:SS from one hour on, M:SS below; "--" when not connected or at 0 seconds. */
export function formatConnectedTime(seconds: number, connected: boolean): string {
  const s = Math.floor(seconds)
  if (!connected || !(s > 0)) return '--'
  const h = Math.floor(s / 3600)
  const m = Math.floor((s % 3600) / 60)
  const sec = String(s % 60).padStart(2, '0')
  return h > 0 ? `${h}:${String(m).padStart(2, '0')}:${sec}` : `${m}:${sec}`
}

export const MAIL_DOMAIN = 'tillro.africa'

/** A sample address from the user name: "Wanjiku Admin" → "wanjiku.admin@tillro.africa". */
export function derivedEmail(username: string): string {
  const local = username.trim().toLowerCase().replace(/\s+/g, '.').replace(/[^a-z0-9._-]/g, '')
  return `${local === '' ? 'user' : local}@${MAIL_DOMAIN}`
}

export interface SampleSession {
  id: number
  device: string
  address: string
  /** A made-up, shortened token text; never the real session token. */
  token: string
  lastActive: string
  current: boolean
}

export function sampleSessions(): SampleSession[] {
  return [
    { id: 1, device: 'This device', address: '102.68.xx.xx · Nairobi', token: 'tk_••••••••3f9a', lastActive: 'Active now', current: true },
    { id: 2, device: 'Android phone', address: '41.90.xx.xx · Mombasa', token: 'tk_••••••••b71c', lastActive: '2 hours ago', current: false },
    { id: 3, device: 'Windows desktop', address: '105.160.xx.xx · Kisumu', token: 'tk_••••••••0d42', lastActive: 'Yesterday', current: false },
  ]
}

export const LOGOUT_CONFIRM_TITLE = 'Logout Action'
export const LOGOUT_CONFIRM_MESSAGE =
  'Are you sure you to logout of your Accout? \n You will have to login again with your username and password next time.'
export const CURRENT_SESSION_ALERT = 'Cannot remove current session. Please logout instead.'
