/*
 * Turns a StepSource into timed actions. Next folds pauses and line intervals into a due time and
 * holds the result in m_pending until Shown is called. Shown applies that action to m_deal and
 * restarts the interval count from the moment it was shown. A game line met while cards are down
 * is split into a Clear made here and the deferred line.
 */
#include "tools/table-sim/player.h"

#include <algorithm>
#include <cmath>

namespace tablesim {

bool isEmpty(const Deal& deal) {
  return deal.board.empty() &&
         std::none_of(deal.seats.begin(), deal.seats.end(), [](const auto& s) { return s; });
}

Player::Player(StepSource& source, Pace pace, std::int64_t startMs)
    : m_source(source), m_pace(pace), m_lastShownMs(startMs) {
  // The negated test also catches NaN; speed divides every gap in Next, so it has to be positive.
  if (!(m_pace.speed > 0)) m_pace.speed = 1.0;
  if (m_pace.lineIntervalMs < 0) m_pace.lineIntervalMs = 0;
}

std::optional<Action> Player::Next() {
  if (m_pending) return m_pending;
  while (true) {
    std::optional<Step> step;
    if (m_deferred) {
      step = std::move(m_deferred);
      m_deferred.reset();
    } else {
      step = m_source.NextStep();
    }
    if (!step) return std::nullopt;
    if (step->kind == StepKind::Pause) {
      m_gapMs += step->pauseMs;
      continue;
    }
    if (step->paced) m_gapMs += m_pace.lineIntervalMs;
    // The gap is kept unscaled and only divided here: a 1000 ms pause plus a 500 ms interval at
    // speed 2 is due 750 ms after the last shown step.
    std::int64_t due = m_lastShownMs + std::llround(m_gapMs / m_pace.speed);
    if (step->kind == StepKind::Chat && isGameStartLine(step->text) && !isEmpty(m_deal)) {
      // The table is cleared first; the game line follows at once.
      Step clear{.kind = StepKind::Clear, .line = step->line};
      // Because it is unpaced and the Clear's Shown resets m_gapMs, the deferred line is due at
      // the moment the Clear was shown.
      step->paced = false;
      m_deferred = std::move(step);
      m_pending = Action{std::move(clear), due};
      return m_pending;
    }
    if ((step->kind == StepKind::Hole || step->kind == StepKind::Board) && m_lastGameMs) {
      // This floor is not divided by speed and counts from when the game line was shown, not from
      // when it was due.
      due = std::max(due, *m_lastGameMs + kCardsAfterGameMs);
    }
    m_pending = Action{std::move(*step), due};
    return m_pending;
  }
}

void Player::Shown(std::int64_t shownMs) {
  if (!m_pending) return;
  const Step& step = m_pending->step;
  switch (step.kind) {
    case StepKind::Chat:
      if (isGameStartLine(step.text)) m_lastGameMs = shownMs;
      break;
    case StepKind::Hole:
      if (step.seat >= 1 && step.seat <= kSeatCount && step.cards.size() == 2) {
        m_deal.seats[static_cast<std::size_t>(step.seat - 1)] =
            std::array<DealtCard, 2>{step.cards[0], step.cards[1]};
      }
      break;
    case StepKind::Muck:
      if (step.seat >= 1 && step.seat <= kSeatCount) {
        m_deal.seats[static_cast<std::size_t>(step.seat - 1)].reset();
      }
      break;
    case StepKind::Board:
      for (const auto& card : step.cards) {
        if (m_deal.board.size() < kBoardCardCount) m_deal.board.push_back(card);
      }
      break;
    case StepKind::Clear: m_deal = Deal{}; break;
    case StepKind::Pause: break;
  }
  m_lastShownMs = shownMs;
  m_gapMs = 0;
  m_pending.reset();
}

}  // namespace tablesim
