/*
 * Drives TableState the way the canvas does, starting from a cleared table, and checks each
 * Placement it returns: outcome, debug line, image, hole-card line and calculation arguments. The
 * rules under test are when a placement counts as a change, which placements start a calculation,
 * how the argument list is built from the slots, and how dealing picks a street and redraws cards
 * that repeat a lower slot. Seeded dealing is traced card by card, so a change to the generator or
 * to the draw order changes these tests.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "analysis/notation.h"
#include "table/table_state.h"

namespace table {
namespace {

using Outcome = Placement::Outcome;
using Args = std::vector<std::string>;

struct Step {
  int slot, rank, suit;
};

// Renders steps as (slot,rank,suit) groups for failure messages; "()" marks an empty list so the
// message never ends blank.
std::string describe(const std::vector<Step>& steps) {
  std::string text;
  for (const Step& s : steps)
    text += "(" + std::to_string(s.slot) + "," + std::to_string(s.rank) + "," +
            std::to_string(s.suit) + ")";
  return text.empty() ? "()" : text;
}

// Gives one token per slot with a trailing space, and "--" for an empty slot; DealingOverManySeeds
// relies on the two hole tokens taking exactly six characters.
std::string describe(const TableState& state) {
  std::string text;
  for (int slot = 0; slot < kSlotCount; ++slot) {
    const common::CanvasCard card = state.Card(slot);
    text += card.rank == 0 ? "--" : analysis::CardText(card.rank, card.suit);
    text += ' ';
  }
  return text;
}

// A table after ClearCards, as the program has it from start-up on.
TableState clearedTable(std::uint32_t seed = 1) {
  TableState state(seed);
  // The first ClearCards marks every slot shown, so later tests meet the equality rule rather than
  // the first-show rule.
  state.ClearCards();
  return state;
}

// Counts the placements that carry calculation arguments; each street of dealing must yield
// exactly one.
int calculations(const std::vector<Placement>& placements) {
  int count = 0;
  for (const Placement& p : placements) count += p.StartsCalculation() ? 1 : 0;
  return count;
}

TEST(TableStateTest, FirstClearCardsShowsEverySlotBlank) {
  TableState state(1);
  // A fresh state has shown no slot, so each empty card is placed and gets a debug line and a
  // blank image.
  const auto placements = state.ClearCards();
  ASSERT_EQ(placements.size(), 7u);
  for (int slot = 0; slot < kSlotCount; ++slot) {
    const Placement& p = placements[slot];
    EXPECT_EQ(p.outcome, Outcome::kPlaced) << slot;
    EXPECT_EQ(p.slot, slot);
    EXPECT_EQ(p.debugLine, "SetCard: pos: " + std::to_string(slot) + " card: 0 suit 0\n");
    EXPECT_TRUE(p.image.blank) << slot;
    EXPECT_FALSE(p.holeCardLine) << slot;
    EXPECT_FALSE(p.StartsCalculation()) << slot;
    EXPECT_TRUE(state.Shown(slot)) << slot;
  }

  // The second pass finds every slot shown and equal to (0, 0): no placement and no debug line.
  for (const Placement& p : state.ClearCards()) {
    EXPECT_EQ(p.outcome, Outcome::kUnchanged) << p.slot;
    EXPECT_EQ(p.debugLine, "") << p.slot;
  }
}

TEST(TableStateTest, ASlotNeverShownIsPlacedEvenWithTheEmptyCard) {
  TableState state(1);
  EXPECT_FALSE(state.Shown(3));
  // The first call shows slot 3 and the repeat is equal, so it is ignored; slot 4 is still
  // unshown, so its empty card is placed.
  EXPECT_EQ(state.SetCard(3, 0, 0).outcome, Outcome::kPlaced);
  EXPECT_EQ(state.SetCard(3, 0, 0).outcome, Outcome::kUnchanged);
  EXPECT_EQ(state.SetCard(4, 0, 0).outcome, Outcome::kPlaced);
}

TEST(TableStateTest, DebugLinesAndImages) {
  struct Case {
    Step step;
    const char* line;
    CardImage image;
  };
  const Case cases[] = {
      {{0, 14, 3}, "SetCard: pos: 0 card: 14 suit 3\n", {false, {520, 162}}},
      {{6, 10, 0}, "SetCard: pos: 6 card: 10 suit 0\n", {false, {360, 0}}},
      {{2, 10, 2}, "SetCard: pos: 2 card: 10 suit 2\n", {false, {360, 108}}},
      {{1, 2, 0}, "SetCard: pos: 1 card: 2 suit 0\n", {false, {40, 0}}},
      // An empty slot keeps the suit it was given: a change of suit alone is effective.
      {{3, 0, 2}, "SetCard: pos: 3 card: 0 suit 2\n", {true, {0, 0}}},
  };
  for (const auto& c : cases) {
    // A fresh cleared table per case, so every slot holds (0, 0) and each step is a change.
    TableState state = clearedTable();
    const Placement p = state.SetCard(c.step.slot, c.step.rank, c.step.suit);
    EXPECT_EQ(p.outcome, Outcome::kPlaced) << describe({c.step});
    EXPECT_EQ(p.debugLine, c.line) << describe({c.step});
    EXPECT_EQ(p.image, c.image) << describe({c.step});
    EXPECT_EQ(state.Card(c.step.slot), (common::CanvasCard{c.step.rank, c.step.suit}));
  }
}

TEST(TableStateTest, WhatAPlacementStarts) {
  struct Case {
    const char* name;
    std::vector<Step> before;  // on a cleared table
    Step step;
    Outcome outcome;
    std::optional<std::string> holeCardLine;
    std::optional<Args> args;
  };
  // Suits here are 0 c, 1 d, 2 h and 3 s, as the expected texts show.
  const Step ah{0, 14, 2}, kd{1, 13, 1};
  const Step f7c{2, 7, 0}, f8c{3, 8, 0}, f9c{4, 9, 0};
  const std::string ahKdLine = "\r\nDealer: Hole Cards: Ah Kd\r\n";
  // The cases split on three rules. A board card starts a calculation when it is the turn or the
  // river, or when it fills the last empty flop slot. A hole card adds the hole-card line and a
  // calculation only when its partner is set. Emptying or repeating a slot starts nothing.
  const Case cases[] = {
      {"first hole card alone", {}, ah, Outcome::kPlaced, {}, {}},
      {"second hole card alone", {}, kd, Outcome::kPlaced, {}, {}},
      {"hole pair", {ah}, kd, Outcome::kPlaced, ahKdLine, Args{"", "Ah", "Kd"}},
      {"hole pair, slot 1 first", {kd}, ah, Outcome::kPlaced, ahKdLine, Args{"", "Ah", "Kd"}},
      {"hole card replaced",
       {ah, kd},
       {1, 12, 3},
       Outcome::kPlaced,
       "\r\nDealer: Hole Cards: Ah Qs\r\n",
       Args{"", "Ah", "Qs"}},
      {"hole pair on a flop",
       {f7c, f8c, f9c, ah},
       kd,
       Outcome::kPlaced,
       ahKdLine,
       Args{"", "Ah", "Kd", "--", "7c", "8c", "9c"}},
      {"hole card with a board but no partner", {f7c, f8c, f9c}, ah, Outcome::kPlaced, {}, {}},
      {"two flop cards", {ah, kd, f7c}, f8c, Outcome::kPlaced, {}, {}},
      {"two flop cards around the middle", {ah, kd, f7c}, f9c, Outcome::kPlaced, {}, {}},
      {"third flop card",
       {ah, kd, f7c, f8c},
       f9c,
       Outcome::kPlaced,
       {},
       Args{"", "Ah", "Kd", "--", "7c", "8c", "9c"}},
      {"flop completed in the middle",
       {ah, kd, f9c, f7c},
       f8c,
       Outcome::kPlaced,
       {},
       Args{"", "Ah", "Kd", "--", "7c", "8c", "9c"}},
      {"flop without hole cards",
       {f7c, f8c},
       f9c,
       Outcome::kPlaced,
       {},
       Args{"", "--", "7c", "8c", "9c"}},
      {"river on an empty table", {}, {6, 2, 3}, Outcome::kPlaced, {}, Args{"", "2s"}},
      {"turn without flop", {ah, kd}, {5, 10, 0}, Outcome::kPlaced, {}, Args{"", "Ah", "Kd", "Tc"}},
      {"turn, slot 2 empty: no separator",
       {ah, kd, f8c},
       {5, 10, 0},
       Outcome::kPlaced,
       {},
       Args{"", "Ah", "Kd", "8c", "Tc"}},
      {"river, only slot 2 of the flop",
       {ah, kd, f7c},
       {6, 2, 3},
       Outcome::kPlaced,
       {},
       Args{"", "Ah", "Kd", "--", "7c", "2s"}},
      {"river, hole slot 0 empty",
       {kd, f7c, f8c, f9c, {5, 10, 0}},
       {6, 2, 3},
       Outcome::kPlaced,
       {},
       Args{"", "Kd", "--", "7c", "8c", "9c", "Tc", "2s"}},
      {"emptying a hole card", {ah, kd}, {1, 0, 0}, Outcome::kPlaced, {}, {}},
      {"emptying the river",
       {ah, kd, f7c, f8c, f9c, {6, 2, 3}},
       {6, 0, 0},
       Outcome::kPlaced,
       {},
       {}},
      {"emptying a flop card of a full flop", {f7c, f8c, f9c}, {3, 0, 1}, Outcome::kPlaced, {}, {}},
      {"the same hole card again", {ah, kd}, kd, Outcome::kUnchanged, {}, {}},
      {"the same river again", {{6, 2, 3}}, {6, 2, 3}, Outcome::kUnchanged, {}, {}},
      {"same rank, other suit",
       {ah, kd},
       {1, 13, 0},
       Outcome::kPlaced,
       "\r\nDealer: Hole Cards: Ah Kc\r\n",
       Args{"", "Ah", "Kc"}},
      {"one card in two slots",
       {ah},
       {1, 14, 2},
       Outcome::kPlaced,
       "\r\nDealer: Hole Cards: Ah Ah\r\n",
       Args{"", "Ah", "Ah"}},
      {"a board card equal to a hole card",
       {ah, kd, f7c, f8c},
       {4, 14, 2},
       Outcome::kPlaced,
       {},
       Args{"", "Ah", "Kd", "--", "7c", "8c", "Ah"}},
  };
  for (const auto& c : cases) {
    TableState state = clearedTable();
    // Every setup step must itself be a change, so a case cannot start from an unintended table.
    for (const Step& s : c.before)
      ASSERT_EQ(state.SetCard(s.slot, s.rank, s.suit).outcome, Outcome::kPlaced) << c.name;
    const Placement p = state.SetCard(c.step.slot, c.step.rank, c.step.suit);
    const std::string where =
        std::string(c.name) + ": " + describe(c.before) + " then " + describe({c.step});
    EXPECT_EQ(p.outcome, c.outcome) << where;
    // The debug line is empty exactly for kUnchanged; a placed card always logs.
    EXPECT_EQ(p.debugLine.empty(), c.outcome == Outcome::kUnchanged) << where;
    EXPECT_EQ(p.holeCardLine, c.holeCardLine) << where;
    EXPECT_EQ(p.calculationArgs, c.args) << where;
  }
}

TEST(TableStateTest, OutOfRangePlacementsAreRefusedAndChangeNothing) {
  // Slots outside 0..6, rank 1 (between 0 and 2) or 15, and negative or too-large suits; {6, 0, 4}
  // shows the suit is checked even for the empty card.
  const Step steps[] = {{-1, 2, 0}, {7, 2, 0},   {100, 14, 3}, {0, 1, 0}, {0, 15, 0},
                        {0, -1, 0}, {1, 14, -1}, {1, 14, 4},   {6, 0, 4}};
  for (const Step& s : steps) {
    TableState state = clearedTable();
    // Slot 0 holds a card, so a refusal must also leave an earlier placement untouched.
    state.SetCard(0, 14, 2);
    const std::string before = describe(state);
    const Placement p = state.SetCard(s.slot, s.rank, s.suit);
    EXPECT_EQ(p.outcome, Outcome::kOutOfRange) << describe({s});
    // Unlike kUnchanged, a refusal still writes a debug line.
    EXPECT_NE(p.debugLine, "") << describe({s});
    EXPECT_FALSE(p.holeCardLine) << describe({s});
    EXPECT_FALSE(p.StartsCalculation()) << describe({s});
    EXPECT_EQ(describe(state), before) << describe({s});
  }
}

TEST(TableStateTest, ArgumentListsFollowTheSlots) {
  struct Case {
    std::vector<Step> cards;  // on a cleared table
    Args args;
  };
  // An empty table still yields the single empty entry 0. "--" appears whenever slot 2 holds a
  // card, even without hole cards, and never otherwise, as the Kd 9c 2d case shows.
  const Case cases[] = {
      {{}, {""}},
      {{{0, 14, 2}, {1, 13, 1}}, {"", "Ah", "Kd"}},
      {{{0, 14, 2}, {1, 13, 1}, {2, 7, 0}, {3, 8, 0}, {4, 9, 0}},
       {"", "Ah", "Kd", "--", "7c", "8c", "9c"}},
      {{{0, 14, 2}, {1, 13, 1}, {2, 7, 0}, {3, 8, 0}, {4, 9, 0}, {5, 10, 3}},
       {"", "Ah", "Kd", "--", "7c", "8c", "9c", "Ts"}},
      {{{0, 14, 2}, {1, 13, 1}, {2, 7, 0}, {3, 8, 0}, {4, 9, 0}, {5, 10, 3}, {6, 2, 1}},
       {"", "Ah", "Kd", "--", "7c", "8c", "9c", "Ts", "2d"}},
      {{{1, 13, 1}, {4, 9, 0}, {6, 2, 1}}, {"", "Kd", "9c", "2d"}},
      {{{2, 7, 0}}, {"", "--", "7c"}},
      // Emptied slots, whatever suit they keep, are left out.
      {{{0, 14, 2}, {0, 0, 3}, {2, 7, 0}, {2, 0, 1}, {5, 10, 3}}, {"", "Ts"}},
  };
  for (const auto& c : cases) {
    TableState state = clearedTable();
    // Later steps may overwrite earlier ones in the same slot, as the last case does.
    for (const Step& s : c.cards) state.SetCard(s.slot, s.rank, s.suit);
    EXPECT_EQ(state.CalculateHandsArgs(), c.args) << describe(c.cards);
  }
}

TEST(TableStateTest, ClearBoardEmptiesSlotsTwoToSixInOrder) {
  TableState state = clearedTable();
  const std::vector<Step> hand = {{0, 14, 2}, {1, 13, 1}, {2, 7, 0}, {3, 8, 0},
                                  {4, 9, 0},  {5, 10, 3}, {6, 2, 1}};
  for (const Step& s : hand) state.SetCard(s.slot, s.rank, s.suit);

  // ClearBoard leaves the hole cards and never starts a calculation, although the board held a
  // full flop, turn and river.
  const auto placements = state.ClearBoard();
  ASSERT_EQ(placements.size(), 5u);
  for (std::size_t i = 0; i < placements.size(); ++i) {
    const Placement& p = placements[i];
    EXPECT_EQ(p.slot, static_cast<int>(i) + 2);
    EXPECT_EQ(p.outcome, Outcome::kPlaced) << p.slot;
    EXPECT_EQ(p.debugLine, "SetCard: pos: " + std::to_string(p.slot) + " card: 0 suit 0\n");
    EXPECT_FALSE(p.StartsCalculation()) << p.slot;
  }
  EXPECT_EQ(describe(state), "Ah Kd -- -- -- -- -- ");
  EXPECT_EQ(state.CalculateHandsArgs(), (Args{"", "Ah", "Kd"}));

  // An empty slot that keeps another suit is still changed to suit 0.
  state.SetCard(4, 0, 3);
  // Slot 4 holds (0, 3), which differs from (0, 0) only by suit, so only slot 4 is placed again.
  const auto again = state.ClearBoard();
  for (const Placement& p : again)
    EXPECT_EQ(p.outcome, p.slot == 4 ? Outcome::kPlaced : Outcome::kUnchanged) << p.slot;
}

TEST(TableStateTest, ClearCardsEmptiesSlotsZeroToSixInOrderAndStartsNothing) {
  TableState state = clearedTable();
  for (const Step& s : std::vector<Step>{{0, 14, 2}, {1, 13, 1}, {2, 7, 0}, {6, 2, 1}})
    state.SetCard(s.slot, s.rank, s.suit);
  const auto placements = state.ClearCards();
  ASSERT_EQ(placements.size(), 7u);
  for (int slot = 0; slot < kSlotCount; ++slot) {
    EXPECT_EQ(placements[slot].slot, slot);
    // Slots that held a card get a placement; slots 3, 4 and 5 were already (0, 0) and stay
    // unchanged.
    const bool held = slot <= 2 || slot == 6;
    EXPECT_EQ(placements[slot].outcome, held ? Outcome::kPlaced : Outcome::kUnchanged) << slot;
    EXPECT_FALSE(placements[slot].holeCardLine) << slot;
    EXPECT_FALSE(placements[slot].StartsCalculation()) << slot;
  }
  // After the clear, only the empty entry 0 remains.
  EXPECT_EQ(state.CalculateHandsArgs(), (Args{""}));
}

TEST(TableStateTest, DealingAHandWithSeedOne) {
  // Seed 1 draws 8c 6h Ac Jc 8c 3d 5d Ah Jh Js: the second 8c repeats slot 0 and is drawn
  // again.
  TableState state = clearedTable(1);

  // Slot 0 alone starts nothing; slot 1 completes the pair, so its placement carries both the line
  // and the arguments.
  auto p = state.DealRandomCards();
  ASSERT_EQ(p.size(), 2u);
  EXPECT_EQ(p[0].slot, 0);
  EXPECT_FALSE(p[0].holeCardLine);
  EXPECT_FALSE(p[0].StartsCalculation());
  EXPECT_EQ(p[1].slot, 1);
  EXPECT_EQ(p[1].holeCardLine, "\r\nDealer: Hole Cards: 8c 6h\r\n");
  EXPECT_EQ(p[1].calculationArgs, (Args{"", "8c", "6h"}));

  // Ac and Jc fill slots 2 and 3 without a calculation; 3d, the redraw, fills slot 4 and completes
  // the flop, so only p[2] carries arguments.
  p = state.DealRandomCards();
  ASSERT_EQ(p.size(), 3u);
  EXPECT_EQ(calculations({p[0], p[1]}), 0);
  EXPECT_EQ(p[2].calculationArgs, (Args{"", "8c", "6h", "--", "Ac", "Jc", "3d"}));

  p = state.DealRandomCards();
  ASSERT_EQ(p.size(), 1u);
  EXPECT_EQ(p[0].slot, 5);
  EXPECT_EQ(p[0].calculationArgs, (Args{"", "8c", "6h", "--", "Ac", "Jc", "3d", "5d"}));

  // River Ah: it is compared with slots 0..5, none of which holds it, so it is placed at once.
  p = state.DealRandomCards();
  ASSERT_EQ(p.size(), 1u);
  EXPECT_EQ(p[0].slot, 6);
  EXPECT_EQ(p[0].calculationArgs, (Args{"", "8c", "6h", "--", "Ac", "Jc", "3d", "5d", "Ah"}));

  // A new hand: slot 1 still holds 6h when slot 0 is dealt.
  p = state.DealRandomCards();
  // Full table: ClearBoard's five empties of slots 2..6, then Jh to slot 0 and Js to slot 1. Slot
  // 0's placement already pairs with the old 6h, so both hole placements carry a line and
  // arguments.
  ASSERT_EQ(p.size(), 7u);
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(p[i].slot, i + 2);
    EXPECT_EQ(p[i].rank, 0);
  }
  EXPECT_EQ(calculations({p.begin(), p.begin() + 5}), 0);
  EXPECT_EQ(p[5].slot, 0);
  EXPECT_EQ(p[5].holeCardLine, "\r\nDealer: Hole Cards: Jh 6h\r\n");
  EXPECT_EQ(p[5].calculationArgs, (Args{"", "Jh", "6h"}));
  EXPECT_EQ(p[6].slot, 1);
  EXPECT_EQ(p[6].holeCardLine, "\r\nDealer: Hole Cards: Jh Js\r\n");
  EXPECT_EQ(p[6].calculationArgs, (Args{"", "Jh", "Js"}));
}

TEST(TableStateTest, DealingOverManySeeds) {
  for (std::uint32_t seed = 0; seed < 500; ++seed) {
    TableState state = clearedTable(seed);
    // A pair of hole cards, a flop of three, then turn and river of one each, on a table cleared
    // beforehand.
    const std::vector<std::size_t> sizes = {2, 3, 1, 1};
    for (std::size_t street = 0; street < sizes.size(); ++street) {
      const auto placements = state.DealRandomCards();
      ASSERT_EQ(placements.size(), sizes[street]) << "seed " << seed << " street " << street;
      int lines = 0;
      for (const Placement& p : placements) {
        // Every dealt slot was empty, so every placement is effective.
        EXPECT_EQ(p.outcome, Outcome::kPlaced) << "seed " << seed;
        lines += p.holeCardLine ? 1 : 0;
      }
      EXPECT_EQ(lines, street == 0 ? 1 : 0) << "seed " << seed;
      // Exactly one calculation per street, and it is the street's last placement.
      EXPECT_EQ(calculations(placements), 1) << "seed " << seed << " street " << street;
      EXPECT_TRUE(placements.back().StartsCalculation()) << "seed " << seed;
    }
    std::set<std::pair<int, int>> cards;
    for (int slot = 0; slot < kSlotCount; ++slot) {
      const common::CanvasCard card = state.Card(slot);
      ASSERT_GE(card.rank, 2) << "seed " << seed << ": " << describe(state);
      ASSERT_LE(card.rank, 14) << "seed " << seed << ": " << describe(state);
      ASSERT_GE(card.suit, 0) << "seed " << seed << ": " << describe(state);
      ASSERT_LE(card.suit, 3) << "seed " << seed << ": " << describe(state);
      cards.insert({card.rank, card.suit});
    }
    // Seven distinct cards: each dealt slot was compared with every lower slot, and all lower
    // slots were full.
    EXPECT_EQ(cards.size(), 7u) << "seed " << seed << ": " << describe(state);

    // A new hand on the full table.
    const common::CanvasCard oldSlot0 = state.Card(0);
    const auto placements = state.DealRandomCards();
    ASSERT_EQ(placements.size(), 7u) << "seed " << seed;
    // substr(6) skips the two hole tokens of three characters each, so the rest must be five empty
    // board slots.
    EXPECT_EQ(describe(state).substr(6), "-- -- -- -- -- ") << "seed " << seed;
    // Slot 1 is drawn after slot 0 and compared with it, so the new hole cards differ.
    EXPECT_NE(state.Card(0), state.Card(1)) << "seed " << seed << ": " << describe(state);
    // Each effective hole placement completes a pair: one line and one calculation each.
    int effective = 0, lines = 0;
    for (const Placement& p : placements) {
      if (p.slot < 2 && p.Effective()) ++effective;
      lines += p.holeCardLine ? 1 : 0;
    }
    EXPECT_EQ(lines, effective) << "seed " << seed;
    EXPECT_EQ(calculations(placements), effective) << "seed " << seed;
    // Slot 0 has no lower slot to compare with, so it may draw its old card again. Its placement,
    // at index 5 after the five board empties, is then unchanged.
    EXPECT_EQ(placements[5].Effective(), !(state.Card(0) == oldSlot0)) << "seed " << seed;
  }
}

TEST(TableStateTest, DealingTheFlopReplacesAFlopAlreadyThere) {
  for (std::uint32_t seed = 0; seed < 50; ++seed) {
    TableState state = clearedTable(seed);
    for (const Step& s : std::vector<Step>{{0, 14, 2}, {1, 13, 1}, {2, 7, 0}, {4, 9, 0}})
      state.SetCard(s.slot, s.rank, s.suit);
    // Slot 3 is empty, so the flop is incomplete and all three flop slots are dealt, including
    // slots 2 and 4, which already hold 7c and 9c.
    const auto placements = state.DealRandomCards();
    ASSERT_EQ(placements.size(), 3u) << "seed " << seed;
    for (int i = 0; i < 3; ++i) EXPECT_EQ(placements[i].slot, i + 2) << "seed " << seed;
    std::set<std::pair<int, int>> cards;
    for (int slot = 0; slot <= 4; ++slot)
      cards.insert({state.Card(slot).rank, state.Card(slot).suit});
    // Slots 0..4 must hold five distinct cards: the redealt flop avoids the hole cards and each
    // earlier flop card.
    EXPECT_EQ(cards.size(), 5u) << "seed " << seed << ": " << describe(state);
  }
}

TEST(TableStateTest, WhichStreetIsDealt) {
  struct Case {
    const char* name;
    std::vector<Step> cards;  // on a cleared table
    std::vector<int> dealtSlots;
  };
  const Step ah{0, 14, 2}, kd{1, 13, 1}, f7c{2, 7, 0}, f8c{3, 8, 0}, f9c{4, 9, 0};
  const Step turn{5, 10, 3}, river{6, 2, 1};
  // A river already present does not stop the flop or the turn from being dealt. An empty slot 1
  // alone redeals both hole cards, and a full table clears the board before new hole cards.
  const Case cases[] = {
      {"empty table", {}, {0, 1}},
      {"slot 1 empty", {ah, f7c, f8c, f9c, turn, river}, {0, 1}},
      {"slot 0 empty", {kd}, {0, 1}},
      {"hole cards only", {ah, kd}, {2, 3, 4}},
      {"flop card missing, river there", {ah, kd, f7c, f8c, river}, {2, 3, 4}},
      {"turn missing, river there", {ah, kd, f7c, f8c, f9c, river}, {5}},
      {"river missing", {ah, kd, f7c, f8c, f9c, turn}, {6}},
      {"full table", {ah, kd, f7c, f8c, f9c, turn, river}, {2, 3, 4, 5, 6, 0, 1}},
  };
  for (const auto& c : cases) {
    TableState state = clearedTable(7);
    for (const Step& s : c.cards) state.SetCard(s.slot, s.rank, s.suit);
    std::vector<int> slots;
    for (const Placement& p : state.DealRandomCards()) slots.push_back(p.slot);
    EXPECT_EQ(slots, c.dealtSlots) << c.name;
  }
}

TEST(TableStateTest, DealtCardsAreComparedWithLowerSlotsOnly) {
  // Seed 1's first card is 8c; a higher slot holding 8c does not stop slot 0 from taking it.
  TableState state = clearedTable(1);
  state.SetCard(6, 8, 0);
  const Placement p = state.DealRandomCard(0);
  EXPECT_EQ(p.outcome, Outcome::kPlaced);
  EXPECT_EQ(state.Card(0), (common::CanvasCard{8, 0}));
  // Both slots end with the same card, which SetCard allows because it compares a card only with
  // the slot's own.
  EXPECT_EQ(state.Card(6), (common::CanvasCard{8, 0}));
}

TEST(TableStateTest, ADealtSlotIsNotComparedWithItsOwnCard) {
  // Seed 1 deals 8c 6h. Slot 0 already holds 8c: the draw is kept, so its placement is
  // ignored, and slot 1 gets the next card.
  TableState state = clearedTable(1);
  state.SetCard(0, 8, 0);
  const auto placements = state.DealRandomCards();
  ASSERT_EQ(placements.size(), 2u);
  EXPECT_EQ(placements[0].outcome, Outcome::kUnchanged);
  // The line still shows 8c 6h: the ignored placement leaves slot 0 holding its card, so slot 1's
  // placement completes the pair.
  EXPECT_EQ(placements[1].holeCardLine, "\r\nDealer: Hole Cards: 8c 6h\r\n");
}

TEST(TableStateTest, DealRandomCardAvoidsEveryLowerSlot) {
  for (std::uint32_t seed = 0; seed < 300; ++seed) {
    TableState state = clearedTable(seed);
    // Six cards below the river; the river must be none of them.
    const std::vector<Step> below = {{0, 2, 0}, {1, 2, 1}, {2, 2, 2},
                                     {3, 2, 3}, {4, 3, 0}, {5, 3, 1}};
    for (const Step& s : below) state.SetCard(s.slot, s.rank, s.suit);
    // Six distinct cards fill slots 0..5, so the river's redraw loop must run until it finds a
    // seventh.
    state.DealRandomCard(6);
    const common::CanvasCard river = state.Card(6);
    for (const Step& s : below)
      EXPECT_NE(river, (common::CanvasCard{s.rank, s.suit}))
          << "seed " << seed << ": " << describe(state);
  }
}

TEST(TableStateTest, RepeatedDrawIsDrawnAgainWithTwoFreshDraws) {
  // Seed 1 deals the hole cards 8c 6h, then Ac Jc for the flop and 8c again, which repeats
  // slot 0; the next two draws give 3d.
  TableState state = clearedTable(1);
  state.DealRandomCards();
  state.DealRandomCards();
  EXPECT_EQ(state.Card(4), (common::CanvasCard{3, 1})) << describe(state);
}

}  // namespace
}  // namespace table
