/**
 * Processes of the AppImage tests: the stand-in on the local profile's port,
 * and programs whose output the test waits on line by line.
 */
import { spawn, type ChildProcess } from 'node:child_process'
import { readFileSync, readdirSync } from 'node:fs'
import { join } from 'node:path'
import { REPO_ROOT } from '../../e2e/support/static-server'

/** Output lines of a process, with waits on a line that matches. */
export class Lines {
  readonly all: string[] = []
  private partial = ''
  private waiters: { re: RegExp; from: number; resolve(m: RegExpMatchArray): void }[] = []

  feed(chunk: Buffer | string): void {
    this.partial += String(chunk)
    const lines = this.partial.split('\n')
    this.partial = lines.pop() ?? ''
    for (const line of lines) {
      this.all.push(line)
      this.waiters = this.waiters.filter((w) => {
        const m = line.match(w.re)
        if (m && this.all.length > w.from) w.resolve(m)
        return !m
      })
    }
  }

  /** The first line from index `from` on that matches `re`, waiting for it to be written. */
  waitFor(re: RegExp, timeoutMs: number, from = 0): Promise<RegExpMatchArray> {
    for (let i = from; i < this.all.length; i++) {
      const m = this.all[i].match(re)
      if (m) return Promise.resolve(m)
    }
    return new Promise((resolve, reject) => {
      const timer = setTimeout(() => reject(new Error(`no line matched ${re} within ${timeoutMs} ms:\n${this.tail()}`)), timeoutMs)
      this.waiters.push({
        re,
        from,
        resolve: (m) => {
          clearTimeout(timer)
          resolve(m)
        },
      })
    })
  }

  tail(n = 40): string {
    return this.all.slice(-n).join('\n')
  }
}

export interface Running {
  child: ChildProcess
  lines: Lines
  exited: Promise<number | null>
}

/** Starts `argv` in a process group of its own, its output (both streams) gathered line by line. */
export function startProcess(argv: string[], options: { env?: NodeJS.ProcessEnv; cwd?: string } = {}): Running {
  const child = spawn(argv[0], argv.slice(1), {
    cwd: options.cwd,
    env: options.env ?? process.env,
    detached: true,
    stdio: ['pipe', 'pipe', 'pipe'],
  })
  const lines = new Lines()
  child.stdout?.on('data', (d) => lines.feed(d))
  child.stderr?.on('data', (d) => lines.feed(d))
  const exited = new Promise<number | null>((resolve) =>
    child.on('exit', (code) => resolve(code)),
  )
  return { child, lines, exited }
}

/** Ends the process group that `startProcess` made and waits for its leader. */
export async function stopProcess(running: Running | undefined): Promise<void> {
  if (!running?.child.pid || running.child.exitCode !== null) return
  try {
    process.kill(-running.child.pid, 'SIGTERM')
  } catch {
    return
  }
  await running.exited
}

/** The local profile's fixed stand-in port, which the shell's build names. */
export function profilePort(): number {
  return Number(readFileSync(join(REPO_ROOT, 'build/local/port'), 'utf8').trim())
}

/**
 * The stand-in on the profile's port, serving releases from `releasesDir`, steered through its console:
 * the bundle of it that the shell's test build makes (tests/shell/CMakeLists.txt).
 */
export async function startStandIn(releasesDir: string, feedDir: string): Promise<Running> {
  const peer = startProcess(
    ['node', 'build/peer-main.mjs', '--port', String(profilePort()), '--releases-dir', releasesDir, '--feed-dir', feedDir, '--control', 'stdin'],
    { cwd: REPO_ROOT },
  )
  await peer.lines.waitFor(/^peer listening on https:\/\/127\.0\.0\.1:\d+/, 90_000)
  return peer
}

/** Processes whose starting environment holds `NAME=value`, by id. */
export function processesWithEnv(name: string, value: string): number[] {
  const wanted = `${name}=${value}`
  const pids: number[] = []
  for (const entry of readdirSync('/proc')) {
    if (!/^\d+$/.test(entry)) continue
    try {
      if (readFileSync(`/proc/${entry}/environ`, 'utf8').split('\0').includes(wanted)) pids.push(Number(entry))
    } catch {
      // gone meanwhile, or not ours to read
    }
  }
  return pids
}
