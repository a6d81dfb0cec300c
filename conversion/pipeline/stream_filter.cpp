#include "conversion/pipeline/stream_filter.h"

#include <unistd.h>

#include <cerrno>
#include <string_view>

#include "base/error.h"
#include "base/held_bytes.h"
#include "conversion/detect/codepage_coverage.h"
#include "conversion/detect/detector.h"
#include "conversion/detect/encoding_guard.h"
#include "conversion/pipeline/mode_steps.h"

namespace orvela {

namespace {

std::size_t ReadSome(int fd, char* buffer, std::size_t n) {
  for (;;) {
    const ssize_t got = ::read(fd, buffer, n);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) throw Error("cannot read standard input");
    return static_cast<std::size_t>(got);
  }
}

void WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) throw Error("cannot write standard output");
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
}

// Converts what read gives, to its end (a read of 0), onto out; the characters lost to "?",
// described, when there are any.
template <class Read>
std::optional<std::string> Convert(const Conversion& conversion, CharMapping mapping, int out,
                                   const PieceLimits& limits, Read read) {
  PieceConverter converter(conversion, mapping, std::nullopt, limits);
  converter.CountBreaks();  // the text is not read again to find the line of a loss
  const auto sink = [out](std::string_view bytes) { WriteAll(out, bytes); };
  for (;;) {
    char* room = converter.Room();  // before RoomSize(), which it sets
    const std::size_t n = read(room, converter.RoomSize());
    if (n == 0) break;
    converter.Take(n, sink);
  }
  converter.Finish(sink);
  const LostCharacters& lost = converter.Lost();
  if (lost.count == 0) return std::nullopt;
  return DescribeLacking(lost.count, conversion.target->name, lost.first,
                         1 + lost.breaksBeforePiece.value_or(0) + lost.breaksInPiece);
}

constexpr std::size_t kReadSize = 1 << 20;

}  // namespace

FilterOutcome FilterStream(const Conversion& conversion, CharMapping mapping, bool check, int in,
                           int out, const FilterLimits& limits) {
  if (conversion.source && !check)
    return {std::nullopt,
            Convert(conversion, mapping, out, limits.pieces,
                    [in](char* room, std::size_t n) { return ReadSome(in, room, n); })};

  // No byte may be written before the verdict, which needs the whole text, so the text waits:
  // up to heldInMemory in memory, the rest in an unnamed temporary file. It is the text that
  // waits, not its conversion: detection must see all of it before it can be converted at
  // all, so one way serves both; a refused text is not converted for nothing; and the
  // converted text goes straight out once it may, not through the file a second time.
  HeldBytes held(limits.heldInMemory);
  std::optional<Detector> detector;
  std::optional<EncodingGuard> guard;
  std::optional<CodePageCoverage> coverage;
  if (!conversion.source) {
    detector.emplace();
  } else {
    guard.emplace(*conversion.source);
    if (ChecksCoverage(conversion)) coverage.emplace(*conversion.target);
  }
  {
    std::string buffer(kReadSize, '\0');
    bool settled = false;  // refused whatever follows
    while (const std::size_t n = ReadSome(in, buffer.data(), buffer.size())) {
      // Once refused, the rest is still read, so that the step before in a pipeline is not
      // cut off; it is neither judged nor held.
      if (settled) continue;
      const std::string_view got(buffer.data(), n);
      if (detector) detector->Feed(got);
      if (guard) guard->Feed(got);
      if (coverage) coverage->Feed(got);
      held.Append(got);
      settled = guard && guard->Settled();
    }
  }
  Conversion judged = conversion;
  if (detector) {
    const Detection found = detector->Verdict();
    if (found.kind == Detection::Kind::kUnknown) return {found.reason, std::nullopt};
    judged.source = found.encoding ? found.encoding : &Utf8Descriptor();
  } else {
    std::optional<std::string> why = guard->Verdict();
    if (!why && coverage) why = coverage->Verdict();
    if (why) return {why, std::nullopt};
  }
  return {std::nullopt, Convert(judged, mapping, out, limits.pieces,
                                [&held](char* room, std::size_t n) { return held.Read(room, n); })};
}

}  // namespace orvela
