// The template each print job renders with. The areas declare their jobs and
// templates in their manifests; each template is fetched when a job first
// needs it, and a name no area declares prints an empty area.
import { markRaw, shallowReactive, type Component } from 'vue'
import { Lazy } from '../lazy'
import { areaPrintTemplate, type PrintTemplateDecl } from '../areas/registry'

// By declaration, so that job names sharing a template fetch it once, and a
// template that has arrived stays arrived however often its area registers.
const fetches = new WeakMap<PrintTemplateDecl, Lazy<Component>>()
const arrived = shallowReactive(new WeakMap<PrintTemplateDecl, Component>())

function fetchOf(decl: PrintTemplateDecl): Lazy<Component> | undefined {
  const load = decl.load
  if (!load) return undefined
  let held = fetches.get(decl)
  if (!held) fetches.set(decl, (held = new Lazy(() => load().then((m) => m.default))))
  return held
}

/** The template for a job name, or undefined (no area declares it, it has none, or it is not fetched yet). */
export function printTemplateFor(jobName: string): Component | undefined {
  const decl = areaPrintTemplate(jobName)
  return decl === undefined ? undefined : arrived.get(decl)
}

/**
 * Fetches the template of a job name that is declared but has not arrived:
 * settles once `printTemplateFor` gives it, rejects when it cannot be
 * fetched. Undefined when there is nothing to wait for.
 */
export function loadPrintTemplate(jobName: string): Promise<void> | undefined {
  const decl = areaPrintTemplate(jobName)
  const fetch = decl === undefined ? undefined : fetchOf(decl)
  if (decl === undefined || fetch === undefined || arrived.has(decl)) return undefined
  return fetch.load().then((component) => {
    arrived.set(decl, markRaw(component))
  })
}

