// Pictures of what the demo car wash washed, drawn here and written as
// lossless WebP: a car in the item's colour for a number plate, a mat for a
// mat or carpet, a bicycle for a bike. Small flat drawings, enough for the
// dashboard's cards and the photo viewer to show what each wash was.
import { encodeLosslessWebp } from '../../../web/foundation/camera/webp'

export const WASH_PICTURE_WIDTH = 160
export const WASH_PICTURE_HEIGHT = 100

export type WashPictureKind = 'car' | 'mat' | 'bike'

type Rgb = readonly [number, number, number]

const BODY_COLOURS: readonly Rgb[] = [
  [200, 40, 40], [30, 90, 180], [240, 240, 235], [40, 40, 45], [150, 155, 160], [30, 130, 80], [230, 150, 30],
]
const NAMED: Readonly<Record<string, Rgb>> = { red: [190, 35, 40], blue: [35, 80, 170], green: [30, 130, 80], black: [40, 40, 45] }

/** What an item's name says it is: a bike, a mat or carpet, else a car. */
export function washPictureKind(name: string): WashPictureKind {
  if (/\b(bike|bicycle|cycle)\b/i.test(name)) return 'bike'
  if (/\b(mat|mats|carpet|rug)\b/i.test(name)) return 'mat'
  return 'car'
}

/** The item's colour: a colour its name gives, else one chosen by the name. */
function colourOf(name: string): Rgb {
  for (const [word, rgb] of Object.entries(NAMED)) if (new RegExp(`\\b${word}\\b`, 'i').test(name)) return rgb
  let h = 0
  for (const c of name) h = (h * 31 + c.charCodeAt(0)) >>> 0
  return BODY_COLOURS[h % BODY_COLOURS.length]
}

class Canvas {
  readonly px = new Uint8ClampedArray(WASH_PICTURE_WIDTH * WASH_PICTURE_HEIGHT * 4)

  /** Paints every pixel whose centre the shape holds. */
  fill(rgb: Rgb, holds: (x: number, y: number) => boolean): this {
    for (let y = 0; y < WASH_PICTURE_HEIGHT; y++) {
      for (let x = 0; x < WASH_PICTURE_WIDTH; x++) {
        if (!holds(x + 0.5, y + 0.5)) continue
        this.px.set([rgb[0], rgb[1], rgb[2], 255], (y * WASH_PICTURE_WIDTH + x) * 4)
      }
    }
    return this
  }

  rect(rgb: Rgb, x0: number, y0: number, x1: number, y1: number): this {
    return this.fill(rgb, (x, y) => x >= x0 && x < x1 && y >= y0 && y < y1)
  }

  circle(rgb: Rgb, cx: number, cy: number, r: number): this {
    return this.fill(rgb, (x, y) => (x - cx) ** 2 + (y - cy) ** 2 <= r * r)
  }

  ring(rgb: Rgb, cx: number, cy: number, r: number, width: number): this {
    return this.fill(rgb, (x, y) => Math.abs(Math.hypot(x - cx, y - cy) - r) <= width / 2)
  }

  line(rgb: Rgb, ax: number, ay: number, bx: number, by: number, width: number): this {
    const dx = bx - ax
    const dy = by - ay
    const len2 = dx * dx + dy * dy
    return this.fill(rgb, (x, y) => {
      const t = Math.max(0, Math.min(1, ((x - ax) * dx + (y - ay) * dy) / len2))
      return Math.hypot(x - (ax + t * dx), y - (ay + t * dy)) <= width / 2
    })
  }
}

const SKY: Rgb = [214, 230, 242]
const FLOOR: Rgb = [170, 172, 176]
const TYRE: Rgb = [30, 30, 32]
const HUB: Rgb = [190, 192, 196]
const GLASS: Rgb = [160, 205, 235]

function background(c: Canvas): void {
  c.rect(SKY, 0, 0, WASH_PICTURE_WIDTH, 76).rect(FLOOR, 0, 76, WASH_PICTURE_WIDTH, WASH_PICTURE_HEIGHT)
}

function car(c: Canvas, body: Rgb): void {
  // Cabin: a trapezoid over the body, its windows inset.
  c.fill(body, (x, y) => y >= 32 && y < 52 && x >= 48 - (y - 32) * 0.6 && x < 108 + (y - 32) * 0.6)
  c.fill(GLASS, (x, y) => y >= 36 && y < 50 && x >= 51 - (y - 36) * 0.6 && x < 76)
  c.fill(GLASS, (x, y) => y >= 36 && y < 50 && x >= 80 && x < 105 + (y - 36) * 0.6)
  // Body with rounded ends, a bumper line, lights.
  c.rect(body, 18, 50, 142, 72).circle(body, 20, 61, 11).circle(body, 140, 61, 11)
  c.rect([60, 60, 64], 14, 66, 146, 68)
  c.rect([250, 220, 90], 140, 54, 148, 59).rect([200, 30, 30], 12, 54, 18, 59)
  // Wheels.
  for (const cx of [46, 114]) c.circle(TYRE, cx, 74, 12).circle(HUB, cx, 74, 5)
}

function mat(c: Canvas, colour: Rgb): void {
  const edge: Rgb = [Math.round(colour[0] * 0.6), Math.round(colour[1] * 0.6), Math.round(colour[2] * 0.6)]
  c.fill(edge, (x, y) => y >= 30 && y < 88 && x >= 34 - (y - 30) * 0.25 && x < 126 + (y - 30) * 0.25)
  c.fill(colour, (x, y) => y >= 34 && y < 84 && x >= 39 - (y - 30) * 0.25 && x < 121 + (y - 30) * 0.25)
  // Ridges across the mat.
  for (let y = 40; y < 82; y += 8) c.rect(edge, 44, y, 116, y + 2)
}

function bike(c: Canvas, frame: Rgb): void {
  for (const cx of [45, 115]) c.ring(TYRE, cx, 68, 20, 4).circle(HUB, cx, 68, 3)
  c.line(frame, 45, 68, 75, 68, 4).line(frame, 75, 68, 100, 44, 4).line(frame, 62, 44, 100, 44, 4)
  c.line(frame, 45, 68, 62, 44, 4).line(frame, 62, 44, 75, 68, 4).line(frame, 100, 44, 115, 68, 4)
  c.line(frame, 58, 36, 68, 36, 5).line(frame, 62, 44, 62, 36, 3).line(frame, 100, 44, 97, 32, 3).line(frame, 92, 32, 104, 32, 4)
}

// A picture depends on nothing but the item's name, and every stand-in seeds
// the same items, so each is encoded once per process. Callers get their own
// copy: a copy costs a memcpy, an encoding costs milliseconds, and a caller
// that changed its bytes must not change another stand-in's picture.
const encoded = new Map<string, Uint8Array>()

/** The picture of a washed item, as lossless WebP bytes (a fresh copy each call). */
export function washPicture(name: string): Uint8Array {
  let bytes = encoded.get(name)
  if (!bytes) encoded.set(name, (bytes = drawWashPicture(name)))
  return bytes.slice()
}

/** Draws and encodes the picture afresh, for checking the kept copy against. */
export function drawWashPicture(name: string): Uint8Array {
  const c = new Canvas()
  background(c)
  const colour = colourOf(name)
  const kind = washPictureKind(name)
  if (kind === 'bike') bike(c, colour)
  else if (kind === 'mat') mat(c, colour)
  else car(c, colour)
  return encodeLosslessWebp(c.px, WASH_PICTURE_WIDTH, WASH_PICTURE_HEIGHT)
}
