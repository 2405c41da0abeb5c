#pragma once
// Names and paths of stored documents: a requested name made safe, a free
// path in the documents folder, and the hidden temporary file a document is
// written to before it is moved into place, never over another file.
#include <cstddef>
#include <optional>
#include <string>

#include "framework/owned.h"
#include "framework/result.h"

namespace tillro::documents {

// A document name keeps at most this many characters (with its extension
// when it has one)…
inline constexpr std::size_t kMaxNameChars = 160;
// …and at most this many bytes, so that the name with a number " (9999)" or
// "-<pid>", a ".pdf" ending and the temporary decoration ("." before, a random
// part and ".part" after) still fits the 255 bytes a file name may have.
inline constexpr std::size_t kMaxNameBytes = 230;

// A file name made from the requested name or, when that is blank, from the
// last path segment of `url`, else "document". Never empty, never a path,
// never hidden.
std::string safe_file_name(const std::optional<std::string>& name, const std::optional<std::string>& url);

// `folder`/`name` when nothing is there (a symbolic link is followed),
// otherwise the first free "stem (n).ext" for n = 2 … 9999, otherwise
// "stem-<pid>.ext" untested.
std::string unique_path(const std::string& folder, const std::string& name);

// The hidden sibling a document is written to: ~/tillro/report.pdf gives
// ~/tillro/.report.pdf.part.
std::string temp_path(const std::string& path);

// The name with a ".pdf" ending (any case); blank gives "document.pdf".
std::string pdf_file_name(const std::string& name);

// A newly created temporary file for `path` (O_EXCL, never an existing file
// or link): temp_path(path), or when that is taken, a sibling with a random
// part before ".part". The error is the system's text.
struct TempFile {
  UniqueFd fd;
  std::string path;
};
Result<TempFile> create_temp(const std::string& path);

// Moves the finished temporary file to `chosen` (from unique_path(folder,
// name)), or when something is there by now, to the next free name of `name`
// in `folder`, never replacing a file. Returns the path used; the error is
// the system's text.
Result<std::string> move_into_place(const std::string& temp, const std::string& folder, const std::string& name,
                                    const std::string& chosen);

// `text` with invalid UTF-8 replaced by U+FFFD.
std::string display_text(const std::string& text);

}  // namespace tillro::documents
