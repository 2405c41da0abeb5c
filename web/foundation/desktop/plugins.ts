// The plug-ins this client registers with the Android shell's registry.
// Registration happens on import; this module names both in one place.
export { KemvarPlugin, kemvarCall, kemvarListen } from '../native/kemvarPlugin'
export { SpeechSynthesis } from './speech/index'
