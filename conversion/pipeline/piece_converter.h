// Converting a text in pieces of bounded size, with exactly the bytes that converting
// it whole gives.
//
// The source encoding says where its text may be cut so that no character and no
// dictionary phrase spans the cut (Encoding::lastCut): text cut there converts piece by
// piece to the bytes it converts to whole. Each piece ends at its last such place; the
// bytes after it wait for the next piece. A piece's worth without one (a text of hanzi and
// nothing else) is cut at the end of a character instead, found by reading its units
// forwards from the piece's start (a lead byte cannot be told backwards), where the
// conversion's phrase step, if any, can be cut too (ModeSteps::LastCut): what waits for the
// next piece is then a phrase's worth.
//
// The charset tag step changes only the head of a page. Its converted bytes are held
// until the line that ends the head (where the step's own scan ends) is complete;
// the step then runs on that prefix, and the rest passes untouched.
#pragma once

#include <cstddef>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "base/spare_string.h"
#include "conversion/encodings/loss_tally.h"
#include "conversion/pipeline/charset_tag.h"
#include "conversion/pipeline/conversion.h"
#include "conversion/pipeline/mode_table.h"

namespace orvela {

template <class Item>
class WorkThreads;

class ModeSteps;

// The characters written as "?" for want of a form in the target: how many, the first, and
// where it is: the offset in the text of the piece that holds it and the line breaks in that
// piece before it. The lines before the piece are left to the caller, which has the text,
// so that no piece is scanned for line breaks unless it holds such a character; a caller
// that cannot read the text again (a stream) has them counted as the pieces pass.
struct LostCharacters {
  std::size_t count = 0;
  char32_t first = 0;
  std::size_t pieceStart = 0;
  std::size_t breaksInPiece = 0;
  std::optional<std::size_t> breaksBeforePiece;  // with CountBreaks()
};

struct PieceLimits {
  // How many bytes are converted at a time. A stretch without a byte below 0x40 (in GBK,
  // Big5 and UTF-8: a line break, space, digit or ASCII punctuation) is cut after a
  // character where the phrase step allows; where even that finds no place within four
  // pieces' worth, after the last whole character.
  std::size_t pieceSize = 1 << 20;
  // How much of a page the charset tag step holds while it looks for the end of the
  // head; a page without one is judged on its lines within this much of its start.
  std::size_t headWindow = 4 << 20;
  // How many pieces are converted at once, on threads of their own; 1: each as it is taken.
  std::size_t threads = 1;
};

// How many pieces of one text are converted at once: as asked, 0 for one per core; a few
// at most, each holding a few megabytes.
std::size_t PiecesAtOnce(std::size_t asked);

class PieceConverter {
 public:
  using Sink = std::function<void(std::string_view)>;

  // conversion's source is known; rewrite as CharsetRewriteOf gives it, nullopt for no tag
  // step.
  PieceConverter(const Conversion& conversion, CharMapping mapping,
                 std::optional<CharsetRewrite> rewrite, PieceLimits limits = {});
  // tagDirection as CharsetTagDirection gives it; 0 for no tag step.
  PieceConverter(ConversionMode mode, CharMapping mapping, int tagDirection,
                 PieceLimits limits = {});
  PieceConverter(const PieceConverter&) = delete;
  PieceConverter& operator=(const PieceConverter&) = delete;
  ~PieceConverter();

  // Where the next bytes of the text may be put: at least a piece's worth, RoomSize().
  char* Room();
  std::size_t RoomSize() const { return room_; }
  // Takes n bytes put at Room() and hands to sink what is converted for good.
  void Take(std::size_t n, const Sink& sink);
  // Room() and Take() for bytes held elsewhere.
  void Push(std::string_view bytes, const Sink& sink);
  // The text has ended: converts and hands over the rest.
  void Finish(const Sink& sink);
  // Of the text converted so far.
  const LostCharacters& Lost() const { return lost_; }
  // Before the first piece: the line breaks of the pieces are counted until one loses a
  // character, for Lost().breaksBeforePiece.
  void CountBreaks() { countBreaks_ = true; }

 private:
  // A piece converted on one of the converter's threads, waiting to be delivered in order.
  // Its buffers are spares of the thread that takes the pieces, so that each piece does not
  // page in fresh memory.
  struct Converted {
    bool lossy = false;
    LossTally tally;
  };
  struct Pending {
    SpareString text;          // the piece
    SpareString out, scratch;  // converted, after the mark; between a mode's two steps
    std::string mark;          // written before it
    std::size_t start = 0;     // its offset in the text
    bool queued = false;       // given to the threads, else converted where it is delivered
    bool over = false;         // their work on it is over: converted, or failed
    Converted converted;
    std::exception_ptr failure;  // what converting it threw there
  };
  std::size_t CharacterCut(bool forced);
  void Cut(std::size_t cut, const Sink& sink);
  void Convert(std::string_view piece, const Sink& sink);
  Converted ConvertAlone(Pending& piece) const;
  void DeliverOldest(const Sink& sink);
  void Deliver(std::string_view piece, const std::string& out, bool lossy, const LossTally& tally,
               std::size_t start, const Sink& sink);
  void Emit(const Sink& sink);
  void ReleaseHead(std::size_t end, const Sink& sink);

  Conversion conversion_;
  const Encoding& source_;
  const ModeSteps& steps_;  // the conversion's, looked up once
  std::optional<CharsetRewrite> rewrite_;
  PieceLimits limits_;
  SpareString in_;            // bytes not yet converted, then room for more
  std::size_t held_ = 0;      // of them, taken so far
  std::size_t searched_ = 0;  // of those, known to hold no byte below 0x40
  std::size_t walked_ = 0;    // of those, read unit by unit: a unit ends there
  std::size_t room_ = 0;
  SpareString out_, scratch_;  // one piece converted, and between a mode's two steps
  bool started_ = false;       // the text's start (and a byte-order mark there) is past
  std::size_t converted_ = 0;  // bytes of the text before the next piece
  LostCharacters lost_;
  bool countBreaks_ = false;
  std::size_t breaks_ = 0;       // counted in the pieces before
  bool headDone_ = false;        // the tag step has run: converted bytes pass straight on
  std::string head_;             // converted bytes held for the tag step
  std::deque<Pending> pending_;  // in the order of the text
  // The bytes of the pieces in flight, and how many they may hold: a few pieces of the usual
  // size.
  std::size_t InFlight() const;
  static constexpr std::size_t kInFlight = 4 << 20;
  // Started with the first piece given to them; stopped before the pieces they hold go.
  std::unique_ptr<WorkThreads<Pending>> threads_;
};

}  // namespace orvela
