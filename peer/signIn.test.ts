// Staff sign-in against the stand-in: PIN and password against hashed
// secrets, tokens bound to the user's business, sign-out, the attempt limit,
// and that no secret ever leaves the stand-in.
import { describe, expect, it } from 'vitest'
import { AUTH_REFUSED, BUSINESS_UNAVAILABLE, NOT_SIGNED_IN } from './handshake'
import { LOGIN_DISABLED, NO_COMPANY, PIN_TRIES_SLOWED, TOO_MANY_ATTEMPTS, WRONG_PASSWORD, WRONG_PIN } from './signIn'
import { AttemptLimiter, AttemptThrottle, SessionTable } from './sessions'
import { hashSecret, verifySecret } from './secrets'
import { peerPerTest, until, type Json } from './testing/testPeer'
import { MessageCode } from '../web/foundation/messageCodes'

const stand = peerPerTest()

const device = { dt: 0, dv: '9.14.5', os: 'Linux' }
const pin = (p: string) => ({ c: MessageCode.MESSAGE_LOGIN_PIN, pin: p, ...device })
const password = (u: string, p: string) => ({ c: MessageCode.MESSAGE_LOGIN, u, p, ...device })

describe('stand-in sign-in', () => {
  it.each([
    ['the admin PIN', pin('2580'), { uid: 1, bi: 0 }],
    ['the cashier PIN (bound to business 2)', pin('1470'), { uid: 3, bi: 2 }],
    ['the washer PIN (bound to business 7)', pin('4747'), { uid: 4, bi: 7 }],
    ['a user name and password', password('Otieno Manager', 'karibu-manager'), { uid: 2, bi: 0 }],
    ['a user name in other case with spaces around', password('  otieno manager ', 'karibu-manager'), { uid: 2, bi: 0 }],
  ])('signs in with %s and the token opens a session', async (_name, request, expected) => {
    const peer = await stand.start()
    const c = await stand.connect(peer.wsUrl('4500'))
    const r = await c.reply(request)
    expect(r).toMatchObject({ status: true, ...expected })
    expect(r.tk).toMatch(/^[A-Za-z0-9_-]{43}$/)
    expect(peer.sessions.verify(r.uid, r.tk, '4500')?.device).toEqual({ type: 0, version: '9.14.5', os: 'Linux' })
    // a fresh socket, as after the reload
    const next = await stand.connect(peer.wsUrl('4500'))
    expect((await next.reply({ c: MessageCode.MESSAGE_AUTH, uid: r.uid, tk: r.tk })).status).toBe(true)
    expect((await next.reply({ c: MessageCode.MESSAGE_INIT_ADMIN })).status).toBe(true)
  })

  it.each([
    ['a wrong PIN', pin('9999'), WRONG_PIN],
    ['a PIN with a leading zero', pin('0258'), WRONG_PIN],
    ['a PIN of three digits', pin('258'), WRONG_PIN],
    ['a PIN that is not digits', pin('25 8a'), WRONG_PIN],
    ['a wrong password', password('Wanjiku Admin', 'karibu-manager'), WRONG_PASSWORD],
    ['an unknown user', password('Nobody', 'karibu-admin'), WRONG_PASSWORD],
    ['an empty password', password('Wanjiku Admin', ''), WRONG_PASSWORD],
  ])('refuses %s with the service text and issues nothing', async (_name, request, text) => {
    const peer = await stand.start()
    const c = await stand.connect(peer.wsUrl('4500'))
    expect(await c.reply(request)).toMatchObject({ status: false, error: text })
    expect(peer.sessions.size).toBe(0)
  })

  it('refuses sign-in on a socket without the company code, and a user who may not sign in', async () => {
    const peer = await stand.start()
    const bare = await stand.connect(peer.wsUrl())
    expect(await bare.reply(pin('2580'))).toMatchObject({ status: false, error: NO_COMPANY })
    const other = await stand.connect(peer.wsUrl('4501'))
    expect(await other.reply(pin('2580'))).toMatchObject({ status: false, error: NO_COMPANY })

    const c = await stand.connect(peer.wsUrl('4500'))
    const ok = await c.reply(pin('3690'))
    peer.company.users.get(2)!.isLogin = false
    expect(await c.reply(pin('3690'))).toMatchObject({ status: false, error: LOGIN_DISABLED })
    // and a token issued before is no longer accepted
    expect(await c.reply({ c: MessageCode.MESSAGE_AUTH, uid: 2, tk: ok.tk })).toMatchObject({ status: false, error: AUTH_REFUSED })
  })

  it('after five failures from an address refuses even the right PIN or password from it', async () => {
    const peer = await stand.start()
    const c = await stand.connect(peer.wsUrl('4500'))
    for (let i = 0; i < 5; i++) expect((await c.reply(pin(String(1000 + i)))).error).toBe(WRONG_PIN)
    expect(await c.reply(pin('2580'))).toMatchObject({ status: false, error: TOO_MANY_ATTEMPTS })
    // a new socket from the same address gains nothing
    const again = await stand.connect(peer.wsUrl('4500'))
    expect((await again.reply(password('Wanjiku Admin', 'karibu-admin'))).error).toBe(TOO_MANY_ATTEMPTS)
    expect(peer.sessions.size).toBe(0)
    peer.signInLimiter.reset()
    expect((await again.reply(pin('2580'))).status).toBe(true)
  })

  it.each([
    ['PIN', pin('1111'), pin('2580')],
    ['password', password('Wanjiku Admin', 'wrong-guess'), password('Wanjiku Admin', 'karibu-admin')],
  ])('does not count a %s sign-in that succeeds as a failure', async (_name, wrong, right) => {
    const peer = await stand.start()
    const c = await stand.connect(peer.wsUrl('4500'))
    for (let i = 0; i < 4; i++) expect((await c.reply(wrong)).status).toBe(false)
    for (let i = 0; i < 3; i++) expect((await c.reply(right)).status, `right ${i + 1}`).toBe(true)
    expect((await c.reply(wrong)).status).toBe(false)
    expect(await c.reply(right)).toMatchObject({ status: false, error: TOO_MANY_ATTEMPTS })
  })

  it('keeps at most 64 characters of how the device describes itself', async () => {
    const peer = await stand.start()
    const c = await stand.connect(peer.wsUrl('4500'))
    const r = await c.reply({ ...pin('2580'), dt: 2, dv: '9'.repeat(70), os: 'L'.repeat(65) })
    expect(peer.sessions.verify(r.uid, r.tk, '4500')?.device).toEqual({ type: 2, version: '9'.repeat(64), os: 'L'.repeat(64) })
  })

  it('after five wrong passwords for a user name refuses that name from every address, in any spelling', async () => {
    const peer = await stand.start()
    const url = peer.wsUrl('4500')
    // Spread over three addresses, so that no address reaches its own limit.
    const tries = [['127.0.0.2', 'Wanjiku Admin'], ['127.0.0.2', 'wanjiku admin'], ['127.0.0.3', ' WANJIKU ADMIN '], ['127.0.0.3', 'Wanjiku Admin'], ['127.0.0.4', 'Wanjiku Admin']]
    for (const [address, name] of tries) {
      const c = await stand.connect(url, address)
      expect((await c.reply(password(name, 'wrong-guess'))).error).toBe(WRONG_PASSWORD)
    }
    const fresh = await stand.connect(url, '127.0.0.5')
    expect(await fresh.reply(password('Wanjiku Admin', 'karibu-admin'))).toMatchObject({ status: false, error: TOO_MANY_ATTEMPTS })
    // the addresses are not locked: another user still signs in from one that guessed
    const guesser = await stand.connect(url, '127.0.0.4')
    expect(await guesser.reply(password('Otieno Manager', 'karibu-manager'))).toMatchObject({ status: true, uid: 2 })
    expect(await guesser.reply(pin('2580'))).toMatchObject({ status: true, uid: 1 })
    expect(await fresh.reply(password('wanjiku admin', 'karibu-admin'))).toMatchObject({ status: false, error: TOO_MANY_ATTEMPTS })
  })

  it('sign-out ends the session on every socket and needs a session', async () => {
    const peer = await stand.start()
    const c = await stand.connect(peer.wsUrl('4500'))
    expect(await c.reply({ c: MessageCode.MESSAGE_LOGOUT })).toMatchObject({ status: false, error: NOT_SIGNED_IN })
    const { tk } = await c.reply(pin('2580'))
    const a = await stand.connect(peer.wsUrl('4500'))
    const b = await stand.connect(peer.wsUrl('4500'))
    for (const s of [a, b]) expect((await s.reply({ c: MessageCode.MESSAGE_AUTH, uid: 1, tk })).status).toBe(true)
    expect((await a.reply({ c: MessageCode.MESSAGE_LOGOUT })).status).toBe(true)
    expect(await b.reply({ c: MessageCode.MESSAGE_INIT_ADMIN, b: 1 })).toMatchObject({ status: false, error: NOT_SIGNED_IN })
    expect(await b.reply({ c: MessageCode.MESSAGE_AUTH, uid: 1, tk })).toMatchObject({ status: false, error: AUTH_REFUSED })
  })

  it('binds a session to the user’s business: every other business is refused', async () => {
    const peer = await stand.start()
    const c = await stand.connect(peer.wsUrl('4500'))
    const { tk } = await c.reply(pin('4747'))
    const s = await stand.connect(peer.wsUrl('4500'))
    await s.reply({ c: MessageCode.MESSAGE_AUTH, uid: 4, tk })
    const sys = await s.reply({ c: MessageCode.MESSAGE_INIT_ADMIN, b: 0 })
    // the payments business is listed for the car wash's own methods alone (peer/boundReach.test.ts)
    expect(sys.businesses.map((b: Json) => b.id)).toEqual([0, 1, 7])
    expect((await s.reply({ c: MessageCode.MESSAGE_INIT_ADMIN, b: 7 })).status).toBe(true)
    for (const b of [1, 2, 8]) {
      if (b !== 1) expect(await s.reply({ c: MessageCode.MESSAGE_INIT_ADMIN, b })).toMatchObject({ status: false, error: BUSINESS_UNAVAILABLE })
      const crud = await s.reply({ c: MessageCode.MESSAGE_STORE_CRUD_REQUEST, b, command: 2, key: 'categories', item: { id: 0, name: 'x' } })
      expect(crud).toMatchObject({ status: false, error: BUSINESS_UNAVAILABLE })
    }
    // a token of an unbound user issued with a binding keeps that binding
    const bound = peer.sessions.issue(1, '4500', 2)
    const t = await stand.connect(peer.wsUrl('4500'))
    await t.reply({ c: MessageCode.MESSAGE_AUTH, uid: 1, tk: bound })
    expect((await t.reply({ c: MessageCode.MESSAGE_INIT_ADMIN, b: 3 })).error).toBe(BUSINESS_UNAVAILABLE)
  })

  it('never sends a PIN, password or hash to any client', async () => {
    const peer = await stand.start()
    const c = await stand.connect(peer.wsUrl('4500'))
    const { tk } = await c.reply(pin('2580'))
    await c.reply({ c: MessageCode.MESSAGE_AUTH, uid: 1, tk })
    for (let b = 0; b <= 9; b++) await c.reply({ c: MessageCode.MESSAGE_INIT_ADMIN, b })
    // The areas' seeds hold numbers and texts with a PIN's digits by chance
    // (an amount of 22580, a ticket 3690), so PINs are looked for where they
    // could leak: as a whole text value anywhere, and as any value of a secret field.
    const texts: string[] = []
    const keys: string[] = []
    const secretValues: unknown[] = []
    const walk = (v: unknown): void => {
      if (typeof v === 'string') texts.push(v)
      else if (v !== null && typeof v === 'object') {
        for (const [k, x] of Object.entries(v)) {
          keys.push(k)
          if (['pin', 'pin2', 'password', 'uPin', 'oldPin', 'newPin', 'account4'].includes(k) && typeof x !== 'object') secretValues.push(x)
          walk(x)
        }
      }
    }
    for (const t of c.texts) walk(JSON.parse(t))
    for (const secret of ['karibu', 'scrypt$']) expect([...keys, ...texts].join('\n'), secret).not.toContain(secret)
    for (const secret of ['2580', '3690', '1470', '4747']) expect(texts, secret).not.toContain(secret)
    expect(secretValues.length).toBeGreaterThan(0)
    expect(secretValues.filter((v) => v !== '' && v !== 0)).toEqual([])
    const system = c.texts.map((t) => JSON.parse(t)).find((m) => m.c === MessageCode.MESSAGE_STORE_SYNC && m.b === 0)
    const users = system.updates.find((u: Json) => u.k === 'allUsers').p
    expect(Object.values<Json>(users).map((u) => [u.pin, u.password])).toEqual([[0, ''], [0, ''], [0, ''], [0, '']])
  })
})

describe('stand-in sign-in under attack', () => {
  it('counts guesses sent at once on many sockets before checking them: the right PIN after them is refused', async () => {
    let open!: () => void
    const gate = new Promise<void>((resolve) => (open = resolve))
    const checked = new Set<string>()
    // Every hash check waits for the gate, so all the guesses are in flight together.
    const peer = await stand.start({
      verifySecret: async (secret, stored) => {
        checked.add(secret)
        await gate
        return verifySecret(secret, stored)
      },
    })
    const guessers = await Promise.all(Array.from({ length: 60 }, () => stand.connect(peer.wsUrl('4500'))))
    const owner = await stand.connect(peer.wsUrl('4500'))
    const guesses = guessers.map((c, i) => c.reply(pin(String(1000 + i))))
    // Each guess has reached the stand-in: its hash check started, or it was refused at once.
    await until(() => checked.size + guessers.filter((c) => c.got.length > 0).length === 60, 15_000)
    const right = owner.reply(pin('2580'))
    open()
    expect(await right).toMatchObject({ status: false, error: TOO_MANY_ATTEMPTS })
    const errors = (await Promise.all(guesses)).map((r) => r.error)
    expect(errors.filter((e) => e === WRONG_PIN)).toHaveLength(5)
    expect(errors.filter((e) => e === TOO_MANY_ATTEMPTS)).toHaveLength(55)
    expect(peer.sessions.size).toBe(0)
  })

  it('slows wrong PINs of the company tried from address after address, without ever locking it', async () => {
    let now = new Date(2026, 0, 5, 9, 0, 0).getTime()
    const peer = await stand.start({ now: () => now })
    const url = peer.wsUrl('4500')
    // Ten wrong PINs from two addresses: each address is locked, the company has used its free tries.
    for (const address of ['127.0.0.2', '127.0.0.3']) {
      const c = await stand.connect(url, address)
      for (let i = 0; i < 5; i++) expect((await c.reply(pin(String(5000 + i)))).error).toBe(WRONG_PIN)
    }
    const fresh = await stand.connect(url, '127.0.0.4')
    expect(await fresh.reply(pin('2580'))).toMatchObject({ status: false, error: PIN_TRIES_SLOWED })
    now += 1000
    expect((await fresh.reply(pin('5999'))).error).toBe(WRONG_PIN)
    // each further failure doubles the wait
    now += 1999
    expect((await fresh.reply(pin('2580'))).error).toBe(PIN_TRIES_SLOWED)
    now += 1
    expect(await fresh.reply(pin('2580'))).toMatchObject({ status: true, uid: 1 })
  })

  it.each([
    ['an unknown user name', password('Nobody', 'karibu-admin')],
    ['an unknown user name without a password', password('Nobody', '')],
    ['a known user name with a wrong password', password('Wanjiku Admin', 'karibu-manager')],
    ['a known user name without a password', password('Wanjiku Admin', '')],
  ])('checks one hash of the same cost for %s', async (_name, request) => {
    const checks: string[] = []
    const peer = await stand.start({
      verifySecret: (secret, stored) => {
        checks.push(stored)
        return verifySecret(secret, stored)
      },
    })
    const c = await stand.connect(peer.wsUrl('4500'))
    expect(await c.reply(request)).toMatchObject({ status: false, error: WRONG_PASSWORD })
    expect(checks).toHaveLength(1)
    expect(checks[0]).toMatch(/^scrypt\$16384\$8\$1\$[A-Za-z0-9+/]{22}==\$[A-Za-z0-9+/]{43}=$/)
  })
})

describe('secrets, sessions and the attempt limit', () => {
  it('hashes with a fresh salt and verifies only the same secret', async () => {
    const a = await hashSecret('2580')
    const b = await hashSecret('2580')
    expect(a).not.toBe(b)
    expect(a).not.toContain('2580')
    expect(await verifySecret('2580', a)).toBe(true)
    expect(await verifySecret('2581', a)).toBe(false)
    for (const bad of ['', 'scrypt$1$2$3', a.replace('scrypt', 'md5'), a.replace('$16384$', '$99999999$')]) {
      expect(await verifySecret('2580', bad)).toBe(false)
    }
  })

  it('expires tokens after their age and forgets failures after the window', () => {
    let now = 1_000_000
    const table = new SessionTable({ now: () => now, maxAgeMs: 1000 })
    const tk = table.issue(1, '4500')
    expect(table.verify(1, tk, '4500')).not.toBeNull()
    expect(table.verify(1, tk, '4501')).toBeNull()
    now += 1001
    expect(table.verify(1, tk, '4500')).toBeNull()

    const limiter = new AttemptLimiter(2, 1000, () => now)
    limiter.fail('a')
    now += 600
    limiter.fail('a')
    expect(limiter.blocked('a')).toBe(true)
    expect(limiter.blocked('b')).toBe(false)
    now += 500 // the first failure has left the window
    expect(limiter.blocked('a')).toBe(false)
  })

  it('releases a held attempt that succeeded, and slows a throttled key more with each failure', () => {
    let now = 1_000_000
    const limiter = new AttemptLimiter(2, 1000, () => now)
    const first = limiter.hold('a')
    limiter.hold('a')
    expect(limiter.blocked('a')).toBe(true)
    first.release()
    expect(limiter.blocked('a')).toBe(false)

    const throttle = new AttemptThrottle(2, 100, 250, 10_000, () => now)
    const waits: number[] = []
    for (let i = 0; i < 5; i++) {
      throttle.fail('c')
      waits.push(throttle.waitMs('c'))
    }
    expect(waits).toEqual([0, 100, 200, 250, 250])
    now += 250
    expect(throttle.blocked('c')).toBe(false)

    // A failure leaves the window when the window has passed, to the millisecond.
    const edge = new AttemptThrottle(1, 100, 10_000, 1000, () => now)
    edge.fail('k')
    now += 900
    edge.fail('k')
    now += 99
    expect(edge.waitMs('k')).toBe(101) // both count: 200 after the latest
    now += 1
    expect(edge.waitMs('k')).toBe(0) // the first has left: 100 after the latest
  })
})
