// Speech output in a browser and in the desktop shell: the page's own
// speech synthesis. Loaded only when something speaks.
import { WebPlugin } from '@capacitor/core'
import type { SpeakOptions, SpeechSynthesisPlugin } from './definitions'

interface SynthesisLike {
  speak(u: SpeechSynthesisUtterance): void
  cancel(): void
  readonly speaking: boolean
}

type UtteranceCtor = new (text: string) => SpeechSynthesisUtterance

export class SpeechSynthesisWeb extends WebPlugin implements SpeechSynthesisPlugin {
  constructor(
    private readonly synth: SynthesisLike | undefined = globalThis.speechSynthesis,
    private readonly Utterance: UtteranceCtor | undefined = globalThis.SpeechSynthesisUtterance,
  ) {
    super()
  }

  /** Resolves when the text has been spoken; rejects when it cannot be. */
  speak(options: SpeakOptions): Promise<void> {
    const synth = this.synth
    const Utterance = this.Utterance
    if (!synth || !Utterance) return Promise.reject(this.unavailable('Speech synthesis is not available.'))
    const u = new Utterance(options.text ?? '')
    if (options.language) u.lang = options.language
    if (options.rate !== undefined) u.rate = options.rate
    if (options.pitch !== undefined) u.pitch = options.pitch
    if (options.volume !== undefined) u.volume = options.volume
    return new Promise((resolve, reject) => {
      u.onend = () => resolve()
      u.onerror = (e) => {
        const error = (e as SpeechSynthesisErrorEvent).error
        // Cutting speech short with stop() is not a failure of this call.
        if (error === 'interrupted' || error === 'canceled') resolve()
        else reject(new Error(`speech failed: ${error ?? 'unknown error'}`))
      }
      synth.speak(u)
    })
  }

  async stop(): Promise<void> {
    this.synth?.cancel()
  }

  async isSpeaking(): Promise<{ speaking: boolean }> {
    return { speaking: this.synth?.speaking === true }
  }
}
