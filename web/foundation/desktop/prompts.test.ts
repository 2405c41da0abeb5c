import { describe, expect, it } from 'vitest'
import { FakeShell } from '../../testing/fakeShell'
import { createDesktopShortcut } from './desktopShortcut'
import { createInstallPrompt, dismissedKey, installedKey, DISMISS_FOR_MS, type InstallPromptEnv } from './installPrompt'
import { SpeechSynthesisWeb } from './speech/web'
import { isAndroidShell, isLinuxDesktopShell, nativePlatform } from './userAgent'

const LINUX = 'Mozilla/5.0 (X11; Linux x86_64) AppleWebKit/605.1.15'
const ANDROID = 'Mozilla/5.0 (Linux; Android 14; Pixel) AppleWebKit/537.36'
const WINDOWS = 'Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36'
const IPHONE = 'Mozilla/5.0 (iPhone; CPU iPhone OS 17_2 like Mac OS X) AppleWebKit/605.1.15'
const CHROME = 'Mozilla/5.0 (X11; Linux x86_64) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/126.0 Safari/537.36'

describe('user-agent checks', () => {
  it.each([
    { inShell: false, ua: ANDROID, platform: 'other', android: false, linuxDesktop: false },
    { inShell: true, ua: ANDROID, platform: 'android', android: true, linuxDesktop: false },
    { inShell: true, ua: 'Mozilla/5.0 (linux; ANDROID 9)', platform: 'android', android: true, linuxDesktop: false },
    { inShell: true, ua: WINDOWS, platform: 'windows', android: false, linuxDesktop: false },
    { inShell: true, ua: LINUX, platform: 'linux', android: false, linuxDesktop: true },
    { inShell: true, ua: 'Mozilla/5.0 (Macintosh)', platform: 'other', android: false, linuxDesktop: false },
  ])('shell $inShell, $ua', ({ inShell, ua, platform, android, linuxDesktop }) => {
    expect(nativePlatform(inShell, ua)).toBe(platform)
    expect(isAndroidShell(inShell, ua)).toBe(android)
    expect(isLinuxDesktopShell(inShell, ua)).toBe(linuxDesktop)
  })
})

describe('desktop entry offer', () => {
  const notInstalled = { supported: true, installed: false, appimagePath: '/opt/Tillro.AppImage', shortcutPath: '/h/.local/share/applications/tillro.desktop', message: 'Add Tillro to your application menu.' }

  it('asks for the status only in the Linux desktop shell', async () => {
    for (const [inShell, ua, calls] of [[true, LINUX, 1], [true, ANDROID, 0], [false, LINUX, 0]] as const) {
      const shell = new FakeShell().answer('desktop_shortcut_status', () => notInstalled)
      shell.inShell = inShell
      shell.userAgent = ua
      const s = createDesktopShortcut(shell.env())
      await s.refresh()
      expect(shell.count('desktop_shortcut_status')).toBe(calls)
      expect(s.state.supported).toBe(calls === 1)
    }
  })

  it('a failed status hides the offer; install copies the answer or keeps the error text', async () => {
    const shell = new FakeShell().answer('desktop_shortcut_status', () => {
      throw 'boom'
    })
    const s = createDesktopShortcut(shell.env())
    s.state.supported = true
    await s.refresh()
    expect([s.state.supported, s.state.installed]).toEqual([false, false])

    shell.answer('desktop_shortcut_install', () => {
      throw 'could not write desktop entry: read-only file system'
    })
    await expect(s.install()).rejects.toBe('could not write desktop entry: read-only file system')
    expect(s.state.message).toBe('could not write desktop entry: read-only file system')
    shell.answer('desktop_shortcut_install', () => ({ ...notInstalled, installed: true, message: 'Tillro is available in your application menu.' }))
    await s.install()
    expect(s.state).toMatchObject({ supported: true, installed: true, message: 'Tillro is available in your application menu.' })
  })
})

describe('install prompt', () => {
  function env(shell: FakeShell, over: Partial<InstallPromptEnv> = {}): InstallPromptEnv {
    const e = shell.env()
    return {
      inShell: false,
      secureContext: true,
      inFrame: false,
      isWebDevice: true,
      userAgent: CHROME,
      platform: 'Linux x86_64',
      maxTouchPoints: 0,
      runningInstalled: () => false,
      pathname: () => '/index.html',
      win: shell.win as unknown as InstallPromptEnv['win'],
      storage: e.storage,
      timers: shell.clock,
      slug: 'tillro',
      ...over,
    }
  }

  it.each([
    { name: 'in the shell', over: { inShell: true }, stored: {}, armed: false },
    { name: 'insecure page', over: { secureContext: false }, stored: {}, armed: false },
    { name: 'in a frame', over: { inFrame: true }, stored: {}, armed: false },
    { name: 'Android app', over: { isWebDevice: false }, stored: {}, armed: false },
    { name: 'already an installed app', over: { runningInstalled: () => true }, stored: {}, armed: false },
    { name: 'marked installed', over: {}, stored: { 'tillro-pwa-installed': '1' }, armed: false },
    { name: 'dismissed until later', over: {}, stored: { 'tillro-install-prompt-dismissed-until': String(Date.UTC(2030, 0)) }, armed: false },
    { name: 'dismissal over', over: {}, stored: { 'tillro-install-prompt-dismissed-until': '1000' }, armed: true },
    { name: 'a plain browser', over: {}, stored: {}, armed: true },
  ])('$name → armed $armed', ({ over, stored, armed }) => {
    const shell = new FakeShell()
    for (const [k, v] of Object.entries(stored)) shell.stored.set(k, v)
    const p = createInstallPrompt(env(shell, over))
    p.mount()
    expect(p.state.armed).toBe(armed)
  })

  it.each([
    { outcome: 'accepted', installed: '1', dismissed: false },
    { outcome: 'dismissed', installed: undefined, dismissed: true },
  ])('shows a captured prompt after 800 ms; outcome $outcome', async ({ outcome, installed, dismissed }) => {
    const shell = new FakeShell()
    const p = createInstallPrompt(env(shell))
    p.mount()
    let prompted = 0
    const event = Object.assign(new Event('beforeinstallprompt', { cancelable: true }), {
      prompt: async () => void prompted++,
      userChoice: Promise.resolve({ outcome }),
    })
    shell.win.dispatch(event)
    expect(event.defaultPrevented).toBe(true)
    await shell.advance(799)
    expect(p.state.visible).toBe(false)
    await shell.advance(1)
    expect(p.state).toMatchObject({ visible: true, hasPrompt: true, showSteps: false })
    await p.install()
    expect(prompted).toBe(1)
    expect(p.state).toMatchObject({ visible: false, hasPrompt: false })
    expect(shell.stored.get(installedKey('tillro'))).toBe(installed)
    expect(shell.stored.has(dismissedKey('tillro'))).toBe(dismissed)
  })

  it.each([
    { ua: IPHONE, delay: 1600, steps: true },
    { ua: CHROME, delay: 4000, steps: false },
  ])('without a captured prompt $ua shows after $delay ms', async ({ ua, delay, steps }) => {
    const shell = new FakeShell()
    const p = createInstallPrompt(env(shell, { userAgent: ua }))
    p.mount()
    await shell.advance(delay - 1)
    expect(p.state.visible).toBe(false)
    await shell.advance(1)
    expect(p.state.visible).toBe(true)
    expect(p.state.showSteps).toBe(steps)
  })

  it('never shows on the sign-in path, and "Not now" dismisses it for 7 days', async () => {
    const shell = new FakeShell()
    const onAuth = createInstallPrompt(env(shell, { userAgent: IPHONE, pathname: () => '/4500/auth' }))
    onAuth.mount()
    await shell.advance(10_000)
    expect(onAuth.state.visible).toBe(false)

    const p = createInstallPrompt(env(shell, { userAgent: IPHONE }))
    p.mount()
    await shell.advance(1600)
    p.dismiss()
    expect(p.state.visible).toBe(false)
    expect(shell.stored.get(dismissedKey('tillro'))).toBe(String(shell.clock.now() + DISMISS_FOR_MS))
    expect(shell.stored.get(installedKey('tillro'))).toBeUndefined()
  })
})

describe('speech output in the browser', () => {
  class FakeUtterance {
    lang = ''
    rate = 1
    pitch = 1
    volume = 1
    onend: (() => void) | null = null
    onerror: ((e: { error: string }) => void) | null = null
    constructor(readonly text: string) {}
  }

  it('speaks with the given voice settings and resolves when done; stop cancels', async () => {
    const spoken: FakeUtterance[] = []
    let cancelled = 0
    const synth = { speaking: false, speak: (u: FakeUtterance) => void spoken.push(u), cancel: () => void cancelled++ }
    const plugin = new SpeechSynthesisWeb(synth as never, FakeUtterance as never)
    const done = plugin.speak({ text: 'Two sodas added', language: 'en-US', rate: 1.1, pitch: 1, volume: 1 })
    expect(spoken[0]).toMatchObject({ text: 'Two sodas added', lang: 'en-US', rate: 1.1, pitch: 1, volume: 1 })
    spoken[0].onend!()
    await expect(done).resolves.toBeUndefined()
    const failing = plugin.speak({ text: 'x' })
    spoken[1].onerror!({ error: 'synthesis-failed' })
    await expect(failing).rejects.toThrow('speech failed: synthesis-failed')
    await plugin.stop()
    expect(cancelled).toBe(1)
  })

  it('rejects where the page has no speech synthesis', async () => {
    await expect(new SpeechSynthesisWeb(undefined, undefined).speak({ text: 'hi' })).rejects.toBeTruthy()
  })
})
