#include "language/loading.h"

#include <string_view>

#include "lang/pack_reading.h"
#include "state/app_state.h"
#include "state/product_info.h"
#include "widgets/images.h"

namespace {

constexpr const char16_t* kFallbackLanguage = u"en_US";

int DecodeFlag(size_t entryIndex, std::string_view bytes) {
  const int image = kFirstFlagImage + static_cast<int>(entryIndex);
  const bool decoded = platform::LoadImagePng(
      image, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), kMaxFlagSide);
  return decoded ? image : -1;
}

}  // namespace

std::string LanguagePackPath() {
  return AppState.DataFolder + kLanguagePackName;
}

void BuildLanguageCatalogue(const std::string& packPath) {
  AppState.LanguageCatalogue = {};
  pack::FillCatalogue(AppState.LanguageCatalogue, packPath, DecodeFlag);
}

void BuildLanguageCatalogue() {
  BuildLanguageCatalogue(LanguagePackPath());
}

void ChooseCurrentLanguage() {
  for (const LanguageInfo* language : WalkLanguages(AppState.LanguageCatalogue)) {
    if (language->Key == AppState.Language)
      return;
  }
  AppState.Language = u"en_GB";
}

void LoadLanguageStrings(const std::string& packPath, const std::u16string& languageKey) {
  // A translation made before a text existed must not show an empty menu item or message: the
  // English text stands in for any key that no language loaded so far has given.
  pack::TextTable english;
  if (languageKey != kFallbackLanguage && pack::LoadTexts(english, packPath, kFallbackLanguage)) {
    for (auto& [key, text] : english) {
      std::u16string& current = AppState.StringTable[key];
      if (current.empty())
        current = std::move(text);
    }
  }
  pack::LoadTexts(AppState.StringTable, packPath, languageKey);
}
