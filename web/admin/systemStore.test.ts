// The system business as the administration pages use it: business 0 from
// the registry, the sessions, SMS and transcription requests with their
// replies and failures, and the pushes it takes.
import { describe, expect, it } from 'vitest'
import { SFSObject, parseJsonToSfs } from '../foundation/sfs/index'
import { MessageCode } from '../foundation/messageCodes'
import { createBusinessRegistry } from '../foundation/business/registry'
import type { OnFailed, OnSuccess } from '../foundation/business/types'
import { registerAreas } from '../areas'
import { createAdminSystemBusiness, type SystemBusiness } from './systemStore'
import { recordRequests } from '../testing/recordRequests'
import { NOT_CONNECTED } from '../foundation/business/requestOutcome'

const NOW = 1_767_225_600_000

function environment(connected = true) {
  const sent: { code: number; json: Record<string, unknown>; onSuccess?: OnSuccess; onFailed?: OnFailed }[] = []
  const events: [string, unknown][] = []
  const toasts: string[] = []
  const versions: SFSObject[] = []
  const ctx = {
    now: () => NOW,
    sendMessageRequest: recordRequests(sent, () => connected),
    processVersionPush: (m: SFSObject) => void versions.push(m),
  }
  const store = createAdminSystemBusiness(ctx, () => ({
    postNotificationSuccess: (title, message) => void toasts.push(`ok ${title}:${message}`),
    postNotificationError: (title, message) => void toasts.push(`${title}:${message}`),
    dispatchWindowEvent: (name, detail) => void events.push([name, detail]),
  }))
  const reply = (fields: Record<string, unknown>) => parseJsonToSfs(JSON.stringify(fields))
  return { store, sent, events, toasts, versions, reply, last: () => sent[sent.length - 1] }
}

const session = (id: number, extra: Record<string, unknown> = {}) => ({ id, uid: id * 10, username: `user${id}`, kind: 'staff', level: 2, ...extra })

describe('system business from the registry', () => {
  it('takes business 0 from the administration area, keeping the synced collections and the sidebar entry of portal access', async () => {
    registerAreas()
    const registry = createBusinessRegistry({ now: () => NOW, sendMessageRequest: () => 1 })
    const store = registry.getBusiness(0) as SystemBusiness
    // the area's members arrive with its code, into the same store
    expect(store.API_SESSIONS).toBeUndefined()
    await new Promise<void>((resolve, reject) => registry.withSystemStore(resolve, reject))
    expect(registry.getBusiness(0)).toBe(store)
    expect(typeof store.API_SESSIONS).toBe('function')
    expect(Object.keys(store.storeMap)).toEqual(['adminUser', 'allUsers', 'allPermissions', 'adminPermissions', 'allUsersPermissions'])
    store.makeAdminRoutes()
    expect(store.adminRoutes.map((r) => [r.id, r.label])).toEqual([
      ['dashboard', 'Dashboard'],
      ['staff-sessions', 'Staff Sessions'],
      ['portal-sessions', 'Portal Sessions'],
      ['users', 'Users'],
      ['permissions', 'Permissions'],
      ['sms', 'SMS Manager'],
      ['portal', 'Portal Access'],
    ])
    expect(store.adminRoutes.every((r) => r.active && !r.requireAuth)).toBe(true)
  })
})

describe('live sessions', () => {
  it('loads the list with "b" 0, and keeps the previous list with the service text on failure', () => {
    const { store, sent, reply } = environment()
    store.API_SESSIONS()
    expect(store.sessionsLoading).toBe(true)
    expect(sent[0]).toMatchObject({ code: MessageCode.MESSAGE_SYSTEM_SESSIONS, json: { b: 0 } })
    sent[0].onSuccess!(reply({ sessions: [session(1), 'not a session', session(2, { isSelf: true })] }))
    expect(store.activeSessions.map((s) => [s.id, s.username, s.isSelf])).toEqual([
      [1, 'user1', false],
      [2, 'user2', true],
    ])
    expect([store.sessionsLoading, store.sessionsUpdatedAt]).toEqual([false, NOW])

    store.API_SESSIONS()
    expect(store.sessionsError).toBe('')
    sent[1].onFailed!('Only a system administrator may do this.')
    expect([store.sessionsLoading, store.sessionsError, store.activeSessions.length]).toEqual([false, 'Only a system administrator may do this.', 2])
  })

  it('a request that cannot be sent ends loading with an error instead of spinning', () => {
    const { store } = environment(false)
    store.API_SESSIONS()
    expect([store.sessionsLoading, store.sessionsError]).toEqual([false, NOT_CONNECTED])
    const failures: string[] = []
    store.API_DISCONNECT_SESSION(3, () => {}, (t) => failures.push(t))
    expect(failures).toEqual([NOT_CONNECTED])
  })

  it('disconnecting one drops it only after the reply; a refusal keeps it', () => {
    const { store, sent, reply } = environment()
    store.activeSessions = [session(1), session(2)].map((s) => ({ ...s }) as never)
    const outcome: string[] = []
    store.API_DISCONNECT_SESSION(2, () => outcome.push('ok'), (t) => outcome.push(`fail:${t}`))
    expect(sent[0]).toMatchObject({ code: MessageCode.MESSAGE_SYSTEM_DISCONNECT_SESSION, json: { id: 2, b: 0 } })
    expect(store.activeSessions).toHaveLength(2)
    sent[0].onSuccess!(reply({}))
    expect(store.activeSessions.map((s) => s.id)).toEqual([1])
    store.API_DISCONNECT_SESSION(1, () => outcome.push('ok'), (t) => outcome.push(`fail:${t}`))
    sent[1].onFailed!('No such session.')
    expect(outcome).toEqual(['ok', 'fail:No such session.'])
    expect(store.activeSessions.map((s) => s.id)).toEqual([1])
  })

  it.each([
    { scope: 'portal' as const, sentScope: 'portal', left: [1, 2, 4] },
    { scope: 'staff' as const, sentScope: 'staff', left: [1, 3] },
    { scope: undefined, sentScope: undefined, left: [1] },
  ])('disconnect all ($scope) drops the other sessions of that scope only', ({ scope, sentScope, left }) => {
    const { store, sent, reply } = environment()
    store.API_SESSIONS()
    sent[0].onSuccess!(
      reply({ sessions: [session(1, { isSelf: true }), session(2), session(3, { kind: 'portal' }), session(4, { level: 1 })] }),
    )
    const counts: number[] = []
    store.API_DISCONNECT_ALL((n) => counts.push(n), () => {}, scope)
    expect(sent[1].json.scope).toBe(sentScope)
    expect('scope' in sent[1].json).toBe(sentScope !== undefined)
    sent[1].onSuccess!(reply({ count: 2 }))
    expect(counts).toEqual([2])
    expect(store.activeSessions.map((s) => s.id)).toEqual(left)
  })

  it('a sessions push replaces the list and clears loading and error', () => {
    const { store, reply } = environment()
    store.sessionsLoading = true
    store.sessionsError = 'old'
    store.processMessage(MessageCode.MESSAGE_SYSTEM_SESSIONS_UPDATE, reply({ sessions: [session(7)] }))
    expect([store.activeSessions.map((s) => s.id), store.sessionsLoading, store.sessionsError, store.sessionsUpdatedAt]).toEqual([[7], false, '', NOW])
  })
})

describe('pushes', () => {
  it('stores the metrics push and still hands version announcements to the handshake', () => {
    const { store, versions, reply } = environment()
    store.processMessage(
      MessageCode.MESSAGE_SYSTEM_METRICS,
      reply({
        metrics: {
          system: { mid: 5, mts: 1000, ramVss: 123456789, bootTime: '2026-12-01 08:00:00' },
          bufferPool: { arenaSize: 100, arenaUtilization: 0.5, classes: { '2': { classId: 2, chunkSize: 64, inUse: 3 } } },
          threads: { '11': { tid: 11, mid: 5, mts: 99 }, nope: { tid: 1 } },
        },
      }),
    )
    expect([store.systemMetrics.ramVss, store.systemMetrics.bootTime]).toEqual([123456789, '2026-12-01 08:00:00'])
    expect(store.bufferPoolMetrics.arenaUtilization).toBe(0.5)
    expect(store.bufferPoolMetrics.classes.get(2)?.chunkSize).toBe(64)
    expect([...store.threadMetrics.keys()]).toEqual([11])
    const announcement = reply({ web: { version: '2.0.0' } })
    store.processMessage(MessageCode.MESSAGE_VERSION, announcement)
    expect(versions).toEqual([announcement])
  })
})

describe('SMS manager', () => {
  it('reads the balance, with "KES" for an empty currency, and keeps the figures on failure', () => {
    const { store, sent, reply } = environment()
    store.API_SMS_BALANCE()
    expect(store.smsManager.balanceLoading).toBe(true)
    sent[0].onSuccess!(reply({ credit: 1234.5, currency: '', partnerId: 'P-77', responseCode: 200 }))
    expect(store.smsManager).toMatchObject({ balance: 1234.5, currency: 'KES', partnerId: 'P-77', responseCode: 200, balanceUpdatedAt: NOW, balanceLoading: false })
    store.API_SMS_BALANCE()
    sent[1].onFailed!('Provider unreachable')
    expect(store.smsManager).toMatchObject({ balance: 1234.5, balanceError: 'Provider unreachable', balanceLoading: false })
  })

  it('sends the numbers as typed and follows the current campaign only', () => {
    const { store, sent, reply, last } = environment()
    store.API_SMS_SEND('0712000001; 0712000002', 'Hello')
    expect(sent[0].json).toMatchObject({ phone: '0712000001; 0712000002', message: 'Hello', b: 0 })
    expect(store.smsManager.sending).toBe(true)
    sent[0].onSuccess!(reply({ campaignId: 41, queued: 2, skipped: 1 }))
    expect(store.smsManager.lastResult).toEqual({ campaignId: 41, status: 'queued', total: 3, queued: 2, skipped: 1, sent: 0, delivered: 0, failed: 0, unknown: 0 })

    expect(store.API_SMS_CAMPAIGN_STATUS(40)).toBe(0)
    store.API_SMS_CAMPAIGN_STATUS(41)
    expect(last().json).toMatchObject({ campaignId: 41 })
    last().onSuccess!(reply({ status: true, campaignStatus: 'sending', total: 3, queued: 1, sent: 1 }))
    expect(store.smsManager.lastResult).toMatchObject({ status: 'sending', queued: 1, sent: 1, skipped: 1 })
    store.API_SMS_CAMPAIGN_STATUS(41)
    const stale = last()
    // an empty status keeps the one shown
    stale.onSuccess!(reply({ status: true, campaignStatus: '', total: 3, queued: 0, sent: 2, delivered: 1 }))
    expect(store.smsManager.lastResult).toMatchObject({ status: 'sending', sent: 2, delivered: 1 })
    // the envelope's success flag is never taken for the campaign's status; a text "status" is
    store.API_SMS_CAMPAIGN_STATUS(41)
    last().onSuccess!(reply({ status: true }))
    expect(store.smsManager.lastResult?.status).toBe('sending')
    store.API_SMS_CAMPAIGN_STATUS(41)
    last().onSuccess!(reply({ status: 'delivering' }))
    expect(store.smsManager.lastResult?.status).toBe('delivering')

    store.API_SMS_CAMPAIGN_STATUS(41)
    const late = last()
    store.API_SMS_SEND('0712000003', 'Again')
    late.onSuccess!(reply({ status: 'complete', sent: 9 }))
    expect(store.smsManager.lastResult).toBeNull()
    last().onFailed!('Enter at least one valid number.')
    expect(store.smsManager).toMatchObject({ sending: false, sendError: 'Enter at least one valid number.', lastResult: null })
  })
})

describe('audio transcription', () => {
  it('sends the rate and the bytes and answers through the window events naming the request, a failure with a toast too', () => {
    const { store, sent, events, toasts, reply } = environment()
    expect(store.API_TRANSCRIBE_AUDIO(new Uint8Array([0, 0, 128, 63]), 16000)).toBe(1)
    expect(sent[0]).toMatchObject({ code: MessageCode.MESSAGE_AUDIO_TRANSCRIBE, json: { sampleRate: 16000, b: 0 } })
    sent[0].onSuccess!(reply({ transcription: 'add two sodas' }))
    store.API_TRANSCRIBE_AUDIO(new Uint8Array(4), 16000)
    sent[1].onFailed!('Audio too long')
    expect(events).toEqual([
      ['transcriptionReceived', { requestId: 1, transcription: 'add two sodas' }],
      ['transcriptionError', { requestId: 2, error: 'Audio too long' }],
    ])
    expect(toasts).toEqual(['Audio Transcription:Audio too long'])
  })
})
