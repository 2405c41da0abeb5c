// What DateTimeInput shows for a service value, and what it sends back for
// what the user entered. The service form is local "YYYY-MM-DD HH:MM:SS";
// the browser's inputs speak "YYYY-MM-DD", "HH:MM" and "YYYY-MM-DDTHH:MM".
// The "day" mode holds a plain "YYYY-MM-DD" (a filter's bounds, a start
// date) and the "clock" mode a plain "HH:MM" (a time of day kept apart from
// its date); both may be left blank and pass through as entered. The
// "moment" mode is a date-time that may be blank (a filter's bound): blank
// shows blank, a cleared field sends "", and nothing is filled in with now.
import { formatLocalDate, localTimeText } from '../format/date'

export type DateTimeMode = 'datetime' | 'date' | 'time' | 'day' | 'clock' | 'moment'

export const INPUT_TYPES: Record<DateTimeMode, string> = {
  date: 'date',
  day: 'date',
  time: 'time',
  clock: 'time',
  datetime: 'datetime-local',
  moment: 'datetime-local',
}

/** "HH:MM" from the first two colon-separated parts, each "00" when missing. */
function hoursMinutes(time: string): string {
  const [h, m] = time.split(':')
  return `${h || '00'}:${m || '00'}`
}

function afterFirstSpace(text: string): string | undefined {
  const i = text.indexOf(' ')
  return i < 0 ? undefined : text.slice(i + 1)
}

function beforeFirstSpace(text: string): string {
  const i = text.indexOf(' ')
  return i < 0 ? text : text.slice(0, i)
}

/** The input's value for a service value; blank shows now. */
export function shownValue(
  value: string | null | undefined,
  mode: DateTimeMode,
  toDateOnly: (text: string) => string,
  now: Date = new Date(),
): string {
  if (mode === 'day') return value ? toDateOnly(value) : ''
  if (mode === 'clock') return value ?? ''
  if (mode === 'moment') {
    const m = /^(\d{4}-\d{2}-\d{2})[ T](\d{2}:\d{2})/.exec(value ?? '')
    return m ? `${m[1]}T${m[2]}` : ''
  }
  const today = formatLocalDate(now)
  if (value === null || value === undefined || value.trim() === '') {
    if (mode === 'date') return today
    if (mode === 'time') return localTimeText(now)
    return `${today}T${localTimeText(now)}`
  }
  if (mode === 'date') return toDateOnly(value) || today
  if (mode === 'time') return hoursMinutes(afterFirstSpace(value) || '00:00:00')
  const t = value.indexOf('T')
  if (t >= 0) return `${value.slice(0, t)}T${hoursMinutes(value.slice(t + 1) || '00:00')}`
  return `${beforeFirstSpace(value) || today}T${hoursMinutes(afterFirstSpace(value) || '00:00:00')}`
}

/** The service value for what was entered, keeping the other half of the current value. */
export function enteredValue(
  entered: string,
  mode: DateTimeMode,
  current: string | null | undefined,
  now: Date = new Date(),
): string {
  if (mode === 'day' || mode === 'clock') return entered
  if (mode === 'moment') {
    // Anything short of a whole date and time is no bound at all; the
    // seconds a browser sends are kept.
    const m = /^(\d{4}-\d{2}-\d{2})T(\d{2}:\d{2})(?::(\d{2}))?/.exec(entered)
    return m ? `${m[1]} ${m[2]}:${m[3] ?? '00'}` : ''
  }
  const today = formatLocalDate(now)
  const currentText = current ?? ''
  if (mode === 'date') {
    // A cleared date field keeps a well-formed value: today.
    const time = afterFirstSpace(currentText) || '00:00:00'
    return `${entered || today} ${time}`
  }
  if (mode === 'time') {
    const date = currentText.includes(' ') ? beforeFirstSpace(currentText) : today
    return `${date} ${hoursMinutes(entered)}:00`
  }
  const t = entered.indexOf('T')
  const date = t < 0 ? entered : entered.slice(0, t)
  const time = t < 0 ? '' : entered.slice(t + 1)
  return `${date || today} ${hoursMinutes(time)}:00`
}
