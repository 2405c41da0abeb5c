// Voice ordering for the phone till: the Android shell records, the service
// transcribes through the system business, the grammar turns the words
// into a till command, and the answer is spoken back. Where the recorder
// is missing (the desktop, a browser) its calls fail quietly and nothing
// is listening.
import { getCurrentInstance, onMounted, onUnmounted, reactive } from 'vue'
import { KemvarPlugin } from '../../foundation/native/kemvarPlugin'
import { SpeechSynthesis, type SpeakOptions } from '../../foundation/desktop/speech/index'
import { useTlrState } from '../../foundation/state/tlrState'
import { parseCommand, type VoiceCommand } from './voiceCommands'

export const TRANSCRIPTION_TIMEOUT_MS = 10_000
export const TRANSCRIPTION_RECEIVED = 'transcriptionReceived'
export const TRANSCRIPTION_ERROR = 'transcriptionError'

export interface VoiceResult {
  command: VoiceCommand
  transcript: string
  success: boolean
}

export type VoiceHandler = (result: VoiceResult) => void

export interface Recording {
  audio: ArrayLike<number>
  sampleRate: number
  duration: number
}

interface Removable {
  remove(): unknown
}

/** What voice ordering needs of its host; tests give fakes. */
export interface VoiceDeps {
  startRecording(): Promise<unknown>
  stopRecording(): Promise<unknown>
  listen(event: 'recorderStarted' | 'recorderStopped' | 'recorderError' | 'audioCaptured', fn: (data: never) => void): Promise<Removable | undefined>
  speak(options: SpeakOptions): Promise<unknown>
  /** The system business (business 0), when there is one. */
  systemBusiness(): { API_TRANSCRIBE_AUDIO?: (audio: Uint8Array, sampleRate: number) => unknown } | undefined
  events: Pick<EventTarget, 'addEventListener' | 'removeEventListener'>
  now(): number
  setTimeout(fn: () => void, ms: number): unknown
  clearTimeout(handle: unknown): void
  setInterval(fn: () => void, ms: number): unknown
  clearInterval(handle: unknown): void
}

export const deviceVoiceDeps = (): VoiceDeps => ({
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
  systemBusiness: () => useTlrState().business.getBusiness(0) as ReturnType<VoiceDeps['systemBusiness']>,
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

export function resultOf(transcript: string): VoiceResult {
  const command = parseCommand(transcript)
  return { command: command ?? { action: 'cancel' }, transcript, success: command !== null }
}

export function createVoiceOrdering(deps: VoiceDeps) {
  const state = reactive({
    isListening: false,
    isSupported: true,
    transcript: '',
    recordingDuration: 0,
    lastCommand: null as VoiceResult | null,
    isTranscribing: false,
    hasRecordedAudio: false,
  })
  let recording: Recording | null = null
  let handler: VoiceHandler | null = null
  let ticker: unknown = null
  let pending: { finish(text: string): void } | null = null
  const detachers: (() => void)[] = []

  function stopTicker(): void {
    if (ticker !== null) deps.clearInterval(ticker)
    ticker = null
  }

  function speak(text: string): void {
    deps.speak({ text, language: 'en-US', rate: 1.1, pitch: 1, volume: 1 }).catch(() => {})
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
        finish(text: string) {
          if (pending !== own) return
          pending = null
          deps.clearTimeout(timer)
          state.isTranscribing = false
          resolve(text)
        },
      }
      pending = own
      system.API_TRANSCRIBE_AUDIO!(float32LittleEndian(r.audio), r.sampleRate)
    })
  }

  const onReceived = (e: Event) => {
    const text = (e as CustomEvent<{ transcription?: unknown }>).detail?.transcription
    pending?.finish(typeof text === 'string' ? text : '')
  }
  const onError = () => pending?.finish('')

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
          speak('No audio recorded')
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
    parseCommand,

    async startListening(onResult: VoiceHandler): Promise<void> {
      handler = onResult
      state.transcript = ''
      state.recordingDuration = 0
      try {
        await deps.startRecording()
      } catch {
        state.isListening = false
      }
    },

    async stopListening(): Promise<void> {
      try {
        await deps.stopRecording()
      } catch {
        state.isListening = false
        state.hasRecordedAudio = false
      }
    },

    /** Transcribes the recording held, parses it and hands the result to the handler; null without a recording. */
    async sendAudio(): Promise<VoiceResult | null> {
      const r = recording
      if (!r) return null
      state.hasRecordedAudio = false
      const text = await transcribe(r)
      state.transcript = text
      const result = resultOf(text)
      state.lastCommand = result
      if (recording === r) recording = null
      handler?.(result)
      return result
    },

    discardAudio(): void {
      recording = null
      state.hasRecordedAudio = false
      state.isListening = false
      state.isTranscribing = false
      state.transcript = ''
      state.recordingDuration = 0
      speak('Audio discarded')
    },
  }
}

/** For a page: listens while the page is open. */
export function useVoiceOrdering(deps: VoiceDeps = deviceVoiceDeps()) {
  const voice = createVoiceOrdering(deps)
  if (getCurrentInstance()) {
    onMounted(() => void voice.attach())
    onUnmounted(voice.detach)
  }
  return voice
}
