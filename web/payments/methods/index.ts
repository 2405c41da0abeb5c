// The payment methods of the company as other areas use them: the category
// list and labels, which categories take an SMS phone and accounts, which
// account fields are write-only PINs, the order and card texts of methods,
// and the editor that saves one.
export {
  ACCOUNT_KEYS,
  DIRECTION_NEEDED,
  KEEP_SECRET_PLACEHOLDER,
  NAME_NEEDED,
  SAVE_FAILED,
  accountFields,
  categoryHasPhone,
  categoryLabel,
  categoryOptions,
  changeCategory,
  checkMethodForm,
  formFromMethod,
  isSecretAccount,
  methodCard,
  methodSaveBody,
  newMethodForm,
  phoneOptions,
  simSlot,
  sortedMethods,
  type AccountField,
  type AccountKey,
  type MethodChoice,
  type MethodCard,
  type MethodForm,
} from './methodForm'
export { createMethodEditor, sendMethod, type MethodEditor, type MethodEditorState } from './methodEditor'
