#include "conversion/pipeline/mode_steps.h"

#include <map>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <utility>
#include <vector>

#include "conversion/detect/codepage_coverage.h"
#include "conversion/detect/encoding_guard.h"
#include "conversion/transcode/transcoder.h"

namespace orvela {

namespace {
struct Plan {
  std::vector<TextStep> steps;
  std::vector<std::unique_ptr<ByteTable>> fused;  // tables made of two steps
};

// The Chinese conversion runs where the text can take it: in the source encoding (keeping
// to forms the target holds too) before the change of encoding, or else after it.
std::vector<TextStep> StepsOf(const ModeRow& row, CharMapping mapping) {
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

// Two byte tables in a row become one, so that the text is read once, where they compose.
std::unique_ptr<Plan> MakePlan(const ModeRow& row, CharMapping mapping) {
  auto plan = std::make_unique<Plan>();
  for (TextStep& step : StepsOf(row, mapping)) {
    if (!plan->steps.empty() && plan->steps.back().table && step.table) {
      if (std::unique_ptr<ByteTable> both = Compose(*plan->steps.back().table, *step.table)) {
        const ByteTable* table = both.get();
        plan->fused.push_back(std::move(both));
        plan->steps.back() = {
            [table](std::string_view text, std::string& out) { ApplyByteTable(*table, text, out); },
            table};
        continue;
      }
    }
    plan->steps.push_back(std::move(step));
  }
  return plan;
}

// Built at first use for each mode and mapping, with the tables under them.
const Plan& PlanOf(ConversionMode mode, CharMapping mapping) {
  static std::mutex mutex;
  static std::map<std::pair<ConversionMode, CharMapping>, std::unique_ptr<Plan>> plans;
  std::lock_guard<std::mutex> lock(mutex);
  std::unique_ptr<Plan>& plan = plans[{mode, mapping}];
  if (!plan) plan = MakePlan(RowOf(mode), mapping);
  return *plan;
}
}  // namespace

void AppendMode(ConversionMode mode, std::string_view text, CharMapping mapping, std::string& out,
                std::string& scratch) {
  const std::vector<TextStep>& steps = PlanOf(mode, mapping).steps;
  if (steps.empty()) {
    out += text;
    return;
  }
  // Every step but the last writes into scratch, then the text goes on from there.
  std::string between;
  std::string_view in = text;
  for (std::size_t i = 0; i + 1 < steps.size(); ++i) {
    std::string& to = i % 2 == 0 ? scratch : between;
    to.clear();
    steps[i].append(in, to);
    in = to;
  }
  steps.back().append(in, out);
}

std::string_view WithoutDroppedMark(ConversionMode mode, std::string_view start) {
  const ModeRow& row = RowOf(mode);
  const std::string_view mark = row.source->mark;
  if (!mark.empty() && *row.target != *row.source && start.starts_with(mark))
    start.remove_prefix(mark.size());
  return start;
}

std::string ApplyMode(ConversionMode mode, std::string_view text, CharMapping mapping) {
  std::string out, scratch;
  AppendMode(mode, WithoutDroppedMark(mode, text), mapping, out, scratch);
  return out;
}

bool ChecksCoverage(const ModeRow& row) {
  return row.source->unicode && !row.target->unicode;
}

std::optional<std::string> SourceProblem(ConversionMode mode, std::string_view text) {
  const ModeRow& row = RowOf(mode);
  if (std::optional<std::string> why = EncodingProblem(text, *row.source)) return why;
  if (ChecksCoverage(row)) return LackingCharacters(text, *row.target);
  return std::nullopt;
}

}  // namespace orvela
