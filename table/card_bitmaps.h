// The table view's two bitmap resources as toolkit bitmaps.
#pragma once

#include <wx/bitmap.h>

#include <string_view>

namespace table {

// The embedded BMP resource `name` ("IDB_CARDS", "IDB_BLANK") as a bitmap. GUI thread.
wxBitmap LoadResourceBitmap(std::string_view name);

}  // namespace table
