// The assistant in Chromium against the stand-in (company 4500): the super
// user (PIN 2580) opens AI Chat from Maji Safi Water's sidebar, starts a
// conversation with a photo, sees it processing, then the answer with its
// table, tokens and cost and nothing live from the answer; replies; and
// switches business. The speech page: type, copy, clear after confirming.
// Screenshots are kept under build/test-reports/admin/.
import { describe, expect, it } from 'vitest'
import { clientAgainstPeer } from './support/client-against-peer'
import { openSignedIn } from './support/signed-in'
import { DEMO_STORAGE, UPLOADS, dismissToasts, screenshotsOf, uploadsTo } from './support/pages'
import { assistantOf } from '../../peer/areas/admin/index'

const STORED = DEMO_STORAGE

const app = clientAgainstPeer()

const shot = screenshotsOf('admin', { fullPage: false })

describe('the assistant against the stand-in', () => {
  it('starts a conversation with a photo about the water business, shows the answer safely, replies and switches business', async () => {
    const assistant = assistantOf(app.peer.company)!
    assistant.hold = true
    const { page, errors } = await openSignedIn(app, '2580', STORED, { viewport: { width: 1440, height: 900 }, prepare: (p) => p.route(UPLOADS, uploadsTo(app.peer)) })
    await page.locator('[data-testid="menu-tile"][data-business="4"]').click()
    await page.locator('[data-testid="sidebar-entry"][data-id="chat"] button').click()
    await page.getByTestId('assistant-chat').waitFor()
    expect(await page.getByTestId('chat-business').textContent()).toContain('Maji Safi Water')
    await expect.poll(() => page.getByTestId('conversation-item').count()).toBe(2)
    await shot(page, 'assistant-conversations')

    await page.getByTestId('new-chat').click()
    await page.getByTestId('new-conversation').waitFor()
    const photo = await page.screenshot({ clip: { x: 0, y: 0, width: 64, height: 48 } })
    await page.locator('[data-slot="file-input"]').setInputFiles({ name: 'meter.png', mimeType: 'image/png', buffer: photo })
    await page.locator('[data-testid="pending-photo"][data-uploading="false"]').waitFor()
    const photos = [...app.peer.uploads.files.keys()].filter((k) => k.includes('/mcp-'))
    expect(photos).toEqual([expect.stringMatching(/^4\/mcp-\d+-[0-9a-f]{32}\.webp$/)])
    await page.getByTestId('chat-input').fill('How much water did we bill this month?')
    await page.getByTestId('chat-input').press('Enter')
    await page.getByTestId('processing-bubble').waitFor()
    await expect.poll(() => page.getByTestId('conversation-item').count()).toBe(3)
    await page.getByTestId('sent-thumbnails').waitFor()
    // the creation's toast dismissed, so that the screenshot shows the chat
    await dismissToasts(page)
    await shot(page, 'assistant-processing')

    await expect.poll(() => assistant.held.length).toBe(1)
    assistant.release()
    const answer = page.getByTestId('answer-html').last()
    await answer.locator('table').waitFor()
    expect(await answer.locator('a').getAttribute('target')).toBe('_blank')
    expect(await page.getByTestId('chat-usage').textContent()).toMatch(/Active: 1\.3K\s*Session: 1\.3K\s*Cost: \$0\.0042/)
    expect(await page.getByTestId('tool-call-line').last().textContent()).toContain('Requesting tool: business_summary')
    // the answer's inline handler never became live
    expect(await page.locator('[data-testid="answer-html"] [onerror]').count()).toBe(0)
    expect(await page.evaluate(() => (window as unknown as Record<string, unknown>).__assistantAnswerRan)).toBeUndefined()
    await shot(page, 'assistant-answer')

    await page.getByTestId('chat-input').fill('Thanks, and last month?')
    await page.getByTestId('chat-send').click()
    await expect.poll(() => assistant.held.length).toBe(1)
    assistant.release()
    await expect.poll(() => page.locator('[data-testid="chat-message"][data-role="user"]').count()).toBe(2)
    await expect.poll(() => page.getByTestId('processing-bubble').count()).toBe(0)

    await page.getByTestId('chat-business').click()
    await page.getByRole('option', { name: 'Duka Kuu Supermarket' }).click()
    await expect.poll(() => page.getByTestId('assistant-chat').getAttribute('data-business')).toBe('2')
    await expect.poll(() => page.getByTestId('conversation-item').count()).toBe(2)
    await shot(page, 'assistant-other-business')
    expect(errors).toEqual([])
    await page.close()
  }, 120_000)

  it('the speech page stays ready without a recorder; typed text is counted, copied and cleared after confirming', async () => {
    const { page, errors } = await openSignedIn(app, '2580', STORED, { viewport: { width: 1280, height: 900 } })
    await page.locator('[data-testid="menu-tile"][data-business="9"]').click()
    await page.locator('[data-testid="sidebar-entry"][data-id="speech"] button').click()
    await page.getByTestId('speech-page').waitFor()
    await page.getByTestId('start-recording').click()
    expect(await page.getByTestId('speech-status').textContent()).toContain('Ready')
    await page.getByTestId('speech-text').fill('Karibu sana')
    expect(await page.getByTestId('speech-counts').textContent()).toBe('11 chars | 2 words')
    await page.getByTestId('speech-copy').click()
    await shot(page, 'speech-typed')
    await page.getByTestId('speech-clear').click()
    await page.getByTestId('confirm-toast').filter({ hasText: 'Clear all text?' }).waitFor()
    await page.getByTestId('confirm-ok').click()
    await expect.poll(() => page.getByTestId('speech-text').inputValue()).toBe('')
    expect(errors).toEqual([])
    await page.close()
  })
})
