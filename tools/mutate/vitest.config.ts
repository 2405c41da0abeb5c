// The unit tests as make mutate runs them: the same files and settings as
// `make test`, in another order. Vitest runs the slowest files first, which
// suits a full run on many workers; a planted fault is tried on one worker and
// stops at the first failing test, so the file that failed last goes first,
// then the quickest. A fault in a web module is then mostly caught by its own
// unit test before a stand-in test that seeds a whole company starts.
import { defineConfig, mergeConfig } from 'vitest/config'
import { BaseSequencer } from 'vitest/node'
import { relative } from 'node:path'
import base, { UNIT_TESTS } from '../../vitest.config'

// The sequencer's own file type, taken from its signature.
type TestFile = Parameters<BaseSequencer['sort']>[0][number]

class QuickestFirst extends BaseSequencer {
  override async sort(files: TestFile[]): Promise<TestFile[]> {
    const cache = this.ctx.cache
    const key = (f: TestFile) => `${f.project.name}:${relative(this.ctx.config.root, f.moduleId)}`
    const rank = (f: TestFile): [number, number] => {
      const results = cache.getFileTestResults(key(f))
      if (results) return [results.failed ? 0 : 1, results.duration]
      // Not run yet: the smaller file is likely the quicker.
      return [2, cache.getFileStats(key(f))?.size ?? Number.MAX_SAFE_INTEGER]
    }
    return files
      .map((f) => ({ f, r: rank(f) }))
      .sort((a, b) => a.r[0] - b.r[0] || a.r[1] - b.r[1])
      .map(({ f }) => f)
  }
}

// One project, each file in fresh modules in a process of its own, as make
// mutate was set up and checked with (make test's two projects let most
// files share their workers' modules).
const { projects: _projects, ...unit } = base.test ?? {}
export default mergeConfig(
  { ...base, test: { ...unit, include: UNIT_TESTS } },
  defineConfig({ test: { pool: 'forks', isolate: true, sequence: { sequencer: QuickestFirst } } }),
)
