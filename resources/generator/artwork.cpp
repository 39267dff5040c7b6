/*
 * Builds the generator's larger resources: the card sheet, the empty-slot image, the nuts chime as
 * unsigned 8-bit samples, and the RGBA program icon. The sheet and icon take their card pictures
 * from art::cardFace, art::blankFace and art::drawSuitSymbol, and place them with the local paste
 * and fillRect helpers. Each public function builds its result from scratch and shares no state
 * with the others.
 */
#include "resources/generator/artwork.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "resources/card_art.h"

namespace resgen {

namespace {

// Copies every source pixel to the same offset in target without clipping, so the source must lie
// wholly inside target, as cardSheet's cells do.
void paste(platform::RgbImage& target, const platform::RgbImage& source, int left, int top) {
  for (int y = 0; y < source.height; ++y) {
    for (int x = 0; x < source.width; ++x) {
      const std::uint8_t* from = source.at(x, y);
      std::copy(from, from + 3, target.at(left + x, top + y));
    }
  }
}

// Corners are inclusive and clipped to the image; right < left or bottom < top fills nothing.
void fillRect(platform::RgbImage& image, int left, int top, int right, int bottom,
              std::array<std::uint8_t, 3> colour) {
  for (int y = std::max(top, 0); y <= std::min(bottom, image.height - 1); ++y) {
    for (int x = std::max(left, 0); x <= std::min(right, image.width - 1); ++x) {
      std::copy(colour.begin(), colour.end(), image.at(x, y));
    }
  }
}

// A small card for the icon: outlined white rectangle with a suit symbol in the middle.
void drawIconCard(platform::RgbImage& image, int left, int top, int suit) {
  constexpr int kWidth = 14;
  constexpr int kHeight = 19;
  // The dark fill followed by the inset white fill leaves a one-pixel outline, and the 10-pixel
  // symbol is centred at (left + 7, top + 9.5).
  fillRect(image, left, top, left + kWidth - 1, top + kHeight - 1, {20, 20, 20});
  fillRect(image, left + 1, top + 1, left + kWidth - 2, top + kHeight - 2, {255, 255, 255});
  art::drawSuitSymbol(image, suit, left + kWidth / 2.0, top + kHeight / 2.0, 10.0);
}

}  // namespace

// Gives a 600 x 216 sheet.
platform::RgbImage cardSheet() {
  constexpr int kColumns = 15;
  platform::RgbImage sheet(kColumns * art::kCardWidth, 4 * art::kCardHeight);
  for (int suit = 0; suit < 4; ++suit) {
    for (int column = 0; column < kColumns; ++column) {
      const int rank = column + 1;
      const platform::RgbImage face =
          (column == 0 || column == kColumns - 1) ? art::blankFace() : art::cardFace(rank, suit);
      paste(sheet, face, column * art::kCardWidth, suit * art::kCardHeight);
    }
  }
  return sheet;
}

platform::RgbImage blankSlot() {
  platform::RgbImage slot(art::kCardWidth, art::kCardHeight, 51, 102, 51);
  constexpr std::array<std::uint8_t, 3> kWhite = {255, 255, 255};
  // last = 38 and bottom = 52, and every fill starts at 1, so row 0, row 53, column 0 and column
  // 39 stay green.
  const int last = art::kCardWidth - 2;  // frame's outer right column
  const int bottom = art::kCardHeight - 2;
  fillRect(slot, 1, 1, last, 4, kWhite);                // top, 4 rows
  fillRect(slot, 1, bottom - 1, last, bottom, kWhite);  // bottom, 2 rows
  fillRect(slot, 1, 1, 2, bottom, kWhite);              // left, 2 columns
  fillRect(slot, last - 1, 1, last, bottom, kWhite);    // right, 2 columns
  return slot;
}

std::vector<std::uint8_t> nutsChime(std::size_t count, std::uint32_t samplesPerSecond) {
  // Two bell notes a fifth apart (E6, then B6), each a fundamental with a softer octave and
  // twelfth, decaying exponentially; the second starts 0.12 s in.
  struct Note {
    double startSeconds;
    double frequency;
    double gain;
  };
  constexpr Note kNotes[] = {{0.0, 1318.51, 1.0}, {0.12, 1975.53, 0.8}};
  constexpr double kPartials[][2] = {{1.0, 1.0}, {2.0, 0.35}, {3.0, 0.12}};
  constexpr double kDecaySeconds = 0.22;
  constexpr double kFadeInSeconds = 0.004;
  constexpr double kFadeOutSeconds = 0.05;

  const double rate = samplesPerSecond;
  std::vector<double> wave(count, 0.0);
  for (std::size_t i = 0; i < count; ++i) {
    const double t = static_cast<double>(i) / rate;
    double value = 0.0;
    for (const Note& note : kNotes) {
      const double local = t - note.startSeconds;
      if (local < 0) continue;
      // Ramps linearly from 0 to 1 over the first 4 ms of each note.
      const double attack = std::min(1.0, local / kFadeInSeconds);
      for (const auto& [multiple, weight] : kPartials) {
        // Higher partials die away faster, as in a struck bar.
        const double decay = std::exp(-local * multiple / kDecaySeconds);
        value += note.gain * weight * attack * decay *
                 std::sin(2.0 * std::numbers::pi * note.frequency * multiple * local);
      }
    }
    // Scales the last 50 ms down linearly; the final sample keeps 1/rate of the way, not exactly
    // zero.
    const double remaining = static_cast<double>(count - i) / rate;
    wave[i] = value * std::min(1.0, remaining / kFadeOutSeconds);
  }
  double peak = 0.0;
  for (const double v : wave) peak = std::max(peak, std::abs(v));
  // When count is zero or the wave is silent, scale is 0 and every sample is 128.
  const double scale = peak > 0 ? 100.0 / peak : 0.0;  // peak at 128 +/- 100: no clipping
  std::vector<std::uint8_t> samples(count);
  for (std::size_t i = 0; i < count; ++i) {
    // A value of +peak maps to 228 and -peak to 28.
    samples[i] = static_cast<std::uint8_t>(std::lround(128.0 + wave[i] * scale));
  }
  return samples;
}

RgbaImage programIcon() {
  constexpr int kSize = 32;
  platform::RgbImage picture(kSize, kSize, 51, 102, 51);
  // The spades card, drawn second at (14, 8), overlaps the hearts card.
  drawIconCard(picture, 4, 5, art::kHearts);
  drawIconCard(picture, 14, 8, art::kSpades);

  RgbaImage icon{kSize, kSize, std::vector<std::uint8_t>(kSize * kSize * 4)};
  // A rounded square of felt with a darker rim; alpha from 4 x 4 samples for smooth corners.
  constexpr double kCornerRadius = 6.0;
  const double half = kSize / 2.0;
  // Signed distance to the rounded square's edge, negative inside (at most the radius deep).
  const auto edgeDistance = [&](double px, double py) {
    // Example: the centre sample (16.5, 16.5) gives q = 0 and distance -6; the corner sample (0.5,
    // 0.5) gives qx = qy = 5.5, hypot about 7.78, so it lies about 1.78 outside.
    const double qx = std::max(std::abs(px - half) - (half - kCornerRadius), 0.0);
    const double qy = std::max(std::abs(py - half) - (half - kCornerRadius), 0.0);
    return std::hypot(qx, qy) - kCornerRadius;
  };
  for (int y = 0; y < kSize; ++y) {
    for (int x = 0; x < kSize; ++x) {
      int inside = 0;
      for (int s = 0; s < 16; ++s) {
        if (edgeDistance(x + (s % 4 + 0.5) / 4, y + (s / 4 + 0.5) / 4) <= 0) ++inside;
      }
      const double fromEdge = edgeDistance(x + 0.5, y + 0.5);
      const std::uint8_t* rgb = picture.at(x, y);
      std::uint8_t* out = &icon.pixels[static_cast<std::size_t>(y * kSize + x) * 4];
      // Marks pixels whose centre is less than 2 pixels inside the edge, or outside it; the alpha
      // below hides the outside ones.
      const bool rim = fromEdge > -2.0;
      out[0] = rim ? 25 : rgb[0];
      out[1] = rim ? 60 : rgb[1];
      out[2] = rim ? 25 : rgb[2];
      // 16 covered samples give 255 and 8 give 127.
      out[3] = static_cast<std::uint8_t>(inside * 255 / 16);
    }
  }
  return icon;
}

}  // namespace resgen
