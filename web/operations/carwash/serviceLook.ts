// How a service is shown: the first six services of a price list have an
// icon and a tone of their own; any other has the plain one.
import type { Component } from 'vue'
import { CircleDot, Droplets, Flame, Leaf, Sparkles, Waves, Wind } from 'lucide-vue-next'
import type { BadgeTone } from '../../foundation/kit/toneVariants'

const LOOKS: Readonly<Record<number, { icon: Component; tone: BadgeTone }>> = {
  1: { icon: Droplets, tone: 'info' },
  2: { icon: Wind, tone: 'primary' },
  3: { icon: Sparkles, tone: 'warning' },
  4: { icon: Leaf, tone: 'success' },
  5: { icon: Flame, tone: 'caution' },
  6: { icon: Waves, tone: 'info' },
}

export function serviceLook(id: number): { icon: Component; tone: BadgeTone } {
  return Object.hasOwn(LOOKS, id) ? LOOKS[id] : { icon: CircleDot, tone: 'neutral' }
}
