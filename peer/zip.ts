// A small ZIP writer for web bundles: regular files only, each deflated (or
// stored when deflating does not help), names with "/" separators, no ZIP64.
import { crc32, deflateRawSync } from 'node:zlib'

export interface ZipFile {
  /** Relative path with "/" separators, e.g. "assets/app.js". */
  name: string
  data: Buffer
}

const MAX_32 = 0xffffffff

function u16(n: number): Buffer {
  const b = Buffer.alloc(2)
  b.writeUInt16LE(n)
  return b
}

function u32(n: number): Buffer {
  const b = Buffer.alloc(4)
  b.writeUInt32LE(n >>> 0)
  return b
}

/** The archive, entries in the order given. */
export function makeZip(files: ZipFile[]): Buffer {
  if (files.length > 0xffff) throw new Error('zip: too many files')
  const parts: Buffer[] = []
  const directory: Buffer[] = []
  let offset = 0
  for (const file of files) {
    const name = Buffer.from(file.name, 'utf8')
    if (file.data.length > MAX_32 || name.length > 0xffff) throw new Error(`zip: ${file.name} is too large`)
    const deflated = deflateRawSync(file.data, { level: 9 })
    const stored = deflated.length >= file.data.length
    const body = stored ? file.data : deflated
    const method = stored ? 0 : 8
    const crc = crc32(file.data)
    // General-purpose flag bit 11: the name is UTF-8.
    const common = Buffer.concat([
      u16(20), u16(0x0800), u16(method), u16(0), u16(0x21), // version, flags, method, time, date (1980-01-01)
      u32(crc), u32(body.length), u32(file.data.length), u16(name.length), u16(0),
    ])
    const local = Buffer.concat([u32(0x04034b50), common, name])
    directory.push(
      Buffer.concat([
        u32(0x02014b50), u16((3 << 8) | 20), common,
        u16(0), u16(0), u16(0), u32((0o100644 << 16) >>> 0), u32(offset), name,
      ]),
    )
    parts.push(local, body)
    offset += local.length + body.length
    if (offset > MAX_32) throw new Error('zip: archive is too large')
  }
  const cd = Buffer.concat(directory)
  const end = Buffer.concat([
    u32(0x06054b50), u16(0), u16(0), u16(files.length), u16(files.length), u32(cd.length), u32(offset), u16(0),
  ])
  return Buffer.concat([...parts, cd, end])
}
