import { describe, expect, it } from 'vitest'
import { FakeShell } from '../../testing/fakeShell'
import { createDownloadToast, documentBytes, FALLBACK_FAILURE } from './downloadToast'

const saved = { path: '/home/u/tillro/a.pdf', fileName: 'a.pdf', folder: '~/tillro', platform: 'desktop', shared: false }

describe('saveDocument', () => {
  it('outside the shell answers "no-shell" and shows nothing', async () => {
    const shell = new FakeShell()
    shell.inShell = false
    const toast = createDownloadToast(shell.env())
    expect(await toast.saveDocument({ fileName: 'a.pdf', data: [1, 2, 3] })).toBe('no-shell')
    expect(shell.calls).toEqual([])
    expect(toast.state.visible).toBe(false)
  })

  it.each([
    { name: 'bytes', data: new Uint8Array([37, 80, 68, 70]) },
    { name: 'a raw buffer', data: new Uint8Array([37, 80, 68, 70]).buffer },
    { name: 'a view into a larger buffer', data: new DataView(new Uint8Array([0, 37, 80, 68, 70, 0]).buffer, 1, 4) },
    { name: 'a list of numbers', data: [37, 80, 68, 70] },
  ])('sends $name as a list of byte values and reports where it went', async ({ data }) => {
    const shell = new FakeShell().answer('save_document', () => saved)
    const toast = createDownloadToast(shell.env())
    expect(await toast.saveDocument({ fileName: 'a.pdf', data, mimeType: 'application/pdf' })).toBe('saved')
    expect(shell.calls).toEqual([{ cmd: 'save_document', args: { fileName: 'a.pdf', data: [37, 80, 68, 70], mimeType: 'application/pdf' } }])
    expect(toast.state).toEqual({ visible: true, busy: false, error: false, message: 'Saved to ~/tillro', percent: 100 })
    await shell.advance(6999)
    expect(toast.state.visible).toBe(true)
    await shell.advance(1)
    expect(toast.state.visible).toBe(false)
  })

  it('sends null for a missing MIME type and shows busy while the shell works', async () => {
    const shell = new FakeShell()
    let finish!: () => void
    shell.answer('save_document', () => new Promise((r) => (finish = () => r(saved))))
    const toast = createDownloadToast(shell.env())
    const done = toast.saveDocument({ fileName: 'notes.txt', data: [104, 105] })
    await shell.settle()
    expect(shell.calls[0].args.mimeType).toBeNull()
    expect(toast.state).toMatchObject({ visible: true, busy: true, message: 'Saving document…', percent: null })
    finish()
    await done
    expect(toast.state.busy).toBe(false)
  })

  it('a refused save shows the shell text for 9 seconds and answers that it failed', async () => {
    const shell = new FakeShell().answer('save_document', () => {
      throw 'document is larger than the 200 MB limit'
    })
    const toast = createDownloadToast(shell.env())
    expect(await toast.saveDocument({ fileName: 'a.pdf', data: [1] })).toBe('failed')
    expect(toast.state).toMatchObject({ visible: true, busy: false, error: true, message: 'document is larger than the 200 MB limit', percent: null })
    await shell.advance(8999)
    expect(toast.state.visible).toBe(true)
    await shell.advance(1)
    expect(toast.state.visible).toBe(false)
  })

  it('refuses a list holding a value that is not a byte before calling the shell', async () => {
    const shell = new FakeShell().answer('save_document', () => saved)
    const toast = createDownloadToast(shell.env())
    expect(await toast.saveDocument({ fileName: 'a.pdf', data: [1, 256, 3] })).toBe('failed')
    expect(shell.calls).toEqual([])
    expect(toast.state.error).toBe(true)
    expect(() => documentBytes([0.5])).toThrow(/not a byte/)
  })

  it('on the Android shell says it prepares the document to share', async () => {
    const shell = new FakeShell().answer('save_document', () => new Promise(() => {}))
    shell.userAgent = 'Mozilla/5.0 (Linux; Android 14) AppleWebKit/537.36'
    const toast = createDownloadToast(shell.env())
    void toast.saveDocument({ fileName: 'a.pdf', data: [1] })
    await shell.settle()
    expect(toast.state.message).toBe('Preparing document to share…')
  })
})

describe('download toast', () => {
  it.each([
    // outcome → message and how long it stays
    { result: saved, message: 'Saved to ~/tillro', ms: 7000 },
    { result: { ...saved, platform: 'android', shared: true }, message: 'Document ready to share.', ms: 3500 },
    { result: { ...saved, platform: 'android', shared: false }, message: 'Document saved in the app.', ms: 4500 },
  ])('success on $result.platform (shared $result.shared)', async ({ result, message, ms }) => {
    const shell = new FakeShell()
    const toast = createDownloadToast(shell.env())
    toast.reportSuccess(result)
    expect(toast.state.message).toBe(message)
    await shell.advance(ms - 1)
    expect(toast.state.visible).toBe(true)
    await shell.advance(1)
    expect(toast.state.visible).toBe(false)
  })

  it.each([
    { error: 'print failed: no printer', message: 'print failed: no printer' },
    { error: new Error('network down'), message: 'network down' },
    { error: { code: 3 }, message: FALLBACK_FAILURE },
    { error: undefined, message: FALLBACK_FAILURE },
  ])('failure $error', ({ error, message }) => {
    const toast = createDownloadToast(new FakeShell().env())
    toast.reportFailure(error)
    expect(toast.state).toMatchObject({ error: true, busy: false, percent: null, message })
  })

  it('a new busy message cancels the pending hide of the last outcome', async () => {
    const shell = new FakeShell()
    const toast = createDownloadToast(shell.env())
    toast.reportSuccess(saved)
    await shell.advance(6000)
    toast.showBusy('Preparing document…')
    await shell.advance(60_000)
    expect(toast.state).toMatchObject({ visible: true, busy: true, message: 'Preparing document…' })
  })

  it('follows the shell progress events, registered once', async () => {
    const shell = new FakeShell()
    const toast = createDownloadToast(shell.env())
    await toast.ensureProgressListener()
    await toast.ensureProgressListener()
    expect(shell.listening('tillro-download-progress')).toBe(1)
    const steps = [
      [{ fileName: 'r.pdf', downloaded: 0, total: null, percent: 0, state: 'preparing' }, 'Preparing document…', null, true],
      [{ fileName: 'r.pdf', downloaded: 5, total: 10, percent: 50, state: 'downloading' }, 'Downloading r.pdf · 50%', 50, true],
      [{ fileName: 'r.pdf', downloaded: 5, total: null, percent: null, state: 'downloading' }, 'Downloading r.pdf', null, true],
      [{ fileName: 'r.pdf', downloaded: 10, total: 10, percent: 100, state: 'done' }, 'Downloading r.pdf', 100, true],
    ] as const
    toast.reportFailure('old error')
    for (const [payload, message, percent, busy] of steps) {
      shell.emit('tillro-download-progress', payload)
      expect(toast.state).toMatchObject({ visible: true, error: false, message, percent, busy })
    }
  })

  it('progress events arriving after the answer leave the outcome showing', async () => {
    const shell = new FakeShell()
    const toast = createDownloadToast(shell.env())
    await toast.ensureProgressListener()
    toast.showBusy('Saving document…')
    toast.reportSuccess(saved)
    shell.emit('tillro-download-progress', { fileName: 'a.pdf', downloaded: 4, total: 4, percent: 100, state: 'downloading' })
    shell.emit('tillro-download-progress', { fileName: 'a.pdf', downloaded: 4, total: 4, percent: 100, state: 'done' })
    expect(toast.state).toMatchObject({ visible: true, busy: false, message: 'Saved to ~/tillro' })
    // the next print starts with "preparing" and is followed again
    shell.emit('tillro-download-progress', { fileName: 'b.pdf', downloaded: 0, total: null, percent: 0, state: 'preparing' })
    expect(toast.state).toMatchObject({ busy: true, message: 'Preparing document…' })
    // once the outcome is gone, progress shows again
    toast.reportFailure('x')
    await shell.advance(9000)
    shell.emit('tillro-download-progress', { fileName: 'c.pdf', downloaded: 1, total: 2, percent: 50, state: 'downloading' })
    expect(toast.state).toMatchObject({ visible: true, message: 'Downloading c.pdf · 50%' })
  })

  it('ends a download the page started, with no command answering it, at its "done"', async () => {
    const shell = new FakeShell()
    const toast = createDownloadToast(shell.env())
    await toast.ensureProgressListener()
    shell.emit('tillro-download-progress', { fileName: 'Rent Jan.xlsx', downloaded: 0, total: null, percent: null, state: 'downloading' })
    expect(toast.state).toMatchObject({ visible: true, busy: true, message: 'Downloading Rent Jan.xlsx' })
    shell.emit('tillro-download-progress', { fileName: 'Rent Jan.xlsx', downloaded: 5, total: 5, percent: 100, state: 'done' })
    expect(toast.state).toEqual({ visible: true, busy: false, error: false, message: 'Saved to ~/tillro', percent: 100 })
    await shell.advance(7000)
    expect(toast.state.visible).toBe(false)
    // A save waits for its own answer: its "done" does not end it.
    toast.showBusy('Saving document…')
    shell.emit('tillro-download-progress', { fileName: 'a.pdf', downloaded: 4, total: 4, percent: 100, state: 'done' })
    expect(toast.state).toMatchObject({ busy: true, percent: 100 })
  })

  it('tries to register again after a refused registration', async () => {
    const shell = new FakeShell()
    shell.failListen = true
    const toast = createDownloadToast(shell.env())
    await toast.ensureProgressListener()
    shell.failListen = false
    await toast.ensureProgressListener()
    expect(shell.listening('tillro-download-progress')).toBe(1)
  })
})
