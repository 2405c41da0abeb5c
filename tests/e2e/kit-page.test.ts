// The component kit page in Chromium, served with the shell's headers and
// policy. The screenshots are kept under build/test-reports/kit/ for people
// to look at; nothing here compares pixels.
import { afterAll, beforeAll, describe, expect, it } from 'vitest'
import { mkdir } from 'node:fs/promises'
import { join } from 'node:path'
import { build } from 'vite'
import type { Page } from 'playwright-core'
import { launchChromium, type Chromium } from './support/chromium'
import { REPO_ROOT, startStaticServer, type StaticServer } from './support/static-server'
import { animationsSettled, dismissToasts, screenshotTo, toastFrom } from './support/pages'

const KIT_CONFIG = join(REPO_ROOT, 'web/dev/vite.kit.config.ts')
const KIT_BUILD_DIR = join(REPO_ROOT, 'build/dev-kit')
const SHOTS = join(REPO_ROOT, 'build/test-reports/kit')

let server: StaticServer
let chromium: Chromium
let page: Page
const problems: string[] = []

beforeAll(async () => {
  await build({ configFile: KIT_CONFIG, logLevel: 'warn' })
  await mkdir(SHOTS, { recursive: true })
  server = await startStaticServer({ root: KIT_BUILD_DIR })
  chromium = await launchChromium()
  page = await chromium.newPage({ viewport: { width: 1280, height: 900 } })
  page.on('console', (m) => {
    if (m.type() === 'error' || m.type() === 'warning') problems.push(`${m.type()}: ${m.text()}`)
  })
  page.on('pageerror', (e) => problems.push(`page error: ${e.message}`))
  await page.goto(`${server.origin}/dev/kit.html`)
  await page.waitForSelector('[data-testid="kit-page"]')
})

afterAll(async () => {
  await chromium?.close()
  await server?.close()
})

const shot = (name: string, fullPage = false) => screenshotTo(page, { path: join(SHOTS, `${name}.png`), fullPage })

describe('kit page', () => {
  it('shows every kit component without errors under the shell policy', async () => {
    const slots = await page.$$eval('[data-slot]', (els) => [...new Set(els.map((e) => e.getAttribute('data-slot')))])
    expect(slots).toEqual(
      expect.arrayContaining([
        'button', 'checkbox', 'checkbox-indicator', 'label', 'input', 'textarea', 'select-trigger', 'select-value',
        'tabs', 'tabs-list', 'tabs-trigger', 'tabs-content', 'dialog-trigger', 'card', 'card-header', 'card-title',
        'card-description', 'card-content', 'badge', 'date-time-input',
        'keypad-key', 'toggle', 'password-input', 'alert', 'nav-item', 'tile-button', 'toggle-group', 'toggle-group-item', 'spinner', 'pager',
      ]),
    )
    expect(await page.locator('[data-testid="sms-template-picker"] button').allTextContents()).toEqual([
      'Balance follow-up',
      'Rent reminder',
      'Water interruption',
    ])
    // Kit colours come from the theme: a default button is the brand navy.
    const primary = await page.locator('[data-slot="button"]', { hasText: 'Default' }).first().evaluate((e) => getComputedStyle(e).backgroundColor)
    expect(primary).toBe('rgb(11, 42, 91)')
    await shot('kit-page', true)
    expect(problems).toEqual([])
  })

  it('shows the pagers at a desktop and a phone width, and moves a page', async () => {
    const pagers = page.locator('[data-testid="kit-pagers"]')
    await pagers.scrollIntoViewIfNeeded()
    await screenshotTo(pagers, { path: join(SHOTS, 'pagers-1280.png') })
    expect(await pagers.locator('[data-testid="pager-showing"]').textContent()).toBe('Showing 21 to 40 of 45 transactions')
    await pagers.locator('[data-pager-form="wide"]').first().getByRole('button', { name: '7' }).click()
    await expect.poll(() => pagers.locator('[aria-current="page"]').first().textContent()).toContain('7')
    await page.setViewportSize({ width: 390, height: 844 })
    await pagers.scrollIntoViewIfNeeded()
    await screenshotTo(pagers, { path: join(SHOTS, 'pagers-390.png') })
    expect(await pagers.locator('[data-pager-form="narrow"]').first().isVisible()).toBe(true)
    await page.setViewportSize({ width: 1280, height: 900 })
    expect(problems).toEqual([])
  })

  it('opens the select in a portal and picks an item', async () => {
    await page.click('[data-testid="kit-select-trigger"]')
    const content = page.locator('[data-slot="select-content"]')
    await content.waitFor()
    expect(await content.locator('[data-slot="select-item"]').count()).toBe(5)
    await shot('select-open')
    await content.locator('[data-slot="select-item"]', { hasText: 'Kisumu' }).click()
    await expect.poll(() => page.locator('[data-testid="kit-select-trigger"]').textContent()).toContain('Kisumu')
  })

  it('opens a dialog with its close button', async () => {
    await page.click('[data-testid="kit-dialog-trigger"]')
    const dialog = page.locator('[data-slot="dialog-content"]')
    await dialog.waitFor()
    await animationsSettled(page)
    await shot('dialog-open')
    await dialog.getByRole('button', { name: 'Close' }).click()
    await dialog.waitFor({ state: 'detached' })
  })

  it('shows a toast, then a confirmation beside it', async () => {
    await toastFrom(page, ['Category Created', '"Beverages" has been created.'], () => page.click('[data-testid="kit-toast-success"]'))
    const toast = page.locator('[data-testid="notification-toast"]')
    await animationsSettled(page)
    await shot('toast')
    await toast.waitFor({ state: 'detached', timeout: 3000 })

    await page.click('[data-testid="kit-confirm"]')
    const confirm = page.locator('[data-testid="confirm-toast"]')
    await confirm.waitFor()
    await animationsSettled(page)
    await shot('confirm')
    await toastFrom(page, 'Category Deleted', () => confirm.locator('[data-testid="confirm-ok"]').click())
    await dismissToasts(page)
  })

  it('edits SMS templates through the record editor', async () => {
    await page.click('[data-testid="sms-template-add"]')
    const editor = page.locator('[data-testid="sms-template-editor"]')
    await editor.locator('#sms-template-name').fill('Meter reading')
    await editor.locator('#sms-template-message').fill('Hi {name}, your reading on {date} is ready. Pay {amount}.')
    await editor.getByRole('button', { name: '{phone}' }).click()
    await expect.poll(() => editor.locator('[data-testid="sms-template-preview"] p').nth(1).textContent()).toBe(
      'Hi Jane Wanjiru, your reading on 25 Oct 2026 is ready. Pay {amount}.0712 345 678',
    )
    await shot('sms-editor', true)
    await toastFrom(page, '"Meter reading" has been created.', () => editor.locator('[data-testid="sms-template-save"]').click())
    await expect.poll(() => page.locator('[data-testid="sms-template-row"]').count()).toBe(4)
    expect(problems).toEqual([])
  })
})
