// The PIN-like account fields of payment methods, as the stand-in keeps
// them: sealed (AES-256-GCM under a key made when the process starts and
// held nowhere else) by business, method and field. They never go into a
// record, a push or a reply; only the service's own work (the payment
// decoder, a PIN check) opens them.
import { createCipheriv, createDecipheriv, randomBytes } from 'node:crypto'
import type { DemoBusiness } from '../../company'

export type SecretField = 'account3' | 'account4'

const KEY = randomBytes(32)

interface Sealed {
  iv: Buffer
  tag: Buffer
  data: Buffer
}

function seal(text: string): Sealed {
  const iv = randomBytes(12)
  const cipher = createCipheriv('aes-256-gcm', KEY, iv)
  const data = Buffer.concat([cipher.update(text, 'utf8'), cipher.final()])
  return { iv, tag: cipher.getAuthTag(), data }
}

function open(s: Sealed): string {
  const decipher = createDecipheriv('aes-256-gcm', KEY, s.iv)
  decipher.setAuthTag(s.tag)
  return Buffer.concat([decipher.update(s.data), decipher.final()]).toString('utf8')
}

const held = new WeakMap<DemoBusiness, Map<string, Sealed>>()
const keyOf = (method: number, field: SecretField) => `${method}:${field}`

function sealedOf(business: DemoBusiness): Map<string, Sealed> {
  let m = held.get(business)
  if (!m) held.set(business, (m = new Map()))
  return m
}

export function sealMethodSecret(business: DemoBusiness, method: number, field: SecretField, value: string): void {
  sealedOf(business).set(keyOf(method, field), seal(value))
}

export function dropMethodSecret(business: DemoBusiness, method: number, field: SecretField): void {
  sealedOf(business).delete(keyOf(method, field))
}

/** The clear value, for the service's own use only; undefined when none is held. */
export function openMethodSecret(business: DemoBusiness, method: number, field: SecretField): string | undefined {
  const s = sealedOf(business).get(keyOf(method, field))
  return s ? open(s) : undefined
}
