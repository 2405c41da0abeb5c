// A pasted disbursement list of 10,000 lines read into entries (phones
// normalised, amounts read strictly, thousands commas refused) against
// splitting the same text into lines and parts, measured in the same run.
// Prints the ratio; the target is within 3×.
// Run: npx tsx bench/web/disburse-lines.bench.ts
import { parseDisburseLines } from '../../web/operations/payroll/disburse'
import { printPair, timePair } from './pair'

const N = 10_000
const ROUNDS = 41
const lines = Array.from({ length: N }, (_, i) => {
  const phone = i % 3 === 0 ? `+254 7${String(10_000_000 + i).slice(0, 8)}` : `07${String(10_000_000 + i * 7).slice(0, 8)}`
  return i % 10 === 9 ? phone : `${phone}, ${100 + (i % 900)}${i % 4 === 0 ? '.50' : ''}`
})
const text = lines.join('\n')
const expected = N

const baseline = () => text.split('\n').map((l) => l.split(','))
const parsed = () => parseDisburseLines(text, 'client', 500)

const measure = (rounds: number) =>
  timePair(
    { run: baseline, check: (parts) => { if (parts.length !== N) throw new Error('the baseline lost lines') } },
    { run: parsed, check: (r) => { if (r.entries.length !== expected) throw new Error(`kept ${r.entries.length}, not ${expected}`) } },
    rounds,
  )

measure(5) // warm-up
const [base, full] = measure(ROUNDS)
printPair(
  `bulk disbursement list, ${N} lines, client mode, default amount 500`,
  ['split into lines and parts', base],
  ['parseDisburseLines', full],
  ROUNDS,
  '3×',
)
