#include "conversion/chinese/user_chain.h"

#include <map>

namespace orvela {

namespace {
std::vector<DictionaryEntry> Kept(const std::vector<DictionaryEntry>& user) {
  std::map<std::u32string, std::u32string> kept;
  for (const DictionaryEntry& e : user) kept.emplace(e.value, e.value);
  std::vector<DictionaryEntry> entries;
  for (const auto& [key, value] : kept) entries.push_back({key, value});
  return entries;
}

// One-character keys stay out: OpenCC would make each a segment of its own, and the first
// step finds them anyway.
std::vector<DictionaryEntry> Segmentation(const PhraseDictionary& base,
                                          const std::vector<DictionaryEntry>& user) {
  std::map<std::u32string, std::u32string> merged;
  for (const DictionaryEntry& e : base.Entries()) merged.emplace(e.key, e.value);
  for (const DictionaryEntry& e : user)
    if (e.key.size() > 1) merged.insert_or_assign(e.key, e.value);
  std::vector<DictionaryEntry> entries;
  for (const auto& [key, value] : merged) entries.push_back({key, value});
  return entries;
}
}  // namespace

UserChain::UserChain(const ConversionChain& base, const std::vector<DictionaryEntry>& user)
    : user_(user),
      kept_(Kept(user)),
      segmentation_(Segmentation(*base.segmentation, user)),
      chain_{&segmentation_, base.steps} {
  for (std::size_t k = 0; k < chain_.steps.size(); ++k) {
    auto& group = chain_.steps[k];
    if (k == 0) {
      // The same answers where the user has no key, and the engine knows the segmentation's
      // own dictionary by its address.
      for (const PhraseDictionary*& dict : group)
        if (dict == base.segmentation) dict = &segmentation_;
      group.insert(group.begin(), &user_);
    } else {
      group.insert(group.begin(), &kept_);
    }
  }
  if (chain_.steps.empty()) chain_.steps.push_back({&user_});
}

}  // namespace orvela
