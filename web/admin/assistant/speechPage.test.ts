// The speech page against fakes of the recorder, the speech plug-in, the
// clipboard and the system business, with a paused fake clock: recorder
// events and the counter, empty audio, answers in time, missing and late,
// discard, and speech that rejects.
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { TRANSCRIPTION_TIMEOUT_MS } from '../../foundation/native/dictation'
import { addTranscription, countsText, createSpeechPage, type SpeechDeps } from './speechPage'

beforeEach(() => {
  vi.useFakeTimers({ now: new Date(2026, 11, 17, 9, 0, 0) })
})
afterEach(() => {
  vi.useRealTimers()
})

function setup(options: { recorderMissing?: boolean; speechFails?: boolean; copyFails?: boolean } = {}) {
  const events = new EventTarget()
  const listeners = new Map<string, (data: never) => void>()
  const spoken: string[] = []
  const copied: string[] = []
  let nextId = 0
  const system = { API_TRANSCRIBE_AUDIO: () => ++nextId }
  const deps: SpeechDeps = {
    startRecording: () => (options.recorderMissing ? Promise.reject(new Error('not implemented')) : Promise.resolve()),
    stopRecording: () => Promise.resolve(),
    listen: async (event, fn) => {
      listeners.set(event, fn)
      return { remove: () => listeners.delete(event) }
    },
    speak: ({ text }) => {
      spoken.push(text)
      return options.speechFails ? Promise.reject(new Error('no voice')) : Promise.resolve()
    },
    systemBusiness: () => system,
    events,
    now: () => Date.now(),
    setTimeout: (fn, ms) => setTimeout(fn, ms),
    clearTimeout: (h) => clearTimeout(h as ReturnType<typeof setTimeout>),
    setInterval: (fn, ms) => setInterval(fn, ms),
    clearInterval: (h) => clearInterval(h as ReturnType<typeof setInterval>),
    copy: async (text) => {
      if (options.copyFails) throw new Error('denied')
      copied.push(text)
    },
  }
  const page = createSpeechPage(deps)
  const fire = (event: string, data?: unknown) => listeners.get(event)?.(data as never)
  const answer = (requestId: number, transcription: string) => events.dispatchEvent(new CustomEvent('transcriptionReceived', { detail: { requestId, transcription } }))
  const capture = (audioData: number[]) => fire('audioCaptured', { audioData, sampleRate: 16000, duration: 1 })
  return { page, s: page.state, fire, answer, capture, spoken, copied, listeners }
}

describe('texts', () => {
  it.each([
    ['hello', 'world', true, 'hello world'],
    ['hello ', 'world', true, 'hello world'],
    ['hello\n', 'world', true, 'hello\nworld'],
    ['', 'world', true, 'world'],
    ['hello', 'world', false, 'world'],
  ])('%j with %j (append %s) gives %j', (text, t, append, result) => expect(addTranscription(text, t, append)).toBe(result))

  it.each([
    ['', '0 chars | 0 words'],
    ['  two  words ', '13 chars | 2 words'],
    ['habari 😀', '8 chars | 2 words'],
  ])('counts %j', (text, counts) => expect(countsText(text)).toBe(counts))
})

describe('recording and transcribing', () => {
  it('follows the recorder, counts seconds, and says when nothing was recorded', async () => {
    const { page, s, fire, capture, spoken } = setup()
    await page.attach()
    await page.start()
    expect(spoken).toEqual(['Recording started'])
    fire('recorderStarted')
    await vi.advanceTimersByTimeAsync(3200)
    expect([s.isListening, s.recordingDuration]).toEqual([true, 3])
    capture([])
    expect(spoken.at(-1)).toBe('No audio recorded')
    fire('recorderError')
    expect(s.isListening).toBe(false)
    page.detach()
    expect(spoken).toHaveLength(2)
  })

  it('adds an answer in time, says when none came in 10 s, and ignores a late one', async () => {
    const { page, s, capture, answer, spoken } = setup()
    await page.attach()
    s.text = 'hello'
    capture([0.1, 0.2])
    const first = page.send()
    answer(1, 'world')
    await first
    expect([s.text, s.lastTranscription, s.hasRecordedAudio, spoken.at(-1)]).toEqual(['hello world', 'world', false, 'Text added'])

    capture([0.3])
    const second = page.send()
    await vi.advanceTimersByTimeAsync(TRANSCRIPTION_TIMEOUT_MS)
    await second
    expect(spoken.at(-1)).toBe('No transcription received')

    capture([0.4])
    const third = page.send()
    // the answer to the second request arrives late and fills nothing
    answer(2, 'too late')
    answer(3, 'on time')
    await third
    expect(s.text).toBe('hello world on time')
  })

  it('replaces in replace mode, discards a recording, and clears only after confirming', async () => {
    const { page, s, capture, answer, spoken } = setup()
    await page.attach()
    s.text = 'old text'
    page.toggleMode()
    capture([0.1])
    const sent = page.send()
    answer(1, 'new text')
    await sent
    expect(s.text).toBe('new text')
    capture([0.2])
    page.discard()
    expect([s.hasRecordedAudio, spoken.at(-1)]).toEqual([false, 'Audio discarded'])
    page.askClear()
    expect(s.confirmClear).toBe(true)
    page.answerClear(false)
    expect(s.text).toBe('new text')
    page.askClear()
    page.answerClear(true)
    expect([s.text, s.lastTranscription, spoken.at(-1)]).toEqual(['', '', 'Text cleared'])
    page.askClear()
    expect(s.confirmClear).toBe(false)
  })
})

describe('without a recorder, a voice or the clipboard', () => {
  it('stays ready and quiet when recording cannot start', async () => {
    const { page, s, spoken } = setup({ recorderMissing: true })
    await page.start()
    expect([s.isListening, spoken]).toEqual([false, []])
  })

  it('carries on when speech rejects', async () => {
    const { page, s, capture, answer } = setup({ speechFails: true })
    await page.attach()
    await page.start()
    capture([0.1])
    const sent = page.send()
    answer(1, 'still works')
    await sent
    await vi.runAllTimersAsync()
    expect(s.text).toBe('still works')
  })

  it('copies the text, or says the copy failed', async () => {
    const ok = setup()
    ok.s.text = 'Karibu'
    await ok.page.copy()
    expect([ok.copied, ok.spoken]).toEqual([['Karibu'], ['Copied to clipboard']])
    const denied = setup({ copyFails: true })
    await denied.page.copy()
    expect(denied.spoken).toEqual(['Copy failed'])
  })
})
