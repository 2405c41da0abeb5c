// The assistant's wire records: a conversation (chat session) with its
// usage figures and progress, and one message of it. Long strings travel as
// Text.
import { SFSObject } from '../../foundation/sfs/index'
import { putTextField, readBool, readDouble, readLong, readText, type WireRecord } from '../../foundation/records/wire'

export class ChatSession implements WireRecord {
  id = 0
  /** The owner. */
  uid = 0
  /** The business the conversation is about. */
  bid = 0
  /** US dollars. */
  sessionCost = 0
  activeTokens = 0
  sessionTokens = 0
  /** Seconds since the epoch. */
  currentPromptEpochStart = 0
  currentPromptEpochEnd = 0
  /** The progress text while processing. */
  information = ''
  title = ''
  processing = false
  /** Local "YYYY-MM-DD HH:MM:SS". */
  created = ''

  encode(): SFSObject {
    const o = new SFSObject()
    o.putLong('id', this.id)
    o.putLong('uid', this.uid)
    o.putLong('bid', this.bid)
    o.putDouble('sessionCost', this.sessionCost)
    o.putLong('activeTokens', this.activeTokens)
    o.putLong('sessionTokens', this.sessionTokens)
    o.putLong('currentPromptEpochStart', this.currentPromptEpochStart)
    o.putLong('currentPromptEpochEnd', this.currentPromptEpochEnd)
    putTextField(o, 'information', this.information)
    putTextField(o, 'title', this.title)
    o.putBool('processing', this.processing)
    putTextField(o, 'created', this.created)
    return o
  }

  decode(o: SFSObject): this {
    this.id = readLong(o, 'id')
    this.uid = readLong(o, 'uid')
    this.bid = readLong(o, 'bid')
    this.sessionCost = readDouble(o, 'sessionCost')
    this.activeTokens = readLong(o, 'activeTokens')
    this.sessionTokens = readLong(o, 'sessionTokens')
    this.currentPromptEpochStart = readLong(o, 'currentPromptEpochStart')
    this.currentPromptEpochEnd = readLong(o, 'currentPromptEpochEnd')
    this.information = readText(o, 'information')
    this.title = readText(o, 'title')
    this.processing = readBool(o, 'processing')
    this.created = readText(o, 'created')
    return this
  }
}

export type ChatRole = 'user' | 'assistant' | 'tool' | 'error' | 'system'

export class ChatMessage implements WireRecord {
  id = 0
  session = 0
  uid = 0
  /** "text" or "image". */
  messageType = 'text'
  role: ChatRole | string = 'user'
  message = ''
  reasoningContent = ''
  /** A JSON array text of calls, each with "function" {"name"}. */
  toolCalls = ''
  toolName = ''
  toolFn = ''
  created = ''

  encode(): SFSObject {
    const o = new SFSObject()
    o.putLong('id', this.id)
    o.putLong('session', this.session)
    o.putLong('uid', this.uid)
    putTextField(o, 'messageType', this.messageType)
    putTextField(o, 'role', this.role)
    putTextField(o, 'message', this.message)
    putTextField(o, 'reasoningContent', this.reasoningContent)
    putTextField(o, 'toolCalls', this.toolCalls)
    putTextField(o, 'toolName', this.toolName)
    putTextField(o, 'toolFn', this.toolFn)
    putTextField(o, 'created', this.created)
    return o
  }

  decode(o: SFSObject): this {
    this.id = readLong(o, 'id')
    this.session = readLong(o, 'session')
    this.uid = readLong(o, 'uid')
    this.messageType = readText(o, 'messageType') || 'text'
    this.role = readText(o, 'role')
    this.message = readText(o, 'message')
    this.reasoningContent = readText(o, 'reasoningContent')
    this.toolCalls = readText(o, 'toolCalls')
    this.toolName = readText(o, 'toolName')
    this.toolFn = readText(o, 'toolFn')
    this.created = readText(o, 'created')
    return this
  }
}
