/**
 * Runs once before the browser test files: makes the shared web build
 * (peer-web.ts) up front, so that no file's start-up hook spends its time
 * bound building it and files started side by side never build it twice.
 */
import { sharedBuild } from './peer-web'

export default async function setup(): Promise<void> {
  await sharedBuild()
}
