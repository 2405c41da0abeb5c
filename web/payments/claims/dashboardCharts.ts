// The options of the dashboard's charts, from its figures. Colours come from
// the page's theme tokens, read when the chart is drawn.
import type { Figures, MethodStats } from './dashboard'

export interface ChartColours {
  success: string
  danger: string
  warning: string
  text: string
}

export function methodsChart(stats: readonly MethodStats[], c: ChartColours): Record<string, unknown> {
  const bar = (name: string, color: string, pick: (s: MethodStats) => number) => ({ name, type: 'bar', stack: 'all', itemStyle: { color }, data: stats.map(pick) })
  return {
    tooltip: { trigger: 'axis' },
    legend: { top: 0, textStyle: { color: c.text } },
    grid: { left: 40, right: 16, top: 36, bottom: 28 },
    xAxis: { type: 'category', data: stats.map((s) => s.name), axisLabel: { color: c.text } },
    yAxis: { type: 'value', axisLabel: { color: c.text } },
    series: [bar('Success', c.success, (s) => s.successful), bar('Failed', c.danger, (s) => s.failed), bar('Pending', c.warning, (s) => s.pending)],
  }
}

export function weeklyChart(week: Figures, c: ChartColours): Record<string, unknown> {
  return {
    tooltip: { trigger: 'axis' },
    grid: { left: 40, right: 16, top: 16, bottom: 28 },
    xAxis: { type: 'category', data: ['Success', 'Failed', 'Pending'], axisLabel: { color: c.text } },
    yAxis: { type: 'value', axisLabel: { color: c.text } },
    series: [{ type: 'bar', data: [
      { value: week.successful, itemStyle: { color: c.success } },
      { value: week.failed, itemStyle: { color: c.danger } },
      { value: week.pending, itemStyle: { color: c.warning } },
    ] }],
  }
}

/** The theme's colours as the page has them (empty texts leave echarts its own). */
export function themeColours(root: Element | null = typeof document === 'undefined' ? null : document.documentElement): ChartColours {
  const style = root && typeof getComputedStyle === 'function' ? getComputedStyle(root) : null
  const token = (name: string) => style?.getPropertyValue(name).trim() ?? ''
  return { success: token('--primary'), danger: token('--destructive'), warning: token('--muted-foreground'), text: token('--muted-foreground') }
}
