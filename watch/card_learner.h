// Card-corner templates learned from the user's own poker client while it is watched: the chat
// names the board cards as they are dealt, the board capture shows them, and the learner cuts
// each named card's corner strip from the capture. Plain C++, no toolkit.
#pragma once

#include <array>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string_view>
#include <vector>

#include "common/canvas_card.h"
#include "watch/board_announcement.h"
#include "watch/card_scan.h"
#include "watch/image4.h"

namespace watch {

inline constexpr int kTemplateWidth = 5;
inline constexpr int kTemplateHeight = 24;
inline constexpr int kBoardPositions = 5;

// Why an announced card was or was not learned from a capture.
enum class LearnStatus {
  kLearned,
  kBoardMismatch,     // the capture does not show faces exactly at the positions announced
  kNoCornerMark,      // the card's face shows no mark near its top-left corner
  kNoRoom,            // no strip of the templates' size fits where the mark is
  kBackgroundCorner,  // the strip's bottom-left pixel has the background's colour
  kNotUnique,         // the strip is found elsewhere in the capture too
  kWrongSlot,         // the slot rule places the strip in another board position
  kTooCloseToKnown,   // another card's known template matches the strip
};

// What became of one announced card whose template was not known.
struct LearnOutcome {
  AnnouncedCard announced;
  LearnStatus status = LearnStatus::kBoardMismatch;
  Image4 strip;  // the template when learned (5 x 24, palette indexes)
  int x = 0;     // where it was cut in the capture (y from the bottom)
  int y = 0;
  std::optional<common::CanvasCard> closeTo;  // kTooCloseToKnown: the card it resembles
};

// Learns the templates of announced board cards from board captures. Announce, NewHand and
// Contradicts may be called from any thread (the chat reader's); Learn from one thread, the
// scanner's.
class CardLearner {
 public:
  // Remembers the cards of a flop (which starts the hand's board afresh: the turn and river
  // positions are cleared), a turn or a river.
  void Announce(const BoardAnnouncement& announcement);
  // Forgets the announced board: a new game has started.
  void NewHand();

  // Tries to cut the template of every announced card that `known` lacks from `boardCapture`
  // (the board rectangle reduced to the palette, as the scanner captures it). A strip is kept
  // only when its card face shows at its announced position (and faces show at exactly the
  // positions announced so far), it is found exactly once in the capture (FindTemplate's
  // rules) at a place that the board slot rule maps to that position, its bottom-left pixel is
  // not the background's colour, and no other card's known template is within the scanner's
  // tolerance of it (at most 5 differing pixels). Cards learned here are reported with their
  // strips; the caller stores them, and a card that failed is tried again at the next call.
  std::vector<LearnOutcome> Learn(const Image4& boardCapture, const KnownTemplates& known) const;

  // True when the scan placed `card` at board position `position` (0..4, the board slot - 2)
  // while the chat announced another card there in this hand: the chat wins, and the placed
  // card's learned template is wrong. False when nothing was announced there.
  bool Contradicts(common::CanvasCard card, int position) const;

  // The board announced in this hand, by position.
  std::array<std::optional<common::CanvasCard>, kBoardPositions> Announced() const;

 private:
  mutable std::mutex m_mutex;
  std::array<std::optional<common::CanvasCard>, kBoardPositions> m_announced;
};

// Hands one complete dealer-chat line to the learner: a new game's line forgets the board
// announced (NewHand), a flop, turn or river line announces its cards (Announce); any other
// line changes nothing. Any thread.
void TellLearner(CardLearner& learner, std::string_view chatLine);

// The number of pixels in which two images of the same size differ; -1 when their sizes
// differ.
int differingPixels(const Image4& a, const Image4& b);

}  // namespace watch
