// The assistant's two requests through the store: starting a conversation
// (one at a time, its flag cleared however the request ends) and replying
// (only a failure reported), each resolving whether the service took it.
import { describe, expect, it } from 'vitest'
import { SFSObject } from '../../foundation/sfs/index'
import { MessageCode } from '../../foundation/messageCodes'
import { ModuleType } from '../../foundation/business/types'
import { NOT_CONNECTED } from '../../foundation/business/requestOutcome'
import { recordRequests, type RecordedRequest } from '../../testing/recordRequests'
import { createIntegrationBusiness } from './store'

type Ending = 'taken' | 'refused' | 'refused without a reason' | 'not sent'

function assistant(ending: Ending) {
  const sent: RecordedRequest<Record<string, unknown>>[] = []
  const toasts: string[] = []
  const store = createIntegrationBusiness({ now: () => 0, sendMessageRequest: recordRequests(sent, () => ending !== 'not sent') }, () => ({
    postNotificationSuccess: (title, message) => void toasts.push(`success:${title}:${message}`),
    postNotificationError: (title, message) => void toasts.push(`error:${title}:${message}`),
  }))
  Object.assign(store.model, { id: 9, type: ModuleType.SUITE_USER_INTEGRATION })
  /** Answers the last request as the case says. */
  const end = () => {
    const last = sent.at(-1)
    if (ending === 'taken') last?.onSuccess?.(new SFSObject())
    else if (ending === 'refused') last?.onFailed?.('The assistant is busy')
    else if (ending === 'refused without a reason') last?.onFailed?.(null)
  }
  return { store, sent, toasts, end }
}

describe('starting a conversation', () => {
  it.each([
    { ending: 'taken' as const, took: true, toast: 'success:Create Chat Session:Chat session created succesfully!' },
    { ending: 'refused' as const, took: false, toast: 'error:Create Chat Session:The assistant is busy' },
    { ending: 'refused without a reason' as const, took: false, toast: `error:Create Chat Session:${NOT_CONNECTED}` },
    { ending: 'not sent' as const, took: false, toast: `error:Create Chat Session:${NOT_CONNECTED}` },
  ])('$ending: resolves $took, clears the flag and says so', async ({ ending, took, toast }) => {
    const { store, sent, toasts, end } = assistant(ending)
    const started = store.API_CREATE_CHAT_SESSION(4, 'How much was billed?', ['/uploads/4/a.webp'])
    if (ending !== 'not sent') {
      expect(store.submittingCreateChatSession).toBe(true)
      // a second start while the first is out sends nothing
      expect(await store.API_CREATE_CHAT_SESSION(4, 'again')).toBe(false)
      expect(sent.map((r) => [r.code, r.json.b, r.json.businessId, r.json.messageType])).toEqual([[MessageCode.MESSAGE_INTEGRATION_MCP_START_CHAT, 9, 4, 'image']])
    }
    end()
    expect(await started).toBe(took)
    expect([store.submittingCreateChatSession, toasts]).toEqual([false, [toast]])
  })
})

describe('replying', () => {
  it.each([
    { ending: 'taken' as const, took: true, toasts: [] },
    { ending: 'refused' as const, took: false, toasts: ['error:Reply Chat Message:The assistant is busy'] },
    { ending: 'refused without a reason' as const, took: false, toasts: [`error:Reply Chat Message:${NOT_CONNECTED}`] },
    { ending: 'not sent' as const, took: false, toasts: [`error:Reply Chat Message:${NOT_CONNECTED}`] },
  ])('$ending: resolves $took, reporting only a failure', async ({ ending, took, toasts: expected }) => {
    const { store, sent, toasts, end } = assistant(ending)
    const replied = store.API_REPLY_CHAT_MESSAGE(3, 'Is this stocked?')
    expect(sent.map((r) => [r.code, r.json.session, r.json.message])).toEqual(ending === 'not sent' ? [] : [[MessageCode.MESSAGE_INTEGRATION_MCP_CHAT_REPLY, 3, 'Is this stocked?']])
    end()
    expect(await replied).toBe(took)
    expect(toasts).toEqual(expected)
  })
})
