/*
 * Checks CardLearner: Announce records each street at its board positions, Contradicts tells when
 * a placed card differs from the one announced at that position, and NewHand or a new game line
 * clears the board. Learn refuses captures too small or empty, and differingPixels counts the
 * pixels by which two images of equal size differ.
 */
#include "watch/card_learner.h"

#include <gtest/gtest.h>

#include <optional>

#include "watch/board_announcement.h"

namespace watch {
namespace {

// A failed parse records a test failure and yields an empty announcement, so the test goes on.
BoardAnnouncement announced(const char* line) {
  const std::optional<BoardAnnouncement> announcement = ParseBoardAnnouncement(line);
  EXPECT_TRUE(announcement.has_value()) << line;
  return announcement.value_or(BoardAnnouncement{});
}

TEST(CardLearnerTest, KeepsTheHandsBoardAndTellsWhereAPlacementContradictsIt) {
  CardLearner learner;
  const common::CanvasCard ah{14, 2};
  const common::CanvasCard sc{7, 0};
  const common::CanvasCard td{10, 1};
  const common::CanvasCard ks{13, 3};
  // Nothing announced: no placement contradicts the chat.
  EXPECT_FALSE(learner.Contradicts(ah, 0));

  learner.Announce(announced("Dealer: ** Dealing Flop ** [ Ah, 7c, 2d ]"));
  EXPECT_FALSE(learner.Contradicts(ah, 0));
  // Position 0 holds the announced Ah, so the 7c placed there contradicts it.
  EXPECT_TRUE(learner.Contradicts(sc, 0));  // the 7c placed where the chat dealt the Ah
  EXPECT_TRUE(learner.Contradicts(ah, 1));
  // Positions not announced yet, and those outside 0 to 4, never contradict.
  EXPECT_FALSE(learner.Contradicts(td, 3));  // no turn yet
  EXPECT_FALSE(learner.Contradicts(td, -1));
  EXPECT_FALSE(learner.Contradicts(td, 5));

  learner.Announce(announced("Dealer: ** Dealing Turn ** [ 10d ]"));
  learner.Announce(announced("Dealer: ** Dealing River ** [ Ks ]"));
  EXPECT_FALSE(learner.Contradicts(td, 3));
  // The turn announced at position 3 is the Td, so a Ks placed there contradicts it.
  EXPECT_TRUE(learner.Contradicts(ks, 3));
  EXPECT_FALSE(learner.Contradicts(ks, 4));
  auto board = learner.Announced();
  ASSERT_TRUE(board[4].has_value());
  EXPECT_EQ(*board[4], ks);

  // A turn clears the river; a flop starts the board afresh.
  learner.Announce(announced("Dealer: ** Dealing Turn ** [ Ks ]"));
  board = learner.Announced();
  EXPECT_EQ(board[3], ks);
  EXPECT_FALSE(board[4].has_value());
  learner.Announce(announced("Dealer: ** Dealing Flop ** [ Td, 7c, 2d ]"));
  board = learner.Announced();
  EXPECT_EQ(board[0], td);
  EXPECT_FALSE(board[3].has_value());

  // NewHand empties all five positions, so nothing contradicts afterwards.
  learner.NewHand();
  for (const auto& card : learner.Announced()) EXPECT_FALSE(card.has_value());
  EXPECT_FALSE(learner.Contradicts(sc, 0));
}

TEST(CardLearnerTest, TakesTheBoardAndNewGamesFromChatLinesAsTheReaderHandsThemOut) {
  CardLearner learner;
  const common::CanvasCard ah{14, 2};
  const common::CanvasCard ks{13, 3};
  // Lines carry a trailing "\r", as handed out by the reader, and are still parsed.
  TellLearner(learner, "Dealer: ** Dealing Flop ** [ Ah, 7c, 2d ]\r");
  EXPECT_EQ(learner.Announced()[0], ah);
  TellLearner(learner, "Dealer: ** Dealing Turn ** [ Ks ]\r");
  EXPECT_EQ(learner.Announced()[3], ks);
  // Other lines, and a board line with a card that is not one, change nothing.
  for (const char* line : {"Dealer: Jo calls $2\r", "Dealer: ** Dealing River ** [ Kx ]\r", ""}) {
    TellLearner(learner, line);
    EXPECT_EQ(learner.Announced()[0], ah) << line;
    EXPECT_EQ(learner.Announced()[3], ks) << line;
    EXPECT_FALSE(learner.Announced()[4].has_value()) << line;
  }
  // A new game line clears the whole board, as NewHand does.
  TellLearner(learner, "Dealer: Game #20417 starts.\r");
  for (const auto& card : learner.Announced()) EXPECT_FALSE(card.has_value());
}

TEST(CardLearnerTest, AnEmptyOrTinyCaptureLearnsNothing) {
  CardLearner learner;
  learner.Announce(announced("Dealer: ** Dealing Flop ** [ Ah, 7c, 2d ]"));
  for (const Image4& image :
       {Image4(), Image4(4, 40, 15), Image4(258, 23, 15), Image4(258, 36, 2)}) {
    // One outcome for each of the three announced flop cards, each kBoardMismatch.
    const auto outcomes = learner.Learn(image, {});
    ASSERT_EQ(outcomes.size(), 3u);
    for (const auto& outcome : outcomes) EXPECT_EQ(outcome.status, LearnStatus::kBoardMismatch);
  }
}

TEST(DifferingPixelsTest, CountsPixelsAndRefusesOtherSizes) {
  Image4 a(5, 24, 15);
  Image4 b = a;
  EXPECT_EQ(differingPixels(a, b), 0);
  // Changes the first and the last pixel, so the count is 2.
  b.setIndex(0, 0, 0);
  b.setIndex(4, 23, 9);
  EXPECT_EQ(differingPixels(a, b), 2);
  // Swapped width and height count as another size and give -1.
  EXPECT_EQ(differingPixels(a, Image4(24, 5, 15)), -1);
}

}  // namespace
}  // namespace watch
