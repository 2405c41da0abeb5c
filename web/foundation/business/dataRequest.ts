// Range requests: older or filtered records of a collection are asked for
// with a `DataRequest`; they arrive as ordinary sync pushes before the reply.
import { SFSObject } from '../sfs/index'
import { MessageCode } from '../messageCodes'
import { putTextField, readBool, readLong, readLongArray, readStringArray, readText, type WireRecord } from '../records/wire'
import type { BusinessStore } from './store'

export class DataRequest implements WireRecord {
  /** Not used in requests. */
  dataReady = false
  /** Not used in requests. */
  dataError = ''
  /** Collection names to fill. */
  keys: string[] = []
  /** Reserved; always empty. */
  searchFields: string[] = []
  /** Ids that narrow the request (a provider, customer or holder id), by collection. */
  filters: number[] = []
  /** Record ids already held in the range; the service does not send them again. */
  existingKeys: number[] = []
  /** Paging cursor (0: from the start). */
  lastId = 0
  /** Page size (0: no limit). */
  pageSize = 0
  /** Local date-times, YYYY-MM-DD HH:MM:SS (`formatDateTime`). */
  startDate = ''
  endDate = ''

  encode(): SFSObject {
    const o = new SFSObject()
    o.putBool('dataReady', this.dataReady)
    putTextField(o, 'dataError', this.dataError)
    o.putUtfStringArray('keys', [...this.keys])
    o.putUtfStringArray('searchFields', [...this.searchFields])
    o.putLongArray('filters', [...this.filters])
    o.putLongArray('existingKeys', [...this.existingKeys])
    o.putLong('lastId', this.lastId)
    o.putLong('pageSize', this.pageSize)
    o.putUtfString('startDate', this.startDate)
    o.putUtfString('endDate', this.endDate)
    return o
  }

  decode(o: SFSObject): this {
    this.dataReady = readBool(o, 'dataReady')
    this.dataError = readText(o, 'dataError')
    this.keys = readStringArray(o, 'keys')
    this.searchFields = readStringArray(o, 'searchFields')
    this.filters = readLongArray(o, 'filters')
    this.existingKeys = readLongArray(o, 'existingKeys')
    this.lastId = readLong(o, 'lastId')
    this.pageSize = readLong(o, 'pageSize')
    this.startDate = readText(o, 'startDate')
    this.endDate = readText(o, 'endDate')
    return this
  }
}

/** The body of a range request (`MESSAGE_STORE_DATA_REQUEST`). */
export function dataRequestMessage(request: DataRequest): SFSObject {
  const message = new SFSObject()
  message.putSFSObject('request', request.encode())
  return message
}

/**
 * Sends a range request through the store. On success `onComplete` runs (the
 * records have arrived by then, as pushes precede the reply); on failure
 * `onFailed` gets the error text first and `onComplete` runs after it, so a
 * busy flag cleared there is always cleared.
 */
export function sendStoreDataRequest(
  store: Pick<BusinessStore, 'GLOBAL_REQUEST'>,
  request: DataRequest,
  onComplete?: () => void,
  onFailed?: (error: string | null) => void,
): number {
  return store.GLOBAL_REQUEST(
    MessageCode.MESSAGE_STORE_DATA_REQUEST,
    dataRequestMessage(request),
    () => onComplete?.(),
    (error) => {
      onFailed?.(error)
      onComplete?.()
    },
  )
}
