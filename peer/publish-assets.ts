// Publishes a web build as the next web bundle of the stand-in's feed:
//   npx tsx peer/publish-assets.ts <web build dir> [--feed-dir D] [--host H] [--key K] [--label L]
// The feed folder defaults to build/local/app-assets, the host to the local
// profile's, the key to build/local/bundle-key.pem.
import { publishAssets } from './assets'

function arg(name: string): string | undefined {
  const i = process.argv.indexOf(`--${name}`)
  return i >= 0 ? process.argv[i + 1] : undefined
}

const webDir = process.argv[2]
if (!webDir || webDir.startsWith('--')) {
  console.error('usage: publish-assets <web build dir> [--feed-dir D] [--host H] [--key K] [--label L]')
  process.exit(2)
}

try {
  const published = publishAssets(webDir, {
    feedDir: arg('feed-dir'),
    host: arg('host'),
    key: arg('key'),
    label: arg('label'),
  })
  const m = published.manifest
  console.log(`published generation ${m.assetGeneration} (${m.label}): ${m.url} ${m.size} bytes sha256 ${m.sha256}`)
} catch (e) {
  console.error((e as Error).message)
  process.exit(1)
}
