// The foundation's own wire records: staff users, permissions and their
// grants, SMS templates, and the business descriptor of the initialisation
// reply.
import { SFSObject } from '../sfs/index'
import { putTextField, readBool, readInt, readLong, readText, type WireRecord } from './wire'

/** Staff user levels: 1 and 2 count as administrators. */
export const StaffLevel = { SUPER_USER: 1, MANAGER: 2, REGULAR: 3 } as const

export class StaffUser implements WireRecord {
  id = 0
  level = 0
  pin = 0
  isLogin = false
  username = ''
  password = ''
  phone = ''
  created = ''

  get isAdministrator(): boolean {
    return this.level === StaffLevel.SUPER_USER || this.level === StaffLevel.MANAGER
  }

  encode(): SFSObject {
    const o = new SFSObject()
    o.putLong('id', this.id)
    o.putInt('level', this.level)
    o.putInt('pin', this.pin)
    o.putBool('isLogin', this.isLogin)
    putTextField(o, 'username', this.username)
    putTextField(o, 'password', this.password)
    putTextField(o, 'phone', this.phone)
    o.putUtfString('created', this.created)
    return o
  }

  decode(o: SFSObject): this {
    this.id = readLong(o, 'id')
    this.level = readInt(o, 'level')
    this.pin = readInt(o, 'pin')
    this.isLogin = readBool(o, 'isLogin')
    this.username = readText(o, 'username')
    this.password = readText(o, 'password')
    this.phone = readText(o, 'phone')
    this.created = readText(o, 'created')
    return this
  }
}

export class Permission implements WireRecord {
  id = 0
  idx = 0
  /** The business the permission belongs to. */
  business = 0
  /** Such as "general.view_module". */
  name = ''
  description = ''
  created = ''

  encode(): SFSObject {
    const o = new SFSObject()
    o.putLong('id', this.id)
    o.putInt('idx', this.idx)
    o.putInt('business', this.business)
    putTextField(o, 'name', this.name)
    putTextField(o, 'description', this.description)
    o.putUtfString('created', this.created)
    return o
  }

  decode(o: SFSObject): this {
    this.id = readLong(o, 'id')
    this.idx = readInt(o, 'idx')
    this.business = readInt(o, 'business')
    this.name = readText(o, 'name')
    this.description = readText(o, 'description')
    this.created = readText(o, 'created')
    return this
  }
}

export class PermissionGrant implements WireRecord {
  uid = 0
  /** Permission id. */
  pid = 0
  granted_by = 0
  created = ''

  encode(): SFSObject {
    const o = new SFSObject()
    o.putLong('uid', this.uid)
    o.putLong('pid', this.pid)
    o.putLong('granted_by', this.granted_by)
    o.putUtfString('created', this.created)
    return o
  }

  decode(o: SFSObject): this {
    this.uid = readLong(o, 'uid')
    this.pid = readLong(o, 'pid')
    this.granted_by = readLong(o, 'granted_by')
    this.created = readText(o, 'created')
    return this
  }
}

/** One user's grants, by permission id; on the wire an object keyed by the ids as text. */
export class PermissionGrants implements WireRecord {
  permissions = new Map<number, PermissionGrant>()

  encode(): SFSObject {
    const o = new SFSObject()
    for (const [pid, grant] of this.permissions) o.putSFSObject(String(pid), grant.encode())
    return o
  }

  /** Replaces the grants; each is keyed by its own `pid`, whatever key it travelled under. */
  decode(o: SFSObject): this {
    this.permissions.clear()
    for (const key of o.getKeysArray()) {
      const g = o.getSFSObject(key)
      if (!g) continue
      const grant = new PermissionGrant().decode(g)
      this.permissions.set(grant.pid, grant)
    }
    return this
  }
}

export class SmsTemplate implements WireRecord {
  id = 0
  name = ''
  message = ''

  encode(): SFSObject {
    const o = new SFSObject()
    o.putLong('id', this.id)
    o.putUtfString('name', this.name)
    o.putUtfString('message', this.message)
    return o
  }

  decode(o: SFSObject): this {
    this.id = readLong(o, 'id')
    this.name = readText(o, 'name')
    this.message = readText(o, 'message')
    return this
  }
}

/** One business the signed-in user may see, as the system business's initialisation reply lists it. */
export class BusinessDescriptor implements WireRecord {
  id = 0
  index = 0
  /** `ModuleType`. */
  type = 0
  accessLevel = 1
  name = ''
  schema = ''
  icon = ''
  description = ''
  color = ''
  /** Comma-separated payment provider ids. */
  paybillProviders = ''

  encode(): SFSObject {
    const o = new SFSObject()
    o.putInt('id', this.id)
    o.putInt('index', this.index)
    o.putInt('type', this.type)
    o.putInt('accessLevel', this.accessLevel)
    putTextField(o, 'name', this.name)
    putTextField(o, 'schema', this.schema)
    putTextField(o, 'icon', this.icon)
    putTextField(o, 'description', this.description)
    putTextField(o, 'color', this.color)
    putTextField(o, 'paybillProviders', this.paybillProviders)
    return o
  }

  decode(o: SFSObject): this {
    this.id = readInt(o, 'id')
    this.index = readInt(o, 'index')
    this.type = readInt(o, 'type')
    this.accessLevel = o.getInt('accessLevel') ?? 1
    this.name = readText(o, 'name')
    this.schema = readText(o, 'schema')
    this.icon = readText(o, 'icon')
    this.description = readText(o, 'description')
    this.color = readText(o, 'color')
    this.paybillProviders = readText(o, 'paybillProviders')
    return this
  }
}
