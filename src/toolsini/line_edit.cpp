#include "toolsini/line_edit.h"

namespace toolsini {
namespace {

constexpr std::string_view kLineEnd = "\r\n";
constexpr std::size_t kNone = std::string_view::npos;

// Answers "does this line hold the pattern?" for lines asked in file order,
// with one forward search over the whole text instead of one per line: a
// TOOLS.INI of many short lines would otherwise pay a search call per line
// and pattern.
class PatternCursor {
 public:
  PatternCursor(std::string_view text, std::string_view pattern)
      : text_(text), pattern_(pattern), next_(text.find(pattern)) {}

  // `start` and `end` bound the line's text, its line end excluded.
  bool InLine(std::size_t start, std::size_t end) {
    // An occurrence that runs into the line end (a pattern ending in the CR
    // of a CR LF) belongs to no line.
    return AtOrAfter(start) && next_ + pattern_.size() <= end;
  }

  // Whether the pattern occurs anywhere from `start` on.
  bool AtOrAfter(std::size_t start) {
    if (next_ != kNone && next_ < start) next_ = text_.find(pattern_, start);
    return next_ != kNone;
  }

 private:
  std::string_view text_;
  std::string_view pattern_;
  std::size_t next_;
};

// One line of the text: [start, end) is its text, `next` where the line
// after it starts. A CR directly before the LF belongs to the line end.
struct Line {
  std::size_t start;
  std::size_t end;
  std::size_t next;
};

Line LineAt(std::string_view text, std::size_t start) {
  const std::size_t lf = text.find('\n', start);
  if (lf == kNone) return {start, text.size(), text.size()};
  const std::size_t end = lf > start && text[lf - 1] == '\r' ? lf - 1 : lf;
  return {start, end, lf + 1};
}

// Whether any line holds the pattern. The pattern holds no LF, so only an
// occurrence whose last byte is the CR of a CR LF does not count.
bool AnyLineHolds(std::string_view text, std::string_view pattern) {
  for (std::size_t at = text.find(pattern); at != kNone; at = text.find(pattern, at + 1)) {
    const std::size_t after = at + pattern.size();
    if (!(pattern.back() == '\r' && after < text.size() && text[after] == '\n')) return true;
  }
  return false;
}

}  // namespace

std::optional<std::string_view> LineTagOf(std::string_view scriptLine) {
  const std::size_t p = scriptLine.find('#');
  if (p == kNone || p == 0) return std::nullopt;
  const std::size_t runEnd = scriptLine.find_first_not_of('#', p);
  const std::size_t r = (runEnd == kNone ? scriptLine.size() : runEnd) - p;
  // The tag's length is the index just past the run, not the run's length.
  return scriptLine.substr(p, p + r);
}

std::optional<std::string> EditToolsIniText(std::string_view oldText, std::string_view scriptLine,
                                            bool removeMode) {
  const std::optional<std::string_view> tag = LineTagOf(scriptLine);
  if (!tag) return std::nullopt;

  const bool tagInFile = AnyLineHolds(oldText, *tag);

  PatternCursor c51(oldText, kC51Section);
  PatternCursor blockBegin(oldText, kBlockBegin);
  PatternCursor blockEnd(oldText, kBlockEnd);
  PatternCursor tagged(oldText, *tag);
  PatternCursor driver(oldText, kDriverEntry);

  std::string out;
  out.reserve(oldText.size() + oldText.size() / 16 + scriptLine.size() + 2 * kLineEnd.size());
  // Lines that stay as they are and already end in CR LF are copied in runs,
  // not one by one: most of a large file is such lines.
  std::size_t runStart = 0;
  std::size_t runEnd = 0;
  const auto emitRun = [&] {
    out.append(oldText.substr(runStart, runEnd - runStart));
    runStart = runEnd;
  };
  const auto resumeAt = [&](std::size_t at) { runStart = runEnd = at; };
  const auto write = [&](std::string_view line) {
    emitRun();
    out.append(line);
    out.append(kLineEnd);
  };

  bool inSection = false;
  bool inBlock = false;
  bool done = false;
  for (std::size_t at = 0; at < oldText.size();) {
    const Line span = LineAt(oldText, at);
    at = span.next;
    enum class Fate { kKeep, kDrop, kReplace } fate = Fate::kKeep;
    // The order matters: the block test runs before "[C51]" sets the
    // section flag, so a marker on the "[C51]" line itself opens no block.
    if (inSection) {
      // A begin marker opens a block only when an end marker follows at or
      // after its line: with nothing to close it, the block would swallow
      // the rest of the user's file.
      if (blockBegin.InLine(span.start, span.end) && blockEnd.AtOrAfter(span.start)) inBlock = true;
      if (inBlock) {
        if (blockEnd.InLine(span.start, span.end)) inBlock = false;
        fate = Fate::kDrop;
      }
    } else if (c51.InLine(span.start, span.end)) {
      inSection = true;
    }

    if (fate == Fate::kKeep && inSection && !done) {
      if (tagInFile && tagged.InLine(span.start, span.end)) {
        fate = removeMode ? Fate::kDrop : Fate::kReplace;
        done = !removeMode;
      } else if (!tagInFile && !removeMode && driver.InLine(span.start, span.end)) {
        write(scriptLine);  // in front of this line
        done = true;
      }
    }

    switch (fate) {
      case Fate::kDrop:
        emitRun();
        resumeAt(span.next);
        break;
      case Fate::kReplace:
        write(scriptLine);
        resumeAt(span.next);
        break;
      case Fate::kKeep:
        if (span.next - span.end == kLineEnd.size()) {
          runEnd = span.next;  // kept as it stands, its CR LF included
        } else {
          write(oldText.substr(span.start, span.end - span.start));
          resumeAt(span.next);
        }
        break;
    }
  }
  emitRun();
  return out;
}

}  // namespace toolsini
