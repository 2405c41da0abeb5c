// The speech page: dictated text, added to or replacing what is typed, with
// counts, copying and clearing. Recording and transcription are the
// foundation's recorder; everything spoken is said and forgotten.
import { computed, reactive } from 'vue'
import { createRecorder, type DictationDeps, type RecorderState } from '../../foundation/native/dictation'

/** The text after a transcription: appended after a space (unless empty or ending in white space), or replacing it. */
export function addTranscription(text: string, transcription: string, append: boolean): string {
  if (!append || text === '') return transcription
  return /\s$/.test(text) ? text + transcription : `${text} ${transcription}`
}

export function countsText(text: string): string {
  const trimmed = text.trim()
  const words = trimmed === '' ? 0 : trimmed.split(/\s+/).length
  return `${[...text].length} chars | ${words} words`
}

export interface SpeechDeps extends DictationDeps {
  copy(text: string): Promise<void>
}

export function createSpeechPage(deps: SpeechDeps) {
  const state = reactive({
    isListening: false,
    recordingDuration: 0,
    isTranscribing: false,
    hasRecordedAudio: false,
    text: '',
    append: true,
    lastTranscription: '',
    confirmClear: false,
  }) satisfies RecorderState
  const recorder = createRecorder(deps, (): void => recorder.speak('No audio recorded'), state)
  const say = recorder.speak

  return {
    state,
    counts: computed(() => countsText(state.text)),
    attach: recorder.attach,
    detach: recorder.detach,

    /** Where there is no recorder (the desktop) it fails quietly and the page stays ready. */
    async start(): Promise<void> {
      if (await recorder.start()) say('Recording started')
    },

    stop: recorder.stop,

    async send(): Promise<void> {
      const text = await recorder.send()
      if (text === null) return
      if (text === '') {
        say('No transcription received')
        return
      }
      state.lastTranscription = text
      state.text = addTranscription(state.text, text, state.append)
      say('Text added')
    },

    discard(): void {
      recorder.discard()
      say('Audio discarded')
    },

    toggleMode(): void {
      state.append = !state.append
    },

    async copy(): Promise<void> {
      try {
        await deps.copy(state.text)
        say('Copied to clipboard')
      } catch {
        say('Copy failed')
      }
    },

    /** Asks first; nothing to clear, nothing asked. */
    askClear(): void {
      if (state.text !== '') state.confirmClear = true
    },

    answerClear(confirmed: boolean): void {
      state.confirmClear = false
      if (!confirmed) return
      state.text = ''
      state.lastTranscription = ''
      say('Text cleared')
    },
  }
}

export type SpeechPage = ReturnType<typeof createSpeechPage>
