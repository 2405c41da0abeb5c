import type { Component } from 'vue'
import { noticeHueClasses, type NoticeHueClasses } from '../kit/hueVariants'
import { CircleCheckBig, CircleQuestionMark, CircleX, Info, TriangleAlert } from 'lucide-vue-next'

export type NoticeType = 'success' | 'warning' | 'error' | 'info' | 'question'

export interface NoticeStyle extends NoticeHueClasses {
  icon: Component
}

const STYLES: Record<NoticeType, NoticeStyle> = {
  success: { icon: CircleCheckBig, ...noticeHueClasses('green') },
  error: { icon: CircleX, ...noticeHueClasses('red') },
  warning: { icon: TriangleAlert, ...noticeHueClasses('amber') },
  info: { icon: Info, ...noticeHueClasses('blue') },
  question: { icon: CircleQuestionMark, ...noticeHueClasses('purple') },
}

/** Colours and icon of a toast or confirmation; an unknown type looks like "info". */
export function noticeStyle(type: string | undefined): NoticeStyle {
  return STYLES[(type ?? 'info') as NoticeType] ?? STYLES.info
}
