/*
 * Checks the art catalogue from both ends: the parser is fed small JSON texts, and the loaded
 * catalogue is compared with what the game needs and with the SVG files in the data folder's art
 * directory. Entry names tie it together, since each one gives the file to open and the key to
 * look up. One test goes from entries to files and another from files back to entries, so a symbol
 * present on one side only fails. The tests keep no state between them and can run in any order.
 */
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

// A tampered catalogue is named with the symbol and key at fault; nothing
// of the wrong type is taken as it comes.
TEST(ArtCatalogue, DamagedCataloguesSayWhatIsWrong) {
  struct Case {
    std::string text, error;
  };
  const std::string at = "c.json: the art catalogue is damaged: ";
  // Symbols are counted from 1 in the messages, and the name follows in brackets once it has been
  // read as text. So a numeric name gives "symbol 1:", while a bad frame count on A gives "symbol
  // 1 (A):".
  for (auto c : {
           Case{"{", "it is not JSON"},
           Case{"[]", "it has no list \"symbols\""},
           Case{"{\"symbols\": {}}", "it has no list \"symbols\""},
           Case{"{\"symbols\": [3]}", "symbol 1 is not an object"},
           Case{"{\"symbols\": [{\"name\": 5}]}", "symbol 1: \"name\" is not a text"},
           Case{"{\"symbols\": [{\"frames\": 1}]}", "symbol 1: \"name\" is not a text"},
           Case{"{\"symbols\": [{\"name\": \"../x\"}]}",
                "symbol 1 (../x): the name is no symbol name"},
           Case{"{\"symbols\": [{\"name\": \"A\", \"frames\": \"2\"}]}",
                "symbol 1 (A): \"frames\" is not a number from 0 to 1000"},
           Case{"{\"symbols\": [{\"name\": \"A\", \"frames\": 1e12}]}",
                "symbol 1 (A): \"frames\" is not a number from 0 to 1000"},
           Case{"{\"symbols\": [{\"name\": \"A\", \"frames\": 1.5}]}",
                "symbol 1 (A): \"frames\" is not whole"},
           Case{"{\"symbols\": [{\"name\": \"A\", \"width\": -1}]}",
                "symbol 1 (A): \"width\" is not a number from 0 to 100000"},
           Case{"{\"symbols\": [{\"name\": \"A\", \"role\": []}]}",
                "symbol 1 (A): \"role\" is not a text"},
       }) {
    try {
      ArtCatalogue::parse(c.text, "c.json");
      // Reached only when the parser accepts a damaged text. The failure is not fatal, so the
      // remaining cases still run.
      ADD_FAILURE() << c.text;
    } catch (const std::runtime_error& e) {
      EXPECT_EQ(std::string(e.what()), at + c.error) << c.text;
    }
  }
  // The well-formed counterpart, without which a parser that refused everything would pass.
  auto good = ArtCatalogue::parse(
      "{\"symbols\": [{\"name\": \"A\", \"frames\": 2, \"width\": 10, \"height\": 4}]}", "c.json");
  ASSERT_EQ(good.size(), 1u);
  EXPECT_EQ(good[0].frames, 2);
  EXPECT_EQ(good[0].width, 10);
}

TEST(ArtCatalogue, EverySymbolTheGameAsksForIsThereWithItsFrames) {
  for (const auto& need : ArtCatalogue::needs()) {
    const auto* entry = ArtCatalogue::find(need.name);
    ASSERT_NE(entry, nullptr) << need.name;
    // More frames than needed are fine; fewer would leave the game asking for one that isn't
    // there.
    EXPECT_GE(entry->frames, need.frames) << need.name;
  }
  EXPECT_EQ(ArtCatalogue::find("TileGray")->frames, 12);
  EXPECT_EQ(ArtCatalogue::find("Numbers")->frames, 81);
  int palettes = ArtCatalogue::find("Colors")->frames;
  EXPECT_GE(palettes, 1);
  EXPECT_LE(palettes, 6);
  EXPECT_GE(ArtCatalogue::find("BGLandscape")->frames, 4);
  EXPECT_EQ(ArtCatalogue::find("Flag")->frames, 12);  // one per language
}

// Every frame draws inside its symbol's box from the origin: otherwise it
// would be cut, or come out a different size from its sibling frames.
TEST(ArtCatalogue, FilesMatchTheCatalogueFrameByFrame) {
  for (const auto& entry : ArtCatalogue::entries()) {
    auto art = SvgSymbol::fromFile(DataDir::path("art/" + entry.name + ".svg"));
    ASSERT_EQ(art->frameCount(), entry.frames) << entry.name;
    // Frames are numbered from 1, so the last one equals the count.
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
    // Restarting one character further on finds every reference, including several on one line.
    for (size_t at = svg.find("url(#"); at != std::string::npos; at = svg.find("url(#", at + 1)) {
      size_t end = svg.find(')', at);
      ASSERT_NE(end, std::string::npos) << entry.name;
      // The 5 skips "url(#". With "url(#g1)" at 10, the bracket is at 17, so two characters from
      // 15 give "g1".
      std::string id = svg.substr(at + 5, end - at - 5);
      // The closing quote keeps g1 from being satisfied by g10. The whole file is searched, so a
      // definition may come after its use.
      EXPECT_NE(svg.find("id=\"" + id + "\""), std::string::npos) << entry.name << ": " << id;
    }
  }
}

TEST(ArtCatalogue, NoArtFileIsLeftOutOfTheCatalogue) {
  std::set<std::string> listed;
  for (const auto& entry : ArtCatalogue::entries()) {
    // The insertion reports false for a name already in the set, which exposes duplicates.
    EXPECT_TRUE(listed.insert(entry.name).second) << entry.name << " listed twice";
  }
  for (const auto& file : std::filesystem::directory_iterator(DataDir::path("art"))) {
    if (file.path().extension() != ".svg") continue;
    // The stem is the file name without its extension, the same form as an entry's name.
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
