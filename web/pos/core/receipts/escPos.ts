// Printer commands for ESC/POS receipt printers, collected as bytes.

const ESC = 27
const GS = 29
const LF = 10

const encoder = new TextEncoder()

/** A size factor of the printer: whole, 1 to 8. */
const factor = (n: number): number => (Number.isFinite(n) ? Math.min(8, Math.max(1, Math.trunc(n))) : 1)

export class EscPosBuilder {
  private bytes: number[] = []

  constructor() {
    this.clear()
  }

  /** Drops everything and starts again with the printer reset. */
  clear(): this {
    this.bytes = [ESC, 64]
    return this
  }

  text(s: string): this {
    for (const b of encoder.encode(s)) this.bytes.push(b)
    return this
  }

  feed(n = 1): this {
    for (let i = 0; i < n; i++) this.bytes.push(LF)
    return this
  }

  /** 0 left, 1 centre, 2 right. */
  align(n: 0 | 1 | 2): this {
    this.bytes.push(ESC, 97, n)
    return this
  }

  /** Character width and height factors, each 1 to 8 (a factor outside is brought inside). */
  size(width: number, height: number): this {
    this.bytes.push(GS, 33, (factor(width) - 1) * 16 + (factor(height) - 1))
    return this
  }

  bold(on = true): this {
    this.bytes.push(ESC, 69, on ? 1 : 0)
    return this
  }

  /** Full cut. */
  cut(): this {
    this.bytes.push(GS, 86, 0)
    return this
  }

  drawLine(character = '-', count = 48): this {
    return this.text(character.repeat(Math.max(0, count))).feed()
  }

  getBuffer(): Uint8Array {
    return Uint8Array.from(this.bytes)
  }
}
