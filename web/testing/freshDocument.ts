// Files in a browser-like environment share one document while their worker
// lives: what a file leaves in it (a component mounted on the page, a title,
// stored keys) is cleared before the next file starts.
import { afterAll } from 'vitest'

afterAll(() => {
  if (typeof document === 'undefined') return
  document.head.replaceChildren()
  document.body.replaceChildren()
  document.title = ''
  for (const attr of [...document.documentElement.attributes]) document.documentElement.removeAttribute(attr.name)
  for (const attr of [...document.body.attributes]) document.body.removeAttribute(attr.name)
  globalThis.localStorage?.clear()
  globalThis.sessionStorage?.clear()
})
