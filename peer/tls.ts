import { readFileSync } from 'node:fs'
import { fileURLToPath } from 'node:url'
import { join } from 'node:path'

export interface TlsFiles {
  cert: Buffer
  key: Buffer
  ca: Buffer
}

/** build/local/, where tools/setup-local.sh puts the local CA and the loopback certificate. */
export const LOCAL_DIR = fileURLToPath(new URL('../build/local/', import.meta.url))

/** The loopback certificate, its key and the CA that signed it (never committed; made at set-up). */
export function loadLocalTls(dir: string = LOCAL_DIR): TlsFiles {
  try {
    return {
      cert: readFileSync(join(dir, 'server.pem')),
      key: readFileSync(join(dir, 'server.key')),
      ca: readFileSync(join(dir, 'ca.pem')),
    }
  } catch (e) {
    throw new Error(`local TLS files missing in ${dir} (run tools/setup-local.sh): ${(e as Error).message}`)
  }
}

/** The port of the local profile (build/local/port), or the given fallback. */
export function localPort(dir: string = LOCAL_DIR, fallback = 47443): number {
  try {
    const n = Number(readFileSync(join(dir, 'port'), 'utf8').trim())
    return Number.isInteger(n) && n > 0 && n < 65536 ? n : fallback
  } catch {
    return fallback
  }
}
