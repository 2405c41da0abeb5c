/**
 * Steps the browser tests share once signed in: the demo company's stored
 * entries, opening a business from the menu and a page from its sidebar,
 * choosing from a kit select, and screenshots kept for people to look at.
 */
import { mkdirSync } from 'node:fs'
import { join } from 'node:path'
import type { Page, PageScreenshotOptions } from 'playwright-core'
import { REPO_ROOT } from './static-server'
import { installedKey } from '../../../web/foundation/desktop/installPrompt'

/** Web storage of a device linked to the demo company, its install prompt answered. */
export const DEMO_STORAGE: Record<string, string> = { 'tillro.businessCode': '4500', [installedKey('tillro')]: '1' }

/** Opens a business from the menu (a user bound to it may already be there) and waits for its sidebar. */
export async function openBusiness(page: Page, businessId: number): Promise<void> {
  const tile = page.locator(`[data-testid="menu-tile"][data-business="${businessId}"]`)
  if (await tile.count()) await tile.click()
  await page.getByTestId('sidebar-entry').first().waitFor()
}

/** Opens a page of a sidebar group ("inventory", "products" → inventory/products), unfolding the group when needed. */
export async function openSidebarChild(page: Page, group: string, child: string): Promise<void> {
  const entry = page.locator(`[data-testid="sidebar-child"][data-id="${group}/${child}"]`)
  if ((await entry.count()) === 0) await page.locator(`[data-testid="sidebar-entry"][data-id="${group}"] button`).first().click()
  await entry.locator('button').first().click()
}

/** Picks an option of a kit select by its exact text. */
export async function chooseOption(page: Page, testId: string, option: string): Promise<void> {
  await page.getByTestId(testId).click()
  await page.getByRole('option', { name: option, exact: true }).click()
}

/** Screenshots under build/test-reports/<area>/, whole pages unless the options say otherwise. */
export function screenshotsOf(area: string, defaults: Omit<PageScreenshotOptions, 'path'> = { fullPage: true }) {
  const dir = join(REPO_ROOT, 'build/test-reports', area)
  mkdirSync(dir, { recursive: true })
  return (page: Page, name: string, options: Omit<PageScreenshotOptions, 'path'> = {}) => page.screenshot({ ...defaults, ...options, path: join(dir, `${name}.png`) })
}
