// print_document in the real window: the page asks the shell to print
// itself, and the PDF in ~/tillro has the page size, orientation and text the
// page asked for, with "preparing" and "done" events, in English and German.
#include <glib.h>
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <set>
#include <filesystem>
#include <fstream>
#include <regex>
#include <thread>

#include "documents/print_pdf.h"
#include "support/process.h"
#include "support/window_harness.h"

namespace tillro::documents {
namespace print_test {

namespace fs = std::filesystem;
using testing::production_context;
using testing::WindowHarness;

// Runs a program and returns what it printed, or "failed: …".
std::string run_tool(const std::vector<std::string>& argv) {
  testing::ProgramResult r = testing::run_program_in("", argv);
  return r.ok ? r.out : "failed: " + r.out + r.err;
}

struct PageSize {
  double width = 0, height = 0;
  std::string paper;  // pdfinfo's name for it
  int pages = 0;
};

PageSize pdf_page_size(const std::string& path) {
  std::string info = run_tool({"pdfinfo", path});
  PageSize p;
  std::smatch m;
  if (std::regex_search(info, m, std::regex(R"(Page size:\s+([0-9.]+) x ([0-9.]+) pts(?: \(([A-Za-z0-9]+)\))?)"))) {
    p.width = std::stod(m[1]);
    p.height = std::stod(m[2]);
    p.paper = m[3];
  }
  if (std::regex_search(info, m, std::regex(R"(Pages:\s+([0-9]+))"))) p.pages = std::stoi(m[1]);
  return p;
}

std::vector<std::string> hidden_files(const fs::path& dir) {
  std::vector<std::string> out;
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(dir, ec))
    if (e.path().filename().string().starts_with(".")) out.push_back(e.path().filename().string());
  return out;
}

class PrintPdf : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(h.setup().ok());
    ASSERT_TRUE(h.wait_for_page([](const std::string& u) { return u.starts_with("tillro://localhost/"); }));
    WebKitWebView* view = h.app().webview("main");
    webkit_web_view_load_html(view,
                              "<html><head><style>body{font:16px sans-serif}</style></head><body>"
                              "<h1>Invoice 12</h1><p>Total due KES 1,500.00</p></body></html>",
                              "tillro://localhost/print-check.html");
    ASSERT_TRUE(h.wait_for_page([](const std::string& u) { return u == "tillro://localhost/print-check.html"; }));
    auto listening = h.run_js(R"(
      window.progress = [];
      await window.__TILLRO_SHELL__.listen('tillro-download-progress', e => window.progress.push(e.payload));
      return true)");
    ASSERT_TRUE(listening.ok()) << listening.error();
  }

  // Calls print_document from the page: "ok:<json>" or "err:<text>".
  std::string print(const std::string& args_js) {
    auto r = h.run_js("window.progress.length = 0; return window.__TILLRO_SHELL__.invoke('print_document', " + args_js +
                          ").then(v => 'ok:' + JSON.stringify(v), e => 'err:' + e)",
                      90000);
    if (!r.ok()) return "script failed: " + r.error();
    return Json::parse(r.value()).get<std::string>();
  }
  Json result_of(const std::string& answer) {
    EXPECT_TRUE(answer.starts_with("ok:")) << answer;
    return answer.starts_with("ok:") ? Json::parse(answer.substr(3)) : Json::object();
  }
  // The progress events the page has received once there are `n` of them.
  Json progress(std::size_t n) {
    h.poll([&] {
      auto r = h.run_js("return window.progress.length");
      return r.ok() && std::stoul(r.value()) >= n;
    }, 5000);
    // Events that arrive late would be counted too.
    h.wait_until([] { return false; }, 200);
    // As text, so the key order is the one the page received.
    auto r = h.run_js("return JSON.stringify(window.progress)");
    return r.ok() ? Json::parse(Json::parse(r.value()).get<std::string>()) : Json::array();
  }
  fs::path folder() const { return fs::path(h_home()) / "tillro"; }
  static std::string h_home() { return g_getenv("HOME"); }

  // WebKit writes print-to-file PDFs with a renderer whose page boxes are
  // whole points: A4 comes out as 842 x 595, so sizes match to half a point
  // and by pdfinfo's paper name.
  void expect_printed(const std::string& args_js, const std::string& name, double width, double height,
                      const std::string& paper) {
    Json r = result_of(print(args_js));
    ASSERT_TRUE(r.contains("path"));
    const std::string path = r["path"];
    EXPECT_EQ(r["fileName"], name);
    EXPECT_EQ(path, (folder() / name).string());
    EXPECT_EQ(r["folder"], "~/tillro");
    EXPECT_EQ(r["platform"], "desktop");
    EXPECT_EQ(r["shared"], false);

    PageSize size = pdf_page_size(path);
    EXPECT_NEAR(size.width, width, 0.5) << name << "\n" << run_tool({"pdfinfo", "-box", path});
    EXPECT_NEAR(size.height, height, 0.5) << name;
    EXPECT_EQ(size.paper, paper) << name;
    EXPECT_GE(size.pages, 1);
    std::string text = run_tool({"pdftotext", path, "-"});
    EXPECT_NE(text.find("Invoice 12"), std::string::npos) << text;
    EXPECT_NE(text.find("KES 1,500.00"), std::string::npos) << text;

    const auto bytes = fs::file_size(path);
    Json events = progress(2);
    ASSERT_EQ(events.size(), 2u) << events.dump();
    EXPECT_EQ(events[0].dump(), Json({{"fileName", name},
                                      {"downloaded", 0},
                                      {"total", nullptr},
                                      {"percent", 0},
                                      {"state", "preparing"}})
                                    .dump());
    EXPECT_EQ(events[1].dump(), Json({{"fileName", name},
                                      {"downloaded", bytes},
                                      {"total", bytes},
                                      {"percent", 100},
                                      {"state", "done"}})
                                    .dump());
    EXPECT_EQ(hidden_files(folder()), std::vector<std::string>{}) << "no temporary file is left";
  }

  WindowHarness h{production_context()};
};

// When set, the process runs under a locale whose GTK translation names the
// file printer so.
const char* expected_printer() { return std::getenv("TILLRO_EXPECT_FILE_PRINTER"); }

TEST_F(PrintPdf, LetterPortraitHoldsThePageText) {
  if (expected_printer()) {
    EXPECT_EQ(file_printer_name(), expected_printer());
  }
  const std::string name = expected_printer() ? "Rechnung 12" : "Letter 12";
  expect_printed("{ fileName: '" + name + "', pageSize: 0, pageOrientation: 0 }", name + ".pdf", 612, 792, "letter");
}

TEST_F(PrintPdf, A4LandscapeAndAnyOtherSizeIsA4) {
  expect_printed("{ fileName: 'Landscape.PDF', pageSize: 7, pageOrientation: 1 }", "Landscape.PDF", 841.89, 595.28, "A4");
  expect_printed("{ fileName: 'odd size', pageSize: 3, pageOrientation: 5 }", "odd size.pdf", 595.28, 841.89, "A4");
}

TEST_F(PrintPdf, TheSameNameTwiceIsNumbered) {
  Json first = result_of(print("{ fileName: 'Invoice 12', pageSize: 7, pageOrientation: 0 }"));
  Json second = result_of(print("{ fileName: 'Invoice 12', pageSize: 7, pageOrientation: 0 }"));
  EXPECT_EQ(first["fileName"], "Invoice 12.pdf");
  EXPECT_EQ(second["fileName"], "Invoice 12 (2).pdf");
}

TEST_F(PrintPdf, MissingOrInvalidArgumentsPrintNothing) {
  EXPECT_EQ(print("{ fileName: 'x', pageOrientation: 0 }"), "err:command print_document missing required key pageSize");
  EXPECT_EQ(print("{ fileName: 'x', pageSize: -1, pageOrientation: 0 }").rfind("err:invalid args `pageSize` for command `print_document`: ", 0), 0u);
  EXPECT_TRUE(progress(0).empty());
  EXPECT_FALSE(fs::exists(folder() / "x.pdf"));
}

TEST_F(PrintPdf, APrintThatOutlivesItsWaitLeavesNoFile) {
  std::atomic<bool> done{false};
  std::string outcome;
  std::thread waiter([&] {
    auto r = print_document_in(h.app(), h.app().webview("main"), h_home(), "Slow", 7, 0, nullptr,
                               std::chrono::milliseconds(50));
    outcome = r.ok() ? "ok" : r.error();
    done = true;
  });
  // The print starts on the main loop but takes longer than the wait.
  ASSERT_TRUE(h.wait_until([&] { return done.load(); }));
  waiter.join();
  EXPECT_EQ(outcome, "the document took too long to save");
  // Prints run one after another, so this one starts once the late one has
  // ended and removed its file.
  expect_printed("{ fileName: 'After', pageSize: 0, pageOrientation: 0 }", "After.pdf", 612, 792, "letter");
  EXPECT_FALSE(fs::exists(folder() / "Slow.pdf"));
}

TEST_F(PrintPdf, PrintsAskedForTogetherAllComplete) {
  auto r = h.run_js(R"(
      const ask = (name, size) => window.__TILLRO_SHELL__.invoke('print_document', { fileName: name, pageSize: size, pageOrientation: 0 });
      const all = await Promise.all([ask('Together', 0), ask('Together', 7), ask('Together', 0)]);
      return JSON.stringify(all.map(r => r.fileName)))",
                    90000);
  ASSERT_TRUE(r.ok()) << r.error();
  Json names = Json::parse(Json::parse(r.value()).get<std::string>());
  std::set<std::string> distinct;
  for (const auto& n : names) {
    distinct.insert(n.get<std::string>());
    PageSize size = pdf_page_size((folder() / n.get<std::string>()).string());
    EXPECT_TRUE(size.paper == "letter" || size.paper == "A4") << n;
  }
  EXPECT_EQ(distinct, (std::set<std::string>{"Together.pdf", "Together (2).pdf", "Together (3).pdf"}));
  EXPECT_EQ(hidden_files(folder()), std::vector<std::string>{});
}

TEST_F(PrintPdf, PrintsUnderAGermanLocale) {
  if (expected_printer()) GTEST_SKIP() << "this is the German run itself";
  // GTK reads the locale once per process: run the Letter test again in a
  // process of its own under LANG=de_DE.UTF-8.
  ASSERT_NE(run_tool({"sh", "-c", "locale -a | grep -qix 'de_DE.utf8'"}).rfind("failed", 0), 0u)
      << "the de_DE.UTF-8 locale is missing: run `make apt` (it generates it)";
  gchar** env = g_get_environ();
  env = g_environ_setenv(env, "LANG", "de_DE.UTF-8", TRUE);
  env = g_environ_unsetenv(env, "LC_ALL");
  env = g_environ_unsetenv(env, "LANGUAGE");
  env = g_environ_setenv(env, "TILLRO_EXPECT_FILE_PRINTER", "In Datei drucken", TRUE);
  std::string self = fs::read_symlink("/proc/self/exe").string();
  std::string filter = "--gtest_filter=PrintPdf.LetterPortraitHoldsThePageText";
  char* argv[] = {self.data(), filter.data(), nullptr};
  char* out = nullptr;
  int status = 0;
  ASSERT_TRUE(g_spawn_sync(nullptr, argv, env, G_SPAWN_STDERR_TO_DEV_NULL, nullptr, nullptr, &out, nullptr, &status,
                           nullptr));
  g_strfreev(env);
  std::string text = out ? out : "";
  g_free(out);
  EXPECT_TRUE(g_spawn_check_wait_status(status, nullptr)) << text;
  EXPECT_NE(text.find("[  PASSED  ] 1 test"), std::string::npos) << text;
  EXPECT_TRUE(fs::exists(folder() / "Rechnung 12.pdf"));
}

}  // namespace print_test
}  // namespace tillro::documents
