// Build records of the version exchange: this web build and the native
// hosts' builds, in the wire-record form (`encode` to a typed object,
// `decode` from one).
import { SFSObject } from '../sfs/index'
import { putTextField as putText, readInt, readLong, readText as text, type WireRecord } from '../records/wire'

export class WebBuildInfo implements WireRecord {
  /** Build time, ISO 8601 in UTC. */
  timestamp = ''
  version = ''

  encode(): SFSObject {
    const o = new SFSObject()
    putText(o, 'timestamp', this.timestamp)
    putText(o, 'version', this.version)
    return o
  }

  decode(o: SFSObject): this {
    this.timestamp = text(o, 'timestamp')
    this.version = text(o, 'version')
    return this
  }
}

export class DesktopBuildInfo implements WireRecord {
  /** 1 Windows, 0 any other platform. */
  platformId = 0
  build = 0
  version = ''

  encode(): SFSObject {
    const o = new SFSObject()
    o.putInt('platformId', this.platformId)
    o.putLong('build', this.build)
    putText(o, 'version', this.version)
    return o
  }

  decode(o: SFSObject): this {
    this.platformId = readInt(o, 'platformId')
    this.build = readLong(o, 'build')
    this.version = text(o, 'version')
    return this
  }
}

export class AndroidBuildInfo implements WireRecord {
  /** Version code. */
  version = 0
  versionName = ''
  build = ''
  hash = ''
  name = ''
  url = ''
  sizeStr = ''

  encode(): SFSObject {
    const o = new SFSObject()
    o.putLong('version', this.version)
    putText(o, 'versionName', this.versionName)
    putText(o, 'build', this.build)
    putText(o, 'hash', this.hash)
    putText(o, 'name', this.name)
    putText(o, 'url', this.url)
    putText(o, 'sizeStr', this.sizeStr)
    return o
  }

  decode(o: SFSObject): this {
    this.version = readLong(o, 'version')
    this.versionName = text(o, 'versionName')
    this.build = text(o, 'build')
    this.hash = text(o, 'hash')
    this.name = text(o, 'name')
    this.url = text(o, 'url')
    this.sizeStr = text(o, 'sizeStr')
    return this
  }
}

/** The running web build, compiled in by the build (the same values as /version.json). */
export const WEB_BUILD: { readonly timestamp: string; readonly version: string } = {
  timestamp: typeof __BUILD_TIME__ === 'string' ? __BUILD_TIME__ : '',
  version: typeof __WEB_VERSION__ === 'string' ? __WEB_VERSION__ : '',
}
