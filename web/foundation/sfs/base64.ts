// Byte arrays other than "details" travel as Base64 text (standard alphabet,
// padded). The conversion goes through binary strings in slices so that a
// large array never exceeds the engine's limit on call arguments.
const SLICE = 32768

export function bytesToBase64(bytes: Uint8Array): string {
  if (bytes.length === 0) return ''
  let bin = ''
  for (let i = 0; i < bytes.length; i += SLICE) {
    bin += String.fromCharCode.apply(null, bytes.subarray(i, i + SLICE) as unknown as number[])
  }
  return btoa(bin)
}

const B64 = /^[A-Za-z0-9+/]*={0,2}$/

/** Decodes Base64 text; text that is not Base64 gives empty bytes rather than an error. */
export function base64ToBytes(text: string): Uint8Array {
  const t = text.replace(/\s+/g, '')
  if (t.length === 0 || t.length % 4 === 1 || !B64.test(t)) return new Uint8Array(0)
  let bin: string
  try {
    bin = atob(t)
  } catch {
    return new Uint8Array(0)
  }
  const out = new Uint8Array(bin.length)
  for (let i = 0; i < bin.length; i++) out[i] = bin.charCodeAt(i)
  return out
}
