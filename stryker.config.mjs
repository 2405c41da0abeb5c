// Mutation testing of the modules that compute money and records: `make mutate`
// (all of them) or `make mutate MUTATE=web/pos/core/allocateDeposits.ts`
// (one or more, comma-separated). Not part of `make test` or CI: it runs the
// related unit tests once per planted fault and takes a long time. Each
// planted fault runs only the tests that reached its line in the first run;
// a stand-in module is reached by every stand-in test, so name its own tests
// too: `make mutate MUTATE=peer/signIn.ts MUTATE_TESTS=peer/signIn.test.ts`.
// Results
// are kept between runs (only changed code and tests are tried again); the
// report is build/test-reports/mutation/index.html. A surviving mutant is a
// fault no test notices: strengthen a test, or note why the change cannot be
// seen.
import { writeFileSync } from 'node:fs'

const MUTATE = [
  // The till: tender, change and the cash tally.
  'web/pos/kiosk/cashierPayments.ts',
  'web/pos/kiosk/cashTender.ts',
  // Customers' deposits and their allocation over open tickets.
  'web/pos/core/allocateDeposits.ts',
  // Sales figures, session figures, the drawer and the ledgers.
  'web/pos/backoffice/salesModel.ts',
  'web/pos/backoffice/salesStatistics.ts',
  'web/pos/backoffice/sessionFigures.ts',
  'web/pos/backoffice/drawerModel.ts',
  'web/pos/backoffice/ledgers.ts',
  // Claims and paybills.
  'web/payments/claims/claims.ts',
  'web/payments/paybills/paybillRows.ts',
  // Water bills and statements.
  'web/utility/readings.ts',
  'web/utility/statement.ts',
  // The rent statement and rent payments.
  'web/rentals/tenants/statement.ts',
  'web/rentals/payments/paymentForm.ts',
  'web/rentals/payments/paymentList.ts',
  // The typed-object codec.
  'web/foundation/sfs/*.ts',
  '!web/foundation/sfs/index.ts',
  '!web/foundation/sfs/*.test.ts',
  // The stand-in's money handlers and its sign-in limits.
  'peer/areas/pos/customerAccounts.ts',
  'peer/areas/pos/drawer.ts',
  'peer/areas/payments/claims.ts',
  'peer/areas/payments/paybillRows.ts',
  'peer/areas/rentals/ledger.ts',
  'peer/areas/rentals/payments.ts',
  'peer/areas/utility/balances.ts',
  'peer/areas/utility/paybill.ts',
  'peer/signIn.ts',
  'peer/sessions.ts',
]

/** The modules of this run: `--mutate a,b` on the command line, else all of them; line ranges dropped. */
function chosenModules() {
  const argv = process.argv
  const i = argv.findIndex((a) => a === '--mutate' || a === '-m')
  const given = i >= 0 ? argv[i + 1] : argv.find((a) => a.startsWith('--mutate='))?.slice('--mutate='.length)
  return (given ? given.split(',') : MUTATE).map((m) => m.replace(/:\d+(:\d+)?-\d+(:\d+)?$/, ''))
}

// Each planted fault is type-checked in a program of the modules being
// mutated and what they import, not the whole client and stand-in: a check
// then costs a fraction of a second instead of several, which had made the
// checker the slowest step. A fault whose only type error would be in a
// module that imports the mutated one is run against the tests instead.
const CHECKED = 'tools/mutate/tsconfig.run.json'
function writeCheckedProgram() {
  const modules = chosenModules()
  const up = (m) => `../../${m.replace(/^!/, '')}`
  writeFileSync(
    CHECKED,
    `${JSON.stringify(
      {
        extends: './tsconfig.json',
        // Each area's manifest adds its business types' stores to the shared
        // lookup by declaration merging: without them, a module that looks a
        // business up by type does not compile.
        include: ['../../web/env.d.ts', '../../web/*/area.ts', ...modules.filter((m) => !m.startsWith('!')).map(up)],
        exclude: ['../../web/**/*.test.ts', '../../peer/**/*.test.ts', ...modules.filter((m) => m.startsWith('!')).map(up)],
      },
      null,
      2,
    )}\n`,
  )
  return CHECKED
}

/** @type {import('@stryker-mutator/api/core').PartialStrykerOptions} */
export default {
  testRunner: 'vitest',
  vitest: { configFile: 'tools/mutate/vitest.config.ts', related: true },
  checkers: ['typescript'],
  tsconfigFile: writeCheckedProgram(),
  mutate: MUTATE,
  // The sandbox needs the web client, the stand-in, their tests and the local
  // certificates; not the shell, its build or the browser tests.
  ignorePatterns: ['/build/*', '!/build/local', '/src', '/tests', '/bench', '/icons', '/cmake', '/config', '/.ci'],
  ignoreStatic: true,
  concurrency: 3,
  incremental: true,
  incrementalFile: 'build/mutation/incremental.json',
  tempDirName: 'build/mutation/tmp',
  cleanTempDir: 'always',
  timeoutMS: 60000,
  // Without MUTATE_TESTS, a stand-in module is imported by every stand-in
  // test, which the first (unmutated) run executes in full.
  dryRunTimeoutMinutes: 30,
  reporters: ['clear-text', 'progress', 'html', 'json'],
  clearTextReporter: { allowColor: false, logTests: false, reportScoreTable: true },
  htmlReporter: { fileName: 'build/test-reports/mutation/index.html' },
  jsonReporter: { fileName: 'build/test-reports/mutation/mutation.json' },
}
