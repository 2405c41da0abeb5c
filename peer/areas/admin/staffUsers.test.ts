// Staff users through the stand-in: who may save them, what is refused, that
// no reply or push carries a secret, that a new PIN signs in, that a login
// turned off ends the user's sessions, and that a PIN another user has is
// counted like a failed sign-in, so that it cannot be found by trying.
import { describe, expect, it } from 'vitest'
import { MessageCode } from '../../../web/foundation/messageCodes'
import { pinError } from '../../../web/foundation/auth/pinRules'
import { peerPerTest, until, type Json, type PeerClient } from '../../testing/testPeer'
import { PIN_TRIES_SLOWED, TOO_MANY_ATTEMPTS } from '../../signIn'
import {
  BAD_LEVEL,
  LEVEL_ABOVE_OWN,
  MAY_NOT_MANAGE_USERS,
  NAME_REQUIRED,
  NAME_TAKEN,
  NO_SUCH_PERMISSION,
  NO_SUCH_USER,
  PASSWORD_REQUIRED,
  PERMISSION_OUT_OF_REACH,
  PIN_ERROR,
  PIN_TAKEN,
  USER_ABOVE_OWN,
  grantedIds,
  validPin,
} from './index'

const stand = peerPerTest()

async function session(uid: number, boundTo = 0, address?: string): Promise<PeerClient> {
  const c = await stand.connect(stand.peer.wsUrl('4500'), address)
  const auth = await c.reply({ c: MessageCode.MESSAGE_AUTH, uid, tk: stand.peer.sessions.issue(uid, '4500', boundTo) })
  expect(auth.status).toBe(true)
  return c
}

const user = (fields: Json): Json => ({ id: 0, level: 3, pin: 0, isLogin: true, username: 'Njeri Clerk', password: 'njeri-pass', phone: '+254711000111', created: '', ...fields })
const save = (c: PeerClient, fields: Json, permissions: number[] = []) => c.reply({ c: MessageCode.MESSAGE_ADMIN_CREATE_UPDATE_USER, b: 0, user: user(fields), permissions })

/** Every value under a "pin" or "password" key in the frames, when it is not its empty default. */
function secretsIn(frames: Json[]): unknown[] {
  const found: unknown[] = []
  const walk = (v: unknown) => {
    if (Array.isArray(v)) v.forEach(walk)
    else if (v && typeof v === 'object') {
      for (const [k, x] of Object.entries(v)) {
        if ((k === 'pin' && x !== 0) || (k === 'password' && x !== '')) found.push(x)
        walk(x)
      }
    }
  }
  walk(frames)
  return found
}

describe('saving staff users in the stand-in', () => {
  it('refuses callers without the right, bad forms, taken names and PINs, and unknown records', async () => {
    await stand.start()
    const manager = await session(2)
    const cashier = await session(3, 2)
    for (const c of [manager, cashier]) expect(await save(c, {})).toMatchObject({ status: false, error: MAY_NOT_MANAGE_USERS })

    const admin = await session(1)
    const cases: [string, Json, number[], string][] = [
      ['level 0', { level: 0 }, [], BAD_LEVEL],
      ['level 4', { level: 4 }, [], BAD_LEVEL],
      ['no name', { username: '  ' }, [], NAME_REQUIRED],
      ['no password for a new user', { password: '' }, [], PASSWORD_REQUIRED],
      ['a taken name, other case', { username: 'otieno MANAGER' }, [], NAME_TAKEN],
      ['a PIN of three digits', { pin: 123 }, [], PIN_ERROR],
      ['a PIN of seven digits', { pin: 1234567 }, [], PIN_ERROR],
      ["the manager's PIN", { pin: 3690 }, [], PIN_TAKEN],
      ['an unknown permission', {}, [3, 999], NO_SUCH_PERMISSION],
      ['an unknown user', { id: 99 }, [], NO_SUCH_USER],
    ]
    for (const [what, fields, permissions, error] of cases) {
      expect(await save(admin, fields, permissions), what).toMatchObject({ status: false, error })
    }
    expect(stand.peer.company.users.size).toBe(4)
  })

  it('keeps a manager who may manage users below their own level and their own businesses', async () => {
    await stand.start()
    const admin = await session(1)
    // the manager gets the right, and is then bound to the shop
    expect(await save(admin, { id: 2, level: 2, username: 'Otieno Manager', password: '' }, [...grantedIds(stand.peer.company, 2), 20])).toMatchObject({ status: true })
    const manager = await session(2)
    expect(await save(manager, { level: 1 })).toMatchObject({ status: false, error: LEVEL_ABOVE_OWN })
    expect(await save(manager, { id: 1, level: 2, username: 'Wanjiku Admin', password: '' })).toMatchObject({ status: false, error: USER_ABOVE_OWN })
    stand.peer.company.users.get(2)!.businessId = 2
    const bound = await session(2, 2)
    // rentals' module permission (business 3) is out of a shop manager's reach
    expect(await save(bound, { level: 3 }, [4])).toMatchObject({ status: false, error: PERMISSION_OUT_OF_REACH })
  })

  it('creates a user whose PIN signs in, pushing the lists without secrets before the reply', async () => {
    await stand.start()
    const admin = await session(1)
    const watcher = await session(1)
    const frames = await admin.request({ c: MessageCode.MESSAGE_ADMIN_CREATE_UPDATE_USER, b: 0, user: user({ pin: 4321 }), permissions: [3, 21] })
    const reply = frames.at(-1)!
    expect(reply).toMatchObject({ status: true, id: 5 })
    const push = frames.find((f) => f.c === MessageCode.MESSAGE_STORE_SYNC)!
    expect(push.updates.map((u: Json) => u.k)).toEqual(['allUsers', 'allUsersPermissions'])
    expect(push.updates[0].p['5']).toMatchObject({ username: 'Njeri Clerk', level: 3, pin: 0, password: '', isLogin: true })
    expect(Object.keys(push.updates[1].p['5']).sort()).toEqual(['21', '3'])
    await until(() => watcher.got.some((f) => f.c === MessageCode.MESSAGE_STORE_SYNC))
    expect(secretsIn([...admin.got, ...watcher.got])).toEqual([])

    const device = await stand.connect(stand.peer.wsUrl('4500'))
    const signIn = await device.reply({ c: MessageCode.MESSAGE_LOGIN_PIN, pin: '4321' })
    expect(signIn).toMatchObject({ status: true, uid: 5 })
    expect(secretsIn(device.got)).toEqual([])

    // an edit with a blank PIN and password keeps both
    const kept = stand.peer.company.users.get(5)!
    const [pinHash, passwordHash] = [kept.pinHash, kept.passwordHash]
    expect(await save(admin, { id: 5, username: 'Njeri Clerk', password: '', phone: '+254711000222' }, [3])).toMatchObject({ status: true })
    expect(stand.peer.company.users.get(5)).toMatchObject({ pinHash, passwordHash, phone: '+254711000222' })
    expect([...grantedIds(stand.peer.company, 5)]).toEqual([3])
  })

  it("turns a login off: the user's sessions end and its token no longer works", async () => {
    await stand.start()
    const admin = await session(1)
    const token = stand.peer.sessions.issue(3, '4500', 2)
    const cashier = await stand.connect(stand.peer.wsUrl('4500'))
    expect((await cashier.reply({ c: MessageCode.MESSAGE_AUTH, uid: 3, tk: token })).status).toBe(true)
    const { pinHash } = stand.peer.company.users.get(3)!
    expect(await save(admin, { id: 3, level: 3, username: 'Akinyi Cashier', password: '', isLogin: false }, [3, 21])).toMatchObject({ status: true })
    expect(stand.peer.sessions.liveSessions().map((e) => e.session.uid)).toEqual([1])
    expect(stand.peer.company.users.get(3)).toMatchObject({ isLogin: false, pinHash })
    const again = await stand.connect(stand.peer.wsUrl('4500'))
    expect((await again.reply({ c: MessageCode.MESSAGE_AUTH, uid: 3, tk: token })).status).toBe(false)
  })
})

describe('a PIN another user has, answered to whoever saves a user', () => {
  const start = new Date(2026, 0, 5, 9, 0, 0).getTime()
  const clerk = { id: 5, username: 'Njeri Clerk', password: '' }
  const pinOf = (pin: number) => ({ ...clerk, pin })

  /** A stand-in on a fake clock with the manager given the right to manage users, and a clerk (user 5) for them to edit. */
  async function managerWithRight(clock: { now: number }): Promise<PeerClient> {
    await stand.start({ now: () => clock.now })
    const admin = await session(1)
    expect(await save(admin, { id: 2, level: 2, username: 'Otieno Manager', password: '' }, [...grantedIds(stand.peer.company, 2), 20])).toMatchObject({ status: true })
    expect(await save(admin, {})).toMatchObject({ status: true, id: 5 })
    return session(2)
  }

  it('counts as a failed PIN of the caller and their address: the sixth is refused unchecked until the window has passed', async () => {
    const clock = { now: start }
    const manager = await managerWithRight(clock)
    // Free PINs are saved and not counted; each taken one is.
    const tries: [number, string | null][] = [
      [2580, PIN_TAKEN], [8001, null], [1470, PIN_TAKEN], [8002, null], [4747, PIN_TAKEN], [3690, PIN_TAKEN], [2580, PIN_TAKEN],
    ]
    for (const [pin, error] of tries) {
      expect(await save(manager, pinOf(pin)), String(pin)).toMatchObject(error ? { status: false, error } : { status: true })
    }
    const kept = stand.peer.company.users.get(5)!.pinHash
    // The sixth: a PIN that would be taken and a free one alike get the limit's text, and nothing is kept.
    for (const pin of [2580, 8003]) expect(await save(manager, pinOf(pin)), String(pin)).toMatchObject({ status: false, error: TOO_MANY_ATTEMPTS })
    expect(stand.peer.company.users.get(5)!.pinHash).toBe(kept)
    // The same limits as sign-in: the caller from another address, and sign-in from the caller's address.
    const elsewhere = await session(2, 0, '127.0.0.2')
    expect(await save(elsewhere, pinOf(8003))).toMatchObject({ status: false, error: TOO_MANY_ATTEMPTS })
    const device = await stand.connect(stand.peer.wsUrl('4500'))
    expect(await device.reply({ c: MessageCode.MESSAGE_LOGIN_PIN, pin: '2580' })).toMatchObject({ status: false, error: TOO_MANY_ATTEMPTS })
    // A save that types no PIN tries none.
    expect(await save(manager, { ...clerk, phone: '+254711000999' })).toMatchObject({ status: true })

    clock.now += 15 * 60 * 1000
    expect(await save(manager, pinOf(2580))).toMatchObject({ status: false, error: PIN_TAKEN })
    expect(await save(manager, pinOf(8003))).toMatchObject({ status: true })
  })

  it("never tells the super user's PIN to a loop over candidates once the caller is limited", async () => {
    const clock = { now: start }
    const manager = await managerWithRight(clock)
    // Five PINs the manager knows to be taken: their own, and the cashier's they found.
    for (const pin of [3690, 3690, 1470, 3690, 1470]) expect(await save(manager, pinOf(pin))).toMatchObject({ status: false, error: PIN_TAKEN })
    const answers = new Set<string>()
    for (let pin = 2500; pin <= 2699; pin++) {
      const r = await save(manager, pinOf(pin))
      answers.add(r.status ? 'saved' : r.error)
      clock.now += 100
    }
    expect([...answers]).toEqual([TOO_MANY_ATTEMPTS])
    expect(stand.peer.sessions.liveSessions().map((e) => e.session.uid).sort()).toEqual([1, 2])
  })

  it("never tells the super user's PIN to a patient loop from a fresh start: every PIN checked is slowed for the company", async () => {
    const clock = { now: start }
    const manager = await managerWithRight(clock)
    // Trying upwards from 2500, waiting out each slowdown, for a quarter of an hour.
    const end = clock.now + 15 * 60 * 1000
    const checked: number[] = []
    let pin = 2500
    while (clock.now < end) {
      const r = await save(manager, pinOf(pin))
      expect(r.error, String(pin)).not.toBe(PIN_TAKEN)
      if (r.error === PIN_TRIES_SLOWED) clock.now += 5_000
      else {
        expect(r.status, String(pin)).toBe(true)
        checked.push(pin++)
        clock.now += 200
      }
    }
    // At 0.2 s a try that would have been 4,500 PINs; slowed, it is a few dozen and 2580 is still far.
    expect(checked.length).toBeGreaterThan(10)
    expect(checked.length).toBeLessThan(40)
  }, 120_000)
})

describe('the PIN the service keeps', () => {
  it.each([
    [999, false],
    [1000, true],
    [999_999, true],
    [1_000_000, false],
    [4321, true],
    [-1234, false],
    [1234.5, false],
    [Number.NaN, false],
  ])('%d is %s', (pin, kept) => {
    expect(validPin(pin)).toBe(kept)
    // the sign-in keypad sends the same PINs
    expect(pinError(String(pin)) === null).toBe(kept)
  })
})
