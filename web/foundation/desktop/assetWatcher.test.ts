import { describe, expect, it } from 'vitest'
import { FakeShell } from '../../testing/fakeShell'
import { ASSET_GENERATION_KEY, createAssetWatcher } from './assetWatcher'

const idle = { updateAvailable: false, pendingGeneration: null }
const staged = { updateAvailable: true, pendingGeneration: 4 }

function shellWith(check: unknown = idle, status: unknown = staged): FakeShell {
  return new FakeShell()
    .answer('asset_ready', () => ({}))
    .answer('asset_check', () => check)
    .answer('asset_status', () => status)
    .answer('asset_apply', () => ({ message: 'Asset update applied.' }))
}

async function started(shell: FakeShell) {
  const watcher = createAssetWatcher(shell.env())
  watcher.start()
  await shell.settle()
  return watcher
}

describe('asset watcher in the shell', () => {
  it('confirms the start, then checks unforced 1,800 ms later', async () => {
    const shell = shellWith()
    await started(shell)
    expect(shell.calls).toEqual([{ cmd: 'asset_ready', args: {} }])
    await shell.advance(1799)
    expect(shell.count('asset_check')).toBe(0)
    await shell.advance(1)
    expect(shell.calls.slice(1)).toEqual([{ cmd: 'asset_check', args: { force: false } }])
  })

  it('runs no first check when asset_ready fails', async () => {
    const shell = shellWith().answer('asset_ready', () => {
      throw 'not ready'
    })
    await started(shell)
    await shell.advance(60_000)
    expect(shell.names()).toEqual(['asset_ready'])
  })

  it.each([
    // what the check and the status answer → which commands follow and whether the page reloads
    { name: 'nothing staged', check: idle, status: staged, after: [], reloads: 0 },
    { name: 'staged and still staged', check: staged, status: staged, after: ['asset_status', 'asset_apply'], reloads: 1 },
    { name: 'staged, gone by the status', check: staged, status: { pendingGeneration: null }, after: ['asset_status'], reloads: 0 },
    { name: 'update without a generation', check: { updateAvailable: true, pendingGeneration: 0 }, status: staged, after: [], reloads: 0 },
  ])('check: $name', async ({ check, status, after, reloads }) => {
    const shell = shellWith(check, status)
    const watcher = createAssetWatcher(shell.env())
    await watcher.check(true)
    expect(shell.names()).toEqual(['asset_check', ...after])
    expect(shell.calls[0].args).toEqual({ force: true })
    expect(shell.reloads).toBe(reloads)
  })

  it('a failed apply reloads nothing and lets a later check apply again', async () => {
    const shell = shellWith(staged)
    let fail = true
    shell.answer('asset_apply', () => {
      if (fail) throw 'could not write state: disk full'
      return {}
    })
    const watcher = createAssetWatcher(shell.env())
    await watcher.check(false)
    expect(shell.reloads).toBe(0)
    fail = false
    await watcher.check(false)
    expect(shell.count('asset_apply')).toBe(2)
    expect(shell.reloads).toBe(1)
    // once applying, a further staged answer never applies twice
    await watcher.check(false)
    expect(shell.count('asset_apply')).toBe(2)
  })

  it('drops a check asked for while one runs, and survives a failing check', async () => {
    const shell = shellWith()
    let release!: () => void
    shell.answer('asset_check', () => new Promise((r) => (release = () => r(idle))))
    const watcher = createAssetWatcher(shell.env())
    const first = watcher.check(false)
    await watcher.check(true)
    expect(shell.count('asset_check')).toBe(1)
    release()
    await first
    shell.answer('asset_check', () => {
      throw 'check failed'
    })
    await expect(watcher.check(false)).resolves.toBeUndefined()
    shell.answer('asset_check', () => idle)
    await watcher.check(false)
    expect(shell.count('asset_check')).toBe(3)
  })

  it('checks when the page becomes visible and when the network comes back', async () => {
    const shell = shellWith()
    await started(shell)
    shell.doc.visibilityState = 'hidden'
    shell.doc.fire('visibilitychange')
    await shell.settle()
    expect(shell.count('asset_check')).toBe(0)
    shell.doc.visibilityState = 'visible'
    shell.doc.fire('visibilitychange')
    await shell.settle()
    shell.win.fire('online')
    await shell.settle()
    expect(shell.calls.filter((c) => c.cmd === 'asset_check').map((c) => c.args)).toEqual([{ force: false }, { force: false }])
  })

  it.each([
    { detail: { assetGeneration: 5, reason: 'broadcast' }, checks: [{ force: true }] },
    { detail: { assetGeneration: 5, reason: 'connect' }, checks: [{ force: false }] },
    { detail: { assetGeneration: 5 }, checks: [{ force: false }] },
    { detail: { assetGeneration: 0, reason: 'broadcast' }, checks: [] },
    { detail: { reason: 'broadcast' }, checks: [] },
    { detail: { assetGeneration: -3, reason: 'broadcast' }, checks: [] },
    { detail: { assetGeneration: 'x', reason: 'broadcast' }, checks: [] },
    { detail: null, checks: [] },
  ])('announcement $detail → checks $checks', async ({ detail, checks }) => {
    const shell = shellWith()
    await started(shell)
    shell.win.fire('tillro-asset-version', detail)
    await shell.settle()
    expect(shell.calls.filter((c) => c.cmd === 'asset_check').map((c) => c.args)).toEqual(checks)
  })
})

describe('asset watcher in a browser', () => {
  it.each([
    // stored generation, announcement → stored afterwards, reloads
    { stored: null, detail: { assetGeneration: 7, reason: 'connect' }, after: '7', reloads: 0 },
    { stored: '7', detail: { assetGeneration: 9, reason: 'connect' }, after: '7', reloads: 0 },
    { stored: 'garbage', detail: { assetGeneration: 9, reason: 'connect' }, after: '9', reloads: 0 },
    { stored: '7', detail: { assetGeneration: 7, reason: 'broadcast' }, after: '7', reloads: 0 },
    { stored: '7', detail: { assetGeneration: 8, reason: 'broadcast' }, after: '8', reloads: 1 },
    { stored: null, detail: { assetGeneration: 8, reason: 'broadcast' }, after: '8', reloads: 1 },
    { stored: '7', detail: { assetGeneration: 0, reason: 'broadcast' }, after: '7', reloads: 0 },
  ])('stored $stored, announcement $detail → $after, $reloads reload(s)', async ({ stored, detail, after, reloads }) => {
    const shell = shellWith()
    shell.inShell = false
    if (stored !== null) shell.stored.set(ASSET_GENERATION_KEY, stored)
    await started(shell)
    shell.win.fire('tillro-asset-version', detail)
    await shell.settle()
    expect(shell.stored.get(ASSET_GENERATION_KEY)).toBe(after)
    expect(shell.reloads).toBe(reloads)
  })

  it('makes no shell call at all, whatever happens', async () => {
    const shell = shellWith(staged)
    shell.inShell = false
    const watcher = await started(shell)
    shell.doc.fire('visibilitychange')
    shell.win.fire('online')
    shell.win.fire('tillro-asset-version', { assetGeneration: 3, reason: 'broadcast' })
    await watcher.check(true)
    await shell.advance(10_000)
    expect(shell.calls).toEqual([])
  })

  it('a second broadcast of the same generation does not reload again', async () => {
    const shell = shellWith()
    shell.inShell = false
    await started(shell)
    shell.win.fire('tillro-asset-version', { assetGeneration: 2, reason: 'broadcast' })
    shell.win.fire('tillro-asset-version', { assetGeneration: 2, reason: 'broadcast' })
    await shell.settle()
    expect(shell.reloads).toBe(1)
  })
})
