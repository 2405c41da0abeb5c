/*
 * Turns the release feed's JSON into a Release, checking the version, notes, date, address and
 * signature text in turn and stopping at the first error. The download entry comes from a platform
 * table or, without one, from the document itself. The signature is only brought into text form
 * here, not checked against a file. Dates are parsed strictly, and a separate function formats
 * them for display.
 */
#include "native_update/feed.h"

#include <cstdio>

#include "framework/json.h"
#include "native_update/minisign.h"

namespace tillro::native_update {
namespace {

// Reads exactly `n` digits at `at` and checks the bounds itself, so callers may pass positions
// beyond the end. On failure `out` may hold a partial number.
bool digits(std::string_view s, std::size_t at, std::size_t n, int& out) {
  if (at + n > s.size()) return false;
  out = 0;
  for (std::size_t i = at; i < at + n; ++i) {
    if (s[i] < '0' || s[i] > '9') return false;
    out = out * 10 + (s[i] - '0');
  }
  return true;
}

// Needs a month from 1 to 12, as it indexes the table. 2000 is a leap year, 1900 is not.
int days_in_month(std::int64_t year, int month) {
  static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  return month == 2 && leap ? 29 : days[month - 1];
}

// The signature may be given as the signature file's text or as its Base64.
Result<std::string> signature_text(const std::string& given) {
  std::string_view s = given;
  while (!s.empty() && (s.front() == ' ' || s.front() == '\n' || s.front() == '\r' || s.front() == '\t'))
    s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\n' || s.back() == '\r' || s.back() == '\t'))
    s.remove_suffix(1);
  // The trimmed view serves the test and the decoding; text that is already a signature is
  // returned with its whitespace intact.
  if (s.starts_with("untrusted comment:")) return std::string(given);
  auto decoded = minisign::decode_base64(s);
  if (!decoded) return err("invalid release feed: the signature is neither a signature nor its Base64");
  return std::move(decoded).value();
}

}  // namespace

Result<DateTime> parse_rfc3339(std::string_view s) {
  auto bad = [&] { return err("invalid date and time \"" + std::string(s) + "\""); };
  DateTime t;
  int year = 0;
  // The size test stands before the direct indexing. Twenty characters is the shortest valid form,
  // as in 2024-05-06T07:08:09Z.
  if (!digits(s, 0, 4, year) || s.size() < 20 || s[4] != '-' || !digits(s, 5, 2, t.month) || s[7] != '-' ||
      !digits(s, 8, 2, t.day) || (s[10] != 'T' && s[10] != 't') || !digits(s, 11, 2, t.hour) || s[13] != ':' ||
      !digits(s, 14, 2, t.minute) || s[16] != ':' || !digits(s, 17, 2, t.second))
    return bad();
  t.year = year;
  std::size_t i = 19;
  if (s[i] == '.') {
    ++i;
    std::size_t start = i;
    // Each digit is worth a tenth of the one before: ".25" gives 200000000 + 50000000 nanoseconds.
    // After nine digits the scale is 0, so further digits are accepted but add nothing.
    std::uint32_t scale = 100000000;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9') {
      t.nanosecond += static_cast<std::uint32_t>(s[i] - '0') * scale;
      scale /= 10;
      ++i;
    }
    if (i == start) return bad();
  }
  if (i >= s.size()) return bad();
  if (s[i] == 'Z' || s[i] == 'z') {
    ++i;
  } else if (s[i] == '+' || s[i] == '-') {
    int oh = 0, om = 0;
    if (!digits(s, i + 1, 2, oh) || i + 3 >= s.size() || s[i + 3] != ':' || !digits(s, i + 4, 2, om) || oh > 23 ||
        om > 59)
      return bad();
    // +05:30 gives 19800 and -05:30 gives -19800. The offset is stored beside the clock fields,
    // which stay in local time.
    t.offset_seconds = (oh * 3600 + om * 60) * (s[i] == '-' ? -1 : 1);
    i += 6;
  } else {
    return bad();
  }
  // Anything after the zone makes the text invalid.
  if (i != s.size()) return bad();
  // The month is tested before days_in_month uses it. A leap second, 60, is refused.
  if (t.month < 1 || t.month > 12 || t.day < 1 || t.day > days_in_month(t.year, t.month) || t.hour > 23 ||
      t.minute > 59 || t.second > 59)
    return bad();
  return t;
}

// Formats the stored local time with its offset; the hour is not padded and the fraction keeps at
// least one digit. 2024-05-06T07:08:09.25+05:30 becomes "2024-05-06 7:08:09.25 +05:30:00".
std::string display_date(const DateTime& t) {
  char buf[96];
  std::string year;
  if (t.year > 9999) {
    std::snprintf(buf, sizeof buf, "+%lld", static_cast<long long>(t.year));
  } else if (t.year < 0) {
    std::snprintf(buf, sizeof buf, "-%04lld", -static_cast<long long>(t.year));
  } else {
    std::snprintf(buf, sizeof buf, "%04lld", static_cast<long long>(t.year));
  }
  year = buf;
  std::snprintf(buf, sizeof buf, "%09u", static_cast<unsigned>(t.nanosecond % 1000000000u));
  std::string fraction = buf;
  while (fraction.size() > 1 && fraction.back() == '0') fraction.pop_back();
  // The sign is printed separately, since at -1800 seconds the hour part is 0 and would lose it.
  int off = t.offset_seconds < 0 ? -t.offset_seconds : t.offset_seconds;
  std::snprintf(buf, sizeof buf, "-%02d-%02d %d:%02d:%02d.%s %c%02d:%02d:%02d", t.month, t.day, t.hour, t.minute,
                t.second, fraction.c_str(), t.offset_seconds < 0 ? '-' : '+', off / 3600, off / 60 % 60, off % 60);
  return year + buf;
}

Result<Release> parse_feed(std::string_view body) {
  // With exceptions turned off, malformed JSON comes back as a discarded value, which the next
  // line tests.
  Json doc = Json::parse(body.begin(), body.end(), nullptr, false);
  if (doc.is_discarded() || !doc.is_object()) return err("invalid release feed: not a JSON object");
  Release r;
  if (!doc.contains("version") || !doc["version"].is_string()) return err("invalid release feed: missing version");
  r.version_text = doc["version"].get<std::string>();
  auto v = parse_version(r.version_text);
  if (!v) return err("invalid release feed: " + v.error());
  r.version = std::move(v).value();
  // Null counts as absent for the notes, and likewise for the date below.
  if (doc.contains("notes") && !doc["notes"].is_null()) {
    if (!doc["notes"].is_string()) return err("invalid release feed: notes is not a text");
    r.notes = doc["notes"].get<std::string>();
  }
  if (doc.contains("pub_date") && !doc["pub_date"].is_null()) {
    if (!doc["pub_date"].is_string()) return err("invalid release feed: pub_date is not a text");
    auto d = parse_rfc3339(doc["pub_date"].get<std::string>());
    if (!d) return err("invalid release feed: " + d.error());
    r.pub_date = *d;
  }
  // Points into `doc`, so it is usable only while `doc` lives.
  const Json* entry = nullptr;
  std::string where;
  // Once this key is present there is no falling back to the top level: a null here is an error.
  if (doc.contains("platforms")) {
    const Json& platforms = doc["platforms"];
    if (!platforms.is_object()) return err("invalid release feed: platforms is not an object");
    // The order of the keys is the order of preference; the first one present wins, even if its
    // entry then proves invalid.
    for (auto key : kPlatformKeys) {
      auto it = platforms.find(std::string(key));
      if (it != platforms.end()) {
        entry = &*it;
        where = std::string(key);
        break;
      }
    }
    if (!entry) return err("the release feed offers no download for linux-x86_64");
  } else {
    entry = &doc;
  }
  if (!entry->is_object()) return err("invalid release feed: the platform entry is not an object");
  auto url = entry->find("url");
  auto sig = entry->find("signature");
  if (url == entry->end() || !url->is_string() || url->get<std::string>().empty())
    return err("invalid release feed: missing url");
  if (sig == entry->end() || !sig->is_string() || sig->get<std::string>().empty())
    return err("invalid release feed: missing signature");
  r.url = url->get<std::string>();
  auto text = signature_text(sig->get<std::string>());
  if (!text) return err(text.error());
  r.signature = std::move(text).value();
  return r;
}

}  // namespace tillro::native_update
