/** The web storage key that binds this device to one company (shared with the first-run page). */
export const BUSINESS_CODE_KEY = 'tillro.businessCode'

const FOUR_DIGITS = /^\d{4}$/

export interface StorageLike {
  getItem(key: string): string | null
  setItem(key: string, value: string): void
}

export interface PageLocation {
  pathname: string
  search: string
  protocol: string
  host: string
}

function store(storage: StorageLike | null, code: string): void {
  try {
    storage?.setItem(BUSINESS_CODE_KEY, code)
  } catch {
    // storage may be full or refused; the code still applies to this page
  }
}

/**
 * The four-digit business code of this page, or "". The page address wins
 * (first path segment, then the query parameters "business", "b",
 * "businessId") and is remembered; otherwise the remembered code is used.
 * Inside the desktop shell the address never holds a code, so it comes from
 * storage, written by the first-run page.
 */
export function resolveBusinessCode(location: PageLocation | null, storage: StorageLike | null): string {
  if (location) {
    const first = location.pathname.split('/').find((s) => s.length > 0)
    const fromPath = first === undefined ? '' : safeDecode(first).trim()
    if (FOUR_DIGITS.test(fromPath)) {
      store(storage, fromPath)
      return fromPath
    }
    let params: URLSearchParams | null = null
    try {
      params = new URLSearchParams(location.search)
    } catch {
      params = null
    }
    if (params) {
      for (const name of ['business', 'b', 'businessId']) {
        const v = params.get(name)
        if (v === null || v === '') continue
        const code = v.trim()
        if (FOUR_DIGITS.test(code)) {
          store(storage, code)
          return code
        }
        break
      }
    }
  }
  try {
    const saved = (storage?.getItem(BUSINESS_CODE_KEY) ?? '').trim()
    if (FOUR_DIGITS.test(saved)) return saved
  } catch {
    // unreadable storage counts as no stored code
  }
  return ''
}

function safeDecode(s: string): string {
  try {
    return decodeURIComponent(s)
  } catch {
    return s
  }
}
