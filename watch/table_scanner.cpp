#include "watch/table_scanner.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "common/user_folders.h"
#include "platform/windows.h"
#include "watch/watched_window.h"

namespace watch {
namespace {

bool writeAll(int fd, const std::vector<std::uint8_t>& bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t wrote = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (wrote < 0) return false;
    done += static_cast<std::size_t>(wrote);
  }
  return true;
}

}  // namespace

void CaptureRegion(Image4& image, const Region& region) {
  const platform::WindowHandle window = watchedWindow.load();
  if (window == platform::kNoWindow) return;
  const std::optional<platform::ScreenRect> outer = platform::windowRect(window);
  if (!outer) {
    image = Image4();
    return;
  }
  const platform::ScreenRect screen{
      outer->left + std::min(region.x1, region.x2), outer->top + std::min(region.y1, region.y2),
      outer->left + std::max(region.x1, region.x2), outer->top + std::max(region.y1, region.y2)};
  image = reduceToPalette(platform::captureScreen(screen));
}

std::string DebugCopyPath() {
  return common::xdgBaseDirectory("XDG_CACHE_HOME", "/.cache") +
         "/Chipsentinel/Foldwatch/cards.bmp";
}

bool WriteDebugCopy(const Image4& image, const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return false;
  common::makePrivateFolders(path.substr(0, slash));
  // A fresh name of our own in the private folder: O_EXCL never follows a planted link.
  std::string temporary = path + ".XXXXXX";
  const int fd = ::mkstemp(temporary.data());
  if (fd < 0) return false;
  const bool written =
      writeAll(fd, image.empty() ? std::vector<std::uint8_t>() : encodeBmp4(image));
  const bool closed = ::close(fd) == 0;
  if (!written || !closed || std::rename(temporary.c_str(), path.c_str()) != 0) {
    ::unlink(temporary.c_str());
    return false;
  }
  return true;
}

TableScanner::TableScanner(CardTemplates::Loader loader, CardTemplates::MissingReport onMissing)
    : m_templates(std::move(loader), std::move(onMissing)) {}

void TableScanner::ScanTable(const ScanHooks& hooks) {
  Image4 image;
  const int seat = hooks.chosenSeat ? hooks.chosenSeat() : 0;
  if (seat >= 1 && seat <= static_cast<int>(seatHoleRegions.size())) {
    CaptureRegion(image, seatHoleRegions[static_cast<std::size_t>(seat - 1)]);
    if (!hooks.debugCopyPath.empty()) WriteDebugCopy(image, hooks.debugCopyPath);
  }
  const ScanSummary hole = partyScan(Image4(image), ScanMode::kHole, m_templates, hooks.place);
  if (hole.templateMissing) return;
  CaptureRegion(image, boardRegion);
  partyScan(Image4(image), ScanMode::kBoard, m_templates, hooks.place);
}

}  // namespace watch
