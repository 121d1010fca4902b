/*
 * Checks which bytes SplitLines treats as a line end and which stay text.
 */
#include "toolsini/text_lines.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace toolsini {
namespace {

TEST(SplitLines, LineEndsAndOrdinaryBytes) {
  struct Case {
    const char* name;
    std::string text;
    std::vector<std::string> lines;
  };
  // The literal is split after \x1a because a following "b" would be read as another hex digit.
  // The NUL case passes its lengths, or the string would stop at the NUL.
  const Case cases[] = {
      {"empty text", "", {}},
      {"LF ends", "a\nb\n", {"a", "b"}},
      {"CR LF ends", "a\r\nb\r\n", {"a", "b"}},
      {"last line without end", "a\nb", {"a", "b"}},
      {"empty lines stay", "\n\na\n\n", {"", "", "a", ""}},
      {"lone CR is text", "a\rb\n", {"a\rb"}},
      {"CR at the very end is text", "a\r", {"a\r"}},
      {"only CR before LF belongs to the end", "a\r\r\n", {"a\r"}},
      {"Ctrl-Z is an ordinary byte", std::string("a\x1a") + "b\nc", {"a\x1a" "b", "c"}},
      {"NUL is an ordinary byte", std::string("a\0b\n", 4), {std::string("a\0b", 3)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<std::string_view> got = SplitLines(c.text);
    // The views are copied into strings to compare with the expected lines; c.text outlives them.
    EXPECT_EQ(std::vector<std::string>(got.begin(), got.end()), c.lines);
  }
}

}  // namespace
}  // namespace toolsini
