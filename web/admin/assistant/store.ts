// The integration business: the assistant's conversations and messages,
// kept by the service's pushes, and the two requests that start a
// conversation and reply in one. Toasts come in as an environment.
import { SFSObject } from '../../foundation/sfs/index'
import { MessageCode } from '../../foundation/messageCodes'
import type { BusinessStoreContext } from '../../foundation/business/types'
import { defineBusinessStore, recordCollection } from '../../foundation/business/store'
import { useTlrState } from '../../foundation/state/tlrState'
import { putTextField } from '../../foundation/records/wire'
import { ChatMessage, ChatSession } from './records'
import { ASSISTANT_SIDEBAR } from '../sidebars'
import { NOT_CONNECTED, sendWithOutcome } from '../../foundation/business/requestOutcome'

export interface AssistantEnv {
  postNotificationSuccess(title: string, message: string): void
  postNotificationError(title: string, message: string): void
}

export const browserAssistantEnv = (): AssistantEnv => ({
  postNotificationSuccess: (title, message) => useTlrState().comm.postNotificationSuccess(title, message),
  postNotificationError: (title, message) => useTlrState().comm.postNotificationError(title, message),
})

/**
 * The "message" and "messageType" of a request: with photos a JSON array of
 * parts (the text first when there is one, then each photo's stored path),
 * else the text itself.
 */
export function messageBody(text: string, images: readonly string[]): { message: string; messageType: 'text' | 'image' } {
  if (images.length === 0) return { message: text, messageType: 'text' }
  const parts: unknown[] = []
  if (text !== '') parts.push({ type: 'text', text })
  for (const url of images) parts.push({ type: 'image_url', image_url: { url } })
  return { message: JSON.stringify(parts), messageType: 'image' }
}

function bodyOf(text: string, images: readonly string[]): SFSObject {
  const b = messageBody(text, images)
  const o = new SFSObject()
  putTextField(o, 'message', b.message)
  o.putUtfString('messageType', b.messageType)
  return o
}

/** The store of the business of module type `SUITE_USER_INTEGRATION`. */
export function createIntegrationBusiness(ctx: BusinessStoreContext, env: () => AssistantEnv = browserAssistantEnv) {
  return defineBusinessStore(ctx, {
    collections: {
      mcpChatSessions: recordCollection(() => new ChatSession()),
      mcpChatMessages: recordCollection(() => new ChatMessage()),
    },
    extend: (store) => {
      const full = store as typeof store & { submittingCreateChatSession: boolean }
      return {
        submittingCreateChatSession: false,

        // The conversations change only through the synced collections.
        processMessage() {},

        makeAdminRoutes() {
          store.adminRoutes = ASSISTANT_SIDEBAR.map((r) => ({ ...r }))
        },

        /** Starts a conversation about a business; one at a time. Resolves true when the service took it. */
        API_CREATE_CHAT_SESSION(businessId: number, text: string, images: readonly string[] = []): Promise<boolean> {
          if (full.submittingCreateChatSession) return Promise.resolve(false)
          full.submittingCreateChatSession = true
          const body = bodyOf(text, images)
          body.putLong('businessId', businessId)
          return new Promise((resolve) => {
            sendWithOutcome(store, env, MessageCode.MESSAGE_INTEGRATION_MCP_START_CHAT, body, {
              title: 'Create Chat Session',
              success: 'Chat session created succesfully!',
              unexplained: NOT_CONNECTED,
              done: () => void (full.submittingCreateChatSession = false),
              succeeded: () => resolve(true),
              failed: () => resolve(false),
            })
          })
        },

        /** Replies in a conversation; only a failure is reported. Resolves true when the service took it. */
        API_REPLY_CHAT_MESSAGE(session: number, text: string, images: readonly string[] = []): Promise<boolean> {
          const body = bodyOf(text, images)
          body.putLong('session', session)
          return new Promise((resolve) => {
            sendWithOutcome(store, env, MessageCode.MESSAGE_INTEGRATION_MCP_CHAT_REPLY, body, {
              title: 'Reply Chat Message',
              unexplained: NOT_CONNECTED,
              succeeded: () => resolve(true),
              failed: () => resolve(false),
            })
          })
        },
      }
    },
  })
}

export type IntegrationBusiness = ReturnType<typeof createIntegrationBusiness>
