// Names that the record editor derives from a collection name: the action
// and flag names areas call ("utilityCustomers" gives API_SAVE_UTILITY_CUSTOMER,
// isSavingUtilityCustomer, ...). The type-level forms mirror the run-time
// ones for camel-case collection names, so that stores get typed actions.

const IRREGULAR: Readonly<Record<string, string>> = {
  ticketStatuses: 'ticketStatus',
  connectionStatuses: 'connectionStatus',
  taskStatuses: 'taskStatus',
  caseStatuses: 'caseStatus',
  ticketPriorities: 'ticketPriority',
  issueCategories: 'issueCategory',
  mixes: 'mix',
  movies: 'movie',
  branches: 'branch',
}

export function singularOf(entityName: string): string {
  if (Object.hasOwn(IRREGULAR, entityName)) return IRREGULAR[entityName]
  if (entityName.endsWith('ies')) return entityName.slice(0, -3) + 'y'
  if (entityName.endsWith('s')) return entityName.slice(0, -1)
  return entityName
}

/** UPPER_SNAKE form: "_" between a lower-case letter and a capital, other non-alphanumerics as "_". */
export function constantFormOf(entityName: string): string {
  return singularOf(entityName)
    .replace(/([a-z])([A-Z])/g, '$1_$2')
    .replace(/[^A-Za-z0-9]/g, '_')
    .toUpperCase()
}

/** Pascal form: each word (from the start or after a non-letter) capitalised, non-alphanumerics dropped. */
export function pascalFormOf(entityName: string): string {
  return singularOf(entityName)
    .replace(/(^|[^A-Za-z])([a-z])/g, (_m, before: string, letter: string) => before + letter.toUpperCase())
    .replace(/[^A-Za-z0-9]/g, '')
}

export interface CrudNames {
  createAction: string
  updateAction: string
  deleteAction: string
  saveAction: string
  confirmDeleteAction: string
  openCreateAction: string
  openEditAction: string
  closeAction: string
  savingFlag: string
  deletingFlag: string
}

export function crudNamesOf(entityName: string): CrudNames {
  const E = constantFormOf(entityName)
  const P = pascalFormOf(entityName)
  return {
    createAction: `message_create${P}`,
    updateAction: `message_update${P}`,
    deleteAction: `message_delete${P}`,
    saveAction: `API_SAVE_${E}`,
    confirmDeleteAction: `API_DELETE_${E}`,
    openCreateAction: `OPEN_${E}_EDITOR_CREATE`,
    openEditAction: `OPEN_${E}_EDITOR_EDIT`,
    closeAction: `CLOSE_${E}_EDITOR`,
    savingFlag: `isSaving${P}`,
    deletingFlag: `isDeleting${P}`,
  }
}

// --- the same rules on literal types -------------------------------------

type Irregular = {
  ticketStatuses: 'ticketStatus'
  connectionStatuses: 'connectionStatus'
  taskStatuses: 'taskStatus'
  caseStatuses: 'caseStatus'
  ticketPriorities: 'ticketPriority'
  issueCategories: 'issueCategory'
  mixes: 'mix'
  movies: 'movie'
  branches: 'branch'
}

export type Singular<N extends string> = N extends keyof Irregular
  ? Irregular[N]
  : N extends `${infer S}ies`
    ? `${S}y`
    : N extends `${infer S}s`
      ? S
      : N

type IsUpper<C extends string> = C extends Lowercase<C> ? false : true
type IsLower<C extends string> = C extends Uppercase<C> ? false : true

type SnakeFrom<S extends string, PrevLower extends boolean> = S extends `${infer C}${infer R}`
  ? `${PrevLower extends true ? (IsUpper<C> extends true ? '_' : '') : ''}${C}${SnakeFrom<R, IsLower<C>>}`
  : ''

export type ConstantForm<N extends string> = Uppercase<SnakeFrom<Singular<N>, false>>
export type PascalForm<N extends string> = Capitalize<Singular<N>>
