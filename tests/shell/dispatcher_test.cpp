// The dispatcher: exact names, arguments extracted in order with the exact
// texts, main-thread commands answered at once and tasks off the main thread.
#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <thread>

#include "lib/args.h"
#include "lib/dispatcher.h"

namespace tillro {
namespace dispatcher_test {

// Sends commands through dispatch_in with a small table of its own and checks the replies, the
// thread they come from and the case where none comes. An Invocation carries the command name, its
// JSON arguments and a Responder; a handler pulls typed values out through args and returns a
// Result, which reaches the Responder as a flag and a text. Answer receives that reply under a
// mutex, since a task may deliver it from another thread, and wait() blocks until it is there. The
// Responder points back at its Answer, so the Answer must outlive the call.
struct Answer {
  std::mutex mu;
  std::condition_variable cv;
  bool done = false;
  bool ok = false;
  std::string text;
  std::thread::id thread;

  Responder responder() {
    return Responder([this](bool o, std::string t) {
      std::lock_guard lock(mu);
      done = true;
      ok = o;
      text = std::move(t);
      // The id is taken inside the callback, so it names the thread that replied, not the one that
      // made the call.
      thread = std::this_thread::get_id();
      cv.notify_all();
    });
  }
  bool wait() {
    std::unique_lock lock(mu);
    // The predicate covers a reply that came before the wait began, as with main-thread commands,
    // and spurious wake-ups. The result is false if five seconds pass without a reply.
    return cv.wait_for(lock, std::chrono::seconds(5), [&] { return done; });
  }
};

// Commands shaped like the shell's, whose bodies echo what they extracted.
Result<Json> print_like(App&, const Invocation& inv) {
  // Each value is checked before the next is fetched, so the first bad one decides the error: with
  // fileName missing and pageSize "A4", the reply speaks of fileName.
  auto file = args::required_string(inv.args, inv.cmd, "fileName");
  if (!file) return err(file.error());
  auto size = args::required_u32(inv.args, inv.cmd, "pageSize");
  if (!size) return err(size.error());
  auto orientation = args::required_u32(inv.args, inv.cmd, "pageOrientation");
  if (!orientation) return err(orientation.error());
  return Json{{"fileName", *file}, {"pageSize", *size}, {"pageOrientation", *orientation}};
}

Result<Json> save_like(App&, const Invocation& inv) {
  auto file = args::required_string(inv.args, inv.cmd, "fileName");
  if (!file) return err(file.error());
  auto data = args::required_bytes(inv.args, inv.cmd, "data");
  if (!data) return err(data.error());
  // Two layers come back: the outer one fails on a wrong type, the inner one is empty when the key
  // is absent. Hence the double dereference for the text and a JSON null without it.
  auto mime = args::optional_string(inv.args, inv.cmd, "mimeType");
  if (!mime) return err(mime.error());
  return Json{{"size", data->size()}, {"mimeType", mime->has_value() ? Json(**mime) : Json(nullptr)}};
}

Result<Json> check_like(App&, const Invocation& inv) {
  auto force = args::optional_bool(inv.args, inv.cmd, "force");
  if (!force) return err(force.error());
  // A missing key and an explicit null both arrive as an empty optional and count as false; a
  // string such as "yes" has already been refused above.
  return Json{{"force", force->value_or(false)}};
}

// check_like stands under both Runs values, so the two asset commands differ only in where they
// run. The trailing false on restart_app keeps its result from being sent.
const Command kTable[] = {
    {"print_document", Runs::Task, print_like},
    {"save_document", Runs::Task, save_like},
    {"asset_check", Runs::Task, check_like},
    {"asset_status", Runs::MainThread, check_like},
    {"restart_app", Runs::MainThread, [](App&, const Invocation&) -> Result<Json> { return Json(nullptr); }, false},
};

class Dispatcher : public ::testing::Test {
 protected:
  // Returns "ok:<json>", "err:<text>" or "unhandled".
  std::string call(const std::string& cmd, const std::string& args_json) {
    Answer answer;
    Invocation inv{cmd, Json::parse(args_json), "main", nullptr, answer.responder()};
    // An unknown name never triggers the responder, so returning here avoids the five-second wait.
    if (!dispatch_in(kTable, app, inv)) return "unhandled";
    if (!answer.wait()) return "no answer";
    return (answer.ok ? "ok:" : "err:") + answer.text;
  }
  App app{Context{}, {}};
};

TEST_F(Dispatcher, ArgumentsAreExtractedInOrderWithTheExactTexts) {
  // The numbers sit just outside their ranges: 4294967296 is 2^32, one more than a u32 holds, and
  // 256 is one more than a u8. Out-of-range numbers give "invalid value", wrong JSON types
  // "invalid type", and unknown keys such as extra are ignored. The last two rows differ from a
  // real name by one capital and one missing letter.
  struct Case {
    const char* cmd;
    const char* args;
    const char* expected;
  } cases[] = {
      {"asset_check", "{}", R"(ok:{"force":false})"},
      {"asset_check", R"({"force":null})", R"(ok:{"force":false})"},
      {"asset_check", R"({"force":false})", R"(ok:{"force":false})"},
      {"asset_check", R"({"force":true,"extra":1})", R"(ok:{"force":true})"},
      {"asset_check", R"({"force":"yes"})",
       "err:invalid args `force` for command `asset_check`: invalid type: string \"yes\", expected a boolean"},
      {"print_document", R"({"fileName":"a.pdf","pageOrientation":0})",
       "err:command print_document missing required key pageSize"},
      // The first failing argument in table order wins.
      {"print_document", R"({"pageSize":"A4"})", "err:command print_document missing required key fileName"},
      {"print_document", R"({"fileName":"a.pdf","pageSize":"A4","pageOrientation":0})",
       "err:invalid args `pageSize` for command `print_document`: invalid type: string \"A4\", expected u32"},
      {"print_document", R"({"fileName":"a.pdf","pageSize":4294967296,"pageOrientation":0})",
       "err:invalid args `pageSize` for command `print_document`: invalid value: integer `4294967296`, expected u32"},
      {"print_document", R"({"fileName":"a.pdf","pageSize":-1,"pageOrientation":0})",
       "err:invalid args `pageSize` for command `print_document`: invalid value: integer `-1`, expected u32"},
      {"print_document", R"({"fileName":"a.pdf","pageSize":7,"pageOrientation":1})",
       R"(ok:{"fileName":"a.pdf","pageSize":7,"pageOrientation":1})"},
      {"save_document", R"({"fileName":"a.txt","data":[104,105]})", R"(ok:{"size":2,"mimeType":null})"},
      {"save_document", R"({"fileName":"a.txt","data":[104,105],"mimeType":"text/plain"})",
       R"(ok:{"size":2,"mimeType":"text/plain"})"},
      {"save_document", R"({"fileName":"a.txt","data":[104,256]})",
       "err:invalid args `data` for command `save_document`: invalid value: integer `256`, expected u8"},
      {"save_document", R"({"fileName":"a.txt","data":"aGk="})",
       "err:invalid args `data` for command `save_document`: invalid type: string \"aGk=\", expected a sequence"},
      {"Asset_status", "{}", "unhandled"},
      {"asset_statu", "{}", "unhandled"},
  };
  for (const auto& c : cases) EXPECT_EQ(call(c.cmd, c.args), c.expected) << c.cmd << " " << c.args;
}

TEST_F(Dispatcher, MainThreadCommandsAnswerBeforeDispatchReturnsAndTasksRunElsewhere) {
  Answer main_answer;
  Invocation main_call{"asset_status", Json::object(), "main", nullptr, main_answer.responder()};
  ASSERT_TRUE(dispatch_in(kTable, app, main_call));
  // done is read without wait() on purpose: the reply must already be there, given on this same
  // thread.
  EXPECT_TRUE(main_answer.done);
  EXPECT_EQ(main_answer.thread, std::this_thread::get_id());

  Answer task_answer;
  Invocation task_call{"asset_check", Json::object(), "main", nullptr, task_answer.responder()};
  ASSERT_TRUE(dispatch_in(kTable, app, task_call));
  // Waiting comes first because the thread id is set only when the task replies, perhaps after
  // dispatch_in has returned.
  ASSERT_TRUE(task_answer.wait());
  EXPECT_NE(task_answer.thread, std::this_thread::get_id());
}

TEST_F(Dispatcher, ACommandThatRestartsNeverAnswers) {
  Answer answer;
  Invocation inv{"restart_app", Json::object(), "main", nullptr, answer.responder()};
  ASSERT_TRUE(dispatch_in(kTable, app, inv));
  // No delay is needed before this check, since a main-thread command has finished by the time
  // dispatch_in returns.
  EXPECT_FALSE(answer.done);
}

}  // namespace dispatcher_test
}  // namespace tillro
