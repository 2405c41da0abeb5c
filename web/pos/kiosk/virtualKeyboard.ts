// The on-screen keyboard's layouts and what a key does to the text. With
// the clear flag set (the field shows a result the next search replaces),
// the first key replaces the text instead of extending it.

export type KeyboardLayout = 'letters' | 'numbers'
export type KeyKind = 'letter' | 'digit' | 'symbol' | 'space' | 'action'

export const BACKSPACE = '←'
export const CLEAR = 'CLR'
export const SPACE = 'Space'
export const TO_NUMBERS = '123'
export const TO_LETTERS = 'ABC'

export const LAYOUTS: Record<KeyboardLayout, readonly (readonly string[])[]> = {
  letters: [
    ['Q', 'W', 'E', 'R', 'T', 'Y', 'U', 'I', 'O', 'P'],
    ['A', 'S', 'D', 'F', 'G', 'H', 'J', 'K', 'L', '@'],
    ['Z', 'X', 'C', 'V', 'B', 'N', 'M', '.', BACKSPACE],
    [TO_NUMBERS, SPACE, CLEAR],
  ],
  numbers: [
    ['1', '2', '3', '4', '5', '6', '7', '8', '9', '0'],
    ['$', '-', '+', '=', '/', '*', '(', ')', '%', '#'],
    ['.', ',', '!', '?', ':', ';', '@', '_', BACKSPACE],
    [TO_LETTERS, SPACE, CLEAR],
  ],
}

export function keyKind(key: string): KeyKind {
  if (key === BACKSPACE || key === CLEAR || key === TO_NUMBERS || key === TO_LETTERS) return 'action'
  if (key === SPACE) return 'space'
  if (/^[A-Z]$/.test(key)) return 'letter'
  if (/^[0-9]$/.test(key)) return 'digit'
  return 'symbol'
}

export type KeyWidth = 'key' | 'wide' | 'wider' | 'fill'

export function keyWidth(key: string): KeyWidth {
  if (key === SPACE) return 'fill'
  if (key === BACKSPACE) return 'wide'
  if (key === TO_NUMBERS || key === TO_LETTERS || key === CLEAR) return 'wider'
  return 'key'
}

export interface KeyboardState {
  text: string
  clearOnNextKey: boolean
  layout: KeyboardLayout
}

/** The state after a key; layout keys leave the text and the flag alone. */
export function pressKey(state: KeyboardState, key: string): KeyboardState {
  if (key === TO_NUMBERS) return { ...state, layout: 'numbers' }
  if (key === TO_LETTERS) return { ...state, layout: 'letters' }
  if (key === CLEAR) return { ...state, text: '', clearOnNextKey: false }
  if (key === BACKSPACE) {
    const text = state.clearOnNextKey ? '' : [...state.text].slice(0, -1).join('')
    return { ...state, text, clearOnNextKey: false }
  }
  const ch = key === SPACE ? ' ' : key
  return { ...state, text: state.clearOnNextKey ? ch : state.text + ch, clearOnNextKey: false }
}
