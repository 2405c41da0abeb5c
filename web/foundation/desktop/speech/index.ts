// The speech output plug-in. The Android shell brings its own; everywhere
// else the web fallback (a separate script file) speaks.
import { registerPlugin } from '@capacitor/core'
import type { SpeechSynthesisPlugin } from './definitions'

export type { SpeakOptions, SpeechSynthesisPlugin } from './definitions'

export const SpeechSynthesis = registerPlugin<SpeechSynthesisPlugin>('SpeechSynthesis', {
  web: () => import('./web').then((m) => new m.SpeechSynthesisWeb()),
})
