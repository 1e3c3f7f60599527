// The uninstaller's built-in words (run/uninstaller_texts.def). Defined here, in the program's
// own objects, so that the linker takes this BuiltInText and leaves setup.exe's table
// (run/setup_texts.cpp) out of the library it links.
#include "run/texts.h"

namespace {

const char* const UninstallerTexts[] = {
#define HV_TEXT(name, limit, place, words) words,
#include "run/uninstaller_texts.def"
#undef HV_TEXT
};

constexpr unsigned UninstallerTextCount = sizeof UninstallerTexts / sizeof *UninstallerTexts;

// The uninstaller's values follow setup.exe's in ProductValue.
constexpr unsigned SetupTextCount = 0
#define HV_TEXT(name, limit, place, words) +1
#include "run/setup_texts.def"
#undef HV_TEXT
    ;

}  // namespace

// Not "" for one of setup.exe's texts, which shared code may ask for: an empty text reads as "no
// fault" to a check such as FileNameProblem.
const char* BuiltInText(ProductValue text) {
  const unsigned index = static_cast<unsigned>(text) - FirstCatalogText - SetupTextCount;
  return index < UninstallerTextCount ? UninstallerTexts[index] : "?";
}
