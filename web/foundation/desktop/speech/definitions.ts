// The speech output plug-in's calls, the same on every host.

export interface SpeakOptions {
  text: string
  /** BCP 47 tag, e.g. "en-US". */
  language?: string
  rate?: number
  pitch?: number
  volume?: number
}

export interface SpeechSynthesisPlugin {
  speak(options: SpeakOptions): Promise<void>
  stop(): Promise<void>
  isSpeaking(): Promise<{ speaking: boolean }>
}
