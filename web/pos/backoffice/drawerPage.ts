// What the cash drawer page does: the day and the session chosen, the day's
// sessions fetched, the drawer loaded for the selection (and quietly every
// four seconds while the page is seen), cash recorded in the active session,
// the opening set or carried and entries deleted or restored. The page's
// selection is kept in the store, which takes a drawer reply only for it.
import { computed, reactive } from 'vue'
import type { PosBusiness } from '../core/posStore'
import { todayDate } from '../../foundation/format/index'
import { AMOUNT_ERROR, OPENING_ERROR, chooseSession, clampDay, parseCents, recordBlockedText, sessionsOfDay, shiftDay } from './drawerModel'
import { requestDaySessions } from './pageRequests'

export const REFRESH_MS = 4000

export type DrawerStore = Pick<
  PosBusiness,
  | 'GLOBAL_REQUEST'
  | 'sessions'
  | 'activeSession'
  | 'drawer'
  | 'drawerSelection'
  | 'API_DRAWER_LOAD'
  | 'API_DRAWER_OPEN'
  | 'API_DRAWER_SET_OPENING'
  | 'API_DRAWER_TOGGLE_ENTRY'
>

export interface DrawerPageEnv {
  now(): Date
  /** The platform's confirmation. */
  confirm(question: string): boolean
  /** The document is visible. */
  visible(): boolean
  setInterval(fn: () => void, ms: number): unknown
  clearInterval(handle: unknown): void
}

export const browserDrawerEnv = (): DrawerPageEnv => ({
  now: () => new Date(),
  confirm: (q) => globalThis.confirm(q),
  visible: () => globalThis.document?.visibilityState !== 'hidden',
  setInterval: (fn, ms) => globalThis.setInterval(fn, ms),
  clearInterval: (h) => globalThis.clearInterval(h as ReturnType<typeof setInterval>),
})

export function createDrawerPage(store: DrawerStore, env: DrawerPageEnv = browserDrawerEnv()) {
  const state = reactive({
    tab: 'sales' as 'sales' | 'audit',
    day: todayDate(env.now()),
    sessionsLoading: true,
    credit: '',
    debit: '',
    note: '',
    quickNotesOpen: false,
    opening: '',
    localMessage: '',
    localError: false,
  })
  let timer: unknown = null

  const selected = (): number => store.drawerSelection.session ?? 0
  const today = () => todayDate(env.now())
  const offered = computed(() => sessionsOfDay(store.sessions.values(), state.day))

  function clearLocal(): void {
    state.localMessage = ''
    state.localError = false
  }

  function localError(text: string): void {
    state.localMessage = text
    state.localError = true
  }

  /** Selects a session; a non-zero one clears the local message and loads its drawer. */
  function select(id: number): void {
    const changed = id !== selected()
    store.drawerSelection.session = id
    if (id !== 0 && changed) {
      clearLocal()
      store.API_DRAWER_LOAD(id)
    }
  }

  /** Applies the choice for the day's list; returns whether the selection was kept. */
  function applyChoice(): boolean {
    const before = selected()
    const chosen = chooseSession(offered.value, before, store.activeSession.session, state.sessionsLoading)
    if (chosen === before) return true
    select(chosen)
    return false
  }

  function fetchDay(): void {
    state.sessionsLoading = true
    const day = state.day
    requestDaySessions(store, day, () => {
      if (day !== state.day) return
      state.sessionsLoading = false
      const kept = applyChoice()
      if (kept && selected() !== 0 && store.drawer.session !== selected()) store.API_DRAWER_LOAD(selected())
    })
  }

  function setDay(day: string): void {
    state.day = clampDay(day, today())
    clearLocal()
    const kept = applyChoice()
    if (kept && selected() !== 0 && store.drawer.session !== selected()) store.API_DRAWER_LOAD(selected())
    fetchDay()
  }

  const actions = {
    state,
    offered,
    selected,
    recordBlocked: computed(() => recordBlockedText(selected(), store.activeSession.session)),
    isToday: computed(() => state.day >= today()),

    mount(): void {
      const active = store.activeSession.session
      const first = active || store.drawer.session || 0
      store.drawerSelection.session = first
      fetchDay()
      if (first !== 0) store.API_DRAWER_LOAD(first)
      timer = env.setInterval(() => {
        if (env.visible() && selected() !== 0) store.API_DRAWER_LOAD(selected(), true)
      }, REFRESH_MS)
    },

    unmount(): void {
      if (timer !== null) env.clearInterval(timer)
      timer = null
      // Other pages load the drawer for the session they ask for.
      store.drawerSelection.session = null
    },

    select,
    setDay,
    previousDay: () => setDay(shiftDay(state.day, -1)),
    nextDay: () => setDay(shiftDay(state.day, 1)),

    refresh(): void {
      if (selected() === 0 || store.drawer.loading) return
      clearLocal()
      store.API_DRAWER_LOAD(selected())
    },

    /** Opens the drawer and records the cash typed; only in the active session. */
    record(): void {
      clearLocal()
      const blocked = recordBlockedText(selected(), store.activeSession.session)
      if (blocked !== '') return localError(blocked)
      const credit = parseCents(state.credit)
      const debit = parseCents(state.debit)
      if (credit === null || debit === null) return localError(AMOUNT_ERROR)
      store.API_DRAWER_OPEN(credit, debit, state.note.trim())
      state.credit = ''
      state.debit = ''
      state.note = ''
      setDay(today())
    },

    quickNote(note: string): void {
      state.note = note
      state.quickNotesOpen = false
    },

    saveOpening(): void {
      clearLocal()
      if (selected() === 0) return
      const cents = parseCents(state.opening)
      if (cents === null) return localError(OPENING_ERROR)
      store.API_DRAWER_SET_OPENING(selected(), 'manual', cents)
      state.opening = ''
    },

    carryOpening(): void {
      if (selected() === 0) return
      clearLocal()
      store.API_DRAWER_SET_OPENING(selected(), 'carried', 0)
    },

    /** Deletes or restores an entry once the user confirms. */
    toggleEntry(id: number, deleted: boolean): void {
      if (!env.confirm(deleted ? 'Restore this entry?' : 'Delete this entry?')) return
      clearLocal()
      store.API_DRAWER_TOGGLE_ENTRY(selected(), id, !deleted)
    },
  }
  return actions
}

export type DrawerPage = ReturnType<typeof createDrawerPage>

export const QUICK_NOTES: readonly [label: string, note: string][] = [
  ['M-Pesa deposit', 'M-Pesa deposit'],
  ['M-Pesa withdrawal', 'M-Pesa withdrawal'],
  ['Change', 'Change given'],
]
