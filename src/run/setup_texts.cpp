// setup.exe's built-in words (run/setup_texts.def). The uninstaller has a table of its own.
#include "run/texts.h"

namespace {

const char* const SetupTexts[] = {
#define HV_TEXT(name, limit, place, words) words,
#include "run/setup_texts.def"
#undef HV_TEXT
};

constexpr unsigned SetupTextCount = sizeof SetupTexts / sizeof *SetupTexts;

}  // namespace

const char* BuiltInText(ProductValue text) {
  const unsigned index = static_cast<unsigned>(text) - FirstCatalogText;
  return index < SetupTextCount ? SetupTexts[index] : "";
}
