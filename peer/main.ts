// Runs the stand-in service: npx tsx peer/main.ts [--host 127.0.0.1] [--port N] [--feed-dir D] [--releases-dir D] [--control stdin]
// The port defaults to the local profile's (build/local/port); 0 picks a free one.
// The web-bundle feed is served from --feed-dir (build/local/app-assets by default), the
// shell's release feed from --releases-dir (build/local/releases by default).
// With --control stdin, each input line is a control command (announcements.ts,
// "portal-push <account id>" of the customer portal, "controller-printing
// on|off" and "sms-replies hold|release <n>|go" of the point of sale, and
// "transcription <text>" of the system business),
// for tests that run the stand-in as a process of its own.
import { startPeer } from './server'
import { localPort } from './tls'
import { installReleaseFeed, seedRelease } from './releases'
import { installAssetFeed } from './assets'
import { runControlLine } from './announcements'
import { runPortalControl } from './areas/portal/index'
import { runPosControl } from './areas/pos/index'
import { adminOf, runAdminControl } from './areas/admin/index'
import { createInterface } from 'node:readline'

function arg(name: string): string | undefined {
  const i = process.argv.indexOf(`--${name}`)
  return i >= 0 ? process.argv[i + 1] : undefined
}

const host = arg('host') ?? '127.0.0.1'
const portText = arg('port')
const port = portText === undefined ? localPort() : Number(portText)
if (!Number.isInteger(port) || port < 0 || port > 65535) {
  console.error(`peer: invalid port: ${portText}`)
  process.exit(2)
}

const peer = await startPeer({ host, port, log: (line) => console.log(`peer: ${line}`) })
const releasesDir = arg('releases-dir')
installReleaseFeed(peer.routes, { baseUrl: peer.url, dir: releasesDir })
installAssetFeed(peer.routes, arg('feed-dir'))
// The app updates page reports the feed that is served.
const admin = adminOf(peer.company)
if (admin && arg('feed-dir') !== undefined) admin.updates.assetDir = arg('feed-dir')!
try {
  seedRelease('1.0.4', releasesDir)
} catch (e) {
  console.error(`peer: no first release published: ${(e as Error).message}`)
}
console.log(`peer listening on ${peer.url} (sockets ${peer.wsUrl('<code>')}, ${peer.wsUrl()})`)
console.log(`peer: demo company ${peer.company.code}; staff PINs 2580 (super user), 3690 (manager), 1470 (cashier, business 2), 4747 (car wash, business 7)`)

if (arg('control') === 'stdin') {
  createInterface({ input: process.stdin }).on('line', (line) => {
    if (line.trim() === '') return
    try {
      console.log(`peer: ${runPortalControl(peer.company, line) ?? runPosControl(peer.company, line) ?? runAdminControl(peer.company, line) ?? runControlLine(peer.messages, line)}`)
    } catch (e) {
      console.log(`peer: control refused: ${(e as Error).message}`)
    }
  })
}

for (const signal of ['SIGINT', 'SIGTERM'] as const) {
  process.once(signal, () => {
    void peer.close().then(() => process.exit(0))
  })
}
