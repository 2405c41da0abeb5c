import { describe, expect, it } from 'vitest'
import { downloadPhoto, photoFileName, type PhotoDownloadEnv } from './photoDownload'

function env(inShell: boolean, answer: () => Promise<unknown>) {
  const calls: unknown[][] = []
  const toast: string[] = []
  const e: PhotoDownloadEnv = {
    inShell: () => inShell,
    invoke: (cmd, args) => {
      calls.push([cmd, args])
      return answer()
    },
    toast: {
      ensureProgressListener: async () => {},
      showBusy: (m) => void toast.push(`busy:${m}`),
      reportSuccess: (r) => void toast.push(`saved:${JSON.stringify(r)}`),
      reportFailure: (e) => void toast.push(`failed:${String(e)}`),
    },
  }
  return { e, calls, toast }
}

const URL = 'https://127.0.0.1:47443/4500/uploads/4/reading-1767600000000-0123456789abcdef0123456789abcdef.webp'

describe('meter photo download', () => {
  it('goes through the shell into ~/tillro under the photo\'s own name, with the download toast', async () => {
    const { e, calls, toast } = env(true, async () => ({ folder: '~/tillro', fileName: 'x.webp' }))
    expect(await downloadPhoto(URL, 'Grace Wambui', e)).toBe(true)
    expect(calls).toEqual([['download_document', { url: URL, fileName: 'reading-1767600000000-0123456789abcdef0123456789abcdef.webp' }]])
    expect(toast).toEqual(['busy:Saving photo…', 'saved:{"folder":"~/tillro","fileName":"x.webp"}'])
  })

  it('reports a refused download, and leaves a browser to its link', async () => {
    const failing = env(true, async () => Promise.reject('redirect refused'))
    expect(await downloadPhoto(URL, 'Grace', failing.e)).toBe(true)
    expect(failing.toast.at(-1)).toBe('failed:redirect refused')
    const browser = env(false, async () => ({}))
    expect(await downloadPhoto(URL, 'Grace', browser.e)).toBe(false)
    expect(browser.calls).toEqual([])
  })

  it.each([
    ['/uploads/4/reading-1-abc.webp?x=1', 'Block A-12/Kiosk', 'reading-1-abc.webp'],
    ['https://h/uploads/4/..%2Fetc', 'Block A-12/Kiosk', 'Meter_Block_A_12_Kiosk.webp'],
    ['', '', 'Meter_photo.webp'],
  ])('names %s of %s as %s', (url, name, file) => {
    expect(photoFileName(url, name)).toBe(file)
  })
})
