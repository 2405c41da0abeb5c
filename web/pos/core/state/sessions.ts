// The sessions page's state.
export interface SessionPageState {
  selectedDate: string
  selectedSessionId: number
  stoppingSession: boolean
  resumingSession: boolean
  rollingSession: boolean
  chartDaysToLoad: number
}

export function newSessionPageState(today: string): SessionPageState {
  return {
    selectedDate: today,
    selectedSessionId: 0,
    stoppingSession: false,
    resumingSession: false,
    rollingSession: false,
    chartDaysToLoad: 10,
  }
}
