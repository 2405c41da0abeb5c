// The app updates page's model: scope and recipient texts, the tiles while a
// broadcast runs, the reads at mount with their fall-back errors, and the
// broadcasts after their confirmations.
import { describe, expect, it } from 'vitest'
import { SFSObject, parseJsonToSfs } from '../foundation/sfs/index'
import { MessageCode } from '../foundation/messageCodes'
import type { OnFailed, OnSuccess } from '../foundation/business/types'
import { recordRequests } from '../testing/recordRequests'
import {
  ASSET_BROADCAST_FAILED,
  ASSET_READ_FAILED,
  NATIVE_BROADCAST_FAILED,
  NATIVE_READ_FAILED,
  connectedApps,
  createAppUpdates,
  scopeLabel,
  tileStates,
  timeText,
} from './appUpdates'

const json = (fields: Record<string, unknown>) => parseJsonToSfs(JSON.stringify(fields))

function page(answers: boolean[] = []) {
  const sent: { code: number; json: Record<string, unknown>; onSuccess?: OnSuccess; onFailed?: OnFailed }[] = []
  const asked: string[] = []
  const send = recordRequests(sent, () => true)
  const store = { GLOBAL_REQUEST: (code: number, m: SFSObject, ok?: OnSuccess, fail?: OnFailed) => send(code, m, ok, fail) }
  const updates = createAppUpdates(store, () => 0, {
    confirm: (m) => {
      asked.push(m)
      return answers.shift() ?? true
    },
  })
  const of = (code: number) => sent.filter((r) => r.code === code)
  return { updates, s: updates.state, sent, asked, of }
}

describe('texts', () => {
  it.each([
    [0, 0, 'Common app'],
    [0, 2, 'Business 2'],
    [4500, 2, 'Business 4500'],
  ])('scope of pack business %i for a user of business %i is %j', (code, staff, label) => expect(scopeLabel(code, staff)).toBe(label))

  it.each([
    [0, '0 connected apps'],
    [1, '1 connected app'],
    [2, '2 connected apps'],
  ])('%i recipients', (n, text) => expect(connectedApps(n)).toBe(text))

  it('shows an unreadable time as it came', () => {
    expect(timeText('yesterday')).toBe('yesterday')
    expect(timeText('2026-12-01T08:00:00Z', 'en-GB')).toBe(new Date('2026-12-01T08:00:00Z').toLocaleString('en-GB'))
  })
})

describe('tiles', () => {
  it('disables every tile while one platform is broadcast, and tiles without a version', () => {
    const platforms = { linux: { version: '1.0.5', publishedAt: '' }, windows: { version: '1.0.5', publishedAt: '' }, android: { version: '2.4.0', publishedAt: '' } }
    expect(tileStates({ platforms, broadcastingPlatform: 'linux' }).map((t) => [t.id, t.buttonText, t.disabled])).toEqual([
      ['linux', 'Broadcasting…', true],
      ['windows', 'Update Windows', true],
      ['android', 'Update Android', true],
    ])
    expect(tileStates({ platforms: { android: platforms.android }, broadcastingPlatform: '' }).map((t) => [t.version, t.disabled])).toEqual([
      ['Not published', true],
      ['Not published', true],
      ['2.4.0', false],
    ])
  })
})

describe('reads at mount', () => {
  it('fills the asset and the platforms', () => {
    const { updates, s, of } = page()
    updates.mount()
    expect(s.refreshing).toBe(true)
    of(MessageCode.MESSAGE_ASSET_VERSION_GET)[0].onSuccess!(json({ assetGeneration: 7, label: 'Web 7', shellApi: 1, businessCode: 0 }))
    of(MessageCode.MESSAGE_NATIVE_VERSION_GET)[0].onSuccess!(json({ platforms: { linux: { version: '1.0.5', publishedAt: 'x' } }, broadcastAt: '' }))
    expect(s).toMatchObject({ refreshing: false, asset: { assetGeneration: 7, label: 'Web 7' }, platforms: { linux: { version: '1.0.5' } }, error: '' })
    expect(updates.scope()).toBe('Common app')
  })

  it.each([
    ['', '', ASSET_READ_FAILED],
    ['No asset pack is published yet.', 'feeds down', 'No asset pack is published yet.'],
  ])('keeps the first failure: asset %j, native %j', (assetError, nativeError, shown) => {
    const { updates, s, of } = page()
    updates.mount()
    of(MessageCode.MESSAGE_ASSET_VERSION_GET)[0].onFailed!(assetError)
    of(MessageCode.MESSAGE_NATIVE_VERSION_GET)[0].onFailed!(nativeError)
    expect(s.error).toBe(shown)
  })

  it('shows the native fall-back when only the native read fails', () => {
    const { updates, s, of } = page()
    updates.mount()
    of(MessageCode.MESSAGE_NATIVE_VERSION_GET)[0].onFailed!(null)
    expect(s.error).toBe(NATIVE_READ_FAILED)
  })
})

describe('broadcasts', () => {
  function loaded(answers: boolean[] = []) {
    const p = page(answers)
    p.updates.mount()
    p.of(MessageCode.MESSAGE_ASSET_VERSION_GET)[0].onSuccess!(json({ assetGeneration: 7, label: 'Web 7', businessCode: 0 }))
    p.of(MessageCode.MESSAGE_NATIVE_VERSION_GET)[0].onSuccess!(json({ platforms: { linux: { version: '1.0.5', publishedAt: '' } } }))
    return p
  }

  it('asks first, then merges the asset reply and counts recipients', () => {
    const { updates, s, of, asked } = loaded([false, true])
    expect(updates.broadcastAsset()).toBe(false)
    expect(of(MessageCode.MESSAGE_ASSET_VERSION_BROADCAST)).toHaveLength(0)
    expect(updates.broadcastAsset()).toBe(true)
    expect(asked).toEqual(['Broadcast asset Web 7 to the apps connected to Common app?', 'Broadcast asset Web 7 to the apps connected to Common app?'])
    expect(s.broadcastingAsset).toBe(true)
    of(MessageCode.MESSAGE_ASSET_VERSION_BROADCAST)[0].onSuccess!(json({ clients: 1, broadcastAt: '2026-12-17T09:00:00Z' }))
    expect(s).toMatchObject({ broadcastingAsset: false, lastRecipients: 1, notice: 'Asset broadcast sent to 1 connected app.', asset: { label: 'Web 7', broadcastAt: '2026-12-17T09:00:00Z' } })
  })

  it('sends one native broadcast at a time; a reply without clients reports 0 apps', () => {
    const { updates, s, of, asked } = loaded()
    expect(updates.broadcastNative('windows')).toBe(false)
    expect(updates.broadcastNative('linux')).toBe(true)
    expect(updates.broadcastNative('linux')).toBe(false)
    expect(asked).toEqual(['Broadcast linux 1.0.5 to the apps connected to Common app?'])
    const sent = of(MessageCode.MESSAGE_NATIVE_VERSION_BROADCAST)
    expect(sent.map((r) => r.json.platform)).toEqual(['linux'])
    sent[0].onSuccess!(json({ broadcastAt: '2026-12-17T09:00:00Z' }))
    expect(s).toMatchObject({ broadcastingPlatform: '', notice: 'linux update broadcast sent to 0 connected apps.', nativeBroadcastAt: '2026-12-17T09:00:00Z' })
  })

  it.each([
    ['asset', ASSET_BROADCAST_FAILED],
    ['native', NATIVE_BROADCAST_FAILED],
  ])('a failed %s broadcast shows the fall-back text and clears the notice', (kind, text) => {
    const { updates, s, of } = loaded()
    s.notice = 'earlier'
    if (kind === 'asset') updates.broadcastAsset()
    else updates.broadcastNative('linux')
    const code = kind === 'asset' ? MessageCode.MESSAGE_ASSET_VERSION_BROADCAST : MessageCode.MESSAGE_NATIVE_VERSION_BROADCAST
    of(code)[0].onFailed!('')
    expect(s).toMatchObject({ error: text, notice: '', broadcastingAsset: false, broadcastingPlatform: '' })
  })
})
