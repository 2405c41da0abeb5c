// A scripted shell, window, document and storage for tests of the watchers
// and prompts: every command call is recorded, answers come from a table
// of handlers, and events can be raised as the shell would.
import { FakeClock } from './fakeClock'
import type { SafeStorage } from '../foundation/boot/storage'
import type { ShellEvent } from '../foundation/desktop/event'
import type { DocumentLike, ShellEnv } from '../foundation/desktop/env'

export type Answer = (args: Record<string, unknown>) => unknown

export interface Call {
  cmd: string
  args: Record<string, unknown>
}

class Events {
  private readonly map = new Map<string, Set<(e: Event) => void>>()
  addEventListener(type: string, fn: (e: Event) => void): void {
    if (!this.map.has(type)) this.map.set(type, new Set())
    this.map.get(type)!.add(fn)
  }
  removeEventListener(type: string, fn: (e: Event) => void): void {
    this.map.get(type)?.delete(fn)
  }
  fire(type: string, detail?: unknown): void {
    this.dispatch(detail === undefined ? new Event(type) : new CustomEvent(type, { detail }))
  }
  dispatch(e: Event): void {
    for (const fn of [...(this.map.get(e.type) ?? [])]) fn(e)
  }
  count(type: string): number {
    return this.map.get(type)?.size ?? 0
  }
}

export class FakeShell {
  readonly clock = new FakeClock()
  readonly calls: Call[] = []
  readonly win = new Events()
  readonly doc: DocumentLike & { fire(type: string): void; visibilityState: string }
  readonly stored = new Map<string, string>()
  reloads = 0
  inShell = true
  userAgent = 'Mozilla/5.0 (X11; Linux x86_64) AppleWebKit/605.1.15 (KHTML, like Gecko) Version/17.0 Safari/605.1.15'
  readonly answers = new Map<string, Answer>()
  private readonly shellListeners = new Map<string, ((e: ShellEvent) => void)[]>()
  failListen = false

  constructor() {
    const events = new Events()
    this.doc = {
      visibilityState: 'visible',
      addEventListener: (t, f) => events.addEventListener(t, f),
      removeEventListener: (t, f) => events.removeEventListener(t, f),
      fire: (t) => events.fire(t),
    }
  }

  /** Answers a command with a value, or rejects with the text when the answer throws. */
  answer(cmd: string, fn: Answer): this {
    this.answers.set(cmd, fn)
    return this
  }

  /** Commands called so far, by name. */
  names(): string[] {
    return this.calls.map((c) => c.cmd)
  }

  count(cmd: string): number {
    return this.calls.filter((c) => c.cmd === cmd).length
  }

  /** Raises a shell event as the shell's event bridge would. */
  emit(event: string, payload: unknown): void {
    for (const fn of this.shellListeners.get(event) ?? []) fn({ event, id: 1, payload })
  }

  listening(event: string): number {
    return this.shellListeners.get(event)?.length ?? 0
  }

  /** Lets pending promise continuations run. */
  async settle(): Promise<void> {
    for (let i = 0; i < 20; i++) await Promise.resolve()
  }

  /** Advances the clock and lets what the timers started settle. */
  async advance(ms: number): Promise<void> {
    this.clock.advance(ms)
    await this.settle()
  }

  env(): ShellEnv {
    const storage: SafeStorage = {
      get: (k) => this.stored.get(k) ?? null,
      set: (k, v) => void this.stored.set(k, v),
      remove: (k) => void this.stored.delete(k),
    }
    return {
      inShell: () => this.inShell,
      userAgent: () => this.userAgent,
      invoke: (async (cmd: string, args: Record<string, unknown> = {}) => {
        this.calls.push({ cmd, args })
        const fn = this.answers.get(cmd)
        if (!fn) throw `Command ${cmd} not found`
        try {
          return await fn(args)
        } catch (e) {
          throw typeof e === 'string' ? e : (e as Error).message
        }
      }) as ShellEnv['invoke'],
      listen: (async (event: string, handler: (e: ShellEvent) => void) => {
        if (this.failListen) throw 'listen refused'
        const list = this.shellListeners.get(event) ?? []
        list.push(handler)
        this.shellListeners.set(event, list)
        return () => {
          const l = this.shellListeners.get(event) ?? []
          l.splice(l.indexOf(handler), 1)
        }
      }) as ShellEnv['listen'],
      timers: this.clock,
      win: this.win,
      doc: this.doc,
      reload: () => void this.reloads++,
      storage,
    }
  }
}
