#include "game/ArtCatalogue.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "game/Skin.h"
#include "mavik/utils/MvkArt.h"
#include "platform/DataDir.h"
#include "platform/art/SvgSymbol.h"

namespace {

TEST(ArtCatalogue, EverySymbolTheGameAsksForIsThereWithItsFrames) {
  for (const auto& need : ArtCatalogue::needs()) {
    const auto* entry = ArtCatalogue::find(need.name);
    ASSERT_NE(entry, nullptr) << need.name;
    EXPECT_GE(entry->frames, need.frames) << need.name;
  }
  EXPECT_EQ(ArtCatalogue::find("TileGray")->frames, 12);
  EXPECT_EQ(ArtCatalogue::find("Numbers")->frames, 81);
  int palettes = ArtCatalogue::find("Colors")->frames;
  EXPECT_GE(palettes, 1);
  EXPECT_LE(palettes, 6);
  EXPECT_GE(ArtCatalogue::find("BGLandscape")->frames, 4);
  EXPECT_EQ(ArtCatalogue::find("Flag")->frames, 2);
}

// Every frame draws inside its symbol's box from the origin: otherwise it
// would be cut, or come out a different size from its sibling frames.
TEST(ArtCatalogue, FilesMatchTheCatalogueFrameByFrame) {
  for (const auto& entry : ArtCatalogue::entries()) {
    auto art = SvgSymbol::fromFile(DataDir::path("art/" + entry.name + ".svg"));
    ASSERT_EQ(art->frameCount(), entry.frames) << entry.name;
    for (int f = 1; f <= art->frameCount(); ++f) {
      Rect b = art->frameBounds(f);
      EXPECT_EQ(b.x, 0) << entry.name << " frame " << f;
      EXPECT_EQ(b.y, 0) << entry.name << " frame " << f;
      EXPECT_EQ(b.width, entry.width) << entry.name << " frame " << f;
      EXPECT_EQ(b.height, entry.height) << entry.name << " frame " << f;
    }
  }
}

// A paint that names a gradient or clip the file lacks draws nothing at all.
TEST(ArtCatalogue, EveryReferenceInsideAnArtFileResolves) {
  for (const auto& entry : ArtCatalogue::entries()) {
    std::ifstream in(DataDir::path("art/" + entry.name + ".svg"));
    std::stringstream ss;
    ss << in.rdbuf();
    const std::string svg = ss.str();
    for (size_t at = svg.find("url(#"); at != std::string::npos; at = svg.find("url(#", at + 1)) {
      size_t end = svg.find(')', at);
      ASSERT_NE(end, std::string::npos) << entry.name;
      std::string id = svg.substr(at + 5, end - at - 5);
      EXPECT_NE(svg.find("id=\"" + id + "\""), std::string::npos) << entry.name << ": " << id;
    }
  }
}

TEST(ArtCatalogue, NoArtFileIsLeftOutOfTheCatalogue) {
  std::set<std::string> listed;
  for (const auto& entry : ArtCatalogue::entries()) {
    EXPECT_TRUE(listed.insert(entry.name).second) << entry.name << " listed twice";
  }
  for (const auto& file : std::filesystem::directory_iterator(DataDir::path("art"))) {
    if (file.path().extension() != ".svg") continue;
    EXPECT_EQ(listed.count(file.path().stem().string()), 1u) << file.path();
  }
}

TEST(ArtCatalogue, HandlesNameCarriedSymbols) {
  for (const auto* handle :
       {&ArtCatalogue::TileGray, &ArtCatalogue::Numbers, &ArtCatalogue::Colors,
        &ArtCatalogue::BlackSquare, &ArtCatalogue::SharedPicFromGame, &ArtCatalogue::IconGift2,
        &ArtCatalogue::ObjectiveBarFill, &ArtCatalogue::BtnSquareSilver}) {
    EXPECT_TRUE(MvkArt::hasSymbol(handle->name())) << handle->name();
    EXPECT_NE(ArtCatalogue::find(handle->name()), nullptr) << handle->name();
  }
}

}  // namespace
