#include "table/card_bitmaps.h"

#include <wx/image.h>
#include <wx/mstream.h>

#include "resources/resources.h"

namespace table {

wxBitmap LoadResourceBitmap(std::string_view name) {
  // The resources are part of the program: a missing one is a build error, not a run-time case.
  const auto bytes = resources::findResource(name);
  wxASSERT_MSG(bytes.has_value(), "missing bitmap resource");
  if (!bytes) return {};
  wxMemoryInputStream stream(bytes->data(), bytes->size());
  return wxBitmap(wxImage(stream, wxBITMAP_TYPE_BMP));
}

}  // namespace table
