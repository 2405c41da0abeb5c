/** Which view of the sign-in page shows; only `LOGIN` and `FORGOT_PASSWORD` have one. */
export const AuthPageMode = {
  LOGIN: 0,
  FORGOT_PASSWORD: 1,
  PASSWORD_RESET: 2,
  OTP_VERIFICATION: 3,
} as const
export type AuthPageMode = (typeof AuthPageMode)[keyof typeof AuthPageMode]
