#include "app/say.h"

#include <span>

namespace app {
namespace {

using Emit = void (*)(std::string_view bytes, unsigned codePage, std::string* out);

void EmitPiece(std::string_view bytes, unsigned codePage, std::string* out) {
  if (bytes.empty()) return;
  if (out != nullptr) {
    // The code page is dropped here, so the joined string is uniform only when its pieces already
    // share an encoding.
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
  for (std::size_t i = 0; i + 2 < text.size(); ++i) {
    if (text[i] != '{' || text[i + 1] < '1' || text[i + 1] > '9' || text[i + 2] != '}') continue;
    EmitPiece(text.substr(start, i - start), platform::kCodePageGbk, out);
    const std::size_t index = static_cast<std::size_t>(text[i + 1] - '1');
    if (index < args.size()) {
      const Arg& arg = args[index];
      if (arg.message != nullptr) {
        const Arg inner(arg.text, arg.codePage);
        Walk(language, *arg.message, std::span(&inner, 1), out);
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

Arg ScriptText(std::string_view bytes) { return Arg(bytes, platform::kCodePageAnsi); }

Arg KitText(std::string_view value) { return Arg(value, platform::kCodePageUtf8); }

Arg Number(std::size_t number) { return Arg(std::to_string(number)); }

Arg Nested(const Message& message, const Arg& inner) {
  Arg arg(inner.text, inner.codePage);
  arg.message = &message;
  return arg;
}

Arg CauseOf(platform::FileStatus status) {
  using platform::FileCause;
  switch (status.cause) {
    case FileCause::kFolderMissing: return Nested(messages::kCauseFolderMissing);
    case FileCause::kHeld: return Nested(messages::kCauseHeld);
    case FileCause::kAccessDenied: return Nested(messages::kCauseAccessDenied);
    case FileCause::kDiskFull: return Nested(messages::kCauseDiskFull);
    case FileCause::kNone:
    case FileCause::kOther: break;
  }
  return Nested(messages::kCauseWindowsError, Number(status.code));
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

void SayReason(Language language, const Phrase& reason) {
  // "{1}" is the whole phrase, its pieces each in their code page.
  const std::string_view text = messages::kReason.In(language);
  const std::size_t at = text.find("{1}");
  EmitPiece(text.substr(0, at), platform::kCodePageGbk, nullptr);
  Say(language, reason);
  EmitPiece(text.substr(at + 3), platform::kCodePageGbk, nullptr);
}

void SayCause(Language language, platform::FileStatus status) { Say(language, messages::kReason, {CauseOf(status)}); }

}  // namespace app
