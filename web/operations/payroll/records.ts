// The payroll business's employee register.
import { SFSObject } from '../../foundation/sfs/index'
import { putTextField, readDouble, readInt, readLong, readText, type WireRecord } from '../../foundation/records/wire'

export const EmployeeStatus = { ACTIVE: 0, INACTIVE: 1 } as const
export const EMPLOYMENT_TYPES = ['Full-time', 'Part-time', 'Contract'] as const
/** By `pfrequency`. */
export const PAY_FREQUENCIES = ['Monthly', 'Bi-weekly', 'Weekly', 'Daily'] as const

export class Employee implements WireRecord {
  id = 0
  name = ''
  email = ''
  phone = ''
  position = ''
  department = ''
  /** 0 active, 1 inactive. */
  status = 0
  /** National ID number. */
  idnumber = ''
  hiredate = ''
  /** 0 full-time, 1 part-time, 2 contract. */
  employmenttype = 0
  /** Pay per period, KES. */
  basesalary = 0
  /** 0 monthly, 1 bi-weekly, 2 weekly, 3 daily. */
  pfrequency = 0
  allowances = 0
  deductions = 0
  created = ''

  encode(): SFSObject {
    const o = new SFSObject()
    o.putLong('id', this.id)
    putTextField(o, 'name', this.name)
    putTextField(o, 'email', this.email)
    putTextField(o, 'phone', this.phone)
    putTextField(o, 'position', this.position)
    putTextField(o, 'department', this.department)
    o.putInt('status', this.status)
    putTextField(o, 'idnumber', this.idnumber)
    o.putUtfString('hiredate', this.hiredate)
    o.putInt('employmenttype', this.employmenttype)
    o.putDouble('basesalary', this.basesalary)
    o.putInt('pfrequency', this.pfrequency)
    o.putDouble('allowances', this.allowances)
    o.putDouble('deductions', this.deductions)
    o.putUtfString('created', this.created)
    return o
  }

  decode(o: SFSObject): this {
    this.id = readLong(o, 'id')
    this.name = readText(o, 'name')
    this.email = readText(o, 'email')
    this.phone = readText(o, 'phone')
    this.position = readText(o, 'position')
    this.department = readText(o, 'department')
    this.status = readInt(o, 'status')
    this.idnumber = readText(o, 'idnumber')
    this.hiredate = readText(o, 'hiredate')
    this.employmenttype = readInt(o, 'employmenttype')
    this.basesalary = readDouble(o, 'basesalary')
    this.pfrequency = readInt(o, 'pfrequency')
    this.allowances = readDouble(o, 'allowances')
    this.deductions = readDouble(o, 'deductions')
    this.created = readText(o, 'created')
    return this
  }
}
