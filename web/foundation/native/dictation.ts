// Recording on the phone and transcription by the service, shared by the
// pages that dictate: the Android shell records (its calls fail quietly
// where it is missing: the desktop, a browser), the recording is sent as
// little-endian floats through the system business, and the answer comes
// back as a window event naming the request it answers. One answer is
// awaited at a time, for at most 10 seconds; a late one finds nobody
// waiting.
import { reactive } from 'vue'
import { KemvarPlugin } from './kemvarPlugin'
import { SpeechSynthesis, type SpeakOptions } from '../desktop/speech/index'
import { useTlrState } from '../state/tlrState'

export const TRANSCRIPTION_TIMEOUT_MS = 10_000
export const TRANSCRIPTION_RECEIVED = 'transcriptionReceived'
export const TRANSCRIPTION_ERROR = 'transcriptionError'

export interface Recording {
  audio: ArrayLike<number>
  sampleRate: number
  duration: number
}

interface Removable {
  remove(): unknown
}

/** What dictation needs of its host; tests give fakes. */
export interface DictationDeps {
  startRecording(): Promise<unknown>
  stopRecording(): Promise<unknown>
  listen(event: 'recorderStarted' | 'recorderStopped' | 'recorderError' | 'audioCaptured', fn: (data: never) => void): Promise<Removable | undefined>
  speak(options: SpeakOptions): Promise<unknown>
  /** The system business (business 0), when there is one: its request id, 0 when nothing was sent. */
  systemBusiness(): { API_TRANSCRIBE_AUDIO?: (audio: Uint8Array, sampleRate: number) => number | unknown } | undefined
  events: Pick<EventTarget, 'addEventListener' | 'removeEventListener'>
  now(): number
  setTimeout(fn: () => void, ms: number): unknown
  clearTimeout(handle: unknown): void
  setInterval(fn: () => void, ms: number): unknown
  clearInterval(handle: unknown): void
}

export const deviceDictationDeps = (): DictationDeps => ({
  startRecording: () => KemvarPlugin.startRecording(),
  stopRecording: () => KemvarPlugin.stopRecording(),
  listen: async (event, fn) => {
    try {
      return await (KemvarPlugin.addListener as (e: string, f: (d: never) => void) => Promise<Removable>)(event, fn)
    } catch {
      return undefined
    }
  },
  speak: (options) => SpeechSynthesis.speak(options),
  systemBusiness: () => useTlrState().business.getBusiness(0) as ReturnType<DictationDeps['systemBusiness']>,
  events: globalThis,
  now: () => Date.now(),
  setTimeout: (fn, ms) => globalThis.setTimeout(fn, ms),
  clearTimeout: (h) => globalThis.clearTimeout(h as ReturnType<typeof setTimeout>),
  setInterval: (fn, ms) => globalThis.setInterval(fn, ms),
  clearInterval: (h) => globalThis.clearInterval(h as ReturnType<typeof setInterval>),
})

/** The samples as 32-bit floats, little-endian, whatever the machine's own order. */
export function float32LittleEndian(samples: ArrayLike<number>): Uint8Array {
  const bytes = new Uint8Array(samples.length * 4)
  const view = new DataView(bytes.buffer)
  for (let i = 0; i < samples.length; i++) view.setFloat32(i * 4, samples[i], true)
  return bytes
}

export interface RecorderState {
  isListening: boolean
  recordingDuration: number
  isTranscribing: boolean
  hasRecordedAudio: boolean
}

/** The answer's request id: a number when the event names one. */
function requestIdOf(detail: unknown): number | null {
  const id = (detail as { requestId?: unknown } | null)?.requestId
  return typeof id === 'number' ? id : null
}

/**
 * The recorder and its transcription, writing into `state` (a page may
 * keep more in it). `onEmpty` runs when a recording arrives without
 * samples. Speech is said and forgotten: the page never
 * waits on it and a failure is ignored.
 */
export function createRecorder<S extends RecorderState>(
  deps: DictationDeps,
  onEmpty: () => void = () => {},
  state: S = reactive({ isListening: false, recordingDuration: 0, isTranscribing: false, hasRecordedAudio: false }) as S,
) {
  let recording: Recording | null = null
  let ticker: unknown = null
  let pending: { requestId: number | null; finish(text: string): void } | null = null
  const detachers: (() => void)[] = []

  function stopTicker(): void {
    if (ticker !== null) deps.clearInterval(ticker)
    ticker = null
  }

  function speak(text: string): void {
    try {
      void Promise.resolve(deps.speak({ text, language: 'en-US', rate: 1.1, pitch: 1, volume: 1 })).catch(() => {})
    } catch {
      // no speech here
    }
  }

  /** One answer at a time: a newer request ends the older one with no text; a late answer finds nobody waiting. */
  function transcribe(r: Recording): Promise<string> {
    const system = deps.systemBusiness()
    if (!system || typeof system.API_TRANSCRIBE_AUDIO !== 'function') return Promise.resolve('')
    pending?.finish('')
    state.isTranscribing = true
    return new Promise((resolve) => {
      const timer = deps.setTimeout(() => own.finish(''), TRANSCRIPTION_TIMEOUT_MS)
      const own = {
        requestId: null as number | null,
        finish(text: string) {
          if (pending !== own) return
          pending = null
          deps.clearTimeout(timer)
          state.isTranscribing = false
          resolve(text)
        },
      }
      pending = own
      const id = system.API_TRANSCRIBE_AUDIO!(float32LittleEndian(r.audio), r.sampleRate)
      // 0: the request never left; a store that gives no id takes any answer.
      if (id === 0) own.finish('')
      else own.requestId = typeof id === 'number' ? id : null
    })
  }

  /** Whether an answer is the one awaited: an event naming another request is someone else's. */
  const awaited = (detail: unknown) => {
    const id = requestIdOf(detail)
    return pending !== null && (id === null || pending.requestId === null || id === pending.requestId)
  }
  const onReceived = (e: Event) => {
    const detail = (e as CustomEvent<{ transcription?: unknown }>).detail
    if (!awaited(detail)) return
    const text = detail?.transcription
    pending?.finish(typeof text === 'string' ? text : '')
  }
  const onError = (e: Event) => {
    if (awaited((e as CustomEvent).detail)) pending?.finish('')
  }

  async function attach(): Promise<void> {
    deps.events.addEventListener(TRANSCRIPTION_RECEIVED, onReceived)
    deps.events.addEventListener(TRANSCRIPTION_ERROR, onError)
    detachers.push(() => {
      deps.events.removeEventListener(TRANSCRIPTION_RECEIVED, onReceived)
      deps.events.removeEventListener(TRANSCRIPTION_ERROR, onError)
    })
    const handles = await Promise.all([
      deps.listen('recorderStarted', () => {
        state.isListening = true
        const started = deps.now()
        stopTicker()
        ticker = deps.setInterval(() => (state.recordingDuration = Math.floor((deps.now() - started) / 1000)), 1000)
      }),
      deps.listen('recorderStopped', () => {
        state.isListening = false
        stopTicker()
      }),
      deps.listen('recorderError', () => {
        state.isListening = false
        stopTicker()
      }),
      deps.listen('audioCaptured', (e: Recording & { audioData?: ArrayLike<number> }) => {
        stopTicker()
        const audio = e.audioData ?? []
        if (audio.length === 0) {
          state.hasRecordedAudio = false
          onEmpty()
          return
        }
        recording = { audio, sampleRate: e.sampleRate, duration: e.duration }
        state.hasRecordedAudio = true
      }),
    ])
    for (const h of handles) if (h) detachers.push(() => void Promise.resolve(h.remove()).catch(() => {}))
  }

  function detach(): void {
    stopTicker()
    for (const d of detachers.splice(0)) d()
  }

  return {
    state,
    attach,
    detach,
    speak,

    /** False when the recorder is missing or refused. */
    async start(): Promise<boolean> {
      state.recordingDuration = 0
      try {
        await deps.startRecording()
        return true
      } catch {
        state.isListening = false
        return false
      }
    },

    async stop(): Promise<void> {
      try {
        await deps.stopRecording()
      } catch {
        state.isListening = false
        state.hasRecordedAudio = false
      }
    },

    /** Transcribes the recording held (no text without one); the recording is dropped once sent. */
    async send(): Promise<string | null> {
      const r = recording
      if (!r) return null
      state.hasRecordedAudio = false
      const text = await transcribe(r)
      if (recording === r) recording = null
      return text
    },

    discard(): void {
      recording = null
      state.hasRecordedAudio = false
      state.isListening = false
      state.isTranscribing = false
      state.recordingDuration = 0
    },
  }
}

export type Recorder = ReturnType<typeof createRecorder>
