// The typed objects and their two forms. Loading this module loads the
// object, the array and both codecs, which link themselves together as they
// load (see conversion.ts): import typed objects from here.
export { SFSDataType, MAX_KEY_BYTES, MAX_UTF_STRING_BYTES, MAX_NESTING_DEPTH } from './types'
export type { SFSDataTypeId, SFSEntry } from './types'
export { SFSObject } from './object'
export { SFSArray } from './array'
export { sfsToJson, sfsToJsonText, jsonToSfs, jsonArrayToSfs, parseJsonToSfs, objectToSfs, arrayToSfs, checkJsonNesting } from './json'
export { bytesToBase64, base64ToBytes } from './base64'
export { utf8Length, isLongText } from './utf8'
import './binary'
