// Kept screenshots: a picture the browser cannot give never fails a test,
// and says so beside where it would have been; any other failure still does.
import { afterEach, describe, expect, it, vi } from 'vitest'
import { existsSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs'
import { tmpdir } from 'node:os'
import { join } from 'node:path'
import { CAPTURE_ATTEMPTS, keepScreenshot } from './pages'

const REFUSED = 'page.screenshot: Protocol error (Page.captureScreenshot): Unable to capture screenshot\nCall log: ...'
const GONE = 'page.screenshot: Target page, context or browser has been closed'

/** A page that answers each capture with the next of `answers` (an error's text, or 'ok' for a picture). */
function fakePage(answers: string[]) {
  const asked: Record<string, unknown>[] = []
  return {
    asked,
    async screenshot(options: { path: string }) {
      asked.push(options)
      const answer = answers[asked.length - 1] ?? 'ok'
      if (answer !== 'ok') throw new Error(answer)
      writeFileSync(options.path, 'picture')
    },
  }
}

let dir = ''
afterEach(() => {
  rmSync(dir, { recursive: true, force: true })
  vi.restoreAllMocks()
})

describe('keepScreenshot', () => {
  it.each([
    { case: 'taken at once', answers: ['ok'], kept: true },
    { case: 'taken once the page has a frame to give', answers: [REFUSED, REFUSED, 'ok'], kept: true },
    { case: 'never given', answers: Array(CAPTURE_ATTEMPTS).fill(REFUSED), kept: false },
  ])('$case', async ({ answers, kept }) => {
    dir = mkdtempSync(join(tmpdir(), 'kept-shots-'))
    const path = join(dir, 'receipt.png')
    // What an earlier run left: neither may stand for this run's picture.
    writeFileSync(path, 'older picture')
    writeFileSync(`${path}.missing.txt`, 'older note')
    const warned = vi.spyOn(console, 'warn').mockImplementation(() => {})
    const page = fakePage(answers)
    let frames = 0

    const taken = await keepScreenshot(page, path, { fullPage: true }, async () => frames++)

    expect(taken).toBe(kept)
    expect(page.asked).toHaveLength(answers.length)
    expect(page.asked.every((o) => o.fullPage === true && o.path === path)).toBe(true)
    // Each attempt waits for a frame first.
    expect(frames).toBe(answers.length)
    if (kept) {
      expect(readFileSync(path, 'utf8')).toBe('picture')
      expect(existsSync(`${path}.missing.txt`)).toBe(false)
      expect(warned).not.toHaveBeenCalled()
    } else {
      expect(existsSync(path)).toBe(false)
      const note = readFileSync(`${path}.missing.txt`, 'utf8')
      expect(note).toBe(`no screenshot receipt.png: the browser refused ${CAPTURE_ATTEMPTS} times: ${REFUSED.split('\n')[0]}\n`)
      expect(warned).toHaveBeenCalledWith(note.trimEnd())
    }
  })

  it('fails the test on any other failure, at once', async () => {
    dir = mkdtempSync(join(tmpdir(), 'kept-shots-'))
    const page = fakePage([GONE])
    await expect(keepScreenshot(page, join(dir, 'x.png'))).rejects.toThrow(GONE)
    expect(page.asked).toHaveLength(1)
    expect(existsSync(join(dir, 'x.png.missing.txt'))).toBe(false)
  })

  it('still tries to capture when the page cannot run the frame wait', async () => {
    dir = mkdtempSync(join(tmpdir(), 'kept-shots-'))
    const page = fakePage(['ok'])
    const taken = await keepScreenshot(page, join(dir, 'x.png'), {}, () => Promise.reject(new Error('Execution context was destroyed')))
    expect(taken).toBe(true)
  })
})
