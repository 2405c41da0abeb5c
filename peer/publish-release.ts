// Publishes a shell release on the stand-in:
//   npx tsx peer/publish-release.ts <file> --version 1.0.5 [--notes "…"] [--name Tillro.AppImage]
//                                   [--dir build/local/releases] [--key build/local/release-key.sec] [--legacy]
// The file is copied into the releases folder, signed there with the local
// minisign key and recorded as the latest release; a running stand-in serves
// it at once from /app-releases/latest.json.
import { publishRelease } from './releases'

function arg(name: string): string | undefined {
  const i = process.argv.indexOf(`--${name}`)
  return i >= 0 ? process.argv[i + 1] : undefined
}

const file = process.argv[2]
const version = arg('version')
if (!file || file.startsWith('--') || !version) {
  console.error('usage: publish-release.ts <file> --version <semver> [--notes text] [--name file-name] [--dir folder] [--key secret-key] [--legacy]')
  process.exit(2)
}
try {
  const r = publishRelease(file, {
    version,
    notes: arg('notes') ?? null,
    name: arg('name'),
    dir: arg('dir'),
    key: arg('key'),
    legacy: process.argv.includes('--legacy'),
  })
  console.log(`published ${r.file} as ${r.version} (${r.pub_date})`)
} catch (e) {
  console.error(`publish-release: ${(e as Error).message}`)
  process.exit(1)
}
