#include "conversion/pipeline/mode_steps.h"

#include <map>
#include <mutex>
#include <stdexcept>
#include <utility>

#include "conversion/detect/codepage_coverage.h"
#include "conversion/detect/encoding_guard.h"
#include "conversion/transcode/transcoder.h"

namespace orvela {

namespace {
std::vector<TextStep> Steps(const ModeRow& row, CharMapping mapping) {
  const Encoding& source = *row.source;
  const Encoding& target = *row.target;
  std::vector<TextStep> steps;
  auto transcode = [&] {
    if (source != target) steps.push_back(TranscodeStep(source, target));
  };
  if (!row.chinese) {
    transcode();
  } else if (ConvertsIn(source)) {
    steps.push_back(ChineseStep(*row.chinese, mapping, source, target));
    transcode();
  } else if (ConvertsIn(target)) {
    transcode();
    steps.push_back(ChineseStep(*row.chinese, mapping, target, target));
  } else {
    throw std::logic_error("no Chinese conversion for mode " + std::string(row.name));
  }
  return steps;
}
}  // namespace

// Two byte tables in a row become one where they compose, so that the text is read once.
ModeSteps::ModeSteps(const ModeRow& row, CharMapping mapping) : unfused_(Steps(row, mapping)) {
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

const ModeSteps& StepsOf(ConversionMode mode, CharMapping mapping) {
  static std::mutex mutex;
  static std::map<std::pair<ConversionMode, CharMapping>, std::unique_ptr<ModeSteps>> built;
  std::lock_guard<std::mutex> lock(mutex);
  std::unique_ptr<ModeSteps>& steps = built[{mode, mapping}];
  if (!steps) steps = std::make_unique<ModeSteps>(RowOf(mode), mapping);
  return *steps;
}

std::string_view WithoutDroppedMark(ConversionMode mode, std::string_view start) {
  const ModeRow& row = RowOf(mode);
  const std::string_view mark = row.source->mark;
  if (!mark.empty() && *row.target != *row.source && start.starts_with(mark))
    start.remove_prefix(mark.size());
  return start;
}

std::string ApplyMode(ConversionMode mode, std::string_view text, CharMapping mapping,
                      LossTally* lost) {
  std::string out, scratch;
  text = WithoutDroppedMark(mode, text);
  StepsOf(mode, mapping).Append(text, out, scratch, lost);
  return out;
}

// The coverage check reads UTF-8.
bool ChecksCoverage(const ModeRow& row) {
  return *row.source == Utf8Descriptor() && !row.target->unicode;
}

std::optional<std::string> SourceProblem(ConversionMode mode, std::string_view text) {
  const ModeRow& row = RowOf(mode);
  if (std::optional<std::string> why = EncodingProblem(text, *row.source)) return why;
  if (ChecksCoverage(row)) return LackingCharacters(text, *row.target);
  return std::nullopt;
}

}  // namespace orvela
