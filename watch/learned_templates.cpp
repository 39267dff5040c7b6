/*
 * Maps each of the 52 cards to one BMP file in a look's folder and keeps the decoded templates in
 * a 52-slot array. Load refreshes every slot from disk, reading each file only up to a size cap
 * and keeping only 4-bit BMPs of the templates' size. Add and Drop change one slot and its file
 * together. Get and known hand out pointers into the array, which are valid only until that slot
 * is next reset or replaced by Load, Add, Drop or ForgetAll.
 */
#include "watch/learned_templates.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "cards/card.h"
#include "common/user_folders.h"
#include "platform/debug_output.h"

namespace watch {
namespace {

#ifdef _WIN32
constexpr char kSeparator = '\\';
#else
constexpr char kSeparator = '/';
#endif

// Bytes of the look kept before replacement; longer looks are cut, so two looks sharing their
// first 64 bytes share one folder.
constexpr std::size_t kMaxLookName = 64;
// A 5 x 24 template is 238 bytes as encodeBmp4 writes it; anything far larger is not one.
constexpr std::uintmax_t kMaxFileBytes = 4096;

// Paths are UTF-8 on every system; std::filesystem takes them as such from char8_t.
std::filesystem::path pathOf(const std::string& utf8) {
  return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

// Rank rises every four slots and the suit is the remainder: k = 0 gives rank 2, suit 0, and k =
// 51 gives rank 14, suit 3.
common::CanvasCard cardAt(int k) { return {k / 4 + 2, k % 4}; }

std::optional<std::vector<std::uint8_t>> readSmallFile(const std::string& path) {
  std::error_code error;
  const std::filesystem::path file = pathOf(path);
  if (!std::filesystem::is_regular_file(file, error)) return std::nullopt;
  const std::uintmax_t size = std::filesystem::file_size(file, error);
  // A size error or an oversized file gives an empty vector, not nothing, so Load hands it to
  // decodeBmp4, which refuses it, and logs the path. Nothing at all means no regular file is
  // there.
  if (error || size > kMaxFileBytes) return std::vector<std::uint8_t>();  // refused below
  std::ifstream in(file, std::ios::binary);
  if (!in) return std::nullopt;
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
  in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  // Only the bytes actually read are kept, so a file that shrank after the size check gives a
  // shorter buffer rather than trailing zeros.
  bytes.resize(static_cast<std::size_t>(in.gcount()));
  return bytes;
}

bool isReservedDeviceName(const std::string& name) {
  std::string upper = name;
  std::transform(upper.begin(), upper.end(), upper.begin(),
                 [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  if (upper == "CON" || upper == "PRN" || upper == "AUX" || upper == "NUL") return true;
  // COM or LPT followed by exactly one digit, e.g. "com1" or "LPT9". "COM10" has five characters
  // and is not matched.
  return upper.size() == 4 && (upper.starts_with("COM") || upper.starts_with("LPT")) &&
         upper[3] >= '0' && upper[3] <= '9';
}

}  // namespace

std::string safeLookName(std::string_view look) {
  std::string name;
  // Works byte by byte, so each byte of a multibyte UTF-8 character becomes its own '_'.
  for (const char c : look.substr(0, kMaxLookName)) {
    const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                       c == '-' || c == '_';
    name += plain ? c : '_';
  }
  if (name.empty()) return "default";
  // Checked after replacement: "nul" becomes "nul_", while "con.txt" has already become "con_txt"
  // and is not reserved.
  if (isReservedDeviceName(name)) name += '_';
  return name;
}

std::string learnedCardsFolder(std::string_view look) {
  return common::userDataFolder() + kSeparator + "cards" + kSeparator + safeLookName(look);
}

std::string learnedCardFileName(common::CanvasCard card) {
  static constexpr char kSuitLetters[] = "cdhs";
  std::string name;
  // The rank must be at least 2 and the suit 0 to 3, or these indexes fall outside the letter
  // tables.
  name += cards::kRankChars[static_cast<std::size_t>(card.rank - 2)];
  name += kSuitLetters[card.suit];
  return name + ".bmp";
}

LearnedTemplates::LearnedTemplates(std::string folder) : m_folder(std::move(folder)) {}

std::string LearnedTemplates::filePath(common::CanvasCard card) const {
  return m_folder + kSeparator + learnedCardFileName(card);
}

int LearnedTemplates::Load() {
  int loaded = 0;
  for (int k = 0; k < 52; ++k) {
    auto& entry = m_templates[static_cast<std::size_t>(k)];
    entry.reset();
    const std::string path = filePath(cardAt(k));
    const std::optional<std::vector<std::uint8_t>> bytes = readSmallFile(path);
    if (!bytes) continue;  // not learned yet
    std::optional<Image4> image = decodeBmp4(*bytes);
    if (!image || image->width() != kTemplateWidth || image->height() != kTemplateHeight) {
      platform::debugOutput("Learned card ignored, not a 5 x 24 4-bit BMP: " + path + "\n");
      continue;
    }
    entry = std::move(image);
    ++loaded;
  }
  return loaded;
}

bool LearnedTemplates::Add(common::CanvasCard card, const Image4& strip) {
  if (strip.width() != kTemplateWidth || strip.height() != kTemplateHeight) {
    platform::debugOutput("Learned card not kept, wrong size: " + learnedCardFileName(card) + "\n");
    return false;
  }
  // Kept in memory before the write, so a failed save still leaves the template in use; the next
  // Load reads whatever the file holds then.
  m_templates[static_cast<std::size_t>(knownIndex(card))] = strip;
  common::makePrivateFolders(m_folder);
  const std::vector<std::uint8_t> bytes = encodeBmp4(strip);
  const std::string path = filePath(card);
  if (!common::replaceFileWhole(
          path, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()))) {
    platform::debugOutput("Learned card not saved: " + path + "\n");
    return false;
  }
  return true;
}

void LearnedTemplates::Drop(common::CanvasCard card) {
  m_templates[static_cast<std::size_t>(knownIndex(card))].reset();
  std::error_code ignored;
  // Removal errors are ignored, since a missing file already means the card is unknown; Drop and
  // ForgetAll report nothing.
  std::filesystem::remove(pathOf(filePath(card)), ignored);
}

void LearnedTemplates::ForgetAll() {
  for (int k = 0; k < 52; ++k) Drop(cardAt(k));
}

const Image4* LearnedTemplates::Get(common::CanvasCard card) const {
  const auto& entry = m_templates[static_cast<std::size_t>(knownIndex(card))];
  return entry ? &*entry : nullptr;
}

int LearnedTemplates::count() const {
  return static_cast<int>(std::count_if(m_templates.begin(), m_templates.end(),
                                        [](const auto& entry) { return entry.has_value(); }));
}

KnownTemplates LearnedTemplates::known() const {
  KnownTemplates all{};
  for (std::size_t k = 0; k < all.size(); ++k) {
    // Slot k here is slot k of the stored array, so known()[k] and Get agree only where
    // knownIndex(card) is k.
    all[k] = m_templates[k] ? &*m_templates[k] : nullptr;
  }
  return all;
}

}  // namespace watch
