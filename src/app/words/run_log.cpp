/*
 * Keeps a transcript of the run by observing the program's output. Text arrives in pieces, is
 * gathered in pending_ and reaches the file as whole marked lines, while notes first push out any
 * unfinished line. The first failure to open or append ends logging for good, and the run goes on
 * without it.
 */
#include "app/words/run_log.h"

#include "app/words/say.h"

#ifndef LINKSETUP_VERSION
#define LINKSETUP_VERSION "unknown"
#endif

namespace app {
namespace {

// The log that LogOnly writes to, not owned. It is set only once the opening line is written, and
// cleared when the log gives up or is destroyed.
RunLog* activeLog = nullptr;

}  // namespace

RunLog::RunLog(const std::string& path, const std::vector<std::string>& arguments, Language language)
    : path_(path), language_(language) {
  const platform::FileStatus opened = path.empty() ? platform::FileStatus{} : platform::OpenLog(path);
  working_ = !path.empty() && opened.ok();
  if (!working_) {
    GiveUp(opened);
    return;
  }
  std::string first = platform::LocalTimeText() + " LinkSetup " LINKSETUP_VERSION;
  for (const std::string& argument : arguments) first += " " + argument;
  WriteLine(first);
  // The write above may itself have failed and given up; registering now would put a dead log back
  // as the observer.
  if (!working_) return;
  activeLog = this;
  platform::SetOutputObserver(this);
}

RunLog::~RunLog() {
  if (activeLog == this) {
    activeLog = nullptr;
    platform::SetOutputObserver(nullptr);
  }
  platform::CloseLog();
}

void RunLog::Text(std::string_view bytes, unsigned codePage) {
  if (!working_) return;
  // Converted before joining, so pieces in different code pages can share one line. With "ab"
  // pending, "c\nd" writes "abc" and leaves "d".
  pending_ += platform::ToUtf8(bytes, codePage);
  for (std::size_t lf = pending_.find('\n'); lf != std::string::npos && working_; lf = pending_.find('\n')) {
    std::string line = pending_.substr(0, lf);
    pending_.erase(0, lf + 1);
    WriteLine(line);
  }
}

void RunLog::CommandEnded(const std::string& commandLine, int exitCode) {
  FlushPending();
  Note("exit code " + std::to_string(exitCode) + " of: " + commandLine);
}

void RunLog::Note(std::string_view text) {
  FlushPending();
  // A note of several lines is several marked lines; one line feed at its
  // end adds none.
  if (text.ends_with('\n')) text.remove_suffix(1);
  // "a\nb" gives two marked lines; an empty text still gives one, with nothing after the mark.
  for (std::size_t lf = text.find('\n'); lf != std::string_view::npos; lf = text.find('\n')) {
    WriteLine(text.substr(0, lf));
    text.remove_prefix(lf + 1);
  }
  WriteLine(text);
}

void RunLog::Finish(int exitCode) { Note("exit code " + std::to_string(exitCode)); }

void RunLog::FlushPending() {
  if (pending_.empty()) return;
  std::string line;
  line.swap(pending_);
  WriteLine(line);
}

// Each line in one write, so that the lines of runs side by side never tear.
void RunLog::WriteLine(std::string_view line) {
  if (!working_) return;
  // A line that ended in CR LF still carries its CR here, and the ending added below would double
  // it.
  if (line.ends_with('\r')) line.remove_suffix(1);
  std::string whole(1, '[');
  whole.append(std::to_string(platform::CurrentProcessId())).append("] ").append(line).append("\r\n");
  if (!platform::AppendLog(whole)) GiveUp();
}

void RunLog::GiveUp(platform::FileStatus cause) {
  working_ = false;
  // Stops observing before anything is said, so that the message below does not come back to this
  // failed log.
  if (activeLog == this) {
    activeLog = nullptr;
    platform::SetOutputObserver(nullptr);
  }
  Say(language_, messages::kLogUnwritable, {path_});
  if (!cause.ok()) SayCause(language_, cause);
}

void LogOnly(std::string_view line) {
  if (activeLog != nullptr) activeLog->Note(line);
}

}  // namespace app
