/**
 * A page whose connection the service closed (its user signed out from
 * another page, its login turned off) tries again after a back-off of one to
 * three seconds and then starts afresh. A test that waits for that fresh
 * start installs the page's clock before it opens
 * (`prepare: (p) => p.clock.install()`; the clock still runs as time does)
 * and calls `pastReconnectBackOff(page)` once the connection has closed: the
 * clock is moved past the longest back-off as soon as the page has it
 * pending, so the test waits for the reconnection itself, not for the
 * back-off. A page already past it is left as it is.
 */
import { expect } from 'vitest'
import type { Frame, Page } from 'playwright-core'
import { inClientStore } from './pages'
import { reconnectDelay } from '../../../web/foundation/comm/commState'

/** The longest back-off after a closing (the first nine tries). */
const LONGEST_BACK_OFF_MS = reconnectDelay(1, () => 1)

export async function pastReconnectBackOff(page: Page): Promise<void> {
  const pending = async () => (await inClientStore(page, 's.comm.socket === null && s.comm.socketReconnectTimeout !== null').catch(() => false)) === true
  // Every reconnection reloads the page: a page that has loaded again is past the back-off.
  let reloaded = false
  const onNavigation = (frame: Frame) => {
    if (frame === page.mainFrame()) reloaded = true
  }
  page.on('framenavigated', onNavigation)
  try {
    await expect.poll(async () => reloaded || (await pending())).toBe(true)
    if (!reloaded && (await pending())) await page.clock.fastForward(LONGEST_BACK_OFF_MS)
  } finally {
    page.off('framenavigated', onNavigation)
  }
}
