// What the stock sheet and transfers pages do with the day and the session:
// on opening, the date falls back to the active session's day when none of
// the chosen day's sessions is held, the working copy is cleared, and the
// day's sessions are fetched; while open, the first session of the day is
// chosen when none is, the working copy follows pushes of the sheet (typed
// counts and transfer changes stay in their edit maps), and a new date
// fetches its sessions.
import { computed, onMounted, onUnmounted, watch } from 'vue'
import { dayOfDateTime } from '../../foundation/format/date'
import { useTlrState } from '../../foundation/state/tlrState'
import type { PosBusiness } from '../core/posStore'
import { sessionsOnDate } from './stocksheet'

export function useStocksheetSession(pos: PosBusiness, hooks: { dateChanged?: () => void; sessionChanged?: () => void } = {}) {
  const sheet = pos.stocksheet
  const loadFailed = (error: string) => useTlrState().comm.postNotificationError('Load Sessions', error)
  const sessions = computed(() => sessionsOnDate(pos.sessions.values(), sheet.selectedDate))
  const timers = new Set<ReturnType<typeof setTimeout>>()
  const later = (fn: () => void) => {
    const t = setTimeout(() => {
      timers.delete(t)
      fn()
    }, 0)
    timers.add(t)
  }
  onUnmounted(() => timers.forEach(clearTimeout))

  onMounted(() => {
    if (sessions.value.length === 0 && pos.activeSession.created) sheet.selectedDate = dayOfDateTime(pos.activeSession.created)
    sheet.tempStocksheet = null
    sheet.tempStocksheetDetails = null
    sheet.openEdits.clear()
    sheet.closeEdits.clear()
    pos.STOCKSHEET_SEND_DATA_REQUEST(undefined, loadFailed)
    if (sheet.selectedSessionId) pos.STOCKSHEET_LOAD_STOCKSHEET()
  })

  watch(
    () => sheet.selectedDate,
    () => pos.STOCKSHEET_SEND_DATA_REQUEST(undefined, loadFailed),
  )

  watch(
    () => [sessions.value.length, sheet.selectedSessionId] as const,
    ([n, selected]) => {
      if (n === 0 || selected !== 0) return
      later(() => {
        if (sheet.selectedSessionId !== 0 || sessions.value.length === 0) return
        sheet.selectedSessionId = sessions.value[0].id
        pos.STOCKSHEET_LOAD_STOCKSHEET()
        hooks.sessionChanged?.()
      })
    },
    { immediate: true },
  )

  // A push of the chosen session's sheet: a fresh working copy on the next turn.
  watch(
    () => pos.STOCKSHEET_SYNCED()?.details,
    (now, before) => {
      if (now === before || !sheet.selectedSessionId) return
      later(() => pos.STOCKSHEET_RELOAD_WORKING_COPY())
    },
  )

  const sessionOptions = computed(() => [
    { value: '0', label: '-- Select Session --' },
    ...sessions.value.map((s) => ({ value: String(s.id), label: `#${s.id} - ${startTime(s.started)} ${s.status === 0 ? '🟢' : ''}` })),
  ])

  const date = computed({
    get: () => sheet.selectedDate,
    set: (v: string) => {
      const day = v.slice(0, 10)
      if (day === sheet.selectedDate) return
      sheet.selectedDate = day
      pos.STOCKSHEET_HANDLE_DATE_CHANGE()
      hooks.dateChanged?.()
    },
  })
  const session = computed({
    get: () => String(sheet.selectedSessionId),
    set: (v: string) => {
      sheet.selectedSessionId = Number(v) || 0
      pos.STOCKSHEET_HANDLE_SESSION_CHANGE()
      hooks.sessionChanged?.()
    },
  })
  return { sheet, sessions, sessionOptions, date, session }
}

/** "hh:mm" of a start time text. */
function startTime(started: string): string {
  const m = /\d{2}:\d{2}/.exec(started.split(' ')[1] ?? '')
  return m ? m[0] : ''
}
