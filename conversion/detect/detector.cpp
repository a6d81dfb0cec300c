#include "conversion/detect/detector.h"

#include <algorithm>
#include <vector>

#include "conversion/detect/prober.h"

namespace orvela {

namespace {
// The encodings of one family, in the order of Encodings(): the first reads the fewest
// bytes as characters, those after it more.
struct Family {
  std::string_view name;
  std::vector<const Prober*> members;

  // The member the text is in: the first whose reading is valid, the last (widest) when
  // none is.
  const Prober& Reading() const {
    for (const Prober* p : members)
      if (p->Valid()) return *p;
    return *members.back();
  }
  bool Valid() const { return Reading().Valid(); }
};

std::string Name(const Prober& p) {
  return std::string(p.encoding().name);
}

std::string Unknown(const std::string& why) {
  return "无法确定编码：" + why;
}

// "A 或 B", "A、B 或 C".
std::string OneOf(const std::vector<const Family*>& families) {
  std::string list;
  for (std::size_t i = 0; i < families.size(); ++i) {
    if (i > 0) list += i + 1 == families.size() ? " 或 " : "、";
    list += Name(families[i]->Reading());
  }
  return list;
}
}  // namespace

struct Detector::State {
  std::vector<Prober> probers;
  bool ascii = true;
};

Detector::Detector() : state_(std::make_unique<State>()) {
  for (const Encoding* e : Encodings()) state_->probers.emplace_back(*e);
}
Detector::~Detector() = default;

void Detector::Feed(std::string_view piece) {
  State& s = *state_;
  if (s.ascii)
    s.ascii = std::all_of(piece.begin(), piece.end(), [](char c) { return (c & 0x80) == 0; });
  // A reading found invalid stays so, and nothing but its validity is weighed: it reads no
  // further.
  for (Prober& p : s.probers)
    if (p.Valid()) p.Feed(piece);
}

Detection Detector::Verdict() {
  State& s = *state_;
  for (Prober& p : s.probers) p.Finish();
  using Kind = Detection::Kind;

  // A byte-order mark names the encoding; the longest that opens the text (UTF-16LE's
  // is the start of others).
  const Prober* marked = nullptr;
  for (const Prober& p : s.probers)
    if (p.Marked() && (!marked || p.encoding().mark.size() > marked->encoding().mark.size()))
      marked = &p;
  if (marked) {
    const std::string mark = "以 " + Name(*marked) + " 字节顺序标记开头";
    if (!marked->Valid())
      return {Kind::kUnknown, nullptr, Unknown(mark + "，却含有无效的字节序列")};
    return {Kind::kEncoding, &marked->encoding(), mark};
  }

  std::vector<Family> families;
  for (const Prober& p : s.probers) {
    auto same = [&](const Family& f) { return f.name == p.encoding().family; };
    auto found = std::find_if(families.begin(), families.end(), same);
    if (found == families.end()) found = families.insert(families.end(), {p.encoding().family, {}});
    found->members.push_back(&p);
  }
  const Encoding& utf8 = Utf8Descriptor();
  const Family* utf8Family = nullptr;
  for (const Family& f : families)
    if (f.Reading().encoding().family == utf8.family) utf8Family = &f;
  if (s.ascii && utf8Family->Valid()) return {Kind::kAscii, nullptr, "只有 ASCII 字符"};

  auto beats = [](const Family& a, const Family& b) {
    return ClearerReading(a.Reading().Evidence(), b.Reading().Evidence()) == Clearer::kFirst;
  };
  // A reading could be the text's when it is valid and, for an encoding that is not
  // ASCII-compatible (whose bytes vouch for little), looks like real text on its own.
  auto contends = [](const Family& x) {
    return x.Valid() &&
           (x.Reading().encoding().asciiCompatible || LooksReal(x.Reading().Evidence()));
  };
  // It is the text's when it is clearly real text and every other contender is not.
  // Valid UTF-8 needs less, as other encodings' text is seldom valid UTF-8: it is UTF-8
  // unless another reading beats it, and when it holds rare characters, unless another
  // looks like real text too (GBK's 鲁迅 is valid UTF-8 as "³Ѹ").
  auto wins = [&](const Family& x) {
    if (!contends(x)) return false;
    const TextEvidence& own = x.Reading().Evidence();
    for (const Family& y : families) {
      if (&y == &x || !contends(y) || beats(x, y)) continue;
      if (&x == utf8Family && !beats(y, x) &&
          (own.Rare() == 0 || !LooksReal(y.Reading().Evidence())))
        continue;
      return false;
    }
    return true;
  };
  for (const Family& x : families) {
    if (!wins(x)) continue;
    const Prober& reading = x.Reading();
    const Encoding& e = reading.encoding();
    const Prober& first = *x.members.front();
    std::string why;
    if (&reading != &first) {
      why = "含有 " + Name(first) + " 中没有的字符，是 " + Name(reading) + " 文本";
    } else if (&x == utf8Family) {
      why = "是有效的 UTF-8 文本";
    } else {
      // The runner-up: the valid reading of the same kind that looks most like text.
      const Family* next = nullptr;
      for (const Family& y : families)
        if (&y != &x && y.Valid() && y.Reading().encoding().asciiCompatible == e.asciiCompatible &&
            (!next || y.Reading().Evidence().Fit() > next->Reading().Evidence().Fit()))
          next = &y;
      if (!next)
        why = "只能读作 " + Name(reading) + "，读作其他编码都含有无效的字节序列";
      else
        why = "读作 " + Name(reading) + " 是常用字，读作 " + Name(next->Reading()) + " 多为生僻字";
      if (!e.asciiCompatible) why = "没有字节顺序标记，" + why;
    }
    return {Kind::kEncoding, &e, why};
  }

  // Unknown: the contenders no other clearly beats.
  std::vector<const Family*> possible;
  for (const Family& x : families)
    if (contends(x) && std::none_of(families.begin(), families.end(), [&](const Family& y) {
          return &y != &x && contends(y) && beats(y, x);
        }))
      possible.push_back(&x);
  if (possible.size() > 1) return {Kind::kUnknown, nullptr, Unknown("可能是 " + OneOf(possible))};
  if (possible.size() == 1)
    return {Kind::kUnknown, nullptr, Unknown("读作 " + OneOf(possible) + " 也不像中文文本")};
  return {Kind::kUnknown, nullptr, Unknown("在每一种编码中都含有无效的字节序列")};
}

Detection DetectEncoding(std::string_view text) {
  Detector detector;
  detector.Feed(text);
  return detector.Verdict();
}

std::string DetectionName(const Detection& detection) {
  switch (detection.kind) {
    case Detection::Kind::kAscii:
      return "ascii";
    case Detection::Kind::kEncoding:
      return std::string(detection.encoding->declaredName);
    case Detection::Kind::kUnknown:
      break;
  }
  return "unknown";
}

}  // namespace orvela
