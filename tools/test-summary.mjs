// Adds up the suites' reports into one closing line: "N passed, N failed",
// printed after the time each phase took (tools/phase.sh's list, when given).
import { existsSync, readFileSync } from 'node:fs'
import { join } from 'node:path'

const dir = process.argv[2]
const phasesFile = process.argv[3]
let passed = 0
let failed = 0
let skipped = 0
let missing = []

const junit = join(dir, 'ctest.xml')
if (existsSync(junit)) {
  const xml = readFileSync(junit, 'utf8')
  for (const m of xml.matchAll(/<testcase\b[^>]*?status="(\w+)"/g)) {
    if (m[1] === 'run') passed++
    else if (m[1] === 'fail') failed++
    else skipped++
  }
} else missing.push('ctest')

// One line per type-checked project: "<tsconfig>\t<passed|failed>".
const typecheck = join(dir, 'typecheck.tsv')
if (existsSync(typecheck)) {
  for (const line of readFileSync(typecheck, 'utf8').split('\n')) {
    const [project, result] = line.split('\t')
    if (!project) continue
    if (result === 'passed') passed++
    else {
      failed++
      console.log(`type check failed: ${project}`)
    }
  }
} else missing.push('type check')

for (const name of ['vitest-unit.json', 'vitest-e2e.json', 'vitest-appimage.json']) {
  const file = join(dir, name)
  if (!existsSync(file)) {
    missing.push(name)
    continue
  }
  const r = JSON.parse(readFileSync(file, 'utf8'))
  passed += r.numPassedTests ?? 0
  // A file that fails before its tests run (an import error) counts once.
  const brokenFiles = (r.testResults ?? []).filter(
    (t) => t.status === 'failed' && !(t.assertionResults ?? []).some((a) => a.status === 'failed'),
  ).length
  failed += (r.numFailedTests ?? 0) + brokenFiles
  skipped += (r.numPendingTests ?? 0) + (r.numTodoTests ?? 0)
}
if (missing.length) {
  console.log(`missing reports: ${missing.join(', ')}`)
  failed += missing.length
}
// Wall time, and the processor time of everything the phase ran: on a busy
// machine the wall time grows, while the processor time says what the phase
// costs (divided by the cores, it is the least wall time it can take).
if (phasesFile && existsSync(phasesFile)) {
  const rows = readFileSync(phasesFile, 'utf8')
    .split('\n')
    .filter(Boolean)
    .map((line) => line.split('\t'))
  const width = Math.max(5, ...rows.map(([name]) => name.length))
  const num = (n) => `${Number(n).toFixed(0)} s`.padStart(8)
  console.log(`${'phase'.padEnd(width)}  ${'wall'.padStart(8)}  ${'cpu'.padStart(8)}`)
  for (const [name, wall, cpu, result] of rows) console.log(`${name.padEnd(width)}  ${num(wall)}  ${num(cpu)}${result === 'ok' ? '' : '  (failed)'}`)
  // A phase run alongside another adds its processor time but not its wall
  // time, which the other phase's already covers.
  const sum = (i, rs) => rs.reduce((n, r) => n + Number(r[i]), 0)
  const inTurn = rows.filter((r) => r[4] !== 'alongside')
  console.log(`${'total'.padEnd(width)}  ${num(sum(1, inTurn))}  ${num(sum(2, rows))}`)
}
console.log(`${passed} passed, ${failed} failed${skipped ? `, ${skipped} skipped` : ''}`)
process.exit(failed > 0 ? 1 : 0)
