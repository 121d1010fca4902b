// /check in English, for the tests that read its lines.
#pragma once

#include "app/run/run_options.h"

namespace testing_support {

// As /check /lang=en gives it; also the language of a RunState made of it.
inline app::RunOptions EnglishCheck() {
  app::RunOptions options(app::Mode::kCheck);
  options.askedLanguage = app::Language::kEnglish;
  options.language = app::Language::kEnglish;
  return options;
}

}  // namespace testing_support
