// The browser tests' Chromium: files side by side share the CPU fairly only
// if no test's browser runs above the tests' own priority, and pages opened
// through one handle never see another handle's storage.
import { afterAll, beforeAll, describe, expect, it } from 'vitest'
import { readdirSync, readFileSync } from 'node:fs'
import { launchChromium, type Chromium } from './support/chromium'

/** Fields of /proc/<pid>/stat or /proc/<pid>/task/<tid>/stat after the command name. */
function statFields(path: string): string[] | null {
  try {
    const stat = readFileSync(path, 'utf8')
    return stat.slice(stat.lastIndexOf(')') + 2).split(' ')
  } catch {
    return null // gone meanwhile
  }
}

/** Every process below `root`. */
function descendants(root: number): number[] {
  const children = new Map<number, number[]>()
  for (const name of readdirSync('/proc')) {
    if (!/^\d+$/.test(name)) continue
    const fields = statFields(`/proc/${name}/stat`)
    if (fields) children.set(Number(fields[1]), [...(children.get(Number(fields[1])) ?? []), Number(name)])
  }
  const out: number[] = []
  const stack = [...(children.get(root) ?? [])]
  while (stack.length) {
    const pid = stack.pop() as number
    out.push(pid)
    stack.push(...(children.get(pid) ?? []))
  }
  return out
}

/** Nice value of each thread of `pid`. */
function threadNices(pid: number): number[] {
  let tasks: string[]
  try {
    tasks = readdirSync(`/proc/${pid}/task`)
  } catch {
    return []
  }
  return tasks.map((tid) => statFields(`/proc/${pid}/task/${tid}/stat`)).flatMap((f) => (f ? [Number(f[16])] : []))
}

const comm = (pid: number) => {
  try {
    return readFileSync(`/proc/${pid}/comm`, 'utf8').trim()
  } catch {
    return ''
  }
}

let first: Chromium
let second: Chromium

beforeAll(async () => {
  first = await launchChromium()
  second = await launchChromium()
})

afterAll(async () => {
  await first?.close()
  await second?.close()
})

describe('the browser tests\' Chromium', () => {
  it('runs no thread above the tests\' own priority while it draws a page', async () => {
    const page = await first.newPage()
    await page.setContent('<div style="animation: turn 1s linear infinite">busy</div><style>@keyframes turn { to { transform: rotate(1turn) } }</style>')
    await page.evaluate(() => new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve))))
    const own = Number(statFields(`/proc/${process.pid}/stat`)?.[16])
    const browserProcesses = descendants(process.pid).filter((pid) => comm(pid).startsWith('chrom'))
    expect(browserProcesses.length).toBeGreaterThan(0)
    const raised = browserProcesses.flatMap((pid) => threadNices(pid).filter((nice) => nice < own).map((nice) => `${pid} ${comm(pid)} nice ${nice}`))
    expect(raised).toEqual([])
  })

  it('shares one browser between handles, each page in storage of its own, and closes only its own contexts', async () => {
    expect(second.browser).toBe(first.browser)
    const a = await first.newPage()
    const b = await second.newPage()
    await a.goto('data:text/html,<title>a</title>')
    await a.context().addCookies([{ name: 'k', value: 'a', url: 'https://tillro.test/' }])
    expect(await b.context().cookies('https://tillro.test/')).toEqual([])

    await second.close()
    expect(b.isClosed()).toBe(true)
    expect(a.isClosed()).toBe(false)
    expect(first.browser.isConnected()).toBe(true)
    await expect(second.newPage()).rejects.toThrow(/closed/)
  })
})
