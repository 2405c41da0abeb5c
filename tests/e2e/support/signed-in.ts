/**
 * A staff page that starts signed in, for tests whose subject comes after
 * signing in:
 *
 *   const { page, errors } = await openSignedIn(app, '3690', DEMO_STORAGE, { viewport })
 *
 * The stand-in issues the session that the demo user's PIN sign-in would
 * (the same user, company, business and device), and the client starts with
 * it stored, as it does after the reload that signing in ends with; the
 * promise resolves once the staff shell shows. Typing the PIN itself, the
 * service's checks and the reload are tested with the PIN pad
 * (`signInWithPin`, sign-in.test.ts); here a page is spared a second boot
 * and the PIN's hashing on every test.
 */
import type { ClientAgainstPeer, OpenOptions, OpenedClient } from './client-against-peer'
import { BUSINESS_ID_KEY, TOKEN_KEY, USER_ID_KEY } from '../../../web/foundation/boot/authState'
import { WEB_VERSION } from '../../../web/build-plugins'

/** The demo users by PIN, as the stand-in's seed lists them. */
const DEMO_PIN_USERS: Readonly<Record<string, number>> = { '2580': 1, '3690': 2, '1470': 3, '4747': 4 }

/** What the web client in headless Chromium on Linux reports of its device when it signs in. */
const BROWSER_DEVICE = { type: 0, version: WEB_VERSION, os: 'linux' }

export async function openSignedIn(app: ClientAgainstPeer, pin: string, stored: Record<string, string>, options: OpenOptions = {}): Promise<OpenedClient> {
  const uid = DEMO_PIN_USERS[pin]
  const user = uid === undefined ? undefined : app.peer.company.users.get(uid)
  if (!user) throw new Error(`no demo user signs in with the PIN ${pin}`)
  if (!user.isLogin) throw new Error(`${user.username} may not sign in`)
  const code = stored['tillro.businessCode']
  if (code !== app.peer.company.code) throw new Error(`the stored business code ${code} is not the stand-in's company ${app.peer.company.code}`)
  const token = app.peer.sessions.issue(user.id, code, user.businessId, BROWSER_DEVICE)
  const opened = await app.open({ ...stored, [TOKEN_KEY]: token, [USER_ID_KEY]: String(user.id), [BUSINESS_ID_KEY]: String(user.businessId) }, options)
  await opened.page.getByTestId('staff-shell').waitFor()
  return opened
}
