/**
 * Runs once before the browser test files: makes the shared web build
 * (peer-web.ts) up front and hands its folder to every file, so that no
 * file's start-up hook spends its time bound building or finding it and
 * files started side by side never build it twice.
 */
import type { TestProject } from 'vitest/node'
import { sharedBuild } from './peer-web'

export default async function setup(project: TestProject): Promise<void> {
  project.provide('e2eWebBuild', await sharedBuild())
}
