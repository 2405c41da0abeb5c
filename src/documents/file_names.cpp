/*
 * Makes file names that can be stored and puts finished files under them without overwriting
 * anything. A requested name is cleaned and shortened, then given a number if it is taken. The
 * data goes into a hidden temporary file in the same folder, which is finally renamed. The free
 * path found at the start is only a suggestion, since another process may take it meanwhile; the
 * exclusive rename at the end decides.
 */
#include "documents/file_names.h"

#include <fcntl.h>
#include <glib.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string_view>
#include <vector>

#include "framework/http.h"
#include "framework/url.h"

namespace tillro::documents {
namespace {

// White space as Unicode defines it, which is what a person sees as blank.
bool is_space(char32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

std::u32string decode(const std::string& text) {
  // Made valid first, because the GLib stepping below requires it. The loop ends at a NUL, so text
  // after an embedded one is dropped.
  std::string valid = utf8_lossy(text);
  std::u32string out;
  for (const char* p = valid.c_str(); *p; p = g_utf8_next_char(p)) out.push_back(g_utf8_get_char(p));
  return out;
}

std::string encode(std::u32string_view text) {
  std::string out;
  // GLib may write up to six bytes and adds no terminator, so the returned length is used.
  char buf[6];
  for (char32_t c : text) out.append(buf, static_cast<std::size_t>(g_unichar_to_utf8(c, buf)));
  return out;
}

std::u32string trim_spaces(std::u32string_view s) {
  std::size_t b = 0, e = s.size();
  while (b < e && is_space(s[b])) ++b;
  while (e > b && is_space(s[e - 1])) --e;
  return std::u32string(s.substr(b, e - b));
}

std::u32string trim_dots(std::u32string_view s) {
  std::size_t b = 0, e = s.size();
  while (b < e && s[b] == U'.') ++b;
  while (e > b && s[e - 1] == U'.') --e;
  return std::u32string(s.substr(b, e - b));
}

// The last component of a path, as a path library reads it: empty and "."
// components do not count; ".." or nothing means there is none.
std::optional<std::u32string> file_name_of(const std::u32string& path) {
  std::optional<std::u32string> last;
  std::size_t start = 0;
  while (start <= path.size()) {
    std::size_t slash = path.find(U'/', start);
    if (slash == std::u32string::npos) slash = path.size();
    std::u32string comp = path.substr(start, slash - start);
    if (!comp.empty() && comp != U".") last = comp;
    start = slash + 1;
  }
  if (!last || *last == U"..") return std::nullopt;
  return last;
}

// Stem and extension of a file name: the text after the last "." is the
// extension unless that "." starts the name.
struct Split {
  std::string stem;
  std::optional<std::string> ext;
};
// report.tar.gz splits into report.tar and gz, and .env stays whole. A name ending in a dot has an
// empty extension, not a missing one, so numbered puts the dot back.
Split split_name(const std::string& name) {
  std::size_t dot = name.rfind('.');
  if (dot == std::string::npos || dot == 0) return {name, std::nullopt};
  return {name.substr(0, dot), name.substr(dot + 1)};
}

std::string numbered(const Split& s, const std::string& number) {
  return s.stem + number + (s.ext ? "." + *s.ext : "");
}

// stat follows links, so a dangling link looks free here; the exclusive rename still refuses it.
bool exists(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0;
}

// The longest prefix of whole characters that fits `bytes`.
std::string cut_bytes(const std::string& text, std::size_t bytes) {
  if (text.size() <= bytes) return text;
  const char* p = text.c_str();
  const char* end = p;
  while (*end) {
    const char* next = g_utf8_next_char(end);
    if (static_cast<std::size_t>(next - p) > bytes) break;
    end = next;
  }
  return std::string(p, end);
}

std::string folder_of(const std::string& path) {
  std::size_t slash = path.rfind('/');
  // The root keeps its slash, so /x gives / and not an empty folder.
  return slash == std::string::npos ? std::string(".") : path.substr(0, slash == 0 ? 1 : slash);
}

std::string base_of(const std::string& path) {
  std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string join(const std::string& folder, const std::string& name) {
  return folder.ends_with('/') ? folder + name : folder + "/" + name;
}

std::string random_part() {
  static constexpr char kChars[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  std::string s;
  // The upper bound is exclusive and leaves out the array's closing NUL.
  for (int i = 0; i < 6; ++i) s.push_back(kChars[g_random_int_range(0, sizeof kChars - 1)]);
  return s;
}

// Renames without ever replacing: EEXIST when the target is taken.
int rename_noreplace(const std::string& from, const std::string& to) {
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
  int e = errno;
  // Only these errors mean that the flag is not supported. Others, EEXIST above all, go back to
  // the caller, which picks another name on that one.
  if (e != EINVAL && e != ENOSYS && e != EOPNOTSUPP) return e;
  // File systems without RENAME_NOREPLACE: a hard link is just as exclusive.
  if (::link(from.c_str(), to.c_str()) != 0) return errno;
  ::unlink(from.c_str());
  return 0;
}

}  // namespace

std::string display_text(const std::string& text) { return utf8_lossy(text); }

// The first source that gives a name wins: the trimmed name, the last URL segment, then the word
// document. Cleaning comes before shortening, and the character limit before the byte limit.
std::string safe_file_name(const std::optional<std::string>& name, const std::optional<std::string>& url) {
  std::u32string base;
  if (name) base = trim_spaces(decode(*name));
  if (base.empty()) {
    std::optional<std::u32string> segment;
    if (url) {
      if (auto u = http::parse_url(*url); u && !u->path.empty()) {
        std::size_t slash = u->path.rfind('/');
        // The segment is cut out before decoding, so an encoded slash does not split it: a%2Fb.pdf
        // becomes a/b.pdf here and a-b.pdf below.
        segment = decode(percent_decode_lossy(slash == std::string::npos ? u->path : u->path.substr(slash + 1)));
      }
    }
    base = segment ? *segment : U"document";
  }

  // A name ending in "." has an empty extension: the dots go.
  if (auto f = file_name_of(base); f && f->size() >= 2 && f->back() == U'.') {
    while (!base.empty() && base.back() == U'.') base.pop_back();
  }

  for (auto& c : base) {
    if (c < 33)
      c = U' ';
    else if (c == U'"' || c == U'*' || c == U'/' || c == U':' || c == U'<' || c == U'>' || c == U'?' || c == U'\\' ||
             c == U'|')
      c = U'-';
  }
  // Trimmed after the replacement, which may have left spaces at the ends. Leading dots go too, so
  // .env is stored as env and is not hidden.
  std::u32string out = trim_dots(trim_spaces(base));
  if (out.empty() || out == U"..") return "document";

  // The stem is shortened and the extension kept, so the file still opens with the right program.
  // An extension that fills the limit by itself leaves one character of the stem.
  if (out.size() > kMaxNameChars) {
    std::size_t dot = out.rfind(U'.');
    std::u32string suffix = (dot == std::u32string::npos || dot == 0) ? U"" : out.substr(dot);
    std::u32string stem = out.substr(0, out.size() - suffix.size());
    std::size_t keep = suffix.size() < kMaxNameChars ? kMaxNameChars - suffix.size() : 1;
    if (keep < 1) keep = 1;
    out = stem.substr(0, keep) + suffix;
  }

  std::string text = encode(out);
  // A character can take up to four bytes, so a name within the character limit may still be too
  // long for the file system. When the extension leaves no room for a stem, the whole text is cut
  // instead.
  if (text.size() > kMaxNameBytes) {
    Split s = split_name(text);
    std::string suffix = s.ext ? "." + *s.ext : "";
    std::string stem = suffix.size() < kMaxNameBytes ? cut_bytes(s.stem, kMaxNameBytes - suffix.size()) : "";
    text = stem.empty() ? cut_bytes(text, kMaxNameBytes) : stem + suffix;
  }
  return text;
}

// With a.pdf and a (2).pdf present, the result is a (3).pdf. The last resort, with the process
// number, is returned without a test.
std::string unique_path(const std::string& folder, const std::string& name) {
  std::string first = join(folder, name);
  if (!exists(first)) return first;
  Split s = split_name(name);
  for (int n = 2; n <= 9999; ++n) {
    std::string candidate = join(folder, numbered(s, " (" + std::to_string(n) + ")"));
    if (!exists(candidate)) return candidate;
  }
  return join(folder, numbered(s, "-" + std::to_string(::getpid())));
}

// The path /d/a.pdf gives /d/.a.pdf.part, in the same folder so that the later rename stays on one
// file system.
std::string temp_path(const std::string& path) {
  std::string trimmed = path;
  while (trimmed.size() > 1 && trimmed.ends_with('/')) trimmed.pop_back();
  std::string name = base_of(trimmed);
  if (name.empty() || name == "." || name == ".." || trimmed == "/") return join(trimmed == "/" ? "/" : folder_of(trimmed), ".download.part");
  return join(folder_of(trimmed), "." + name + ".part");
}

std::string pdf_file_name(const std::string& name) {
  std::string trimmed = encode(trim_spaces(decode(name)));
  if (trimmed.empty()) return "document.pdf";
  std::string lower = trimmed;
  // Only a copy is lowered, so Report.PDF passes the test and keeps its capitals.
  for (auto& c : lower) c = g_ascii_tolower(c);
  if (lower.ends_with(".pdf")) return trimmed;
  return trimmed + ".pdf";
}

Result<TempFile> create_temp(const std::string& path) {
  // O_EXCL makes the file new and our own: an existing file or link at that path gives EEXIST and
  // is not opened.
  const int flags = O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW;
  std::string candidate = temp_path(path);
  for (int attempt = 0; attempt < 100; ++attempt) {
    UniqueFd fd(::open(candidate.c_str(), flags, 0666));
    if (fd) return TempFile{std::move(fd), candidate};
    if (errno != EEXIST) return err(std::strerror(errno));
    // The plain name is taken, perhaps by a parallel or interrupted download, so later tries add
    // six random characters.
    candidate = join(folder_of(path), "." + base_of(path) + "." + random_part() + ".part");
  }
  return err(std::strerror(EEXIST));
}

Result<std::string> move_into_place(const std::string& temp, const std::string& folder, const std::string& name,
                                    const std::string& chosen) {
  int e = rename_noreplace(temp, chosen);
  if (e == 0) return chosen;
  if (e != EEXIST) return err(std::strerror(e));
  // Someone took the path since it was chosen: the next free name, tested by
  // the rename itself.
  Split s = split_name(name);
  // Starts with the plain name, which may have become free if chosen was a numbered one.
  for (int n = 1; n <= 9999; ++n) {
    std::string candidate = join(folder, n == 1 ? name : numbered(s, " (" + std::to_string(n) + ")"));
    if (candidate == chosen) continue;
    e = rename_noreplace(temp, candidate);
    if (e == 0) return candidate;
    if (e != EEXIST) return err(std::strerror(e));
  }
  std::string last = join(folder, numbered(s, "-" + std::to_string(::getpid())));
  // If this is the path already tried, e still holds EEXIST from before and is what the caller
  // gets.
  if (last != chosen && (e = rename_noreplace(temp, last)) == 0) return last;
  return err(std::strerror(e));
}

}  // namespace tillro::documents
