// The web client in Chromium, outside the desktop shell: the shell bridge's
// modules are never fetched, announcements of new web bundles follow the
// browser rule (store, reload on a new broadcast), and printing opens the
// browser's print dialog, one job after the other.
import { describe, expect, it } from 'vitest'
import { clientAgainstPeer } from './support/client-against-peer'
import { inClientStore as store } from './support/pages'
import { pushAssetVersion } from '../../peer/announcements'

const app = clientAgainstPeer()

/** Opens the signed-in client (stored session) with the browser's print dialog replaced by a recorder. */
async function openSignedIn() {
  const requests: string[] = []
  const token = app.peer.sessions.issue(1, '4500')
  const { page, errors } = await app.open(
    { 'tillro.businessCode': '4500', token, uid: '1' },
    {
      async prepare(page) {
        page.on('request', (r) => requests.push(new URL(r.url()).pathname))
        await page.addInitScript(() => {
          const w = window as unknown as { __prints: string[]; __announced: string[]; __unloads: number }
          w.__prints = []
          // Each announcement as it reaches the page (before the client's own listener), and every start of a reload.
          w.__announced = []
          w.__unloads = 0
          addEventListener('tillro-asset-version', (e) => {
            const d = (e as CustomEvent<{ reason: string; assetGeneration: number }>).detail
            w.__announced.push(`${d.reason} ${d.assetGeneration}`)
          })
          addEventListener('beforeunload', () => void w.__unloads++)
          // The dialog of a headless browser returns at once; record what it would have printed.
          window.print = () => {
            const area = document.getElementById('printMe')
            w.__prints.push(area ? `${area.dataset.job} ${area.style.getPropertyValue('--print-width')}` : 'no print area')
          }
        })
      },
    },
  )
  await expect.poll(() => store(page, 's.device.appReady'), { timeout: 20000 }).toBe(true)
  return { page, requests, errors }
}


const bridgeChunk = (path: string) => /^\/assets\/(core|event)-[^/]+\.js$/.test(path)

describe('shell bridge outside the shell', () => {
  it('prints two queued jobs through the browser dialog, in order, with no shell call', async () => {
    const { page, requests, errors } = await openSignedIn()
    expect(await page.evaluate(() => '__TILLRO_SHELL__' in window)).toBe(false)
    await store(
      page,
      `(s.printer.printDocument('invoice', 'INV-1.pdf', 0, 0, {}), s.printer.printDocument('stocksheet', 'Stock.pdf', 7, 1, {}), true)`,
    )
    await page.getByText('Generating Document').first().waitFor()
    await expect.poll(() => page.evaluate(() => (window as unknown as { __prints: string[] }).__prints)).toEqual([
      'invoice 8.5in',
      'stocksheet 210mm',
    ])
    await expect.poll(() => page.evaluate(() => document.getElementById('printMe'))).toBeNull()
    expect(await store(page, 's.printer.currentJobState')).toBe(0)
    expect(requests.filter(bridgeChunk)).toEqual([])
    expect(await page.getByTestId('download-toast').count()).toBe(0)
    expect(errors).toEqual([])
    await page.close()
  })

  it('stores the first announced generation, and reloads once for a newly broadcast one', async () => {
    const { page, requests } = await openSignedIn()
    await page.evaluate(() => ((window as unknown as { __marker: number }).__marker = 1))
    const loads = () => requests.filter((p) => p === '/index.html').length
    const before = loads()

    pushAssetVersion(app.peer.messages, 5, 'connect')
    await expect.poll(() => page.evaluate(() => localStorage.getItem('tillro.assetGeneration'))).toBe('5')
    pushAssetVersion(app.peer.messages, 5, 'broadcast')
    pushAssetVersion(app.peer.messages, 0, 'broadcast')
    // A last announcement that changes nothing: once it reaches the page, the page has handled the two before it.
    pushAssetVersion(app.peer.messages, 5, 'connect')
    const seen = () => page.evaluate(() => (window as unknown as { __announced: string[] }).__announced)
    await expect.poll(seen).toEqual(['connect 5', 'broadcast 5', 'broadcast 0', 'connect 5'])
    expect(await page.evaluate(() => (window as unknown as { __unloads: number }).__unloads)).toBe(0)
    expect(await page.evaluate(() => (window as unknown as { __marker?: number }).__marker)).toBe(1)
    expect(loads()).toBe(before)

    pushAssetVersion(app.peer.messages, 6, 'broadcast')
    await expect.poll(loads).toBe(before + 1)
    await expect.poll(() => store(page, 's.device.appReady'), { timeout: 20000 }).toBe(true)
    expect(await page.evaluate(() => (window as unknown as { __marker?: number }).__marker)).toBeUndefined()
    expect(await page.evaluate(() => localStorage.getItem('tillro.assetGeneration'))).toBe('6')
    expect(requests.filter(bridgeChunk)).toEqual([])
    await page.close()
  })
})
