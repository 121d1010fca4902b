/*
 * Turns messages with numbered placeholders into output in the run's language. One walk over the
 * message's text serves both ways out: straight to the platform, piece by piece with each piece's
 * code page, or joined into a string. Causes of file failures become phrases, which can be nested
 * in other messages.
 */
#include "app/words/say.h"

#include <memory>
#include <span>

namespace app {
namespace {

// With `out` set the bytes are appended unconverted and the code page is dropped.
void EmitPiece(std::string_view bytes, unsigned codePage, std::string* out) {
  if (bytes.empty()) return;
  if (out != nullptr) {
    out->append(bytes);
  } else {
    platform::WriteText(bytes, codePage);
  }
}

// The message's text in pieces: its own (code page 936, which English
// ASCII is too) and each placeholder's in its code page.
void Walk(Language language, const Message& message, std::span<const Arg> args, std::string* out) {
  const std::string_view text = message.In(language);
  std::size_t start = 0;
  // Only {1} to {9} count as placeholders; other braces stay in the text. For "A {1} B" the match
  // is at i = 2: "A " goes out, then args[0], and start becomes 5, so " B" is left for the last
  // piece. Text put in is not searched for placeholders itself.
  for (std::size_t i = 0; i + 2 < text.size(); ++i) {
    if (text[i] != '{' || text[i + 1] < '1' || text[i + 1] > '9' || text[i + 2] != '}') continue;
    EmitPiece(text.substr(start, i - start), platform::kCodePageGbk, out);
    const std::size_t index = static_cast<std::size_t>(text[i + 1] - '1');
    // A placeholder without a matching argument puts in nothing.
    if (index < args.size()) {
      const Arg& arg = args[index];
      if (arg.phrase) {
        // The nested message counts its placeholders from its own arguments, not from the outer
        // ones.
        Walk(language, *arg.phrase->message, arg.phrase->args, out);
      } else {
        EmitPiece(arg.text, arg.codePage, out);
      }
    }
    i += 2;
    start = i + 1;
  }
  EmitPiece(text.substr(start), platform::kCodePageGbk, out);
}

}  // namespace

// Copies the phrase, so a temporary may be passed, but the copy still points to the same Message,
// which must outlive it.
Arg::Arg(const Phrase& nested) : phrase(std::make_shared<const Phrase>(nested)) {}

Arg ScriptText(std::string_view bytes) { return Arg(bytes, platform::kCodePageAnsi); }

Arg KitText(std::string_view value) { return Arg(value, platform::kCodePageUtf8); }

Arg Number(std::size_t number) { return Arg(std::to_string(number)); }

Phrase CauseOf(platform::FileStatus status) {
  using platform::FileCause;
  switch (status.cause) {
    case FileCause::kFolderMissing: return Phrase(messages::kCauseFolderMissing);
    case FileCause::kHeld: return Phrase(messages::kCauseHeld);
    case FileCause::kAccessDenied: return Phrase(messages::kCauseAccessDenied);
    case FileCause::kDiskFull: return Phrase(messages::kCauseDiskFull);
    case FileCause::kLink: return Phrase(messages::kCauseLink);
    case FileCause::kNone:
    case FileCause::kOther: break;
  }
  // A cause without a message of its own is told by its error number.
  return Phrase(messages::kCauseWindowsError, {Number(status.code)});
}

void Say(Language language, const Message& message, std::initializer_list<Arg> args) {
  Walk(language, message, std::span(args.begin(), args.size()), nullptr);
}

void Say(Language language, const Phrase& phrase) { Walk(language, *phrase.message, phrase.args, nullptr); }

std::string TextOf(Language language, const Phrase& phrase) {
  std::string text;
  Walk(language, *phrase.message, phrase.args, &text);
  return text;
}

void WriteField(Language language, const Message& message, std::string_view field) {
  Say(language, message);
  std::string line(field);
  line.push_back('\n');
  platform::WriteText(line, platform::kCodePageOwnText);
}

void WriteLineField(Language language, const Message& message, std::string_view scriptLine) {
  Say(language, message);
  std::string line(scriptLine);
  line.push_back('\n');
  platform::WriteText(line, platform::kCodePageAnsi);
}

void SayProgress(Language language, const Message& message, std::initializer_list<Arg> args) {
  // Joined first, so the whole line goes out in one call under code page 936. Arguments are not
  // converted: they must be ASCII or already in that code page.
  platform::WriteProgress(TextOf(language, Phrase(message, std::vector<Arg>(args))), platform::kCodePageGbk);
}

// Adding one byte less than a megabyte before the shift rounds up: 0 gives 0, 1 and 1048576 give
// 1, 1048577 gives 2.
Arg Megabytes(std::uint64_t bytes) { return Arg(std::to_string((bytes + (1 << 20) - 1) >> 20)); }

void SayReason(Language language, const Phrase& reason) { Say(language, messages::kReason, {reason}); }

void SayCause(Language language, platform::FileStatus status) { SayReason(language, CauseOf(status)); }

}  // namespace app
