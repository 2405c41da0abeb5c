// The system pages' buttons: questions first, one request each, the toasts they leave.
import { describe, expect, it } from 'vitest'
import { SFSObject, sfsToJsonText } from '../foundation/sfs/index'
import { MessageCode } from '../foundation/messageCodes'
import type { OnFailed, OnSuccess } from '../foundation/business/types'
import { createAdminSystemBusiness } from './systemStore'
import { DISCONNECT_ALL_QUESTION, RESTART_QUESTION, createSystemActions } from './systemActions'
import type { LiveSession } from './records'

function setup(answers: boolean[]) {
  const sent: { code: number; json: Record<string, unknown>; ok?: OnSuccess; fail?: OnFailed }[] = []
  const toasts: string[] = []
  const asked: string[] = []
  const store = createAdminSystemBusiness(
    {
      now: () => 0,
      sendMessageRequest: (code, m, ok, fail) => (sent.push({ code, json: JSON.parse(sfsToJsonText(m)), ok, fail }), sent.length),
    },
    () => ({ postNotificationSuccess: () => {}, postNotificationError: () => {}, dispatchWindowEvent: () => {} }),
  )
  const actions = createSystemActions(
    store,
    () => ({
      postNotificationSuccess: (t, m) => void toasts.push(`ok ${t}: ${m}`),
      postNotificationError: (t, m) => void toasts.push(`error ${t}: ${m}`),
    }),
    { confirm: (q) => (asked.push(q), answers.shift() ?? false) },
  )
  return { store, sent, toasts, asked, actions }
}

describe('dashboard actions', () => {
  it('restart asks first and sends 30 only when confirmed', () => {
    const { sent, toasts, asked, actions } = setup([false, true])
    expect(actions.restart()).toBe(false)
    expect(sent).toHaveLength(0)
    expect(actions.restart()).toBe(true)
    expect(asked).toEqual([RESTART_QUESTION, RESTART_QUESTION])
    expect(sent.map((s) => [s.code, s.json])).toEqual([[MessageCode.MESSAGE_SYSTEM_RESTART, { b: 0 }]])
    sent[0].ok!(new SFSObject())
    expect(toasts).toEqual(['ok System Restart: System will restart shortly'])
  })

  it('device updates send the type, and show the service text on refusal', () => {
    const { sent, toasts, actions } = setup([])
    actions.deviceUpdate(1)
    expect(sent[0]).toMatchObject({ code: MessageCode.MESSAGE_DEVICE_UPDATE, json: { deviceType: 1 } })
    sent[0].fail!('Only a system administrator may do this.')
    expect(toasts).toEqual(['error Device Update: Only a system administrator may do this.'])
  })

  it('disconnect all asks, sends no scope and reports the count', () => {
    const { sent, toasts, asked, actions } = setup([true])
    actions.disconnectAllUsers()
    expect(asked).toEqual([DISCONNECT_ALL_QUESTION])
    expect(sent[0].json).toEqual({ b: 0 })
    const reply = new SFSObject()
    reply.putInt('count', 3)
    sent[0].ok!(reply)
    expect(toasts).toEqual(['ok Disconnect All Users: 3 other session(s) signed out.'])
  })
})

describe('session actions', () => {
  const mary = { id: 5, username: 'mary', ip: '10.0.0.9' } as LiveSession

  it('a row asks with the name and address, and resolves with the outcome', async () => {
    const { sent, toasts, asked, actions } = setup([true, true])
    const first = actions.disconnectSession(mary)
    sent[0].ok!(new SFSObject())
    expect(await first).toBe(true)
    const second = actions.disconnectSession(mary)
    sent[1].fail!('That session is no longer connected.')
    expect(await second).toBe(false)
    expect(asked).toEqual(['Disconnect mary from 10.0.0.9?', 'Disconnect mary from 10.0.0.9?'])
    expect(toasts).toEqual(['ok Session disconnected: mary has been signed out.', 'error Disconnect failed: That session is no longer connected.'])
  })

  it('disconnecting the others asks with their number and sends the scope; none means no question', async () => {
    const { sent, asked, actions } = setup([true])
    expect(await actions.disconnectOthers(0, 'staff')).toBe(false)
    const done = actions.disconnectOthers(2, 'portal')
    expect(asked).toEqual(['Disconnect all 2 other session(s)? They will be signed out.'])
    expect(sent[0].json).toEqual({ scope: 'portal', b: 0 })
    sent[0].ok!(new SFSObject())
    expect(await done).toBe(true)
  })
})
