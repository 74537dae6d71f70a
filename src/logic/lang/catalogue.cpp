/*
 * Hashes display names into 512 buckets of indices into `entries`. A lookup scans one bucket's
 * chain. An addition appends to storage and puts its index at the front of the chain. The walk
 * goes bucket by bucket, each chain front to back.
 */
#include "lang/catalogue.h"

uint32_t CatalogueHash(const std::u16string& name) {
  uint32_t hash = 0;
  for (const char16_t unit : name)
    hash = hash * 65599u + unit;
  return hash;
}

int CatalogueBucket(const std::u16string& name) {
  return static_cast<int>(CatalogueHash(name) % LanguageCatalogueMap::kBuckets);
}

LanguageInfo* FindLanguage(LanguageCatalogueMap& catalogue, const std::u16string& name) {
  for (const int index : catalogue.buckets[CatalogueBucket(name)]) {
    if (catalogue.entries[index].Name == name)
      return &catalogue.entries[index];
  }
  return nullptr;
}

LanguageInfo& FindOrAddLanguage(LanguageCatalogueMap& catalogue, const std::u16string& name) {
  if (LanguageInfo* existing = FindLanguage(catalogue, name))
    return *existing;
  // push_back may move `entries`, so references and pointers from earlier calls, WalkLanguages'
  // included, do not survive an addition; indices do.
  catalogue.entries.push_back(LanguageInfo{name, {}, {}, {}, {}, {}, {}, -1});
  auto& chain = catalogue.buckets[CatalogueBucket(name)];
  // Prepending makes a later name walk first: add "A", then "AB", and the walk gives "AB" before
  // "A".
  chain.insert(chain.begin(), static_cast<int>(catalogue.entries.size() - 1));
  return catalogue.entries.back();
}

std::vector<const LanguageInfo*> WalkLanguages(const LanguageCatalogueMap& catalogue) {
  std::vector<const LanguageInfo*> walk;
  for (const auto& chain : catalogue.buckets) {
    for (const int index : chain)
      walk.push_back(&catalogue.entries[index]);
  }
  return walk;
}
