import type { Component } from 'vue'
import { CircleCheckBig, CircleQuestionMark, CircleX, Info, TriangleAlert } from 'lucide-vue-next'

export type NoticeType = 'success' | 'warning' | 'error' | 'info' | 'question'

export interface NoticeStyle {
  icon: Component
  /** Card border. */
  border: string
  /** Circle behind the icon. */
  iconBackground: string
  iconColor: string
  /** The main button and the countdown bar. */
  button: string
  bar: string
}

// Written out in full so that Tailwind finds every class in the source.
const STYLES: Record<NoticeType, NoticeStyle> = {
  success: {
    icon: CircleCheckBig,
    border: 'border-green-500',
    iconBackground: 'bg-green-100',
    iconColor: 'text-green-600',
    button: 'bg-green-600 hover:bg-green-700 focus-visible:ring-green-500/40',
    bar: 'bg-green-500',
  },
  error: {
    icon: CircleX,
    border: 'border-red-500',
    iconBackground: 'bg-red-100',
    iconColor: 'text-red-600',
    button: 'bg-red-600 hover:bg-red-700 focus-visible:ring-red-500/40',
    bar: 'bg-red-500',
  },
  warning: {
    icon: TriangleAlert,
    border: 'border-amber-500',
    iconBackground: 'bg-amber-100',
    iconColor: 'text-amber-600',
    button: 'bg-amber-600 hover:bg-amber-700 focus-visible:ring-amber-500/40',
    bar: 'bg-amber-500',
  },
  info: {
    icon: Info,
    border: 'border-blue-500',
    iconBackground: 'bg-blue-100',
    iconColor: 'text-blue-600',
    button: 'bg-blue-600 hover:bg-blue-700 focus-visible:ring-blue-500/40',
    bar: 'bg-blue-500',
  },
  question: {
    icon: CircleQuestionMark,
    border: 'border-purple-500',
    iconBackground: 'bg-purple-100',
    iconColor: 'text-purple-600',
    button: 'bg-purple-600 hover:bg-purple-700 focus-visible:ring-purple-500/40',
    bar: 'bg-purple-500',
  },
}

/** Colours and icon of a toast or confirmation; an unknown type looks like "info". */
export function noticeStyle(type: string | undefined): NoticeStyle {
  return STYLES[(type ?? 'info') as NoticeType] ?? STYLES.info
}
