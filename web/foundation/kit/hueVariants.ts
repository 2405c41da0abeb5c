// Colours that tell kinds apart, where the colour is itself what is said:
// an expense's category, a payment's status, the kind of a notice. Pages and
// modules name a hue; its classes are written here only, in full, so that
// Tailwind finds every one in the source.

/** The hues a badge may take when its colour names a kind rather than how something stands. */
export type BadgeHue = 'grey' | 'red' | 'orange' | 'yellow' | 'green' | 'teal' | 'blue' | 'indigo' | 'purple' | 'pink'

const BADGE_HUES: Readonly<Record<BadgeHue, string>> = {
  grey: 'bg-gray-100 text-gray-800',
  red: 'bg-red-100 text-red-800',
  orange: 'bg-orange-100 text-orange-800',
  yellow: 'bg-yellow-100 text-yellow-800',
  green: 'bg-green-100 text-green-800',
  teal: 'bg-teal-100 text-teal-800',
  blue: 'bg-blue-100 text-blue-800',
  indigo: 'bg-indigo-100 text-indigo-800',
  purple: 'bg-purple-100 text-purple-800',
  pink: 'bg-pink-100 text-pink-800',
}

/** The ground and text of a badge of a hue. */
export const badgeHueClass = (hue: BadgeHue): string => BADGE_HUES[hue]

/** The hues a notice (a toast, a confirmation) may take. */
export type NoticeHue = 'green' | 'red' | 'amber' | 'blue' | 'purple'

export interface NoticeHueClasses {
  /** Card border. */
  border: string
  /** Circle behind the icon. */
  iconBackground: string
  iconColor: string
  /** The main button and the countdown bar. */
  button: string
  bar: string
}

const NOTICE_HUES: Readonly<Record<NoticeHue, NoticeHueClasses>> = {
  green: { border: 'border-green-500', iconBackground: 'bg-green-100', iconColor: 'text-green-600', button: 'bg-green-600 hover:bg-green-700 focus-visible:ring-green-500/40', bar: 'bg-green-500' },
  red: { border: 'border-red-500', iconBackground: 'bg-red-100', iconColor: 'text-red-600', button: 'bg-red-600 hover:bg-red-700 focus-visible:ring-red-500/40', bar: 'bg-red-500' },
  amber: { border: 'border-amber-500', iconBackground: 'bg-amber-100', iconColor: 'text-amber-600', button: 'bg-amber-600 hover:bg-amber-700 focus-visible:ring-amber-500/40', bar: 'bg-amber-500' },
  blue: { border: 'border-blue-500', iconBackground: 'bg-blue-100', iconColor: 'text-blue-600', button: 'bg-blue-600 hover:bg-blue-700 focus-visible:ring-blue-500/40', bar: 'bg-blue-500' },
  purple: { border: 'border-purple-500', iconBackground: 'bg-purple-100', iconColor: 'text-purple-600', button: 'bg-purple-600 hover:bg-purple-700 focus-visible:ring-purple-500/40', bar: 'bg-purple-500' },
}

/** The classes of the parts of a notice of a hue. */
export const noticeHueClasses = (hue: NoticeHue): NoticeHueClasses => NOTICE_HUES[hue]
