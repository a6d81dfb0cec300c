#include "conversion/pipeline/mode_steps.h"

#include <map>
#include <mutex>
#include <stdexcept>
#include <tuple>
#include <utility>

#include "conversion/detect/codepage_coverage.h"
#include "conversion/detect/encoding_guard.h"
#include "conversion/transcode/transcoder.h"

namespace orvela {

namespace {
std::vector<TextStep> Steps(const Conversion& conversion, CharMapping mapping) {
  if (!conversion.source) throw std::logic_error("no steps before the source is known");
  const Encoding& source = *conversion.source;
  const Encoding& target = *conversion.target;
  const Encoding& utf8 = Utf8Descriptor();
  std::vector<TextStep> steps;
  auto transcode = [&](const Encoding& from, const Encoding& to) {
    if (from != to) steps.push_back(TranscodeStep(from, to));
  };
  if (!conversion.chinese) {
    transcode(source, target);
  } else if (ConvertsIn(source)) {
    steps.push_back(ChineseStep(*conversion.chinese, mapping, source, target));
    transcode(source, target);
  } else if (ConvertsIn(target)) {
    transcode(source, target);
    steps.push_back(ChineseStep(*conversion.chinese, mapping, target, target));
  } else {
    transcode(source, utf8);
    steps.push_back(ChineseStep(*conversion.chinese, mapping, utf8, utf8));
    transcode(utf8, target);
  }
  return steps;
}
}  // namespace

// Two byte tables in a row become one where they compose, and so does a phrase step in the
// source encoding and the byte table after it, so that the text is read once.
ModeSteps::ModeSteps(const Conversion& conversion, CharMapping mapping)
    : source_(*conversion.source), unfused_(Steps(conversion, mapping)) {
  if (conversion.chinese && ConvertsIn(source_) && unfused_.size() == 2)
    if (std::optional<TextStep> both = ChineseStepThrough(*conversion.chinese, mapping, source_,
                                                          *conversion.target, unfused_[1])) {
      steps_.push_back(std::move(*both));
      return;
    }
  for (const TextStep& step : unfused_) {
    if (!steps_.empty() && steps_.back().table && step.table) {
      if (std::unique_ptr<ByteTable> both = Compose(*steps_.back().table, *step.table)) {
        const ByteTable* table = both.get();
        fused_.push_back(std::move(both));
        steps_.back() = {[table](std::string_view text, std::string& out) {
                           return ApplyByteTable(*table, text, out);
                         },
                         table};
        continue;
      }
    }
    steps_.push_back(step);
  }
}

ModeSteps::~ModeSteps() = default;

bool ModeSteps::Append(std::string_view text, std::string& out, std::string& scratch,
                       LossTally* tally) const {
  if (steps_.empty()) {
    out += text;
    return false;
  }
  // A step that may have lost characters is tallied over the text it read, still at hand;
  // a fused table has no tally of its own, so the text goes through the steps again.
  bool lossy = false, again = false;
  auto step = [&](const TextStep& s, std::string_view in, std::string& to) {
    if (tally && s.tallying) {
      lossy |= s.tallying(in, to, *tally);
      return;
    }
    if (!s.append(in, to)) return;
    lossy = true;
    if (!tally) return;
    if (s.tally)
      s.tally(in, *tally);
    else
      again = true;
  };
  // Every step but the last writes into scratch (or, from the second on, a buffer of its own).
  std::string between;
  std::string_view in = text;
  for (std::size_t i = 0; i + 1 < steps_.size(); ++i) {
    std::string& to = i % 2 == 0 ? scratch : between;
    to.clear();
    step(steps_[i], in, to);
    in = to;
  }
  step(steps_.back(), in, out);
  if (again) {
    *tally = {};
    Tally(text, *tally);
  }
  return lossy;
}

void ModeSteps::Tally(std::string_view text, LossTally& tally) const {
  std::string in(text), out;
  for (const TextStep& step : unfused_) {
    if (step.tally) step.tally(in, tally);
    if (&step == &unfused_.back()) break;
    out.clear();
    step.append(in, out);
    in.swap(out);
  }
}

std::string ModeSteps::Through(std::size_t count, std::string_view text) const {
  std::string in(text), out;
  for (std::size_t i = 0; i < count; ++i) {
    out.clear();
    unfused_[i].append(in, out);
    in.swap(out);
  }
  return in;
}

// The steps before a phrase step change the encoding unit by unit, so a cut in what they
// write is the end of a unit of text: found by converting the text a stretch, then a unit,
// at a time.
std::size_t ModeSteps::LastCut(std::string_view text) const {
  std::size_t k = 0;
  while (k < unfused_.size() && !unfused_[k].cut) ++k;
  if (k == unfused_.size()) return text.size();
  // The first step as run (alone, or in one pass with the next) cuts where it alone would.
  if (k == 0) return steps_.front().cut(text);
  const std::size_t cut = unfused_[k].cut(Through(k, text));
  auto p = reinterpret_cast<const unsigned char*>(text.data());
  const auto end = p + text.size();
  constexpr std::size_t kStretch = 4096;
  std::size_t at = 0, written = 0;
  while (written < cut && at < text.size()) {
    std::size_t to = at;
    while (to < text.size() && to - at < kStretch) to += source_.unitLength(p + to, end);
    const std::size_t stretch = Through(k, text.substr(at, to - at)).size();
    if (written + stretch <= cut) {
      written += stretch;
      at = to;
      continue;
    }
    while (written < cut) {
      const std::size_t n = source_.unitLength(p + at, end);
      written += Through(k, text.substr(at, n)).size();
      at += n;
    }
  }
  return written == cut ? at : 0;  // a unit written in part: no cut to be had
}

const ModeSteps& StepsOf(const Conversion& conversion, CharMapping mapping) {
  using Key = std::tuple<const Encoding*, const ChineseConversion*, const Encoding*, CharMapping>;
  static std::mutex mutex;
  static std::map<Key, std::unique_ptr<ModeSteps>> built;
  std::lock_guard<std::mutex> lock(mutex);
  std::unique_ptr<ModeSteps>& steps =
      built[{conversion.source, conversion.chinese, conversion.target, mapping}];
  if (!steps) steps = std::make_unique<ModeSteps>(conversion, mapping);
  return *steps;
}

const ModeSteps& StepsOf(ConversionMode mode, CharMapping mapping) {
  return StepsOf(RowOf(mode), mapping);
}

std::string_view WithoutDroppedMark(const Conversion& conversion, std::string_view start) {
  const std::string_view mark = conversion.source->mark;
  if (!mark.empty() && *conversion.target != *conversion.source && start.starts_with(mark))
    start.remove_prefix(mark.size());
  return start;
}

std::string_view WithoutDroppedMark(ConversionMode mode, std::string_view start) {
  return WithoutDroppedMark(RowOf(mode), start);
}

std::string_view MarkWritten(const Conversion& conversion) {
  const Encoding& target = *conversion.target;
  return target.markWritten && target != *conversion.source ? target.mark : std::string_view();
}

std::string ApplyConversion(const Conversion& conversion, std::string_view text,
                            CharMapping mapping, LossTally* lost) {
  std::string out(MarkWritten(conversion)), scratch;
  text = WithoutDroppedMark(conversion, text);
  StepsOf(conversion, mapping).Append(text, out, scratch, lost);
  return out;
}

std::string ApplyMode(ConversionMode mode, std::string_view text, CharMapping mapping,
                      LossTally* lost) {
  return ApplyConversion(RowOf(mode), text, mapping, lost);
}

// The coverage check reads the UTF-8 source; after a Chinese step the text is another, and a
// character its target lacks is reported as "?" instead.
bool ChecksCoverage(const Conversion& conversion) {
  return *conversion.source == Utf8Descriptor() && !conversion.target->unicode &&
         !conversion.chinese;
}

std::optional<std::string> SourceProblem(const Conversion& conversion, std::string_view text) {
  if (std::optional<std::string> why = EncodingProblem(text, *conversion.source)) return why;
  if (ChecksCoverage(conversion)) return LackingCharacters(text, *conversion.target);
  return std::nullopt;
}

std::optional<std::string> SourceProblem(ConversionMode mode, std::string_view text) {
  return SourceProblem(RowOf(mode), text);
}

}  // namespace orvela
