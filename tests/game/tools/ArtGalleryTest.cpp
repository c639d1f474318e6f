/*
 * Writes a small sheet of named symbols and checks that a PNG came out, and that a path which
 * can't be written returns false. The whole sheet is drawn only when a folder is given.
 */
#include "game/tools/ArtGallery.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace {

TEST(ArtGallery, WritesASheetOfTheChosenSymbols) {
  std::filesystem::create_directories(ONDRIX_TEST_TMP);
  std::string file = std::string(ONDRIX_TEST_TMP) + "/gallery-some.png";
  // A file left by an earlier run would otherwise satisfy the signature check.
  std::filesystem::remove(file);
  ASSERT_TRUE(writeArtGallery(file, 1.5, {"TileGray", "StarFor10", "Coin"}));
  std::ifstream in(file, std::ios::binary);
  char magic[8] = {};
  in.read(magic, 8);
  // A PNG has these letters in bytes 1 to 3.
  EXPECT_EQ(std::string(magic + 1, 3), "PNG");
  EXPECT_FALSE(writeArtGallery("/nonexistent/dir/gallery.png", 1, {"Coin"}));
}

// ONDRIX_GALLERY=<folder> writes the whole sheet at scales 1 and 2.25 there,
// for reviewing the art.
TEST(ArtGallery, WholeSheetOnRequest) {
  const char* folder = std::getenv("ONDRIX_GALLERY");
  if (!folder) GTEST_SKIP() << "set ONDRIX_GALLERY to write the whole sheet";
  EXPECT_TRUE(writeArtGallery(std::string(folder) + "/gallery-1.png", 1));
  EXPECT_TRUE(writeArtGallery(std::string(folder) + "/gallery-2.25.png", 2.25));
}

}  // namespace
