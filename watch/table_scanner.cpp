#include "watch/table_scanner.h"

#include <algorithm>
#include <string_view>
#include <vector>

#include "common/user_folders.h"
#include "platform/windows.h"
#include "watch/watched_window.h"

namespace watch {
namespace {

#ifdef _WIN32
constexpr const char* kPathSeparators = "\\/";
constexpr const char* kDebugCopyName = "\\cards.bmp";
#else
constexpr const char* kPathSeparators = "/";
constexpr const char* kDebugCopyName = "/cards.bmp";
#endif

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

std::string DebugCopyPath() { return common::userCacheFolder() + kDebugCopyName; }

bool WriteDebugCopy(const Image4& image, const std::string& path) {
  const std::size_t separator = path.find_last_of(kPathSeparators);
  if (separator == std::string::npos) return false;
  common::makePrivateFolders(path.substr(0, separator));
  const std::vector<std::uint8_t> bytes =
      image.empty() ? std::vector<std::uint8_t>() : encodeBmp4(image);
  return common::replaceFileWhole(
      path, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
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
