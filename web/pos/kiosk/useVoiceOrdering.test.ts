// Voice ordering against fakes of the recorder, the speech plug-in and the
// system business, with a paused fake clock: recordings, transcription
// answers by window event, one pending answer, the 10 s limit.
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { createVoiceOrdering, float32LittleEndian, TRANSCRIPTION_TIMEOUT_MS, type VoiceDeps, type VoiceResult } from './useVoiceOrdering'

beforeEach(() => {
  vi.useFakeTimers({ now: new Date(2026, 11, 17, 9, 0, 0) })
})
afterEach(() => {
  vi.useRealTimers()
})

function setup(options: { recorderMissing?: boolean; noSystem?: boolean } = {}) {
  const events = new EventTarget()
  const listeners = new Map<string, (data: never) => void>()
  const spoken: string[] = []
  const asked: { bytes: Uint8Array; rate: number }[] = []
  const system = {
    API_TRANSCRIBE_AUDIO: (bytes: Uint8Array, rate: number) => void asked.push({ bytes, rate }),
  }
  const deps: VoiceDeps = {
    startRecording: () => (options.recorderMissing ? Promise.reject(new Error('not implemented')) : Promise.resolve()),
    stopRecording: () => (options.recorderMissing ? Promise.reject(new Error('not implemented')) : Promise.resolve()),
    listen: async (event, fn) => {
      listeners.set(event, fn)
      return { remove: () => listeners.delete(event) }
    },
    speak: async ({ text }) => void spoken.push(text),
    systemBusiness: () => (options.noSystem ? undefined : system),
    events,
    now: () => Date.now(),
    setTimeout: (fn, ms) => setTimeout(fn, ms),
    clearTimeout: (h) => clearTimeout(h as ReturnType<typeof setTimeout>),
    setInterval: (fn, ms) => setInterval(fn, ms),
    clearInterval: (h) => clearInterval(h as ReturnType<typeof setInterval>),
  }
  const voice = createVoiceOrdering(deps)
  const fire = (event: string, data?: unknown) => listeners.get(event)?.(data as never)
  const answer = (transcription: string) => events.dispatchEvent(new CustomEvent('transcriptionReceived', { detail: { transcription } }))
  const refuse = (error: string) => events.dispatchEvent(new CustomEvent('transcriptionError', { detail: { error } }))
  const capture = (audioData: number[]) => fire('audioCaptured', { audioData, sampleRate: 16000, duration: 1 })
  return { voice, fire, answer, refuse, capture, spoken, asked, listeners }
}

describe('recording', () => {
  it('counts whole seconds while recording, keeps a captured recording, and says when nothing was recorded', async () => {
    const { voice, fire, capture, spoken } = setup()
    await voice.attach()
    await voice.startListening(() => {})
    fire('recorderStarted')
    await vi.advanceTimersByTimeAsync(2500)
    expect([voice.state.isListening, voice.state.recordingDuration]).toEqual([true, 2])
    capture([])
    await vi.advanceTimersByTimeAsync(2000)
    expect([voice.state.recordingDuration, voice.state.hasRecordedAudio, spoken]).toEqual([2, false, ['No audio recorded']])
    capture([0.5, -0.25])
    fire('recorderStopped')
    expect([voice.state.isListening, voice.state.hasRecordedAudio]).toEqual([false, true])
    voice.discardAudio()
    expect([voice.state.hasRecordedAudio, spoken.at(-1)]).toEqual([false, 'Audio discarded'])
    expect(await voice.sendAudio()).toBeNull()
  })

  it('fails quietly where the recorder is missing', async () => {
    const { voice } = setup({ recorderMissing: true })
    await voice.startListening(() => {})
    await voice.stopListening()
    expect([voice.state.isListening, voice.state.hasRecordedAudio]).toEqual([false, false])
  })

  it('stops listening to the plug-in and the window when the page goes', async () => {
    const { voice, listeners } = setup()
    await voice.attach()
    expect(listeners.size).toBe(4)
    voice.detach()
    expect(listeners.size).toBe(0)
  })

  it('writes samples as 32-bit little-endian floats', () => {
    expect([...float32LittleEndian([1, -2])]).toEqual([0, 0, 128, 63, 0, 0, 0, 192])
  })
})

describe('transcription through the system business', () => {
  async function recorded(s: ReturnType<typeof setup>, samples = [0.1, 0.2]) {
    await s.voice.attach()
    const results: VoiceResult[] = []
    await s.voice.startListening((r) => results.push(r))
    s.capture(samples)
    return results
  }

  it('an answer gives the transcript and the parsed command to the handler', async () => {
    const s = setup()
    const results = await recorded(s)
    const sent = s.voice.sendAudio()
    expect([s.voice.state.isTranscribing, s.voice.state.hasRecordedAudio]).toEqual([true, false])
    expect(s.asked.map((a) => [a.rate, a.bytes.length])).toEqual([[16000, 8]])
    s.answer('Add two sodas.')
    const expected = { command: { action: 'add', quantity: 2, item: 'sodas' }, transcript: 'Add two sodas.', success: true }
    expect(await sent).toEqual(expected)
    expect(results).toEqual([expected])
    expect([s.voice.state.transcript, s.voice.state.isTranscribing, s.voice.state.lastCommand]).toEqual(['Add two sodas.', false, expected])
  })

  it('an error answer gives an empty, unrecognised result', async () => {
    const s = setup()
    await recorded(s)
    const sent = s.voice.sendAudio()
    s.refuse('Audio too long')
    expect(await sent).toEqual({ command: { action: 'cancel' }, transcript: '', success: false })
  })

  it('a second recording replaces the pending answer: the first ends empty, the answer goes to the second', async () => {
    const s = setup()
    await recorded(s)
    const first = s.voice.sendAudio()
    s.capture([0.3])
    const second = s.voice.sendAudio()
    s.answer('checkout')
    expect((await first)?.transcript).toBe('')
    expect(await second).toEqual({ command: { action: 'checkout' }, transcript: 'checkout', success: true })
    expect(s.asked).toHaveLength(2)
  })

  it('no answer within 10 s gives an empty result, and a late answer is ignored', async () => {
    const s = setup()
    await recorded(s)
    const sent = s.voice.sendAudio()
    await vi.advanceTimersByTimeAsync(TRANSCRIPTION_TIMEOUT_MS - 1)
    expect(s.voice.state.isTranscribing).toBe(true)
    await vi.advanceTimersByTimeAsync(1)
    expect(await sent).toEqual({ command: { action: 'cancel' }, transcript: '', success: false })
    s.answer('add milk')
    expect([s.voice.state.transcript, s.voice.state.isTranscribing]).toEqual(['', false])
  })

  it('without the system business the result is empty at once', async () => {
    const s = setup({ noSystem: true })
    await recorded(s)
    expect(await s.voice.sendAudio()).toEqual({ command: { action: 'cancel' }, transcript: '', success: false })
  })
})
