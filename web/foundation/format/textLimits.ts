// How long the texts of records may be, in characters: the forms' `maxlength`
// and the service's refusals hold the same figures. A field may keep a
// tighter limit of its own (a drawer note, a deposit's notes).

/** Names of people, things and places; titles. */
export const NAME_MAX = 100
/** Notes and remarks. */
export const NOTE_MAX = 500
/** Descriptions. */
export const DESCRIPTION_MAX = 1000
