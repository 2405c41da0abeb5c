// The Android updater over a fake plug-in: its address rules, the states at
// mount (package there, download running, plug-in failing), progress
// events, and the download, install and retry with their failures.
import { describe, expect, it } from 'vitest'
import type { KemvarAttempt } from '../foundation/native/kemvarPlugin'
import { INVALID_UPDATE_FILE, createAndroidUpdater, updateAddress, type UpdaterPlugin } from './androidUpdater'

describe('the package address', () => {
  it.each([
    ['https://dl.example.co.ke', 'tillro-2.4.0.apk', 'https://dl.example.co.ke/9/apps/tillro-2.4.0.apk'],
    ['https://dl.example.co.ke///', 'tillro-2.4.0.apk', 'https://dl.example.co.ke/9/apps/tillro-2.4.0.apk'],
    ['', 'tillro-2.4.0.apk', 'https://api.example.africa/9/apps/tillro-2.4.0.apk'],
    [undefined, 'Tillro_2.4.apk', 'https://api.example.africa/9/apps/Tillro_2.4.apk'],
    ['http://dl.example.co.ke', 'tillro.apk', null],
    ['https://dl.example.co.ke', '../tillro.apk', null],
    ['https://dl.example.co.ke', 'tillro.apk?x=1', null],
    ['https://dl.example.co.ke', 'tillro.exe', null],
    ['https://dl.example.co.ke', '', null],
    ['not a url', 'tillro.apk', null],
  ])('base %j and name %j give %j', (base, name, address) => {
    expect(updateAddress(base, 'https://api.example.africa/', 9, name)).toBe(address)
  })
})

type Answer<T> = KemvarAttempt<T> | Promise<KemvarAttempt<T>>

function fakePlugin(answers: Partial<{ exists: Answer<{ exists: boolean }>; progress: Answer<{ isActive: boolean; progress: number }>; download: Answer<void>; install: Answer<void> }> = {}) {
  const calls: string[] = []
  let listener: ((p: number) => void) | null = null
  const none = { ok: false, error: 'plugin missing' } as const
  const plugin: UpdaterPlugin = {
    checkFileExists: async (f) => (calls.push(`exists ${f}`), answers.exists ?? none),
    getDownloadProgress: async (f) => (calls.push(`progress ${f}`), answers.progress ?? none),
    downloadUpdate: async (url, f) => (calls.push(`download ${url} ${f}`), answers.download ?? { ok: true, value: undefined }),
    installUpdate: async (f) => (calls.push(`install ${f}`), answers.install ?? { ok: true, value: undefined }),
    onProgress: async (fn) => {
      listener = fn
      return () => (listener = null)
    },
  }
  return { plugin, calls, emit: (p: number) => listener?.(p), listening: () => listener !== null }
}

const URL_ = 'https://dl.example.co.ke/9/apps/tillro.apk'

describe('states at mount', () => {
  it.each([
    ['the package is there', { exists: { ok: true, value: { exists: true } } }, 'complete', 0],
    ['a download runs', { exists: { ok: true, value: { exists: false } }, progress: { ok: true, value: { isActive: true, progress: 41.6 } } }, 'downloading', 42],
    ['nothing runs', { exists: { ok: true, value: { exists: false } }, progress: { ok: true, value: { isActive: false, progress: 0 } } }, 'ready', 0],
    ['the plug-in fails', {}, 'ready', 0],
  ] as const)('%s', async (_what, answers, state, percent) => {
    const { plugin } = fakePlugin(answers as never)
    const u = createAndroidUpdater(plugin, 'tillro.apk', URL_)
    await u.mount()
    expect(u.model.state).toBe(state)
    expect(u.percent()).toBe(percent)
    expect(u.model.message).toBe('')
  })
})

describe('download and install', () => {
  it('follows progress events to complete, then installs', async () => {
    const { plugin, calls, emit, listening } = fakePlugin({ exists: { ok: true, value: { exists: false } } })
    const u = createAndroidUpdater(plugin, 'tillro.apk', URL_)
    await u.mount()
    await u.download()
    expect(u.model).toMatchObject({ state: 'downloading', progress: 0 })
    emit(37.4)
    expect(u.percent()).toBe(37)
    emit(Number.NaN)
    expect(u.percent()).toBe(37)
    emit(100)
    expect(u.model.state).toBe('complete')
    await u.install()
    expect(calls.slice(-2)).toEqual([`download ${URL_} tillro.apk`, 'install tillro.apk'])
    u.unmount()
    expect(listening()).toBe(false)
  })

  it.each([
    ['with its error', { ok: false, error: 'No space left' }, 'Download failed: No space left'],
    ['without one', { ok: false, error: '' }, 'Download failed: Unknown error'],
  ] as const)('a failed download says so %s, and retry clears the message and downloads again', async (_what, failure, message) => {
    const answers: { download: KemvarAttempt<void> } = { download: failure }
    const { plugin, calls } = fakePlugin(answers)
    const u = createAndroidUpdater(plugin, 'tillro.apk', URL_)
    await u.download()
    expect(u.model).toMatchObject({ state: 'error', message })
    answers.download = { ok: true, value: undefined }
    const again = u.retry()
    expect(u.model.message).toBe('')
    await again
    expect(u.model.state).toBe('downloading')
    expect(calls.filter((c) => c.startsWith('download'))).toHaveLength(2)
  })

  it.each([
    [{ ok: false, error: 'Blocked by policy' }, 'Install failed: Blocked by policy'],
    [{ ok: false, error: '' }, 'Install failed: File not found or permissions denied'],
  ] as const)('a failed install: %j', async (failure, message) => {
    const { plugin } = fakePlugin({ exists: { ok: true, value: { exists: true } }, install: failure })
    const u = createAndroidUpdater(plugin, 'tillro.apk', URL_)
    await u.mount()
    await u.install()
    expect(u.model).toMatchObject({ state: 'error', message })
  })

  it('never downloads a package without a safe address', async () => {
    const { plugin, calls } = fakePlugin()
    const u = createAndroidUpdater(plugin, '../evil.apk', null)
    await u.download()
    expect(u.model).toMatchObject({ state: 'error', message: INVALID_UPDATE_FILE })
    expect(calls).toEqual([])
  })

  it('stops listening when unmounted before the subscription settles', async () => {
    let settle: (stop: () => void) => void = () => {}
    let stopped = false
    const { plugin } = fakePlugin()
    plugin.onProgress = () => new Promise((resolve) => (settle = resolve))
    const u = createAndroidUpdater(plugin, 'tillro.apk', URL_)
    const mounting = u.mount()
    u.unmount()
    settle(() => (stopped = true))
    await mounting
    expect(stopped).toBe(true)
  })
})
