// What a test may see of the frames a stand-in received. Nothing is kept
// unless a test turns recording on, and then only the latest frames within a
// bound, with every secret masked: a stand-in that keeps running (the
// embedded default, the browser tests' peer) holds no frames and no PINs,
// passwords or tokens, whatever its sockets send.
import { SFSObject, jsonToSfs } from '../web/foundation/sfs/index'
import { MessageCode } from '../web/foundation/messageCodes'

export interface ReceivedFrame {
  connectionId: number
  path: string
  /** The frame's text, with secrets masked. */
  text: string
  /** The frame read as a typed object, with secrets masked; null when it was not JSON or was cut. */
  message: SFSObject | null
  code: number | null
  requestId: number | null
}

export interface RecordOptions {
  /** The most frames kept; the oldest go first. 1,000 by default. */
  maxFrames?: number
  /** The most text kept over all frames kept, in UTF-16 units; 8 Mi by default. A longer frame alone is kept cut, without its message. */
  maxTextLength?: number
}

export const MASK = '***'
/** The text kept of a frame whose masked form cannot be written (nested past what can be written out). */
export const UNWRITABLE = '(frame nested too deeply to be kept)'

// Secrets by field name, at any depth: PINs, passwords and tokens of staff,
// and the PIN-like fields of payment methods and payment requests.
const SECRET_FIELDS = new Set(['pin', 'pin2', 'password', 'tk', 'token', 'uPin', 'oldPin', 'newPin', 'account4'])
// The password of a sign-in travels as "p", a name that other messages use for payloads.
const PASSWORD_SIGN_IN_FIELDS = new Set(['p'])

const isObject = (v: unknown): v is Record<string, unknown> => typeof v === 'object' && v !== null && !Array.isArray(v)

/**
 * The JSON with every secret replaced by MASK; the same JSON when it holds
 * none. Walks without recursion, so any nesting that was parsed can be
 * masked.
 */
export function maskSecrets(json: unknown): unknown {
  if (typeof json !== 'object' || json === null) return json
  const topSecrets = isObject(json) && json.c === MessageCode.MESSAGE_LOGIN ? PASSWORD_SIGN_IN_FIELDS : null
  let found = false
  const copy = (v: unknown): unknown => (Array.isArray(v) ? [...v] : isObject(v) ? { ...v } : v)
  const root = copy(json) as Record<string, unknown> | unknown[]
  const stack: (Record<string, unknown> | unknown[])[] = [root]
  while (stack.length > 0) {
    const node = stack.pop()!
    const top = node === root
    for (const key of Object.keys(node)) {
      const v = (node as Record<string, unknown>)[key]
      if (!Array.isArray(node) && (SECRET_FIELDS.has(key) || (top && topSecrets?.has(key)))) {
        ;(node as Record<string, unknown>)[key] = MASK
        found = true
      } else if (typeof v === 'object' && v !== null) {
        const c = copy(v) as Record<string, unknown> | unknown[]
        ;(node as Record<string, unknown>)[key] = c
        stack.push(c)
      }
    }
  }
  return found ? root : json
}

export class FrameRecorder {
  private readonly kept: ReceivedFrame[] = []
  private textLength = 0
  private readonly maxFrames: number
  private readonly maxTextLength: number

  constructor(options: RecordOptions = {}) {
    this.maxFrames = Math.max(1, options.maxFrames ?? 1000)
    this.maxTextLength = Math.max(1, options.maxTextLength ?? 8 * 1024 * 1024)
  }

  get frames(): readonly ReceivedFrame[] {
    return this.kept
  }

  /**
   * Keeps a frame as received (its text, and its JSON when it was JSON),
   * masked and within the bounds. A frame that was refused unread keeps its
   * masked text alone, or a note when even that cannot be written.
   */
  add(connectionId: number, path: string, text: string, json: unknown, code: number | null, requestId: number | null, readable = true): void {
    let frame: ReceivedFrame
    if (json === undefined) {
      frame = { connectionId, path, text, message: null, code, requestId }
    } else {
      const masked = maskSecrets(json)
      let shown = text
      if (masked !== json) {
        try {
          shown = JSON.stringify(masked)
        } catch {
          shown = UNWRITABLE
        }
      }
      const message = readable ? (isObject(masked) ? jsonToSfs(masked) : new SFSObject()) : null
      frame = { connectionId, path, text: shown, message, code, requestId }
    }
    if (frame.text.length > this.maxTextLength) frame = { ...frame, text: frame.text.slice(0, this.maxTextLength), message: null }
    this.kept.push(frame)
    this.textLength += frame.text.length
    while (this.kept.length > this.maxFrames || this.textLength > this.maxTextLength) this.textLength -= this.kept.shift()!.text.length
  }
}
