// Replies of the shop's texts (2021) held back for tests. While holding,
// each request is handled as it arrives (what it does is kept at once) but
// its reply waits until the test releases it, by its number in the order
// the requests arrived, so a page can be looked at between replies that come
// back in any order. The socket goes on to its next requests meanwhile.
//
// Control lines: "sms-replies hold" starts holding (numbering from 1 again),
// "sms-replies release <n>" answers the n-th held request, "sms-replies go"
// answers every one still held, in order, and stops holding.
import type { DemoCompany } from '../../company'
import { LaterReply } from '../../messageService'
import type { AreaHandler } from '../area'

interface Held {
  n: number
  release: () => void
  released: boolean
}

export class ReplyHold {
  private holding = false
  private held: Held[] = []

  /** Starts holding replies; numbers count from 1 again. Replies still held from before are let go. */
  hold(): void {
    this.go()
    this.holding = true
  }

  /** Sends the reply of the n-th request that arrived while holding. */
  release(n: number): void {
    const h = this.held.find((x) => x.n === n)
    if (!h) throw new Error(`no request #${n} has arrived (${this.held.length} so far)`)
    if (h.released) throw new Error(`the reply to request #${n} went already`)
    h.released = true
    h.release()
  }

  /** Sends every reply still held, in the order the requests came, and stops holding. */
  go(): void {
    this.holding = false
    for (const h of this.held) if (!h.released) this.release(h.n)
    this.held = []
  }

  /** Requests that arrived since holding began (numbered from 1). */
  get arrived(): number {
    return this.held.length
  }

  /** The numbers whose replies are still held. */
  get waiting(): number[] {
    return this.held.filter((h) => !h.released).map((h) => h.n)
  }

  /** The handler with its replies held while holding; as it is otherwise. */
  wrap(handler: AreaHandler): AreaHandler {
    return (req, ctx) => {
      if (!this.holding) return handler(req, ctx)
      let outcome: Promise<Awaited<ReturnType<AreaHandler>>>
      try {
        outcome = Promise.resolve(handler(req, ctx))
      } catch (e) {
        outcome = Promise.reject(e)
      }
      // Kept from being reported as unhandled while the reply waits.
      outcome.catch(() => {})
      let release = () => {}
      const gate = new Promise<void>((resolve) => (release = resolve))
      this.held.push({ n: this.held.length + 1, release, released: false })
      return new LaterReply(
        gate
          .then(() => outcome)
          .then((result) => {
            if (result instanceof LaterReply) return result.answer
            return result
          }),
      )
    }
  }
}

const holds = new WeakMap<DemoCompany, ReplyHold>()

/** The hold on a company's shop texts (made on first use). */
export function smsReplyHold(company: DemoCompany): ReplyHold {
  let h = holds.get(company)
  if (!h) holds.set(company, (h = new ReplyHold()))
  return h
}

/** The "sms-replies ..." control lines; null for any other line. */
export function runSmsReplyControl(company: DemoCompany, line: string): string | null {
  const [cmd, action, arg, ...rest] = line.trim().split(/\s+/)
  if (cmd !== 'sms-replies') return null
  const hold = smsReplyHold(company)
  if (action === 'hold' && arg === undefined) {
    hold.hold()
    return 'holding the replies to shop texts'
  }
  if (action === 'release' && arg !== undefined && /^[1-9]\d*$/.test(arg) && rest.length === 0) {
    hold.release(Number(arg))
    return `sent the reply to shop text request #${arg}`
  }
  if (action === 'go' && arg === undefined) {
    const n = hold.waiting.length
    hold.go()
    return `sent ${n} held repl${n === 1 ? 'y' : 'ies'}; shop texts are answered at once again`
  }
  throw new Error('sms-replies takes "hold", "release <n>" or "go"')
}
