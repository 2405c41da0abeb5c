/**
 * Reaches the page of a running shell from outside its process, through
 * WebKit's remote web tools server (the shell started with
 * WEBKIT_INSPECTOR_HTTP_SERVER=127.0.0.1:<port>): the test runs script in the
 * page as developer tools would, and hears the page's console as it writes.
 *
 *   const page = await RemotePage.attach(port, (url) => url.endsWith('/index.html'))
 *   const status = await page.evaluate("__TILLRO_SHELL__.invoke('native_update_check')")
 *   page.close()
 */
import WebSocket from 'ws'

export interface RemoteTarget {
  url: string
  socket: string
}

/** The pages the remote tools offer now (none while the shell is not listening). */
export async function remoteTargets(port: number): Promise<RemoteTarget[]> {
  let html: string
  try {
    const r = await fetch(`http://127.0.0.1:${port}/`, { signal: AbortSignal.timeout(5000) })
    html = await r.text()
  } catch {
    return []
  }
  const targets: RemoteTarget[] = []
  for (const m of html.matchAll(/class="targeturl">([^<]*)<\/div>[\s\S]*?ws=' \+ window\.location\.host \+ '([^']+)'/g)) {
    targets.push({ url: m[1], socket: m[2] })
  }
  return targets
}

interface RemoteObject {
  objectId?: string
  value?: unknown
  description?: string
}

interface Pending {
  resolve(value: Record<string, unknown>): void
  reject(e: Error): void
}

export class RemotePage {
  private next = 100
  private readonly pending = new Map<number, Pending>()
  private readonly consoleListeners = new Set<(text: string) => void>()
  private closedWith: Error | null = null

  private constructor(
    private readonly ws: WebSocket,
    private readonly targetId: string,
  ) {
    ws.on('message', (data) => this.onMessage(String(data)))
    ws.on('close', () => this.fail(new Error('the page went away')))
    ws.on('error', (e) => this.fail(e))
  }

  /** Waits until the remote tools offer a page whose address `wanted` accepts, and attaches to it. */
  static async attach(port: number, wanted: (url: string) => boolean, timeoutMs = 120_000): Promise<RemotePage> {
    const deadline = Date.now() + timeoutMs
    for (;;) {
      const target = (await remoteTargets(port)).find((t) => wanted(t.url))
      if (target) {
        try {
          return await RemotePage.open(port, target)
        } catch {
          // the page was replaced while attaching: look again
        }
      }
      if (Date.now() > deadline) throw new Error(`no page to drive matched on port ${port}`)
      await new Promise((r) => setTimeout(r, 250))
    }
  }

  private static open(port: number, target: RemoteTarget): Promise<RemotePage> {
    return new Promise((resolve, reject) => {
      const ws = new WebSocket(`ws://127.0.0.1:${port}${target.socket}`)
      const timer = setTimeout(() => {
        ws.terminate()
        reject(new Error('the remote tools announced no page target'))
      }, 15_000)
      ws.once('error', (e) => {
        clearTimeout(timer)
        reject(e)
      })
      ws.on('message', function first(data) {
        const msg = JSON.parse(String(data)) as { method?: string; params?: { targetInfo?: { targetId: string } } }
        if (msg.method !== 'Target.targetCreated' || !msg.params?.targetInfo) return
        clearTimeout(timer)
        ws.off('message', first)
        const page = new RemotePage(ws, msg.params.targetInfo.targetId)
        page
          .send('Console.enable', {})
          .then(() => resolve(page))
          .catch(reject)
      })
    })
  }

  /** Every console message of the page from now on, as its text. */
  onConsole(listener: (text: string) => void): () => void {
    this.consoleListeners.add(listener)
    return () => this.consoleListeners.delete(listener)
  }

  /**
   * Runs `expression` in the page and answers its value (as JSON carries it);
   * a promise is waited for. A thrown error or a rejection rejects with its
   * text, so a refused shell command rejects with the shell's own words.
   *
   * The outcome is kept in the page and read back by value until it is there:
   * remote object handles do not survive a second remote connection.
   */
  async evaluate<T = unknown>(expression: string, timeoutMs = 120_000): Promise<T> {
    const slot = `globalThis.__remoteCalls[${this.next++}]`
    await this.value(`(() => {
      globalThis.__remoteCalls ??= {}
      ${slot} = null
      Promise.resolve()
        .then(async () => JSON.stringify((await (${expression})) ?? null))
        .then((json) => { ${slot} = { ok: true, json } },
              (e) => { ${slot} = { ok: false, error: typeof e === 'string' ? e : String(e?.message ?? e) } })
      return true
    })()`)
    const deadline = Date.now() + timeoutMs
    for (;;) {
      const outcome = await this.value<{ ok: boolean; json?: string; error?: string } | null>(slot)
      if (outcome) {
        if (!outcome.ok) throw new Error(outcome.error)
        return JSON.parse(outcome.json!) as T
      }
      if (Date.now() > deadline) throw new Error(`the page did not answer ${expression} within ${timeoutMs} ms`)
      await new Promise((r) => setTimeout(r, 100))
    }
  }

  /**
   * The value of a plain expression, read at once: for script that may leave
   * the page (a submitted form), whose outcome could not be read back later.
   */
  async value<T>(expression: string): Promise<T> {
    const answer = await this.send('Runtime.evaluate', { expression, returnByValue: true })
    const result = answer.result as RemoteObject
    if (answer.wasThrown) throw new Error(`the page threw: ${result.description ?? String(result.value)}`)
    return result.value as T
  }

  close(): void {
    this.ws.close()
  }

  private send(method: string, params: Record<string, unknown>): Promise<Record<string, unknown>> {
    if (this.closedWith) return Promise.reject(this.closedWith)
    const id = this.next++
    const message = JSON.stringify({ id, method, params })
    return new Promise((resolve, reject) => {
      this.pending.set(id, { resolve, reject })
      this.ws.send(
        JSON.stringify({ id, method: 'Target.sendMessageToTarget', params: { targetId: this.targetId, message } }),
      )
    })
  }

  private onMessage(text: string): void {
    const outer = JSON.parse(text) as { method?: string; params?: { message?: string }; id?: number; error?: { message: string } }
    if (outer.error && outer.id !== undefined) {
      this.pending.get(outer.id)?.reject(new Error(outer.error.message))
      this.pending.delete(outer.id)
      return
    }
    if (outer.method !== 'Target.dispatchMessageFromTarget' || !outer.params?.message) return
    const inner = JSON.parse(outer.params.message) as {
      id?: number
      method?: string
      result?: Record<string, unknown>
      error?: { message: string }
      params?: { message?: { text?: string } }
    }
    if (inner.id !== undefined) {
      const p = this.pending.get(inner.id)
      this.pending.delete(inner.id)
      if (!p) return
      if (inner.error) p.reject(new Error(inner.error.message))
      else p.resolve(inner.result ?? {})
      return
    }
    if (inner.method === 'Console.messageAdded') {
      const line = inner.params?.message?.text ?? ''
      for (const l of this.consoleListeners) l(line)
    }
  }

  private fail(e: Error): void {
    if (this.closedWith) return
    this.closedWith = e
    for (const p of this.pending.values()) p.reject(e)
    this.pending.clear()
  }
}
