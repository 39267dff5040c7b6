// The card-corner templates learned from one poker client's look, kept in the user's data
// folder: one 4-bit BMP file per card. Plain C++, no toolkit.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "common/canvas_card.h"
#include "watch/card_learner.h"
#include "watch/image4.h"

namespace watch {

// `look` made a safe single folder name: letters, digits, '-' and '_' kept, every other byte
// replaced by '_', at most 64 bytes; "default" for an empty name, and a name that Windows
// reserves for a device ("CON", "nul", "COM1", ...) gets a '_' after it. No result contains a
// separator or a dot, so it never leaves the folder it is put in.
std::string safeLookName(std::string_view look);

// The folder of a look's templates: userDataFolder() + "/cards/" + safeLookName(look) (with
// '\' on Windows).
std::string learnedCardsFolder(std::string_view look);

// The file name of a card's template in its look's folder: rank letter, suit letter, ".bmp"
// ("As.bmp", "Td.bmp").
std::string learnedCardFileName(common::CanvasCard card);

// One look's learned templates, in memory and in its folder. One thread (the scanner's).
class LearnedTemplates {
 public:
  // `folder` as learnedCardsFolder gives it; nothing is read until Load.
  explicit LearnedTemplates(std::string folder);

  // Reads every card's file that exists; returns how many were taken. A file that is not a
  // 4-bit BMP of the templates' size (damaged, cut short, another size) is ignored with a
  // debug line; the card stays unknown.
  int Load();

  // Keeps `strip` as the card's template and writes its file (the folder made private to the
  // user, the file replaced whole). False, with a debug line, when the file could not be
  // written or the strip is not of the templates' size; a strip of the right size is kept in
  // memory either way.
  bool Add(common::CanvasCard card, const Image4& strip);

  // Drops the card's template and removes its file (the chat showed it wrong).
  void Drop(common::CanvasCard card);

  // Drops every template of the look and removes their files.
  void ForgetAll();

  // The card's template; nullptr when it is not known.
  const Image4* Get(common::CanvasCard card) const;
  // How many of the 52 are known.
  int count() const;
  // All 52, as the learner and the scanner take them.
  KnownTemplates known() const;
  const std::string& folder() const { return m_folder; }

 private:
  std::string filePath(common::CanvasCard card) const;

  std::string m_folder;
  std::array<std::optional<Image4>, 52> m_templates;
};

}  // namespace watch
