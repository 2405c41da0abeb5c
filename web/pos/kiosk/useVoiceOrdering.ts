// Voice ordering for the phone till: the Android shell records, the service
// transcribes through the system business, the grammar turns the words
// into a till command, and the answer is spoken back. Where the recorder
// is missing (the desktop, a browser) its calls fail quietly and nothing
// is listening.
import { getCurrentInstance, onMounted, onUnmounted, reactive } from 'vue'
import { createRecorder, deviceDictationDeps, type DictationDeps } from '../../foundation/native/dictation'
import { parseCommand, type VoiceCommand } from './voiceCommands'

export { TRANSCRIPTION_TIMEOUT_MS, TRANSCRIPTION_RECEIVED, TRANSCRIPTION_ERROR, float32LittleEndian, type Recording } from '../../foundation/native/dictation'

export interface VoiceResult {
  command: VoiceCommand
  transcript: string
  success: boolean
}

export type VoiceHandler = (result: VoiceResult) => void

/** What voice ordering needs of its host; tests give fakes. */
export type VoiceDeps = DictationDeps

export const deviceVoiceDeps = deviceDictationDeps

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
  let handler: VoiceHandler | null = null
  const recorder = createRecorder(deps, (): void => recorder.speak('No audio recorded'), state)
  const speak = recorder.speak

  return {
    state,
    attach: recorder.attach,
    detach: recorder.detach,
    speak,
    parseCommand,

    async startListening(onResult: VoiceHandler): Promise<void> {
      handler = onResult
      state.transcript = ''
      await recorder.start()
    },

    stopListening: recorder.stop,

    /** Transcribes the recording held, parses it and hands the result to the handler; null without a recording. */
    async sendAudio(): Promise<VoiceResult | null> {
      const text = await recorder.send()
      if (text === null) return null
      state.transcript = text
      const result = resultOf(text)
      state.lastCommand = result
      handler?.(result)
      return result
    },

    discardAudio(): void {
      recorder.discard()
      state.transcript = ''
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
