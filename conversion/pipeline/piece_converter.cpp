#include "conversion/pipeline/piece_converter.h"

#include <algorithm>
#include <cstring>
#include <exception>
#include <memory>
#include <new>
#include <thread>
#include <utility>

#include "base/work_threads.h"
#include "conversion/pipeline/charset_tag.h"
#include "conversion/pipeline/mode_steps.h"
#include "conversion/transcode/transcoder.h"

namespace orvela {

PieceConverter::PieceConverter(const Conversion& conversion, CharMapping mapping,
                               std::optional<CharsetRewrite> rewrite, PieceLimits limits)
    : conversion_(conversion),
      source_(*conversion.source),
      steps_(StepsOf(conversion, mapping)),
      rewrite_(rewrite),
      limits_(limits),
      headDone_(!rewrite) {
  limits_.pieceSize = std::max<std::size_t>(limits_.pieceSize, 1);
}

PieceConverter::PieceConverter(ConversionMode mode, CharMapping mapping, int tagDirection,
                               PieceLimits limits)
    : PieceConverter(RowOf(mode), mapping,
                     tagDirection ? std::optional(CharsetRewriteOf(tagDirection)) : std::nullopt,
                     limits) {}

PieceConverter::~PieceConverter() = default;

char* PieceConverter::Room() {
  if (in_.size() < held_ + limits_.pieceSize) in_.resize(held_ + limits_.pieceSize);
  room_ = in_.size() - held_;
  return in_.data() + held_;
}

namespace {
// No unit of any encoding is longer: one that starts closer to the end may go on after it.
constexpr std::size_t kLongestUnit = 4;
// Held, at most, while the phrase step finds no place to cut: four pieces' worth, and never
// less than a phrase step may need to see (small pieces are for tests).
constexpr std::size_t kHeldPieces = 4;
constexpr std::size_t kLeastHeld = 1 << 20;
}  // namespace

void PieceConverter::Take(std::size_t n, const Sink& sink) {
  held_ += n;
  if (held_ < limits_.pieceSize) return;
  std::size_t cut = source_.lastCut(std::string_view(in_.data(), held_), searched_);
  if (cut == searched_) {
    searched_ = held_;
    cut = CharacterCut(held_ >= kHeldPieces * std::max(limits_.pieceSize, kLeastHeld));
    if (cut == 0) return;  // no cut yet: the piece grows
  }
  Cut(cut, sink);
}

std::size_t PiecesAtOnce(std::size_t asked) {
  constexpr std::size_t kMost = 4;
  return std::clamp<std::size_t>(asked ? asked : std::thread::hardware_concurrency(), 1, kMost);
}

// The end of the last unit that the phrase step may be cut after, read forwards from the
// piece's start (which a unit begins); 0 for none. Forced: the end of the last whole unit.
std::size_t PieceConverter::CharacterCut(bool forced) {
  const auto* p = reinterpret_cast<const unsigned char*>(in_.data());
  while (walked_ + kLongestUnit <= held_) walked_ += source_.unitLength(p + walked_, p + held_);
  if (forced || walked_ == 0) return walked_;
  std::string_view text(in_.data(), walked_);
  // The mark the conversion drops is no part of the text it converts.
  const std::size_t mark =
      started_ ? 0 : text.size() - WithoutDroppedMark(conversion_, text).size();
  const std::size_t cut = steps_.LastCut(text.substr(mark));
  return cut == 0 ? 0 : mark + cut;
}

void PieceConverter::Cut(std::size_t cut, const Sink& sink) {
  Convert(std::string_view(in_).substr(0, cut), sink);
  std::memmove(in_.data(), in_.data() + cut, held_ - cut);
  held_ -= cut;
  searched_ = held_;  // what was searched before
  walked_ = walked_ > cut ? walked_ - cut : 0;
}

void PieceConverter::Push(std::string_view bytes, const Sink& sink) {
  while (!bytes.empty()) {
    char* room = Room();
    const std::size_t n = std::min(bytes.size(), RoomSize());
    std::memcpy(room, bytes.data(), n);
    bytes.remove_prefix(n);
    Take(n, sink);
  }
}

void PieceConverter::Finish(const Sink& sink) {
  Convert(std::string_view(in_).substr(0, held_), sink);
  while (!pending_.empty()) DeliverOldest(sink);
  held_ = searched_ = walked_ = 0;
  if (!headDone_) {
    if (!head_.empty()) ReleaseHead(head_.size(), sink);
    headDone_ = true;
  }
  in_.Release();
}

// The line breaks of a piece of the text, as the loss tally counts them: in an encoding
// that is not ASCII-compatible a byte 0x0A may be half of a hanzi, so its text is read as
// UTF-8 (a piece holds whole units).
void PieceConverter::Convert(std::string_view piece, const Sink& sink) {
  const std::size_t start = converted_;
  converted_ += piece.size();
  std::string_view mark;
  if (!started_) {
    piece = WithoutDroppedMark(conversion_, piece);
    mark = MarkWritten(conversion_);
    started_ = true;
  }
  if (piece.empty() && mark.empty()) return;
  if (limits_.threads <= 1) {
    out_.assign(mark);
    LossTally tally;
    const bool lossy = steps_.Append(piece, out_, scratch_, &tally);
    Deliver(piece, out_, lossy, tally, start, sink);
    return;
  }
  // Pieces convert alone, so several are converted at once; they are delivered in order.
  // One more than there are threads waits, so that a thread done with its piece finds the
  // next while this one delivers. A piece holds its text and its conversion twice over or
  // more: pieces grown large for want of a cut are converted one at a time.
  while (!pending_.empty() &&
         (pending_.size() > limits_.threads || InFlight() + piece.size() > kInFlight))
    DeliverOldest(sink);
  Pending& next = pending_.emplace_back();
  next.text.assign(piece);
  next.mark.assign(mark);
  next.start = start;
  // The threads are kept for the text's whole length: a thread started a piece cost about as
  // much as converting a tenth of it.
  if (!threads_)
    threads_ = std::make_unique<WorkThreads<Pending>>(limits_.threads, &Pending::over,
                                                      [this](Pending& piece) {
                                                        try {
                                                          piece.converted = ConvertAlone(piece);
                                                        } catch (...) {
                                                          piece.failure = std::current_exception();
                                                        }
                                                      });
  next.queued = threads_->Add(next);
  // No thread to be had (a memory limit): this piece and the rest convert here.
  if (!next.queued) limits_.threads = 1;
  if (limits_.threads <= 1)
    while (!pending_.empty()) DeliverOldest(sink);
}

std::size_t PieceConverter::InFlight() const {
  std::size_t bytes = 0;
  for (const Pending& piece : pending_) bytes += piece.text.size();
  return bytes;
}

PieceConverter::Converted PieceConverter::ConvertAlone(Pending& piece) const {
  Converted converted;
  piece.out.assign(piece.mark);
  converted.lossy = steps_.Append(piece.text, piece.out, piece.scratch, &converted.tally);
  return converted;
}

void PieceConverter::DeliverOldest(const Sink& sink) {
  Pending& oldest = pending_.front();
  if (oldest.queued) threads_->Wait(oldest);
  if (oldest.failure) {
    try {
      std::rethrow_exception(oldest.failure);
    } catch (const std::bad_alloc&) {
      // The thread found no memory for its own use: the piece is converted here once more,
      // and the rest too.
      limits_.threads = 1;
    }
  }
  if (!oldest.queued || oldest.failure) oldest.converted = ConvertAlone(oldest);
  const Converted& converted = oldest.converted;
  Deliver(oldest.text, oldest.out, converted.lossy, converted.tally, oldest.start, sink);
  pending_.pop_front();
}

void PieceConverter::Deliver(std::string_view piece, const std::string& out, bool lossy,
                             const LossTally& tally, std::size_t start, const Sink& sink) {
  if (lossy) {
    if (tally.count > 0 && lost_.count == 0) {
      lost_ = {0, tally.first, start, tally.breaksBefore, std::nullopt};
      if (countBreaks_) lost_.breaksBeforePiece = breaks_;
    }
    lost_.count += tally.count;
  }
  if (countBreaks_ && lost_.count == 0) breaks_ += LineBreaks(piece, source_);
  if (headDone_) {
    sink(out);
    return;
  }
  head_ += out;
  Emit(sink);
}

// Looks on for the end of the head in what is held; releases it once found or once the
// window is full.
void PieceConverter::Emit(const Sink& sink) {
  const std::string_view text = head_;
  // The head ends where the tag step's own scan ends; the line of its end is released
  // with it, once complete.
  if (const std::optional<std::size_t> p = CharsetHeadEnd(*rewrite_, text)) {
    if (const std::optional<std::size_t> lineEnd = LineEndAfter(*rewrite_, text, *p)) {
      ReleaseHead(*lineEnd, sink);
      return;
    }
  }
  if (head_.size() >= limits_.headWindow) {
    // No end of head within the window: the step sees its whole lines.
    const std::size_t lastEnd = LastLineEnd(*rewrite_, text);
    ReleaseHead(lastEnd == 0 ? text.size() : lastEnd, sink);
  }
}

void PieceConverter::ReleaseHead(std::size_t end, const Sink& sink) {
  // The head is altered in a copy of its own, unless it is all that is held (a window without
  // line breaks, or the text's end).
  const bool whole = end == head_.size();
  std::string prefix = whole ? std::move(head_) : head_.substr(0, end);
  AlterCharsetTagText(*rewrite_, prefix);
  sink(prefix);
  if (!whole) sink(std::string_view(head_).substr(end));
  std::string().swap(head_);
  headDone_ = true;
}

}  // namespace orvela
