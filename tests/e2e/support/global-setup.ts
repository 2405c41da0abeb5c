/**
 * Runs once before the browser test files, which run side by side: makes
 * the shared web build (peer-web.ts) so that the first files of a run do not
 * each build the same sources at once; every file then finds it made.
 */
import { sharedBuild } from './peer-web'

export default async function setup(): Promise<void> {
  await sharedBuild()
}
