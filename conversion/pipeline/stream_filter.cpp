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

// Converts what read gives, to its end (a read of 0), onto sink: each piece read is shown
// to look (which may stop the conversion: the rest is only read) before it is converted.
// The characters lost to "?", described, when there are any.
template <class Read, class Look>
std::optional<std::string> Convert(const Conversion& conversion, CharMapping mapping,
                                   const PieceConverter::Sink& sink, const PieceLimits& limits,
                                   Read read, Look look) {
  PieceConverter converter(conversion, mapping, std::nullopt, limits);
  // The text is not read again to find the line of a loss; a Unicode target loses nothing.
  if (!conversion.target->unicode) converter.CountBreaks();
  bool stopped = false;
  for (;;) {
    char* room = converter.Room();  // before RoomSize(), which it sets
    const std::size_t n = read(room, converter.RoomSize());
    if (n == 0) break;
    stopped = stopped || !look(std::string_view(room, n));
    if (!stopped) converter.Take(n, sink);
  }
  if (stopped) return std::nullopt;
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
  const auto readIn = [in](char* room, std::size_t n) { return ReadSome(in, room, n); };
  const auto write = [out](std::string_view bytes) { WriteAll(out, bytes); };
  if (conversion.source && !check)
    return {std::nullopt, Convert(conversion, mapping, write, limits.pieces, readIn,
                                  [](std::string_view) { return true; })};

  // No byte may be written before the verdict, which needs the whole text, so something
  // waits: up to heldInMemory in memory, the rest in an unnamed temporary file, and then
  // goes straight out. With the source known, the text is converted as it is read and its
  // conversion waits, so that converting it goes on beside reading and judging it (a text
  // refused is then converted for nothing, and once refused for certain, no further).
  HeldBytes held(limits.heldInMemory);
  const auto writeHeld = [&held, &write] {
    std::string buffer(kReadSize, '\0');
    while (const std::size_t n = held.Read(buffer.data(), buffer.size()))
      write(std::string_view(buffer.data(), n));
  };
  if (conversion.source) {
    EncodingGuard guard(*conversion.source);
    std::optional<CodePageCoverage> coverage;
    if (ChecksCoverage(conversion)) coverage.emplace(*conversion.target);
    // Once refused for certain, the rest is still read, so that the step before in a
    // pipeline is not cut off; it is neither judged nor converted.
    const auto look = [&](std::string_view got) {
      guard.Feed(got);
      if (coverage) coverage->Feed(got);
      return !guard.Settled();
    };
    std::optional<std::string> lost = Convert(
        conversion, mapping, [&held](std::string_view bytes) { held.Append(bytes); }, limits.pieces,
        readIn, look);
    std::optional<std::string> why = guard.Verdict();
    if (!why && coverage) why = coverage->Verdict();
    if (why) return {why, std::nullopt};
    writeHeld();
    return {std::nullopt, lost};
  }

  // Detection must see the whole text before it can be converted at all: the text waits.
  Detector detector;
  {
    std::string buffer(kReadSize, '\0');
    while (const std::size_t n = ReadSome(in, buffer.data(), buffer.size())) {
      const std::string_view got(buffer.data(), n);
      detector.Feed(got);
      held.Append(got);
    }
  }
  const Detection found = detector.Verdict();
  if (found.kind == Detection::Kind::kUnknown) return {found.reason, std::nullopt};
  Conversion judged = conversion;
  judged.source = found.encoding ? found.encoding : &Utf8Descriptor();
  return {std::nullopt, Convert(
                            judged, mapping, write, limits.pieces,
                            [&held](char* room, std::size_t n) { return held.Read(room, n); },
                            [](std::string_view) { return true; })};
}

}  // namespace orvela
