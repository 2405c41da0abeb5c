// The pairing command as a shell reads it back (a real /bin/sh), the address
// a controller dials, and the lines shown of controllers.
import { execFileSync } from 'node:child_process'
import { chmodSync, mkdtempSync, rmSync, writeFileSync } from 'node:fs'
import { tmpdir } from 'node:os'
import { join } from 'node:path'
import { afterAll, beforeAll, describe, expect, it } from 'vitest'
import { agentUrl, controllerLine, expiryText, pairingCommand, printerKind, shellQuote } from './controllerPairing'

// A stand-in agent on the PATH that writes back each argument it got.
let bin = ''
beforeAll(() => {
  bin = mkdtempSync(join(tmpdir(), 'agent-'))
  writeFileSync(join(bin, 'velto-agent'), `#!/bin/sh\nfor a in "$@"; do printf '%s\\0' "$a"; done\n`)
  chmodSync(join(bin, 'velto-agent'), 0o755)
})
afterAll(() => rmSync(bin, { recursive: true, force: true }))

/** The arguments /bin/sh passes to the agent when the command is pasted. */
function argumentsOf(command: string): string[] {
  const out = execFileSync('/bin/sh', ['-c', command], { encoding: 'utf8', env: { PATH: `${bin}:/usr/bin:/bin` } })
  return out.split('\0').slice(0, -1)
}

describe('the pairing command', () => {
  it.each([
    ['a plain name', 'Counter 1'],
    ['a single quote', "Mama's till"],
    ['a double quote', 'The "big" till'],
    ['a dollar sign', 'Till $HOME $(id)'],
    ['an exclamation mark', 'Till!1 !!'],
    ['a backquote', 'Till `reboot`'],
    ['spaces at the ends and between', '  two   spaces  '],
    ['all of them and a backslash', `'"$!\`\\ ;|&<>*?~#`],
    ['a quote alone', "'"],
  ])('reads back %s as typed', (_, name) => {
    const url = 'wss://api.tillro.africa/4500/agent'
    const command = pairingCommand(url, 'K7Q2-9', name)
    expect(command.startsWith('velto-agent ')).toBe(true)
    expect(argumentsOf(command)).toEqual(['pair', '--server', url, '--code', 'K7Q2-9', '--name', name])
  })

  it('quotes every argument, a quote inside written as close, escaped quote, reopen', () => {
    expect(shellQuote("it's")).toBe(`'it'\\''s'`)
    expect(pairingCommand('wss://h/agent', 'AB12', 'Counter 1')).toBe(`velto-agent 'pair' '--server' 'wss://h/agent' '--code' 'AB12' '--name' 'Counter 1'`)
  })

  it('carries a code and an address with shell characters unharmed', () => {
    const url = 'wss://h:8443/4500/agent?x=$y&z=`w`'
    expect(argumentsOf(pairingCommand(url, "a'b$c", 'n'))).toEqual(['pair', '--server', url, '--code', "a'b$c", '--name', 'n'])
  })
})

describe('the agent address', () => {
  it.each([
    ['with a business code', 'api.tillro.africa', '4500', 'wss://api.tillro.africa/4500/agent'],
    ['without one', 'api.tillro.africa', '', 'wss://api.tillro.africa/agent'],
    ['with a code that is not four digits', 'api.tillro.africa', '45001', 'wss://api.tillro.africa/agent'],
    ['with a port on the host', '127.0.0.1:47443', '4500', 'wss://127.0.0.1:47443/4500/agent'],
    ['with a host built with its own scheme and slash', 'ws://127.0.0.1:47443/', '4500', 'wss://127.0.0.1:47443/4500/agent'],
    ['with a secure scheme', 'wss://api.tillro.africa', '', 'wss://api.tillro.africa/agent'],
  ])('%s', (_, host, code, url) => {
    expect(agentUrl(host, code)).toBe(url)
  })
})

describe('controller lines', () => {
  it.each([
    ['a local time', '2026-12-17 14:50:00', '2026-12-17 14:50'],
    ['none given', '', 'in 15 minutes'],
    ['an unreadable text, as received', 'soon-ish', 'soon-ish'],
  ])('the expiry with %s', (_, expires, text) => {
    expect(expiryText(expires)).toBe(text)
  })

  it.each([
    [{ platform: 'linux', version: '1.4.2', lastSeen: '2026-12-17 09:05:07' }, 'linux · v1.4.2 · last seen 2026-12-17 09:05'],
    [{ platform: '', version: '', lastSeen: '' }, 'unknown platform · v? · last seen never'],
  ])('the status line of %o', (d, line) => {
    expect(controllerLine(d)).toBe(line)
  })

  it('names a printer without a type "printer"', () => {
    expect([printerKind({ type: '' }), printerKind({ type: 'usb' })]).toEqual(['· printer', '· usb'])
  })
})
