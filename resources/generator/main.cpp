// resource-generator OUTPUT_DIR: writes every resource of the program as a file named after
// it, the C++ source that embeds them (resource_data.cpp), and PNG views for people.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "cards/card.h"
#include "resources/card_art.h"
#include "resources/generator/artwork.h"
#include "resources/generator/formats.h"
#include "watch/image4.h"

namespace {

// The nuts wave's data chunk: 8650 samples at 11025 Hz make a file of exactly 8694 bytes.
constexpr std::size_t kNutsSamples = 8650;
// The same constant drives both the chime's generation and the rate in the wave header.
constexpr std::uint32_t kNutsRate = 11025;

// One output file. The name is also the lookup key in resource_data.cpp; the extension only names
// the file on disk.
struct Resource {
  std::string name;
  std::string extension;
  std::vector<std::uint8_t> bytes;
};

// Closing before the stream is checked means a failed final flush counts as a failure, as well as
// a failed open or write. The error is reported here, so callers only need to combine the results.
bool writeFile(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
  out.close();
  if (!out) {
    std::fprintf(stderr, "resource-generator: cannot write %s\n", path.string().c_str());
    return false;
  }
  return true;
}

// Emits one constexpr byte array per resource (kBytes0, kBytes1, …), then kEntries, which pairs
// each name with its array in vector order; allEntries() returns entries in that order.
std::string embeddingSource(const std::vector<Resource>& resources) {
  std::string out =
      "// Written by resource-generator from the sources in resources/; not to be edited.\n"
      "#include \"resources/resource_data.h\"\n\nnamespace resources::detail {\n\nnamespace {\n";
  for (std::size_t i = 0; i < resources.size(); ++i) {
    out += "\nconstexpr std::uint8_t kBytes" + std::to_string(i) + "[] = {";
    const auto& bytes = resources[i].bytes;
    for (std::size_t j = 0; j < bytes.size(); ++j) {
      // 24 values to a line: bytes 0, 24, 48 and so on each start a new indented line.
      out += (j % 24 == 0) ? "\n    " : " ";
      out += std::to_string(bytes[j]) + ",";
    }
    out += "\n};\n";
  }
  out += "\nconstexpr Entry kEntries[] = {\n";
  for (std::size_t i = 0; i < resources.size(); ++i) {
    out += "    {\"" + resources[i].name + "\", kBytes" + std::to_string(i) + "},\n";
  }
  out +=
      "};\n\n}  // namespace\n\nstd::span<const Entry> allEntries() { return kEntries; }\n\n"
      "}  // namespace resources::detail\n";
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: resource-generator OUTPUT_DIR\n");
    return 2;
  }
  const std::filesystem::path outDir = argv[1];
  std::error_code error;
  std::filesystem::create_directories(outDir, error);
  if (error) {
    std::fprintf(stderr, "resource-generator: cannot create %s: %s\n", outDir.string().c_str(),
                 error.message().c_str());
    return 1;
  }

  std::vector<Resource> resources;
  // Kept by value because it is encoded twice: as the embedded BMP and as the PNG view.
  const platform::RgbImage sheet = resgen::cardSheet();
  auto sheetBmp = resgen::encodeBmp8(sheet);
  auto blankBmp = resgen::encodeBmp8(resgen::blankSlot());
  // encodeBmp8 also returns nothing for an empty picture; in either case no files are written.
  if (!sheetBmp || !blankBmp) {
    std::fprintf(stderr, "resource-generator: a picture has more than 256 colours\n");
    return 1;
  }
  resources.push_back({"IDB_CARDS", ".bmp", std::move(*sheetBmp)});
  resources.push_back({"IDB_BLANK", ".bmp", std::move(*blankBmp)});

  constexpr char kSuitLetters[] = "CDHS";
  // Ranks 2 to 14 times four suits make 52 templates; rank − 2 indexes kRankChars, so rank 14
  // reads entry 12.
  for (int rank = 2; rank <= 14; ++rank) {
    for (int suit = 0; suit < 4; ++suit) {
      const platform::RgbImage strip = art::cornerStrip(art::cardFace(rank, suit));
      std::string name = "IDB_PARTY_";
      name += cards::kRankChars[static_cast<std::size_t>(rank - 2)];
      name += kSuitLetters[suit];
      resources.push_back({name, ".bmp", watch::encodeBmp4(watch::reduceToPalette(strip))});
    }
  }

  const auto chime = resgen::nutsChime(kNutsSamples, kNutsRate);
  resources.push_back({"IDR_NUTS", ".wav", resgen::encodeWave8(chime, kNutsRate)});
  const resgen::RgbaImage icon = resgen::programIcon();
  resources.push_back({"IDR_FOLDWATCH", ".ico", resgen::encodeIco(icon)});

  bool ok = true;
  for (const Resource& resource : resources) {
    // writeFile is called before && is tested, so one failed write does not skip the files after
    // it.
    ok = writeFile(outDir / (resource.name + resource.extension), resource.bytes) && ok;
  }
  // The PNG views go to disk only; they are not in resources, so they are not embedded.
  ok = writeFile(outDir / "IDR_FOLDWATCH.png", resgen::encodePng(icon)) && ok;
  ok = writeFile(outDir / "card-sheet.png", resgen::encodePng(sheet)) && ok;
  const std::string source = embeddingSource(resources);
  // Written last, from the same vector, so its arrays match the files just written.
  ok = writeFile(outDir / "resource_data.cpp", {source.begin(), source.end()}) && ok;
  return ok ? 0 : 1;
}
