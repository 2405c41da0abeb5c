import { clsx, type ClassValue } from 'clsx'
import { twMerge } from 'tailwind-merge'

export type { ClassValue }

/**
 * Joins class values (strings, arrays, objects of flags) and settles
 * conflicting Tailwind classes so that the later one wins. Kit components
 * pass their own classes first and the caller's `class` last, so a page can
 * always override a kit default.
 */
export function mergeClasses(...inputs: ClassValue[]): string {
  return twMerge(clsx(inputs))
}
