// A business store's connection in unit tests: each request is recorded with
// its JSON form and its continuations, for the test to read and answer;
// while the connection is down nothing is sent and the request id is 0.
import { sfsToJsonText, type SFSObject } from '../foundation/sfs/index'
import type { OnFailed, OnSuccess } from '../foundation/business/types'

export interface RecordedRequest<J> {
  code: number
  json: J
  onSuccess?: OnSuccess
  onFailed?: OnFailed
}

/** A `sendMessageRequest` that records into `sent`; the id is the request's position there, from 1. */
export function recordRequests<J>(sent: RecordedRequest<J>[], connected: () => boolean = () => true) {
  return (code: number, message: SFSObject, onSuccess?: OnSuccess, onFailed?: OnFailed): number => {
    if (!connected()) return 0
    sent.push({ code, json: JSON.parse(sfsToJsonText(message)) as J, onSuccess, onFailed })
    return sent.length
  }
}
