// What an M-Pesa agent earns on a deposit or a withdrawal, by band (KES).
// The pages show it as an estimate of each row's profit.

export interface CommissionBand {
  min: number
  max: number
  registered: number | null
  unregistered: number | null
}

const band = (min: number, max: number, registered: number | null, unregistered: number | null = null): CommissionBand => ({ min, max, registered, unregistered })

export const AGENT_WITHDRAWAL_COMMISSION: readonly CommissionBand[] = [
  band(10, 49, 0),
  band(50, 100, 5),
  band(101, 500, 8, 3),
  band(501, 1_000, 10, 9),
  band(1_001, 1_500, 12, 9),
  band(1_501, 2_500, 15, 9),
  band(2_501, 3_500, 20, 16),
  band(3_501, 5_000, 25, 21),
  band(5_001, 7_500, 30, 27),
  band(7_501, 10_000, 35, 36),
  band(10_001, 15_000, 45, 52),
  band(15_001, 20_000, 60, 57),
  band(20_001, 25_000, 65, 61),
  band(25_001, 30_000, 70, 61),
  band(30_001, 35_000, 70, 61),
  band(35_001, 40_000, 100),
  band(40_001, 45_000, 150),
  band(45_001, 50_000, 180),
  band(50_001, 70_000, 200),
]

export const AGENT_DEPOSIT_COMMISSION: readonly CommissionBand[] = [
  band(50, 100.99, 4),
  band(101, 510.99, 8),
  band(511, 1_010.99, 9),
  band(1_011, 1_510.99, 10),
  band(1_511, 2_510.99, 11),
  band(2_511, 3_510.99, 12),
  band(3_511, 5_010.99, 14),
  band(5_011, 7_510.99, 20),
  band(7_511, 10_010.99, 28),
  band(10_011, 15_010.99, 40),
  band(15_011, 20_020.99, 55),
  band(20_021, 25_020.99, 71),
  band(25_021, 30_020.99, 87),
  band(30_021, 35_020.99, 103),
  band(35_021, 40_020.99, 119),
  band(40_021, 45_020.99, 135),
  band(45_021, 50_020.99, 150),
  band(50_021, 60_020.99, 190),
  band(60_021, 70_000, 190),
]

export type CommissionKind = 'deposit' | 'withdrawal'

/**
 * The commission on `amount`: the deposit table for "deposit", the
 * withdrawal table for anything else. The band is the first holding the
 * amount (both ends included); an amount no band holds (below the first, in
 * a gap between bands, above the last) takes the last band, which only
 * labels an estimate. A withdrawal by an unregistered customer takes the
 * unregistered value; a missing value is 0.
 */
export function agentCommission(amount: number, kind: CommissionKind | string, registered: boolean): number {
  const table = kind === 'deposit' ? AGENT_DEPOSIT_COMMISSION : AGENT_WITHDRAWAL_COMMISSION
  const b = table.find((x) => x.min <= amount && amount <= x.max) ?? table[table.length - 1]
  const value = kind !== 'deposit' && !registered ? b.unregistered : b.registered
  return value ?? 0
}
