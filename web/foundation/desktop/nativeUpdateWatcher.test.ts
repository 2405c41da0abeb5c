import { describe, expect, it } from 'vitest'
import { FakeShell } from '../../testing/fakeShell'
import { FAILURE_SHOWN_MS, createNativeUpdateWatcher } from './nativeUpdateWatcher'

const upToDate = {
  supported: true,
  platform: 'linux',
  currentVersion: '1.0.4',
  available: false,
  version: null,
  notes: null,
  date: null,
  size: null,
  installPermission: null,
  state: 'up_to_date',
  message: 'You are using the latest app version.',
}
const offered = (version: string) => ({ ...upToDate, available: true, version, state: 'available', message: `Tillro ${version} is available.` })

const ANDROID_UA = 'Mozilla/5.0 (Linux; Android 14; Pixel 8) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/126.0 Mobile Safari/537.36'

function shellOffering(status: unknown = upToDate): FakeShell {
  return new FakeShell()
    .answer('native_update_check', () => status)
    .answer('native_update_install', () => new Promise(() => {})) // the shell restarts: never answers
    .answer('native_update_download', () => ({ ...upToDate, state: 'unavailable' }))
}

async function started(shell: FakeShell) {
  const watcher = createNativeUpdateWatcher(shell.env())
  watcher.start()
  await shell.settle()
  return watcher
}

describe('native-update watcher: when it checks', () => {
  it.each([
    // steps after start → number of native_update_check calls
    { name: 'nothing before 6,000 ms', steps: [['wait', 5999]], checks: 0 },
    { name: 'first check at 6,000 ms', steps: [['wait', 6000]], checks: 1 },
    { name: 'visibility schedules 2,000 ms later, replacing the first', steps: [['visible'], ['wait', 2000]], checks: 1 },
    { name: 'visibility twice within 5 minutes', steps: [['wait', 6000], ['visible'], ['wait', 2000], ['visible'], ['wait', 2000]], checks: 1 },
    { name: 'online after the throttle', steps: [['wait', 6000], ['wait', 300_000], ['online'], ['wait', 2000]], checks: 2 },
    { name: 'every 30 minutes', steps: [['wait', 6000], ['wait', 1_800_000], ['wait', 1_800_000]], checks: 3 },
    { name: 'a hidden page schedules nothing', steps: [['wait', 6000], ['wait', 300_000], ['hidden'], ['wait', 2000]], checks: 1 },
  ] as { name: string; steps: [string, number?][]; checks: number }[])('$name', async ({ steps, checks }) => {
    const shell = shellOffering()
    await started(shell)
    for (const [what, ms] of steps) {
      if (what === 'wait') await shell.advance(ms!)
      if (what === 'visible' || what === 'hidden') {
        shell.doc.visibilityState = what
        shell.doc.fire('visibilitychange')
      }
      if (what === 'online') shell.win.fire('online')
      await shell.settle()
    }
    expect(shell.count('native_update_check')).toBe(checks)
  })

  it.each([
    // announcement detail → forced check at once (the running version is 1.0.4, already checked)
    { detail: { platforms: { linux: { version: '1.0.5', publishedAt: 'x' } } }, checks: 1 },
    { detail: { platform: 'linux', version: '1.0.5' }, checks: 1 },
    { detail: { platform: 'linux', version: '1.0.4' }, checks: 0 },
    { detail: { platforms: { windows: { version: '1.0.5' } } }, checks: 0 },
    { detail: { platform: 'android', version: '9.9.9' }, checks: 0 },
    { detail: { platforms: { linux: { version: '' } } }, checks: 0 },
    { detail: {}, checks: 0 },
  ])('announcement $detail → $checks forced check(s)', async ({ detail, checks }) => {
    const shell = shellOffering()
    await started(shell)
    await shell.advance(6000) // the first check learns the running version
    shell.win.fire('tillro-native-version', detail)
    await shell.settle()
    expect(shell.count('native_update_check') - 1).toBe(checks)
  })

  it('does nothing at all outside the shell', async () => {
    const shell = shellOffering(offered('2.0.0'))
    shell.inShell = false
    const watcher = await started(shell)
    await shell.advance(4_000_000)
    shell.win.fire('tillro-native-version', { platform: 'linux', version: '2.0.0' })
    await watcher.check(true)
    expect(shell.calls).toEqual([])
    expect(shell.listening('native-update-progress')).toBe(0)
  })
})

describe('native-update watcher: installing', () => {
  it('installs an offered release at once, once per version', async () => {
    const shell = shellOffering(offered('2.0.0'))
    const watcher = await started(shell)
    await shell.advance(6000)
    expect(shell.names()).toEqual(['native_update_check', 'native_update_install'])
    expect(watcher.state).toMatchObject({ state: 'installing', installing: true, message: 'Downloading and installing the update…' })
    await watcher.check(true)
    await shell.settle()
    expect(shell.count('native_update_install')).toBe(1)
  })

  it('a failed install of 2.0 is retried on the next check that still offers 2.0', async () => {
    const shell = shellOffering(offered('2.0.0'))
    let attempts = 0
    shell.answer('native_update_install', () => {
      attempts++
      throw 'signature mismatch'
    })
    const watcher = await started(shell)
    await shell.advance(6000)
    expect(watcher.state).toMatchObject({ error: 'signature mismatch', message: '', state: 'ready', installing: false })
    await watcher.check(true)
    await shell.settle()
    expect(attempts).toBe(2)
  })

  it('shows why an install failed for a while, until another install starts, or until dismissed', async () => {
    const denied = 'could not write the new AppImage into the folder /opt/apps: Permission denied'
    const shell = shellOffering(offered('2.0.0'))
    let install: () => unknown = () => {
      throw denied
    }
    shell.answer('native_update_install', () => install())
    const watcher = await started(shell)
    await shell.advance(6000)
    expect(watcher.state).toMatchObject({ failure: denied, installing: false })
    await shell.advance(FAILURE_SHOWN_MS - 1)
    expect(watcher.state.failure).toBe(denied)
    await shell.advance(1)
    expect(watcher.state.failure).toBe('')

    // A retry's failure gets a whole while, not what was left of the last one.
    await watcher.check(true)
    await shell.settle()
    await shell.advance(FAILURE_SHOWN_MS - 10)
    install = () => {
      throw 'no space left'
    }
    await watcher.check(true)
    await shell.settle()
    await shell.advance(10)
    expect(watcher.state.failure).toBe('no space left')
    // An install that starts while a failure shows replaces it.
    install = () => new Promise(() => {})
    await watcher.check(true)
    await shell.settle()
    expect(watcher.state).toMatchObject({ failure: '', installing: true })

    const other = shellOffering(offered('2.0.0'))
    other.answer('native_update_install', () => {
      throw 'no space'
    })
    const w2 = await started(other)
    await other.advance(6000)
    w2.dismissFailure()
    expect(w2.state.failure).toBe('')
  })

  it('shows a failed Android download for a while', async () => {
    const shell = shellOffering({ ...offered('2.0.0'), platform: 'android' })
    shell.userAgent = ANDROID_UA
    shell.answer('native_update_download', () => {
      throw 'network lost'
    })
    const watcher = await started(shell)
    await shell.advance(6000)
    expect(watcher.state).toMatchObject({ failure: 'network lost', downloading: false, state: 'available' })
    await shell.advance(FAILURE_SHOWN_MS)
    expect(watcher.state.failure).toBe('')
  })

  it('a failed check keeps the text and marks the state, unless an update is known', async () => {
    const shell = shellOffering()
    shell.answer('native_update_check', () => {
      throw 'feed unreachable'
    })
    const watcher = await started(shell)
    await watcher.check(true)
    expect(watcher.state).toMatchObject({ error: 'feed unreachable', message: '', state: 'error', checking: false })

    const known = shellOffering(offered('2.0.0'))
    known.answer('native_update_install', () => {
      throw 'no space'
    })
    const w2 = await started(known)
    await w2.check(true)
    await known.settle()
    known.answer('native_update_check', () => {
      throw 'feed unreachable'
    })
    await w2.check(true)
    expect(w2.state.error).toBe('feed unreachable')
    expect(w2.state.state).toBe('ready')
  })

  it.each([
    // progress payloads in turn → downloaded, total, percent after each
    { payloads: [{ downloaded: 0, total: null, percent: 0 }], expected: [0, null, 0] },
    { payloads: [{ downloaded: 50, total: 200, percent: 25 }], expected: [50, 200, 25] },
    { payloads: [{ downloaded: 50, total: 200 }], expected: [50, 200, 25] },
    { payloads: [{ downloaded: 50, total: 200 }, { downloaded: 199 }], expected: [199, 200, 100] },
    { payloads: [{ downloaded: 500, total: 200 }], expected: [500, 200, 100] },
    { payloads: [{ downloaded: 70 }], expected: [70, null, 0] },
    { payloads: [null], expected: [0, null, 0] },
  ])('progress $payloads', async ({ payloads, expected }) => {
    const shell = shellOffering()
    const watcher = await started(shell)
    watcher.state.state = 'available'
    for (const p of payloads) shell.emit('native-update-progress', p)
    expect([watcher.state.downloaded, watcher.state.total, watcher.state.percent]).toEqual(expected)
    expect(watcher.state.state).toBe('downloading')
  })

  it('shows the restart when the shell announces it', async () => {
    const shell = shellOffering()
    const watcher = await started(shell)
    shell.emit('native-update-restarting', null)
    expect(watcher.state).toMatchObject({ state: 'installing', message: 'Restarting with the new version…' })
  })

  it('keeps running when the shell refuses the event listeners', async () => {
    const shell = shellOffering()
    shell.failListen = true
    await started(shell)
    await shell.advance(6000)
    expect(shell.count('native_update_check')).toBe(1)
  })

  it('on Android downloads first, then opens the installer when the download is ready', async () => {
    const shell = shellOffering({ ...offered('2.0.0'), platform: 'android' })
    shell.userAgent = ANDROID_UA
    shell.answer('native_update_download', () => ({ ...offered('2.0.0'), platform: 'android', state: 'ready' }))
    shell.answer('native_update_install', () => ({ ...offered('2.0.0'), platform: 'android', state: 'installing' }))
    const watcher = await started(shell)
    await shell.advance(6000)
    expect(shell.names()).toEqual(['native_update_check', 'native_update_download', 'native_update_install'])
    expect(watcher.state.downloading).toBe(false)
  })
})
