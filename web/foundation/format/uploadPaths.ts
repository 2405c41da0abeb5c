// The names of uploaded images and the stored path records keep. Both sides
// write them (the client for what it uploads, the stand-in for its demo
// pictures), so this module knows nothing of where the service is or how the
// client reaches it: that is media.ts's.

/** Prefixes of the areas that upload images. */
export type UploadPrefix = 'reading' | 'wash' | 'mcp'

function randomHex16(): string {
  const bytes = new Uint8Array(16)
  globalThis.crypto.getRandomValues(bytes)
  let s = ''
  for (const b of bytes) s += b.toString(16).padStart(2, '0')
  return s
}

/** "<prefix>-<milliseconds>-<32 hex digits from the secure random source>.webp" */
export function uploadFileName(prefix: string, nowMs: number = Date.now(), random: () => string = randomHex16): string {
  return `${prefix}-${Math.trunc(nowMs)}-${random()}.webp`
}

/** The path a record stores: "/uploads/<business id>/<file name>". */
export function uploadStoredPath(businessId: number, fileName: string): string {
  return `/uploads/${businessId}/${fileName}`
}
