// Files of text values (the build's configuration, the desktop's remote
// configuration): only an object of texts is taken, and every fault names
// the file and the key.
#include "platform/config/TextValues.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <stdexcept>

#include "platform/config/RemoteConfigFile.h"
#include "support/SaveTestDir.h"

namespace {

// Gives the message of the fault, or an empty text when the JSON is taken. Every case below
// expects some message, so a fault let through shows up as a mismatch.
std::string errorOf(const std::string& json) {
  try {
    TextValues::parse(json, "conf.json");
  } catch (const std::runtime_error& e) {
    return e.what();
  }
  return "";
}

TEST(TextValues, TakesAnObjectOfTexts) {
  // In the raw literal \n is a backslash and an n, which the JSON parser must decode; the expected
  // value holds a real line break. An empty text is a value like any other and is kept.
  auto v = TextValues::parse(R"({"COST_SHUFFLE": "150", "name": "", "é": "ü\n"})", "x");
  EXPECT_EQ(v, (TextValues::Values{{"COST_SHUFFLE", "150"}, {"name", ""}, {"é", "ü\n"}}));
  EXPECT_TRUE(TextValues::parse("{}", "x").empty());
}

TEST(TextValues, EveryFaultIsNamed) {
  struct Case {
    std::string json, error;
  };
  // Faults of the whole file name only the file; faults of a value name its key too, even after a
  // good entry such as "a". The 70 000 letters pass the limit of 65 536 bytes, while the 60 000 of
  // the last key stay below it, so its quoting is tested and not its size. That key is cut at 80
  // printed characters: the escaped start takes 12 ("\x1b", "]0;x" and "\x07" are 4 each), which
  // leaves 68 for the k's before the dots.
  for (const Case& c : {
           Case{"", "conf.json: not JSON"},
           Case{"{\"a\": \"1\",}", "conf.json: not JSON"},
           Case{"{\"a\": \"1\"} trailing", "conf.json: not JSON"},
           Case{"[\"a\"]", "conf.json: not an object of texts (found a list)"},
           Case{"\"a\"", "conf.json: not an object of texts (found not a text)"},
           Case{R"({"COST_SHUFFLE": 150})", "conf.json: \"COST_SHUFFLE\" is a number, not a text"},
           Case{R"({"a": "x", "b": true})", "conf.json: \"b\" is true or false, not a text"},
           Case{R"({"a": null})", "conf.json: \"a\" is null, not a text"},
           Case{R"({"a": {"b": "c"}})", "conf.json: \"a\" is an object, not a text"},
           Case{"{\"a\": \"" + std::string(70000, 'x') + "\"}", "conf.json: larger than 64 KB"},
           // A key is quoted short and printable, however long and raw.
           Case{"{\"\\u001b]0;x\\u0007" + std::string(60000, 'k') + "\": 1}",
                "conf.json: \"\\x1b]0;x\\x07" + std::string(68, 'k') +
                    "...\" is a number, not a text"},
       })
    EXPECT_EQ(errorOf(c.json), c.error) << c.json.substr(0, 40);
}

TEST(TextValues, FilesAreReadOnlyWhenPlainAndSmall) {
  SaveTestDir dir;
  EXPECT_FALSE(TextValues::readFile(dir.file("none.json")));  // no file: no values, no fault
  SaveTestDir::write(dir.file("ok.json"), R"({"k": "v"})");
  EXPECT_EQ(TextValues::readFile(dir.file("ok.json"))->at("k"), "v");

  // 66 000 letters are enough to pass 64 KB, which is 65 536 bytes.
  SaveTestDir::write(dir.file("big.json"), "{\"k\": \"" + std::string(66000, 'x') + "\"}");
  ASSERT_EQ(::mkfifo(dir.file("fifo.json").c_str(), 0600), 0);  // never waited on
  std::filesystem::create_directory(dir.file("folder.json"));
  for (auto [leaf, why] :
       {std::pair{"big.json", "larger than 64 KB"}, std::pair{"fifo.json", "not a file"},
        std::pair{"folder.json", "not a file"}}) {
    try {
      TextValues::readFile(dir.file(leaf));
      ADD_FAILURE() << leaf;
    } catch (const std::runtime_error& e) {
      // The path must come exactly as given, with one reason after it; a FIFO and a folder share
      // theirs.
      EXPECT_EQ(std::string(e.what()), dir.file(leaf) + ": " + why);
    }
  }
}

// The path named on the command line is quoted printable too.
TEST(RemoteConfigFile, ANamedPathIsQuotedPrintable) {
  SaveTestDir dir;
  // ESC ]0; up to BEL is the sequence by which many terminals set their window title, so printing
  // this name raw would act on the terminal.
  std::string named = dir.file("\x1b]0;owned\x07.json");
  testing::internal::CaptureStderr();
  // A missing file that was named is warned about here, whereas read() below passes over a missing
  // one in silence.
  EXPECT_FALSE(RemoteConfigFile::readAtStart(named));
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(err.find('\x1b'), std::string::npos) << err;
  EXPECT_NE(err.find("\\x1b]0;owned\\x07.json: no such file (remote configuration ignored)"),
            std::string::npos)
      << err;
  // Now the file exists but holds a number, so the path reaches the warning through the fault of
  // the parse and must be escaped on that way as well.
  SaveTestDir::write(named, R"({"k": 1})");
  testing::internal::CaptureStderr();
  EXPECT_FALSE(RemoteConfigFile::readAtStart(named));
  err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(err.find('\x1b'), std::string::npos) << err;
  EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
}

TEST(RemoteConfigFile, AFileThatCanNotBeUsedIsIgnoredWithOneWarning) {
  SaveTestDir dir;
  // Starts with a leftover text to show that read() clears the warning itself; callers need not
  // empty it between calls.
  std::string warning = "old";
  EXPECT_FALSE(RemoteConfigFile::read(dir.file("none.json"), warning));
  EXPECT_EQ(warning, "");  // optional: its absence says nothing
  EXPECT_FALSE(RemoteConfigFile::read("", warning));

  SaveTestDir::write(dir.file("bad.json"), R"({"COST_SHUFFLE": 150})");
  EXPECT_FALSE(RemoteConfigFile::read(dir.file("bad.json"), warning));
  EXPECT_EQ(warning,
            dir.file("bad.json") +
                ": \"COST_SHUFFLE\" is a number, not a text (remote configuration ignored)");
  EXPECT_EQ(warning.find('\n'), std::string::npos);

  SaveTestDir::write(dir.file("good.json"), R"({"COST_SHUFFLE": "150"})");
  auto values = RemoteConfigFile::read(dir.file("good.json"), warning);
  ASSERT_TRUE(values);
  // The warning left by bad.json is gone after a good read, so an empty text can be taken as
  // nothing to report.
  EXPECT_EQ(warning, "");
  EXPECT_EQ(RemoteConfigFile::valueAsText(*values, "COST_SHUFFLE", "100"), "150");
  // A key the file doesn't hold gives the caller's default, here "1000"; the line above shows a
  // held one winning over its default of "100".
  EXPECT_EQ(RemoteConfigFile::valueAsText(*values, "COST_SKIN", "1000"), "1000");
}

}  // namespace
