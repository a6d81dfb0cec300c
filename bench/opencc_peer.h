// OpenCC's own library, of the release whose data the program carries, as the phrase lines'
// peer: each configuration loaded as its command line loads it (without the dictionaries whose
// forms many fonts lack).
#pragma once

#include <memory>
#include <string>
#include <string_view>

namespace orvela::bench {

class OpenccPeer {
 public:
  // A configuration's name (s2tw) or the path of a .json file, whose dictionaries are looked
  // for beside it and then among the release's own.
  explicit OpenccPeer(const std::string& config);
  ~OpenccPeer();
  std::string Convert(std::string_view text) const;

 private:
  struct Loaded;
  std::unique_ptr<Loaded> loaded_;
};

}  // namespace orvela::bench
