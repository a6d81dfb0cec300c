// A configuration's chain with the user's dictionary in it: the user's keys of several
// characters join the segmentation dictionary, the user's dictionary comes first in the
// first step (at a position where it has a key, its longest there wins), and each later
// step keeps the user's replacements as they are, first in its group.
#pragma once

#include <vector>

#include "conversion/chinese/phrase_chain.h"

namespace orvela {

class UserChain {
 public:
  UserChain(const ConversionChain& base, const std::vector<DictionaryEntry>& user);
  UserChain(const UserChain&) = delete;  // the chain points into it
  UserChain& operator=(const UserChain&) = delete;

  const ConversionChain& Chain() const { return chain_; }

 private:
  PhraseDictionary user_;
  PhraseDictionary kept_;  // each replacement mapped to itself
  PhraseDictionary segmentation_;
  ConversionChain chain_;
};

}  // namespace orvela
