// Where the page is between load and the first usable screen, and what the
// loader says meanwhile.

export const PageLoadState = {
  CONNECTING: -1,
  /** Never entered by the client; kept for the loader's text. */
  VERIFYING: 0,
  SYNCHRONIZING: 1,
  BUSINESS_INIT: 2,
  COMPLETE: 100,
} as const
export type PageLoadState = (typeof PageLoadState)[keyof typeof PageLoadState]

/** The loader's line for a state; `BUSINESS_INIT` names the business being loaded. */
export function loaderText(state: number, loadingBusinessName: string): string {
  switch (state) {
    case PageLoadState.CONNECTING:
      return 'Establishing connection'
    case PageLoadState.SYNCHRONIZING:
      return 'Synchronizing profile...'
    case PageLoadState.BUSINESS_INIT:
      return 'Loading ' + loadingBusinessName
    case PageLoadState.COMPLETE:
      return 'Welcome back'
    default:
      return 'Verifying identity...'
  }
}
