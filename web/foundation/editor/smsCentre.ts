// The state every SMS centre keeps, whatever it sends to (shop customers,
// tenants, water customers): the message and the recipients chosen, in the
// order they were chosen. While a send is on its way nothing changes: the
// request carries what was chosen. A send the service took starts both again
// empty; one that failed keeps both for a retry. Recipients no longer offered
// (deleted, or texts turned off) leave the selection.
import { computed, reactive, watch } from 'vue'
import { MAX_SMS_LENGTH, appendPlaceholder } from './smsCompose'

export interface SmsCentreOptions {
  /** Whether a send is on its way. */
  sending: () => boolean
  /** Sends the message to the recipients; `done(ok)` says whether the service took it. */
  send: (message: string, recipients: number[], done: (ok: boolean) => void) => void
  /** The recipients that may be chosen; without it every chosen one stays. */
  offered?: () => readonly { id: number }[]
}

export interface SmsCentreState {
  message: string
  selected: number[]
}

/** "Select All" over the rows shown: removes them when all are chosen, else adds those not yet chosen; rows not shown stay as they were. */
export function toggleShownSelection(selected: readonly number[], shown: readonly { id: number }[]): number[] {
  if (shown.length > 0 && shown.every((r) => selected.includes(r.id))) {
    const ids = new Set(shown.map((r) => r.id))
    return selected.filter((id) => !ids.has(id))
  }
  return [...selected, ...shown.map((r) => r.id).filter((id) => !selected.includes(id))]
}

/** The selection with these ids added after the ones already chosen. */
export const addToSelection = (selected: readonly number[], ids: Iterable<number>): number[] => [...new Set([...selected, ...ids])]

/** The selection without ids no longer offered; the same array when nothing went. */
export function keepOffered(selected: number[], offered: readonly { id: number }[]): number[] {
  const ids = new Set(offered.map((r) => r.id))
  return selected.every((id) => ids.has(id)) ? selected : selected.filter((id) => ids.has(id))
}

/**
 * An SMS centre's state and what changes it. `state` may be the page's own
 * reactive object (it gains `message` and `selected`), so a page keeps its
 * filters beside them.
 */
export function createSmsCentre<S extends SmsCentreState>(options: SmsCentreOptions, state: S = reactive({ message: '', selected: [] }) as S) {
  const sending = computed(() => options.sending())
  const canSend = computed(() => !sending.value && state.message.trim() !== '' && state.selected.length > 0)
  if (options.offered) {
    const offered = options.offered
    watch(offered, (now) => {
      state.selected = keepOffered(state.selected, now)
    })
  }
  const unlessSending = (change: () => void): void => {
    if (!sending.value) change()
  }
  return {
    state,
    sending,
    canSend,
    isSelected: (id: number): boolean => state.selected.includes(id),
    toggle: (id: number) => unlessSending(() => (state.selected = state.selected.includes(id) ? state.selected.filter((x) => x !== id) : [...state.selected, id])),
    toggleAll: (shown: readonly { id: number }[]) => unlessSending(() => (state.selected = toggleShownSelection(state.selected, shown))),
    /** Chooses exactly these recipients. */
    select: (ids: Iterable<number>) => unlessSending(() => (state.selected = [...new Set(ids)])),
    /** Adds these recipients to the ones chosen. */
    add: (ids: Iterable<number>) => unlessSending(() => (state.selected = addToSelection(state.selected, ids))),
    useTemplate: (message: string) => unlessSending(() => (state.message = message.slice(0, MAX_SMS_LENGTH))),
    addPlaceholder: (placeholder: string) => unlessSending(() => (state.message = appendPlaceholder(state.message, placeholder))),
    send(): void {
      if (!canSend.value) return
      options.send(state.message, [...state.selected], (ok) => {
        if (!ok) return
        state.message = ''
        state.selected = []
      })
    },
  }
}

export type SmsCentre = ReturnType<typeof createSmsCentre>

/** What the shared SMS centre panel needs of a centre: createSmsCentre's, or a page built on it. */
export type SmsCentreView = Pick<SmsCentre, 'state' | 'sending' | 'canSend' | 'isSelected' | 'toggle' | 'useTemplate' | 'addPlaceholder' | 'send'> & {
  toggleAll: (shown: readonly { id: number }[]) => void
}
