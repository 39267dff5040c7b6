// The table canvas's cards and the rules of SetCard, without any window: each operation
// changes the state and returns what the canvas must then do on screen and elsewhere.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "common/canvas_card.h"
#include "table/random_card.h"
#include "table/slot_geometry.h"

namespace table {

// The outcome of one SetCard, in the order the canvas carries it out: write debugLine, show
// image in the slot, Send holeCardLine, start a calculation run with calculationArgs.
struct Placement {
  enum class Outcome {
    kPlaced,      // the slot changed (or was shown for the first time)
    kUnchanged,   // equal to the slot's shown contents: nothing at all happens
    kOutOfRange,  // slot, rank or suit outside 0..6, {0, 2..14}, 0..3: refused
  };

  Outcome outcome = Outcome::kUnchanged;
  int slot = 0;
  int rank = 0;
  int suit = 0;
  // kPlaced: "SetCard: pos: <slot> card: <rank> suit <suit>\n". kOutOfRange: a line naming
  // the refused placement. kUnchanged: empty.
  std::string debugLine;
  // kPlaced only: the slot's new image.
  CardImage image;
  // Present when a hole card completed the pair: "\r\nDealer: Hole Cards: Ah Kd\r\n".
  // The link sends it only while connected.
  std::optional<std::string> holeCardLine;
  // Present when a calculation run starts: its argument list (see CalculateHandsArgs),
  // taken right after this placement.
  std::optional<std::vector<std::string>> calculationArgs;

  bool Effective() const { return outcome == Outcome::kPlaced; }
  bool StartsCalculation() const { return calculationArgs.has_value(); }
};

// The seven slots of the current hand and the dealing generator. GUI thread only.
class TableState {
 public:
  // Seeds the dealing generator once; the canvas passes CalendarTimeSeed().
  explicit TableState(std::uint32_t seed);

  // Places rank (0 = empty, 2..14) and suit (0..3) into slot 0..6. A slot never shown is
  // always placed, even with the empty card; afterwards a placement equal to the slot's
  // contents is ignored. Emptying a slot starts nothing. A board card starts a calculation
  // when it is the turn or river, or when the whole flop holds cards; a hole card, when
  // both hole cards are set, also yields the hole-card line. A card is compared only with
  // the slot's own: the same card may stand in two slots. Values outside those ranges are
  // refused (kOutOfRange) and change nothing.
  Placement SetCard(int slot, int rank, int suit);

  // SetCard(i, 0, 0) for slots 0..6, in that order; one Placement per call.
  std::vector<Placement> ClearCards();
  // SetCard(i, 0, 0) for slots 2..6, in that order.
  std::vector<Placement> ClearBoard();

  // Draws random cards until none of the slots below `slot` holds the same card, then places
  // it.
  Placement DealRandomCard(int slot);
  // Deals the next street: both hole cards when either is empty; else the whole flop when
  // any flop slot is empty; else the turn; else the river; on a full table, ClearBoard and
  // new hole cards. Returns every SetCard made, in order.
  std::vector<Placement> DealRandomCards();

  // The calculation's argument list: an empty entry 0 (never read), the card texts of the
  // non-empty slots in slot order, with "--" just before slot 2's card when it holds one.
  std::vector<std::string> CalculateHandsArgs() const;

  common::CanvasCard Card(int slot) const { return {m_cards.at(slot), m_suits.at(slot)}; }
  // Whether the slot has been placed at least once (its button exists).
  bool Shown(int slot) const { return m_shown.at(slot); }

 private:
  bool Holds(int slot) const { return m_cards[slot] != 0; }

  std::array<int, kSlotCount> m_cards{};
  std::array<int, kSlotCount> m_suits{};
  std::array<bool, kSlotCount> m_shown{};
  Rand15 m_random;
};

}  // namespace table
