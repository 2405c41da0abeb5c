// The operating system name sent with sign-in requests from a browser.

/**
 * "windows_10.0", "macos_10.15", "linux", "android_14", "ios_17.2" or
 * "unknown", from the browser's platform name and user agent.
 */
export function browserOsName(platform: string, userAgent: string): string {
  const p = platform.toLowerCase()
  if (p.includes('win')) {
    const m = /Windows NT ([\d.]+)/.exec(userAgent)
    return m ? `windows_${m[1]}` : 'windows_'
  }
  if (p.includes('mac')) {
    const m = /Mac OS X (\d+)[_.](\d+)/.exec(userAgent)
    return m ? `macos_${m[1]}.${m[2]}` : 'macos_'
  }
  if (p.includes('linux')) return 'linux'
  const android = /Android ([\d.]+)/.exec(userAgent)
  if (android) return `android_${android[1]}`
  if (/Android/.test(userAgent)) return 'android_'
  if (/iPhone|iPad|iPod/.test(userAgent)) {
    const m = /OS (\d+)_(\d+)/.exec(userAgent)
    return m ? `ios_${m[1]}.${m[2]}` : 'ios_'
  }
  return 'unknown'
}
