// Saying the program's messages in the run's language: each piece in its
// own code page (the message's text, a path, a line of the script), as the
// console, a pipe and the log each need it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "app/words/messages.h"
#include "platform/platform.h"

namespace app {

struct Phrase;

// A text that a message puts in for one of its placeholders.
struct Arg {
  // The program's own text: a path, a name, a number (UTF-8).
  Arg(std::string_view text) : text(text) {}    // NOLINT: implicit by design
  Arg(const std::string& text) : text(text) {}  // NOLINT
  Arg(const char* text) : text(text) {}         // NOLINT
  Arg(std::string_view text, unsigned codePage) : text(text), codePage(codePage) {}
  // Another message with its own texts, said in its place in the same
  // language.
  Arg(const Phrase& nested);  // NOLINT

  std::string text;
  unsigned codePage = platform::kCodePageOwnText;
  std::shared_ptr<const Phrase> phrase;  // when set, said in place of `text`
};

// A line of the script or of TOOLS.INI (or a part of one), as its bytes:
// the system's ANSI code page.
Arg ScriptText(std::string_view bytes);
// A kit section's value: UTF-8, as banner text is.
Arg KitText(std::string_view value);
Arg Number(std::size_t number);

// A message with what it puts in, to be said once the language is known.
struct Phrase {
  Phrase(const Message& said, std::vector<Arg> texts = {}) : message(&said), args(std::move(texts)) {}  // NOLINT
  const Message* message;
  std::vector<Arg> args;
};

// Why a file call failed: folder missing, held, access denied, disk full,
// or the Windows error's number.
Phrase CauseOf(platform::FileStatus status);

// Writes the message, each placeholder replaced by its text.
void Say(Language language, const Message& message, std::initializer_list<Arg> args = {});
void Say(Language language, const Phrase& phrase);

// The phrase as one text, its pieces' bytes joined as they are: for a note
// in the log (English, UTF-8) and for tests.
std::string TextOf(Language language, const Phrase& phrase);

// Writes a message, then a field of the program's own text (a path, a
// name, an argument: UTF-8), then a LF.
void WriteField(Language language, const Message& message, std::string_view field);

// Writes a message, then a line of the script or of TOOLS.INI as the bytes
// it is (read as the system's ANSI code page), then a LF.
void WriteLineField(Language language, const Message& message, std::string_view scriptLine);

// A step over at least this many bytes of the kit (checking them, keeping a
// copy of them) may take about a second or more: it says so before it
// starts.
inline constexpr std::uint64_t kLongStepBytes = std::uint64_t{100} << 20;

// Says what a long step is doing, on the console only: the run's log holds
// what it did, not this.
void SayProgress(Language language, const Message& message, std::initializer_list<Arg> args = {});
// The bytes in whole megabytes, rounded up, for such a line.
Arg Megabytes(std::uint64_t bytes);

// The reason for the failure said just before, on a line of its own.
void SayReason(Language language, const Phrase& reason);
// The same for a file call's failure.
void SayCause(Language language, platform::FileStatus status);

}  // namespace app
