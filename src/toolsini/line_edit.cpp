#include "toolsini/line_edit.h"

#include <utility>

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

// Builds the new text. Lines that stay as they are and already end in CR LF
// are copied in runs, not one by one: most of a large file is such lines.
class OutputText {
 public:
  explicit OutputText(std::string_view oldText) : old_(oldText) {
    text_.reserve(oldText.size() + oldText.size() / 16 + 64);
  }

  void Keep(const Line& line) {
    if (line.next - line.end == kLineEnd.size()) {
      runEnd_ = line.next;  // as it stands, its CR LF included
    } else {
      Write(old_.substr(line.start, line.end - line.start));
      ResumeAt(line.next);
    }
  }
  void Drop(const Line& line) {
    EmitRun();
    ResumeAt(line.next);
  }
  void Replace(const Line& line, std::string_view with) {
    Write(with);
    ResumeAt(line.next);
  }
  // Writes `line` and a CR LF after what was kept so far.
  void Write(std::string_view line) {
    EmitRun();
    text_.append(line);
    text_.append(kLineEnd);
  }
  std::string Finish() {
    EmitRun();
    return std::move(text_);
  }

 private:
  void EmitRun() {
    text_.append(old_.substr(runStart_, runEnd_ - runStart_));
    runStart_ = runEnd_;
  }
  void ResumeAt(std::size_t at) { runStart_ = runEnd_ = at; }

  std::string_view old_;
  std::string text_;
  std::size_t runStart_ = 0;  // [runStart_, runEnd_) is kept, not yet copied
  std::size_t runEnd_ = 0;
};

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

bool AnyEntry(std::span<const std::string> scriptLines) {
  for (const std::string& line : scriptLines) {
    if (LineTagOf(line)) return true;
  }
  return false;
}

std::optional<std::string> EditToolsIniText(std::string_view oldText, std::string_view scriptLine,
                                            bool removeMode, bool* placed) {
  const std::optional<std::string_view> tag = LineTagOf(scriptLine);
  if (!tag) return std::nullopt;

  const bool tagInFile = AnyLineHolds(oldText, *tag);

  PatternCursor c51(oldText, kC51Section);
  PatternCursor blockBegin(oldText, kBlockBegin);
  PatternCursor blockEnd(oldText, kBlockEnd);
  PatternCursor tagged(oldText, *tag);
  PatternCursor driver(oldText, kDriverEntry);

  OutputText out(oldText);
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
        out.Write(scriptLine);  // in front of this line
        done = true;
      }
    }

    switch (fate) {
      case Fate::kKeep: out.Keep(span); break;
      case Fate::kDrop: out.Drop(span); break;
      case Fate::kReplace: out.Replace(span, scriptLine); break;
    }
  }
  if (placed != nullptr) *placed = done;
  return out.Finish();
}

std::optional<std::string> EditToolsIniTextLines(std::string_view oldText,
                                                 std::span<const std::string> scriptLines, bool removeMode,
                                                 std::vector<std::size_t>* unplaced) {
  std::optional<std::string> text;
  for (std::size_t i = 0; i < scriptLines.size(); ++i) {
    const std::string_view current = text ? std::string_view(*text) : oldText;
    bool placed = false;
    if (std::optional<std::string> edited = EditToolsIniText(current, scriptLines[i], removeMode, &placed)) {
      text = std::move(edited);
      if (!removeMode && !placed && unplaced != nullptr) unplaced->push_back(i);
    }
  }
  return text;
}

std::optional<std::string> TakeOutTaggedLines(std::string_view oldText, std::span<const std::string> scriptLines,
                                              std::vector<std::string>* removed) {
  std::vector<std::string_view> tags;
  for (const std::string& line : scriptLines) {
    if (const std::optional<std::string_view> tag = LineTagOf(line)) tags.push_back(*tag);
  }
  std::string text;
  bool inSection = false;
  bool any = false;
  for (std::size_t at = 0; at < oldText.size();) {
    const Line span = LineAt(oldText, at);
    at = span.next;
    const std::string_view line = oldText.substr(span.start, span.end - span.start);
    inSection = inSection || line.find(kC51Section) != kNone;
    bool tagged = false;
    for (const std::string_view tag : tags) tagged = tagged || (inSection && line.find(tag) != kNone);
    if (tagged) {
      any = true;
      if (removed != nullptr) removed->emplace_back(line);
    } else {
      text.append(oldText.substr(span.start, span.next - span.start));
    }
  }
  if (!any) return std::nullopt;
  return text;
}

}  // namespace toolsini
