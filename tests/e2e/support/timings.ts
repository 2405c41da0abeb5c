/**
 * Where a browser test file's time goes, for people tuning the harness: with
 * TILLRO_E2E_TIMINGS=<file> set, each step the harness times (starting the
 * stand-in, the static server, Chromium, opening a page, signing in) and the
 * file's CPU use are appended to that file as JSON lines. Unset, nothing is
 * recorded.
 */
import { appendFileSync, readdirSync, readFileSync } from 'node:fs'
import { basename } from 'node:path'

const OUT = process.env.TILLRO_E2E_TIMINGS

export const timingsOn = OUT !== undefined && OUT !== ''

let currentFile = ''

/** Names the test file whose steps follow. */
export function timingFile(path: string): void {
  currentFile = basename(path)
}

export function record(entry: Record<string, unknown>): void {
  if (!timingsOn) return
  appendFileSync(OUT as string, `${JSON.stringify({ file: currentFile, pid: process.pid, at: Date.now(), ...entry })}\n`)
}

/** Runs `step`, recording how long it took (wall ms) under `name`. */
export async function timed<T>(name: string, step: () => Promise<T>): Promise<T> {
  if (!timingsOn) return step()
  const start = performance.now()
  try {
    return await step()
  } finally {
    record({ step: name, ms: Math.round(performance.now() - start) })
  }
}

const TICK_MS = 10 // USER_HZ is 100 on Linux

/** CPU ms (user + system) of a process and every process below it, from /proc. */
export function treeCpuMs(root: number, byKind?: Record<string, number>): number {
  const children = new Map<number, number[]>()
  const cpu = new Map<number, number>()
  const kinds = new Map<number, string>()
  for (const name of readdirSync('/proc')) {
    if (!/^\d+$/.test(name)) continue
    try {
      const stat = readFileSync(`/proc/${name}/stat`, 'utf8')
      const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ')
      const pid = Number(name)
      const ppid = Number(fields[1])
      // own time plus that of exited children it has reaped (closed pages' renderers)
      cpu.set(pid, (Number(fields[11]) + Number(fields[12]) + Number(fields[13]) + Number(fields[14])) * TICK_MS)
      children.set(ppid, [...(children.get(ppid) ?? []), pid])
      if (byKind) kinds.set(pid, kindOf(pid))
    } catch {
      // gone meanwhile
    }
  }
  let total = 0
  const stack = [root]
  while (stack.length) {
    const pid = stack.pop() as number
    total += cpu.get(pid) ?? 0
    if (byKind) byKind[kinds.get(pid) ?? '?'] = (byKind[kinds.get(pid) ?? '?'] ?? 0) + (cpu.get(pid) ?? 0)
    stack.push(...(children.get(pid) ?? []))
  }
  return total
}

function kindOf(pid: number): string {
  try {
    // Chromium rewrites its command line as one text, its flags split by blanks.
    const args = readFileSync(`/proc/${pid}/cmdline`, 'utf8').split(/[\0 ]/)
    if (!args[0].includes('chrom')) return basename(args[0]) || readFileSync(`/proc/${pid}/comm`, 'utf8').trim()
    return args.find((a) => a.startsWith('--type='))?.slice(7) ?? 'browser'
  } catch {
    return '?'
  }
}

/** Records the CPU used so far by this worker alone and with every process it started (the browser's among them). */
export function recordCpu(label: string): void {
  if (!timingsOn) return
  const own = process.cpuUsage()
  const byKind: Record<string, number> = {}
  record({ step: label, nodeCpuMs: Math.round((own.user + own.system) / 1000), treeCpuMs: treeCpuMs(process.pid, byKind), byKind })
}
