// Names of stored documents: the sanitiser, the numbering of taken names,
// the temporary sibling and the move that never replaces a file.
#include <fcntl.h>
#include <glib.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "documents/file_names.h"
#include "support/asset_fixtures.h"

namespace tillro::documents {
namespace documents_names_test {

using testing::list_dir;
using testing::read_file;
using testing::TempDir;
using testing::write_file;

// Checks how a requested name becomes a stored file: safe_file_name cleans it, pdf_file_name adds
// an extension where needed, unique_path picks a free number, create_temp opens a hidden sibling,
// and move_into_place gives that file its final name. The first two are tested as plain text
// functions through tables, the others in temporary folders with real files and links. The order
// matters in the move test: a path is chosen, then taken by someone else, and only then is the
// finished file moved.
std::string repeat(const std::string& s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

TEST(DocNames, RequestedNamesBecomeSafeFileNames) {
  const std::string e_acute = "\xC3\xA9";       // 2 bytes
  const std::string han = "\xE6\x96\x87";       // 3 bytes
  // In the first row the slashes turn into dashes, giving ..-..-etc-passwd, and the leading dots
  // are dropped. The long .pdf name has 200 characters and is cut to 160 by shortening the stem to
  // 156, so the extension survives. "a\x7F" "b" is split because the compiler would read \x7Fb as
  // a single escape.
  struct Case {
    std::optional<std::string> name;
    std::optional<std::string> url;
    std::string expected;
  } cases[] = {
      {"../../etc/passwd", {}, "-..-etc-passwd"},
      {"a:b?.pdf", {}, "a-b-.pdf"},
      {"   ", {}, "document"},
      {"\t\n", {}, "document"},
      {"\xE3\x80\x80", {}, "document"},  // an ideographic space is blank too
      {std::nullopt, {}, "document"},
      {"a\tb\nc.pdf", {}, "a b c.pdf"},
      {"  Report 1.pdf  ", {}, "Report 1.pdf"},
      {"report.", {}, "report"},
      {"report...", {}, "report"},
      {".", {}, "document"},
      {"..", {}, "document"},
      {"....", {}, "document"},
      {".hidden", {}, "hidden"},
      {"<x>|\"y\"*\\z", {}, "-x---y---z"},
      {"Invoice 100%", {}, "Invoice 100%"},
      {"Report.PDF", {}, "Report.PDF"},
      {"Q#1 50%", {}, "Q#1 50%"},
      {"a\x7F" "b", {}, "a\x7F" "b"},
      {repeat("a", 196) + ".pdf", {}, repeat("a", 156) + ".pdf"},
      {repeat("b", 161), {}, repeat("b", 160)},
      {repeat("c", 160), {}, repeat("c", 160)},
      // 160 characters of two bytes: the byte cap keeps the extension.
      {repeat(e_acute, 156) + ".pdf", {}, repeat(e_acute, (kMaxNameBytes - 4) / 2) + ".pdf"},
      {repeat(han, 160), {}, repeat(han, kMaxNameBytes / 3)},
      // Blank names fall back to the URL's last segment, percent-decoded.
      {std::nullopt, "https://h.test/files/Q1%20report.pdf", "Q1 report.pdf"},
      {"  ", "https://h.test/files/Q1%20report.pdf?x=1#y", "Q1 report.pdf"},
      {std::nullopt, "https://h.test/files/", "document"},
      {std::nullopt, "https://h.test", "document"},
      {std::nullopt, "https://h.test/a%2F..%2Fb.pdf", "a-..-b.pdf"},
      {std::nullopt, "https://h.test/%FF.pdf", "\xEF\xBF\xBD.pdf"},
      {"given.pdf", "https://h.test/other.pdf", "given.pdf"},
  };
  for (const auto& c : cases) {
    std::string got = safe_file_name(c.name, c.url);
    EXPECT_EQ(got, c.expected) << "name [" << c.name.value_or("(none)") << "] url [" << c.url.value_or("(none)") << "]";
    // The limit counts bytes, not characters, so 160 three-byte characters must be cut further, to
    // kMaxNameBytes / 3 whole ones.
    EXPECT_LE(got.size(), kMaxNameBytes);
    // A cut in the middle of a character, or a raw byte decoded from %FF, would fail here.
    EXPECT_TRUE(g_utf8_validate(got.data(), static_cast<gssize>(got.size()), nullptr));
  }
}

TEST(DocNames, PdfNamesAlwaysEndInPdf) {
  // The extension is matched without regard to case, so Report.PDF stays as it is, while another
  // extension is kept and .pdf goes after it.
  struct Case {
    std::string name, expected;
  } cases[] = {
      {"Invoice 12", "Invoice 12.pdf"}, {"Report.PDF", "Report.PDF"}, {"", "document.pdf"},
      {"  x.pdf ", "x.pdf"},            {"notes.txt", "notes.txt.pdf"},
  };
  for (const auto& c : cases) EXPECT_EQ(pdf_file_name(c.name), c.expected) << c.name;
  // As the print command forms its name.
  EXPECT_EQ(pdf_file_name(safe_file_name("a/b", std::nullopt)), "a-b.pdf");
  // The first step already turns the empty name into "document", so the second only adds the
  // extension.
  EXPECT_EQ(pdf_file_name(safe_file_name("", std::nullopt)), "document.pdf");
}

TEST(DocNames, TakenNamesAreNumberedBeforeTheExtension) {
  TempDir dir;
  const std::string d = dir.path().string();
  // unique_path only looks and creates nothing, so the test writes each file itself before asking
  // again. The first copy is numbered 2.
  EXPECT_EQ(unique_path(d, "report.pdf"), d + "/report.pdf");
  write_file(dir.path() / "report.pdf", "1");
  EXPECT_EQ(unique_path(d, "report.pdf"), d + "/report (2).pdf");
  write_file(dir.path() / "report (2).pdf", "2");
  EXPECT_EQ(unique_path(d, "report.pdf"), d + "/report (3).pdf");

  write_file(dir.path() / "archive.tar.gz", "a");
  // Only the part after the last dot counts as the extension, so the number lands between .tar and
  // .gz.
  EXPECT_EQ(unique_path(d, "archive.tar.gz"), d + "/archive.tar (2).gz");
  write_file(dir.path() / "notes", "n");
  EXPECT_EQ(unique_path(d, "notes"), d + "/notes (2)");

  // The temporary file lies in the same folder as its target, so the later move stays within one
  // file system.
  EXPECT_EQ(temp_path(d + "/report.pdf"), d + "/.report.pdf.part");
  EXPECT_EQ(temp_path("/home/u/tillro/Q1 report.pdf"), "/home/u/tillro/.Q1 report.pdf.part");
}

TEST(DocNames, TheFinalMoveNeverReplacesAFile) {
  TempDir dir;
  const std::string d = dir.path().string();
  const std::string chosen = unique_path(d, "report.pdf");
  // Between the choice and the move, another document takes the name, and a
  // dangling link sits on the next one.
  write_file(dir.path() / "report.pdf", "earlier");
  // A check that follows links would see nothing behind this one and call the name free; it has to
  // count as taken.
  ASSERT_EQ(::symlink((d + "/nowhere").c_str(), (d + "/report (2).pdf").c_str()), 0);

  auto temp = create_temp(chosen);
  ASSERT_TRUE(temp.ok()) << temp.error();
  EXPECT_EQ(temp->path, d + "/.report.pdf.part");
  ASSERT_EQ(::write(temp->fd.get(), "later", 5), 5);
  // Closing is checked before the move because a write error may surface only then, and an
  // incomplete file must not get the final name.
  ASSERT_EQ(temp->fd.close(), 0);

  // The folder and the plain name go along with the chosen path so that a new number can be found
  // once that path is taken. Here report.pdf and (2) are occupied, which leaves (3).
  auto moved = move_into_place(temp->path, d, "report.pdf", chosen);
  ASSERT_TRUE(moved.ok()) << moved.error();
  EXPECT_EQ(*moved, d + "/report (3).pdf");
  EXPECT_EQ(read_file(dir.path() / "report.pdf"), "earlier");
  EXPECT_EQ(read_file(dir.path() / "report (3).pdf"), "later");
  // The full listing shows that the .part file is gone and that the dangling link was left alone.
  EXPECT_EQ(list_dir(dir.path()), (std::vector<std::string>{"report (2).pdf", "report (3).pdf", "report.pdf"}));
}

TEST(DocNames, TemporaryFilesAreNeverShared) {
  TempDir dir;
  const std::string path = (dir.path() / "report.pdf").string();
  auto first = create_temp(path);
  // The first file still exists under the plain temporary name, so this call must pick another
  // one, with something extra between .report.pdf. and .part.
  auto second = create_temp(path);
  ASSERT_TRUE(first.ok() && second.ok());
  EXPECT_NE(first->path, second->path);
  EXPECT_TRUE(second->path.starts_with(dir.path().string() + "/.report.pdf."));
  EXPECT_TRUE(second->path.ends_with(".part"));

  // A link planted where the temporary file goes is not followed.
  TempDir other;
  const std::string target = (other.path() / "victim").string();
  write_file(target, "keep");
  const std::string planted_for = (other.path() / "x.pdf").string();
  ASSERT_EQ(::symlink(target.c_str(), temp_path(planted_for).c_str()), 0);
  auto third = create_temp(planted_for);
  ASSERT_TRUE(third.ok());
  EXPECT_NE(third->path, temp_path(planted_for));
  // Opening the planted name for writing would have reached this file through the link, so its
  // unchanged content shows that the link wasn't used.
  EXPECT_EQ(read_file(target), "keep");
}

}  // namespace documents_names_test
}  // namespace tillro::documents
