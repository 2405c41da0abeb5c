// The echarts options of the sessions page's four charts. Colours come from
// the theme's tokens, read from the page when the chart is drawn.
import { axisLabel } from './sessionFigures'
import { kesMoney, localeNumber } from '../../foundation/format/money'

export interface ChartColours {
  primary: string
  highlight: string
  accent: string
  muted: string
  border: string
}

/** The theme's colours as the page has them (empty texts leave echarts its own). */
export function themeColours(root: Element | null = globalThis.document?.documentElement ?? null): ChartColours {
  const style = root && typeof getComputedStyle === 'function' ? getComputedStyle(root) : null
  const token = (name: string) => style?.getPropertyValue(name).trim() ?? ''
  return { primary: token('--chart-1'), highlight: token('--highlight'), accent: token('--link'), muted: token('--muted-foreground'), border: token('--border') }
}

const grid = { left: 8, right: 16, top: 16, bottom: 8, containLabel: true }

function axes(colours: ChartColours, labels: string[], millions: boolean) {
  return {
    xAxis: { type: 'category', data: labels, axisLabel: { color: colours.muted }, axisLine: { lineStyle: { color: colours.border } } },
    yAxis: { type: 'value', axisLabel: { color: colours.muted, formatter: (v: number) => axisLabel(v, millions) }, splitLine: { lineStyle: { color: colours.border } } },
  }
}

type Tip = { name: string; value: number }
const first = (p: unknown): Tip => (Array.isArray(p) ? p[0] : p) as Tip

export function salesChart(labels: string[], values: number[], colours: ChartColours) {
  return {
    grid,
    ...axes(colours, labels, true),
    tooltip: { trigger: 'axis', formatter: (p: unknown) => `${first(p).name}<br/>${kesMoney(first(p).value, localeNumber)}` },
    series: [{ type: 'bar', data: values, itemStyle: { color: colours.primary, borderRadius: [4, 4, 0, 0] } }],
  }
}

export function ticketsChart(labels: string[], values: number[], colours: ChartColours) {
  return {
    grid,
    ...axes(colours, labels, false),
    tooltip: { trigger: 'axis', formatter: (p: unknown) => `${first(p).name}<br/>${localeNumber(first(p).value)} tickets` },
    series: [{ type: 'bar', data: values, itemStyle: { color: colours.highlight, borderRadius: [4, 4, 0, 0] } }],
  }
}

export function collectionsChart(labels: string[], values: number[], colours: ChartColours) {
  return {
    grid,
    ...axes(colours, labels, true),
    tooltip: { trigger: 'axis', formatter: (p: unknown) => kesMoney(first(p).value, localeNumber) },
    series: [{ type: 'bar', data: values, itemStyle: { color: colours.accent, borderRadius: [4, 4, 0, 0] } }],
  }
}

/** Horizontal bars, the largest on top. */
export function methodsChart(names: string[], values: number[], colours: ChartColours) {
  return {
    grid,
    xAxis: { type: 'value', axisLabel: { color: colours.muted, formatter: (v: number) => axisLabel(v) }, splitLine: { lineStyle: { color: colours.border } } },
    yAxis: { type: 'category', data: [...names].reverse(), axisLabel: { color: colours.muted } },
    tooltip: { trigger: 'axis', formatter: (p: unknown) => `${first(p).name}<br/>${kesMoney(first(p).value, localeNumber)}` },
    series: [{ type: 'bar', data: [...values].reverse(), itemStyle: { color: colours.primary, borderRadius: [0, 4, 4, 0] } }],
  }
}
