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
