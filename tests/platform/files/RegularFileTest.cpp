#include "platform/files/RegularFile.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "platform/display/Bitmap.h"
#include "support/SaveTestDir.h"

namespace {

TEST(RegularFile, ReadsARegularFileWithinItsBound) {
  SaveTestDir dir;
  SaveTestDir::write(dir.file("a.txt"), std::string("ab\0c", 4));
  std::string text, error;
  ASSERT_TRUE(RegularFile::read(dir.file("a.txt"), 4, text, error)) << error;
  EXPECT_EQ(text, std::string("ab\0c", 4));
  EXPECT_TRUE(RegularFile::check(dir.file("a.txt"), 4, error));
}

// Each refusal is immediate: nothing waits on a FIFO without a writer or
// reads a device without end.
TEST(RegularFile, RefusesWhatIsNotAFileOfASaneSize) {
  SaveTestDir dir;
  SaveTestDir::write(dir.file("big.txt"), std::string(2049, 'x'));
  ASSERT_EQ(::mkfifo(dir.file("pipe").c_str(), 0600), 0);
  struct Case {
    std::string path, error;
  };
  for (auto c :
       {Case{dir.file("big.txt"), "is larger than 2 KB, the most it may hold"},
        Case{dir.file("pipe"), "is a FIFO, not a file"}, Case{dir.path, "is a folder, not a file"},
        Case{"/dev/zero", "is a character device, not a file"},
        Case{dir.file("none"), "does not exist"}, Case{"", "has no name"}}) {
    std::string text = "old", error;
    EXPECT_FALSE(RegularFile::read(c.path, 2048, text, error)) << c.path;
    EXPECT_EQ(error, c.error) << c.path;
    EXPECT_FALSE(RegularFile::check(c.path, 2048, error)) << c.path;
    EXPECT_EQ(error, c.error) << c.path;
  }
}

// Outputs too: a FIFO at a screenshot's path would block the writer for ever.
TEST(RegularFile, OnlyNothingOrARegularFileIsWrittenOver) {
  SaveTestDir dir;
  ASSERT_EQ(::mkfifo(dir.file("pipe.png").c_str(), 0600), 0);
  SaveTestDir::write(dir.file("old.png"), "x");
  std::string error;
  EXPECT_TRUE(RegularFile::writable(dir.file("new.png"), error));
  EXPECT_TRUE(RegularFile::writable(dir.file("old.png"), error));
  EXPECT_FALSE(RegularFile::writable(dir.file("pipe.png"), error));
  EXPECT_EQ(error, "is a FIFO, not a file");
  EXPECT_FALSE(RegularFile::writable(dir.path, error));
  EXPECT_EQ(error, "is a folder, not a file");
  auto picture = Bitmap::create(4, 4, 0xFF000000u);
  EXPECT_FALSE(picture->writePng(dir.file("pipe.png")));  // at once, not blocked
  EXPECT_TRUE(picture->writePng(dir.file("new.png")));
}

TEST(Excerpt, QuotesAtMostEightyPrintableCharacters) {
  EXPECT_EQ(excerpt("wait 1"), "wait 1");
  std::string longLine(5000, 'a');
  EXPECT_EQ(excerpt(longLine), std::string(80, 'a') + "...");
  EXPECT_EQ(excerpt(std::string("a\0b\tc\n", 6)), "a\\x00b\\x09c\\x0a");
  // Escapes count as what they print: 80 bytes of NUL print 20 escapes.
  EXPECT_EQ(excerpt(std::string(80, '\0')).size(), 80u + 3);
  // A cut never splits a character: "é" is two bytes.
  std::string accents;
  for (int k = 0; k < 50; ++k) accents += "\xC3\xA9";
  std::string cut = excerpt(accents, 3);
  EXPECT_EQ(cut, "\xC3\xA9\xC3\xA9...");
}

}  // namespace
