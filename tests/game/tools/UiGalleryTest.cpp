/*
 * Renders the interface sheet to a PNG and checks the file's signature, the false result for a
 * path that can't be written, and that the global scale is put back.
 */
#include "game/tools/UiGallery.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "mavik/core/MvkCore.h"

namespace {

TEST(UiGallery, WritesTheSheetAndKeepsTheScale) {
  std::filesystem::create_directories(ONDRIX_TEST_TMP);
  std::string file = std::string(ONDRIX_TEST_TMP) + "/ui-gallery.png";
  std::filesystem::remove(file);
  // Differs from the 0.5 drawn at, so a scale left changed would show.
  MvkCore::scale = 1;
  ASSERT_TRUE(writeUiGallery(file, 0.5));
  EXPECT_EQ(MvkCore::scale, 1);
  std::ifstream in(file, std::ios::binary);
  char magic[8] = {};
  in.read(magic, 8);
  // Byte 0 isn't a letter, so the comparison starts at byte 1.
  EXPECT_EQ(std::string(magic + 1, 3), "PNG");
  EXPECT_FALSE(writeUiGallery("/nonexistent/dir/ui.png", 0.5));
}

// ONDRIX_GALLERY=<folder> writes the sheet at scales 1 and 2.25 there, for review.
TEST(UiGallery, FullSheetsOnRequest) {
  const char* folder = std::getenv("ONDRIX_GALLERY");
  if (!folder) GTEST_SKIP() << "set ONDRIX_GALLERY to write the sheets";
  EXPECT_TRUE(writeUiGallery(std::string(folder) + "/ui-1.png", 1));
  EXPECT_TRUE(writeUiGallery(std::string(folder) + "/ui-2.25.png", 2.25));
}

}  // namespace
