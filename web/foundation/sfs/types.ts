/**
 * Type ids of typed values. The numbers are part of the binary form shared
 * with the service and must never change.
 */
export const SFSDataType = {
  NULL: 0,
  BOOL: 1,
  BYTE: 2,
  SHORT: 3,
  INT: 4,
  LONG: 5,
  FLOAT: 6,
  DOUBLE: 7,
  UTF_STRING: 8,
  BOOL_ARRAY: 9,
  BYTE_ARRAY: 10,
  SHORT_ARRAY: 11,
  INT_ARRAY: 12,
  LONG_ARRAY: 13,
  FLOAT_ARRAY: 14,
  DOUBLE_ARRAY: 15,
  UTF_STRING_ARRAY: 16,
  SFS_ARRAY: 17,
  SFS_OBJECT: 18,
  TEXT: 20,
} as const

export type SFSDataTypeId = (typeof SFSDataType)[keyof typeof SFSDataType]

/** Largest UTF-8 byte length a UTF_STRING can carry (its length is a signed 16-bit field). */
export const MAX_UTF_STRING_BYTES = 32767

/** Longest object key, in UTF-8 bytes. */
export const MAX_KEY_BYTES = 255

export function keySizeError(size: number): Error {
  return new Error(`Object key size: ${size} bytes; expected max ${MAX_KEY_BYTES} bytes`)
}

/** One typed value: its type id and the value in its JavaScript form. */
export interface SFSEntry {
  t: SFSDataTypeId
  v: unknown
}

/**
 * Deepest nesting of typed objects and arrays that any way in or out
 * accepts (binary, JSON text, the conversions to and from plain values): the
 * outermost object or array is at depth 0, so 257 levels in all. It keeps
 * hostile input from exhausting the stack, and anything stored after a check
 * against it can always be written out again.
 */
export const MAX_NESTING_DEPTH = 256

export function nestingError(what: 'object' | 'array' = 'object'): Error {
  return new Error(`Typed ${what} nested too deeply; expected max ${MAX_NESTING_DEPTH} levels below the outermost`)
}

// LONG is a signed 64-bit integer; a JavaScript number can hold the bounds
// themselves but every integer from 2^63 up would wrap to a negative LONG.
const LONG_MIN = -(2 ** 63)
const LONG_END = 2 ** 63

/** Whether a number lies within the signed 64-bit range (NaN counts as within: it is written as 0). */
export function inLongRange(n: number): boolean {
  return !(n < LONG_MIN || n >= LONG_END)
}

/** The value unchanged, or a clear error when it lies outside the signed 64-bit range. */
export function checkLong(v: number, what = 'LONG'): number {
  if (!inLongRange(Number(v))) throw new Error(`${what} value out of range: ${v}; expected a signed 64-bit integer`)
  return v
}

/** The values unchanged, or a clear error naming the first outside the signed 64-bit range. */
export function checkLongs(v: number[]): number[] {
  for (let i = 0; i < v.length; i++) checkLong(v[i], 'LONG_ARRAY')
  return v
}
