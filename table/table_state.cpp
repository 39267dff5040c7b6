#include "table/table_state.h"

#include "analysis/notation.h"

namespace table {

namespace {

std::string placementText(int slot, int rank, int suit) {
  return "pos: " + std::to_string(slot) + " card: " + std::to_string(rank) + " suit " +
         std::to_string(suit) + "\n";
}

bool inRange(int slot, int rank, int suit) {
  return slot >= 0 && slot < kSlotCount && (rank == 0 || (rank >= 2 && rank <= 14)) && suit >= 0 &&
         suit <= 3;
}

}  // namespace

TableState::TableState(std::uint32_t seed) : m_random(seed) {}

Placement TableState::SetCard(int slot, int rank, int suit) {
  Placement p;
  p.slot = slot;
  p.rank = rank;
  p.suit = suit;
  // Placements arrive from the chat parser and the screen scanner too; nothing outside the
  // ranges may index the slots.
  if (!inRange(slot, rank, suit)) {
    p.outcome = Placement::Outcome::kOutOfRange;
    p.debugLine = "SetCard: refused out-of-range " + placementText(slot, rank, suit);
    return p;
  }
  if (m_shown[slot] && m_cards[slot] == rank && m_suits[slot] == suit) return p;

  p.outcome = Placement::Outcome::kPlaced;
  p.debugLine = "SetCard: " + placementText(slot, rank, suit);
  m_cards[slot] = rank;
  m_suits[slot] = suit;
  m_shown[slot] = true;
  p.image = CardImageOf(rank, suit);

  if (rank == 0) return p;
  if (slot >= kFirstBoardSlot) {
    if (slot == 5 || slot == 6 || (Holds(2) && Holds(3) && Holds(4)))
      p.calculationArgs = CalculateHandsArgs();
  } else if (Holds(0) && Holds(1)) {
    p.holeCardLine = "\r\nDealer: Hole Cards: " + analysis::CardText(m_cards[0], m_suits[0]) + " " +
                     analysis::CardText(m_cards[1], m_suits[1]) + "\r\n";
    p.calculationArgs = CalculateHandsArgs();
  }
  return p;
}

std::vector<Placement> TableState::ClearCards() {
  std::vector<Placement> placements;
  for (int slot = 0; slot < kSlotCount; ++slot) placements.push_back(SetCard(slot, 0, 0));
  return placements;
}

std::vector<Placement> TableState::ClearBoard() {
  std::vector<Placement> placements;
  for (int slot = kFirstBoardSlot; slot < kSlotCount; ++slot)
    placements.push_back(SetCard(slot, 0, 0));
  return placements;
}

Placement TableState::DealRandomCard(int slot) {
  common::CanvasCard card;
  bool repeated;
  do {
    card = DrawRandomCard(m_random);
    repeated = false;
    for (int lower = 0; lower < slot && lower < kSlotCount; ++lower)
      repeated = repeated || Card(lower) == card;
  } while (repeated);
  return SetCard(slot, card.rank, card.suit);
}

std::vector<Placement> TableState::DealRandomCards() {
  std::vector<Placement> placements;
  if (!Holds(0) || !Holds(1)) {
    // Slot 0's card is compared with nothing, slot 1's with slot 0's new card only.
    placements.push_back(DealRandomCard(0));
    placements.push_back(DealRandomCard(1));
  } else if (!Holds(2) || !Holds(3) || !Holds(4)) {
    // The whole flop afresh, even the flop cards already there.
    for (int slot = 2; slot <= 4; ++slot) placements.push_back(DealRandomCard(slot));
  } else if (!Holds(5)) {
    placements.push_back(DealRandomCard(5));
  } else if (!Holds(6)) {
    placements.push_back(DealRandomCard(6));
  } else {
    // A new hand. Slot 1 still holds the old card when slot 0 is dealt, so that placement
    // already completes a (mixed) pair and starts its own calculation.
    placements = ClearBoard();
    placements.push_back(DealRandomCard(0));
    placements.push_back(DealRandomCard(1));
  }
  return placements;
}

std::vector<std::string> TableState::CalculateHandsArgs() const {
  std::vector<std::string> args{""};
  for (int slot = 0; slot < kSlotCount; ++slot) {
    if (!Holds(slot)) continue;
    if (slot == kFirstBoardSlot) args.emplace_back("--");
    args.push_back(analysis::CardText(m_cards[slot], m_suits[slot]));
  }
  return args;
}

}  // namespace table
