// /log=PATH: the run's transcript, appended to a file that runs side by
// side may share: UTF-8, CR LF, each line whole and marked with the
// process id.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "app/words/messages.h"
#include "platform/platform.h"

namespace app {

class RunLog : public platform::OutputObserver {
 public:
  // Starts the log at `path` with the date and time, the version and the
  // arguments, and from then on sees every text the run writes. A log that
  // cannot be opened is said once on the console, in the run's language;
  // the run goes on.
  RunLog(const std::string& path, const std::vector<std::string>& arguments, Language language);
  ~RunLog() override;
  RunLog(const RunLog&) = delete;
  RunLog& operator=(const RunLog&) = delete;

  void Text(std::string_view bytes, unsigned codePage) override;
  void CommandEnded(const std::string& commandLine, int exitCode) override;
  // A line for the log only (UTF-8).
  void Note(std::string_view line);
  // The last line: the run's exit code.
  void Finish(int exitCode);

 private:
  void WriteLine(std::string_view line);
  void FlushPending();
  // Says that the log cannot be written, and why when that is known.
  void GiveUp(platform::FileStatus cause = {});

  std::string path_;
  Language language_;
  std::string pending_;  // text of a line not yet ended
  bool working_ = false;
};

// A line for the run's log, when there is one; nothing on the console.
void LogOnly(std::string_view line);

}  // namespace app
