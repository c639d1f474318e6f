/*
 * Exercises the JSON file store against real files in a temporary folder: loading with fallback,
 * atomic writes, backups, damaged files and hostile links. A typical test saves one or two records
 * through short-lived stores, harms a file or makes a step fail, then checks a flush and what a
 * freshly opened store reads back. Two saves in a row leave the second record as the main file and
 * the first as its backup, which many tests build on. Failures are injected through one static
 * hook, shared by every store, so it is held in a scope that clears it.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "platform/store/FileKeyValueStore.h"
#include "support/SaveTestDir.h"

using json = nlohmann::json;
using Step = FileKeyValueStore::Step;

namespace {

// Records differ by generation in four fields, so a test can tell which save it got back:
// sampleRecord(2) has gen 2, coins 1002, when 1703318523047.0 and on true. The sum for when is
// done in double, so the field stays a float in the JSON.
json sampleRecord(int generation) {
  return {{"player0",
           {{"gen", generation},
            {"coins", 1000 + generation},
            {"when", 1703318523045.0 + generation},
            {"name", "player0"},
            {"on", generation % 2 == 0}}}};
}

// Writes a record through a store, as a previous run would have.
void saveRecord(const std::string& dir, const json& record) {
  // Opening loads whatever the folder holds, and the flush then keeps that older record as the
  // backup. Calling this twice is therefore how tests get both files. A failed ASSERT here returns
  // from this helper only, not from the calling test.
  FileKeyValueStore store(dir, "Vessa");
  store.data() = record;
  ASSERT_EQ(store.flush(), KeyValueStore::FlushResult::Written);
}

// Sets the fault hook for the length of a scope. The hook is called with each step and returns 0
// to let it go ahead, or an errno value for it to fail with. Leaving the scope clears the hook
// rather than restoring an earlier one, so scopes must not be nested.
struct HookScope {
  explicit HookScope(std::function<int(Step)> hook) { FileKeyValueStore::setFaultHook(hook); }
  ~HookScope() { FileKeyValueStore::setFaultHook({}); }
};

// Compares doubles by their bits because == is too lenient here: -0.0 == 0.0 holds, and a lost
// sign would go unnoticed.
uint64_t bitsOf(double d) {
  uint64_t u;
  std::memcpy(&u, &d, sizeof u);
  return u;
}

}  // namespace

TEST(FileStore, RoundTripsEveryValueType) {
  SaveTestDir dir;
  // Chosen to strain printing and parsing: a whole number held as a float, fractions with no exact
  // binary form, the smallest subnormal, the largest finite double and negative zero.
  const double values[] = {1703318523045.0, 1703318523045.123,      0.1,  1.0 / 3,
                           5e-324,          1.7976931348623157e308, -0.0, 123456789.000001};
  json entry = {
      {"yes", true},        {"no", false},
      {"max", 2147483647},  {"min", -2147483648},
      {"zero", 0},          {"text", "héllo \"quoted\" \\ / \t\n ☆"},
      {"empty", ""},        {"list", json::array({1, "a", nullptr, json::array({2.5}), false})},
      {"nothing", nullptr}, {"map", {{"k", 1}}}};
  for (size_t k = 0; k < std::size(values); ++k) entry["d" + std::to_string(k)] = values[k];
  saveRecord(dir.path, {{"player0", entry}});

  FileKeyValueStore store(dir.path, "Vessa");
  EXPECT_EQ(store.loadedFrom(), FileKeyValueStore::Source::Main);
  const json& back = store.data()["player0"];
  EXPECT_EQ(back, entry);
  // The equality above does not prove the types, since the JSON library compares an integer and a
  // float by value: 0 equals 0.0. Hence the separate checks for each kind.
  EXPECT_TRUE(back["max"].is_number_integer());
  EXPECT_TRUE(back["min"].is_number_integer());
  EXPECT_TRUE(back["zero"].is_number_integer());
  EXPECT_TRUE(back["nothing"].is_null());
  for (size_t k = 0; k < std::size(values); ++k) {
    const json& d = back["d" + std::to_string(k)];
    ASSERT_TRUE(d.is_number_float()) << k;  // a float stays a float, even 1703318523045.0
    EXPECT_EQ(bitsOf(d.get<double>()), bitsOf(values[k])) << k;
  }
}

TEST(FileStore, FirstRunIsEmptyThenTheRecordIsThere) {
  SaveTestDir dir;
  {
    FileKeyValueStore store(dir.path, "Vessa");
    EXPECT_EQ(store.loadedFrom(), FileKeyValueStore::Source::Empty);
    EXPECT_EQ(store.data(), json::object());
    EXPECT_FALSE(SaveTestDir::exists(store.mainPath()));  // opening writes nothing
    store.data() = sampleRecord(1);
    EXPECT_EQ(store.flush(), KeyValueStore::FlushResult::Written);
    EXPECT_FALSE(SaveTestDir::exists(store.backupPath()));  // nothing older to keep
    EXPECT_FALSE(SaveTestDir::exists(store.tempPath()));
  }
  // The first store is gone by now, so this one can know the record only from the file.
  FileKeyValueStore second(dir.path, "Vessa");
  EXPECT_EQ(second.loadedFrom(), FileKeyValueStore::Source::Main);
  EXPECT_EQ(second.data(), sampleRecord(1));
}

TEST(FileStore, ThePreviousGoodFileBecomesTheBackup) {
  SaveTestDir dir;
  FileKeyValueStore store(dir.path, "Vessa");
  store.data() = sampleRecord(1);
  ASSERT_EQ(store.flush(), KeyValueStore::FlushResult::Written);
  // Taken before the second flush, so that the backup can be compared byte for byte with the file
  // it came from, not just as parsed JSON.
  std::string first = SaveTestDir::read(store.mainPath());
  store.data() = sampleRecord(2);
  ASSERT_EQ(store.flush(), KeyValueStore::FlushResult::Written);
  EXPECT_EQ(SaveTestDir::read(store.backupPath()), first);
  store.data() = sampleRecord(3);
  ASSERT_EQ(store.flush(), KeyValueStore::FlushResult::Written);
  // Only one older generation is kept: after the third write the backup holds 2, and record 1 is
  // gone.
  EXPECT_EQ(json::parse(SaveTestDir::read(store.backupPath())), sampleRecord(2));
  EXPECT_EQ(json::parse(SaveTestDir::read(store.mainPath())), sampleRecord(3));
  // The new backup is built under this name and renamed into place, so a leftover would mean the
  // rename did not happen.
  EXPECT_FALSE(SaveTestDir::exists(store.backupPath() + ".new"));
}

TEST(FileStore, CreatesAMissingFolderAtTheFirstWrite) {
  SaveTestDir dir;
  // None of the three nested folders exists yet, so the write has to create the whole chain.
  std::string nested = dir.file("a/b/c");
  FileKeyValueStore store(nested, "Vessa");
  store.data() = sampleRecord(1);
  EXPECT_EQ(store.flush(), KeyValueStore::FlushResult::Written);
  EXPECT_TRUE(SaveTestDir::exists(nested + "/Vessa.json"));
}

// What a damaged main file is, as a player or a crash could leave it.
struct Damage {
  const char* what;
  std::string bytes;
};

std::vector<Damage> damages() {
  // Generation 9 is used in no expected result, so a loader that salvaged part of these bytes
  // could not pass by accident.
  std::string good = sampleRecord(9).dump();
  std::string random;
  uint32_t x = 12345;
  // A fixed seed gives the same bytes on every run. The unsigned product wraps at 32 bits, and the
  // cast keeps bits 16 to 23 of each state. The first state is 3554416254, giving byte 0xDC, which
  // can not begin a JSON text.
  for (int k = 0; k < 3000; ++k) random += char((x = x * 1103515245 + 12345) >> 16);
  // Several cases are nearly good, to pin one check each: 1e999 is well-formed but beyond the
  // range of a double, the doubled record is valid in either half, and the enormous one is blanks
  // before a valid {} so that only its size condemns it. The zeros are built with a length because
  // a literal would end at its first NUL.
  return {
      {"empty", ""},
      {"truncated", good.substr(0, good.size() / 2)},
      {"one byte short", good.substr(0, good.size() - 1)},
      {"random bytes", random},
      {"zeros", std::string(4096, '\0')},
      {"a list", "[1,2,3]"},
      {"a number", "42"},
      {"a text", "\"player0\""},
      {"null", "null"},
      {"an entry that is no map", R"({"player0": 5})"},
      {"an entry that is a list", R"({"player0": [1, 2]})"},
      {"invalid UTF-8", "{\"player0\": {\"t\": \"\xff\xfe\"}}"},
      {"trailing garbage", good + "}"},
      {"two documents", good + good},
      {"number overflow", R"({"player0": {"x": 1e999}})"},
      {"deep nesting", std::string(200000, '[') + std::string(200000, ']')},
      {"enormous", std::string(FileKeyValueStore::MAX_RECORD_BYTES + 1, ' ') + "{}"},
  };
}

TEST(FileStore, ADamagedMainFileFallsBackToTheBackupAndIsSetAside) {
  for (const Damage& d : damages()) {
    SaveTestDir dir;
    saveRecord(dir.path, sampleRecord(1));
    saveRecord(dir.path, sampleRecord(2));  // backup: 1
    SaveTestDir::write(dir.file("Vessa.json"), d.bytes);

    FileKeyValueStore store(dir.path, "Vessa");
    EXPECT_EQ(store.loadedFrom(), FileKeyValueStore::Source::Backup) << d.what;
    EXPECT_EQ(store.data(), sampleRecord(1)) << d.what;
    // An ASSERT, since the next line indexes the list.
    ASSERT_EQ(store.setAside().size(), 1u) << d.what;
    EXPECT_EQ(SaveTestDir::read(store.setAside()[0]), d.bytes) << d.what;  // kept, unchanged
    // The damaged file was moved, not copied. With no main file left, the following flush has
    // nothing to turn into a backup, which is why the backup still holds record 1 afterwards.
    EXPECT_FALSE(SaveTestDir::exists(store.mainPath())) << d.what;

    // The next write leaves the good backup alone and the damaged copy too.
    store.data() = sampleRecord(3);
    EXPECT_EQ(store.flush(), KeyValueStore::FlushResult::Written) << d.what;
    EXPECT_EQ(json::parse(SaveTestDir::read(store.backupPath())), sampleRecord(1)) << d.what;
    EXPECT_EQ(SaveTestDir::read(store.setAside()[0]), d.bytes) << d.what;
    FileKeyValueStore after(dir.path, "Vessa");
    EXPECT_EQ(after.data(), sampleRecord(3)) << d.what;
  }
}

TEST(FileStore, DamagedMainWithoutBackupStartsEmpty) {
  for (const Damage& d : damages()) {
    SaveTestDir dir;
    SaveTestDir::write(dir.file("Vessa.json"), d.bytes);
    FileKeyValueStore store(dir.path, "Vessa");
    EXPECT_EQ(store.loadedFrom(), FileKeyValueStore::Source::Empty) << d.what;
    EXPECT_EQ(store.data(), json::object()) << d.what;
    ASSERT_EQ(store.setAside().size(), 1u) << d.what;
    // Numbering starts at 1 when no earlier damaged copy is in the folder.
    EXPECT_EQ(store.setAside()[0], dir.file("Vessa.json.damaged-1"));
  }
}

// The number 1 is already taken, so the copies get the next free ones, 2 and 3, and the older file
// survives. The main file is dealt with before the backup, which decides who gets which number.
TEST(FileStore, BothDamagedStartsEmptyAndKeepsBoth) {
  SaveTestDir dir;
  SaveTestDir::write(dir.file("Vessa.json"), "{\"player0\":");
  SaveTestDir::write(dir.file("Vessa.json.bak"), "garbage");
  SaveTestDir::write(dir.file("Vessa.json.damaged-1"), "an older damaged file");
  FileKeyValueStore store(dir.path, "Vessa");
  EXPECT_EQ(store.loadedFrom(), FileKeyValueStore::Source::Empty);
  ASSERT_EQ(store.setAside().size(), 2u);
  EXPECT_EQ(SaveTestDir::read(dir.file("Vessa.json.damaged-1")), "an older damaged file");
  EXPECT_EQ(SaveTestDir::read(dir.file("Vessa.json.damaged-2")), "{\"player0\":");
  EXPECT_EQ(SaveTestDir::read(dir.file("Vessa.json.damaged-3")), "garbage");
}

TEST(FileStore, AGoodMainWithADamagedBackupLoadsTheMain) {
  SaveTestDir dir;
  saveRecord(dir.path, sampleRecord(4));
  SaveTestDir::write(dir.file("Vessa.json.bak"), "[");
  FileKeyValueStore store(dir.path, "Vessa");
  EXPECT_EQ(store.loadedFrom(), FileKeyValueStore::Source::Main);
  EXPECT_EQ(store.data(), sampleRecord(4));
  // The backup is examined at opening even though the main file was good; otherwise its damage
  // would surface only when it was needed.
  ASSERT_EQ(store.setAside().size(), 1u);
  EXPECT_EQ(SaveTestDir::read(store.setAside()[0]), "[");
}

TEST(FileStore, MissingMainLoadsTheBackup) {
  SaveTestDir dir;
  saveRecord(dir.path, sampleRecord(1));
  saveRecord(dir.path, sampleRecord(2));
  std::filesystem::remove(dir.file("Vessa.json"));
  FileKeyValueStore store(dir.path, "Vessa");
  EXPECT_EQ(store.loadedFrom(), FileKeyValueStore::Source::Backup);
  EXPECT_EQ(store.data(), sampleRecord(1));
  // A missing file is not a damaged one: the store falls back without setting anything aside.
  EXPECT_TRUE(store.setAside().empty());
}

TEST(FileStore, AFolderOrAPipeWhereTheFileShouldBeIsSetAside) {
  SaveTestDir dir;
  saveRecord(dir.path, sampleRecord(1));
  saveRecord(dir.path, sampleRecord(2));
  std::filesystem::remove(dir.file("Vessa.json"));
  std::filesystem::create_directory(dir.file("Vessa.json"));
  {
    FileKeyValueStore store(dir.path, "Vessa");
    EXPECT_EQ(store.loadedFrom(), FileKeyValueStore::Source::Backup);
    EXPECT_EQ(store.setAside().size(), 1u);
  }
  // This works only because the first store moved the folder away; mkfifo fails on a name that
  // exists. A plain blocking open of a pipe for reading would wait for a writer that never comes.
  ASSERT_EQ(::mkfifo(dir.file("Vessa.json").c_str(), 0600), 0);
  FileKeyValueStore store(dir.path, "Vessa");  // must not hang on the pipe
  EXPECT_EQ(store.loadedFrom(), FileKeyValueStore::Source::Backup);
  // The list covers this store's own opening, not the folder's history: it holds one entry
  // although two damaged items now lie there.
  EXPECT_EQ(store.setAside().size(), 1u);
  store.data() = sampleRecord(3);
  EXPECT_EQ(store.flush(), KeyValueStore::FlushResult::Written);
}

TEST(FileStore, AWriteFailingAtAnyStepLeavesTheOldRecord) {
  struct Case {
    Step step;
    int err;
  };
  // Each case makes one step fail with an error a real disk could give: read-only, full, failing
  // hardware, or a rename across file systems. The MakeFolder case counts too, although the folder
  // already exists by then.
  for (auto c : {Case{Step::MakeFolder, EROFS}, Case{Step::Open, EROFS}, Case{Step::Open, ENOSPC},
                 Case{Step::Write, ENOSPC}, Case{Step::Sync, EIO}, Case{Step::Close, EIO},
                 Case{Step::Rename, EXDEV}}) {
    SaveTestDir dir;
    saveRecord(dir.path, sampleRecord(1));
    saveRecord(dir.path, sampleRecord(2));
    std::string mainBefore = SaveTestDir::read(dir.file("Vessa.json"));
    std::string backupBefore = SaveTestDir::read(dir.file("Vessa.json.bak"));

    FileKeyValueStore store(dir.path, "Vessa");
    store.data() = sampleRecord(3);
    {
      // Set only after the two saves and the opening, so that the fault strikes this flush alone.
      HookScope fault([&](Step s) { return s == c.step ? c.err : 0; });
      EXPECT_EQ(store.flush(), KeyValueStore::FlushResult::Failed) << int(c.step);
      EXPECT_EQ(store.lastError(), c.err) << int(c.step);
    }
    EXPECT_EQ(SaveTestDir::read(dir.file("Vessa.json")), mainBefore) << int(c.step);
    EXPECT_FALSE(SaveTestDir::exists(store.tempPath())) << int(c.step);
    EXPECT_EQ(store.data(), sampleRecord(3));  // what to write is still there
    {
      FileKeyValueStore reopened(dir.path, "Vessa");
      EXPECT_EQ(reopened.data(), sampleRecord(2)) << int(c.step);
      // A failed write must not leave anything that the next start would take for damage.
      EXPECT_TRUE(reopened.setAside().empty());
    }
    // Before the rename the backup is untouched, after it is the old main.
    std::string backupNow = SaveTestDir::read(dir.file("Vessa.json.bak"));
    // With records 1 and 2 saved, the backup may hold 1 or already 2, depending on how far the
    // write got. Either is a complete record; anything else would be a half-made backup.
    EXPECT_TRUE(backupNow == backupBefore || backupNow == mainBefore) << int(c.step);

    // The next write tries again and succeeds.
    EXPECT_EQ(store.flush(), KeyValueStore::FlushResult::Written) << int(c.step);
    EXPECT_EQ(store.lastError(), 0);
    FileKeyValueStore reopened(dir.path, "Vessa");
    EXPECT_EQ(reopened.data(), sampleRecord(3)) << int(c.step);
  }
}

TEST(FileStore, ABackupThatCanNotBeRefreshedKeepsTheOlderOne) {
  for (Step step : {Step::Backup, Step::BackupRename}) {
    SaveTestDir dir;
    saveRecord(dir.path, sampleRecord(1));
    saveRecord(dir.path, sampleRecord(2));
    FileKeyValueStore store(dir.path, "Vessa");
    store.data() = sampleRecord(3);
    // No hard links (the copy is tried instead, and fails too), or no rename.
    bool linkTried = false;
    // For Step::Backup the link is refused first, and linkTried then makes the next Open fail,
    // which is the copy's. The record's own temporary file is opened before the backup step, while
    // linkTried is still false, so it passes. For Step::BackupRename only that rename is refused.
    HookScope fault([&](Step s) {
      if (s == Step::Backup) linkTried = true;
      if (s == step) return EPERM;
      return step == Step::Backup && linkTried && s == Step::Open ? ENOSPC : 0;
    });
    // The backup is secondary: failing to renew it does not fail the write. The price is a backup
    // one generation older, 1 instead of 2.
    EXPECT_EQ(store.flush(), KeyValueStore::FlushResult::Written);
    EXPECT_EQ(json::parse(SaveTestDir::read(dir.file("Vessa.json"))), sampleRecord(3));
    EXPECT_EQ(json::parse(SaveTestDir::read(dir.file("Vessa.json.bak"))), sampleRecord(1));
    EXPECT_FALSE(SaveTestDir::exists(dir.file("Vessa.json.bak.new")));
  }
}

TEST(FileStore, WithoutHardLinksTheBackupIsACopy) {
  SaveTestDir dir;
  saveRecord(dir.path, sampleRecord(1));
  FileKeyValueStore store(dir.path, "Vessa");
  store.data() = sampleRecord(2);
  // EPERM is what link() gives on a file system without hard links. Only the link is refused, so
  // the copy that replaces it can succeed.
  HookScope fault([](Step s) { return s == Step::Backup ? EPERM : 0; });
  EXPECT_EQ(store.flush(), KeyValueStore::FlushResult::Written);
  EXPECT_EQ(json::parse(SaveTestDir::read(dir.file("Vessa.json.bak"))), sampleRecord(1));
  struct stat a {
  }, b{};
  ::stat(dir.file("Vessa.json").c_str(), &a);
  ::stat(dir.file("Vessa.json.bak").c_str(), &b);
  EXPECT_NE(a.st_ino, b.st_ino);
}

TEST(FileStore, AFailedFolderFlushIsReportedThoughTheFileIsInPlace) {
  SaveTestDir dir;
  saveRecord(dir.path, sampleRecord(1));
  FileKeyValueStore store(dir.path, "Vessa");
  store.data() = sampleRecord(2);
  {
    HookScope fault([](Step s) { return s == Step::SyncFolder ? EIO : 0; });
    // The folder is flushed after the rename, so the new record is already readable, but its name
    // might not survive a power cut. Reporting Failed tells the caller to write again.
    EXPECT_EQ(store.flush(), KeyValueStore::FlushResult::Failed);
  }
  EXPECT_EQ(FileKeyValueStore(dir.path, "Vessa").data(), sampleRecord(2));
  EXPECT_EQ(store.flush(), KeyValueStore::FlushResult::Written);
}

TEST(FileStore, AFolderThatIsAFileFailsEveryWriteQuietly) {
  SaveTestDir dir;
  SaveTestDir::write(dir.file("plain"), "not a folder");
  FileKeyValueStore store(dir.file("plain"), "Vessa");
  EXPECT_EQ(store.loadedFrom(), FileKeyValueStore::Source::Empty);
  store.data() = sampleRecord(1);
  EXPECT_EQ(store.flush(), KeyValueStore::FlushResult::Failed);
  EXPECT_NE(store.lastError(), 0);
  EXPECT_EQ(SaveTestDir::read(dir.file("plain")), "not a folder");
}

TEST(FileStore, ARecordTheLoaderWouldRejectIsNeverWritten) {
  SaveTestDir dir;
  saveRecord(dir.path, sampleRecord(1));
  std::string before = SaveTestDir::read(dir.file("Vessa.json"));
  FileKeyValueStore store(dir.path, "Vessa");
  // Three have the wrong shape: a list, a number, and an entry that is no map. The last is
  // well-formed, but its string alone is MAX_RECORD_BYTES long, so the keys and quotes around it
  // push the text over the limit.
  for (json bad :
       {json::array(), json(5), json{{"player0", 3}},
        json{{"player0", {{"big", std::string(FileKeyValueStore::MAX_RECORD_BYTES, 'x')}}}}}) {
    store.data() = bad;
    EXPECT_EQ(store.flush(), KeyValueStore::FlushResult::Failed);
    EXPECT_EQ(SaveTestDir::read(dir.file("Vessa.json")), before);
  }
}

TEST(FileStore, OddValuesStillWriteALoadableRecord) {
  SaveTestDir dir;
  FileKeyValueStore store(dir.path, "Vessa");
  // JSON has no form for these as they stand: a broken UTF-8 byte becomes U+FFFD, and NaN and
  // infinity become null. The largest uint64 does not fit a signed integer and must come back
  // exact. The "b" is joined on separately because "\xffb" would be read as one hex escape.
  store.data() = {{"p",
                   {{"bad", std::string("a\xff") + "b"},
                    {"nan", std::nan("")},
                    {"inf", HUGE_VAL},
                    {"big", uint64_t(18446744073709551615ull)}}}};
  ASSERT_EQ(store.flush(), KeyValueStore::FlushResult::Written);
  FileKeyValueStore back(dir.path, "Vessa");
  EXPECT_EQ(back.loadedFrom(), FileKeyValueStore::Source::Main);
  EXPECT_EQ(back.data()["p"]["bad"],
            "a\xEF\xBF\xBD"
            "b");  // replaced, not lost
  EXPECT_TRUE(back.data()["p"]["nan"].is_null());
  EXPECT_TRUE(back.data()["p"]["inf"].is_null());
  EXPECT_EQ(back.data()["p"]["big"].get<uint64_t>(), 18446744073709551615ull);
}

TEST(FileStore, ReservingMoreSpaceThanTheDiskHasFails) {
  SaveTestDir dir;
  FileKeyValueStore store(dir.path, "Vessa");
  store.data() = sampleRecord(1);
  // Asks for 2^62 bytes, 4 EiB, of room. The write must give up before a main file appears, and
  // the same store must then manage a modest request.
  EXPECT_EQ(store.flush(int64_t(1) << 62), KeyValueStore::FlushResult::Failed);
  EXPECT_EQ(store.lastError(), ENOSPC);
  EXPECT_FALSE(SaveTestDir::exists(store.mainPath()));
  EXPECT_EQ(store.flush(1024), KeyValueStore::FlushResult::Written);
}

TEST(FileStore, ADamagedFileThatCanNotBeSetAsideIsNeverWrittenOver) {
  SaveTestDir dir;
  SaveTestDir::write(dir.file("Vessa.json"), "{broken");
  bool refuse = true;
  // In place before the store is opened, because opening already tries to set the damaged file
  // aside. The flag lets the test lift the refusal later without replacing the hook.
  HookScope fault([&](Step s) { return refuse && s == Step::SetAside ? EBUSY : 0; });
  FileKeyValueStore store(dir.path, "Vessa");
  EXPECT_TRUE(store.setAside().empty());
  store.data() = sampleRecord(1);
  // The flush tries again to move the damaged file, and refuses to write while it can not, since
  // renaming the new record into place would destroy the only copy.
  EXPECT_EQ(store.flush(), KeyValueStore::FlushResult::Failed);
  EXPECT_EQ(SaveTestDir::read(dir.file("Vessa.json")), "{broken");
  refuse = false;  // the folder is writable again
  EXPECT_EQ(store.flush(), KeyValueStore::FlushResult::Written);
  EXPECT_EQ(SaveTestDir::read(dir.file("Vessa.json.damaged-1")), "{broken");
  EXPECT_EQ(FileKeyValueStore(dir.path, "Vessa").data(), sampleRecord(1));
}

TEST(FileStore, ADamagedBackupThatCanNotBeSetAsideIsLeftAlone) {
  SaveTestDir dir;
  saveRecord(dir.path, sampleRecord(1));
  SaveTestDir::write(dir.file("Vessa.json.bak"), "{broken");
  HookScope fault([](Step s) { return s == Step::SetAside ? EBUSY : 0; });
  FileKeyValueStore store(dir.path, "Vessa");
  store.data() = sampleRecord(2);
  // Unlike a damaged main file, a stuck backup does not block the write: the record goes to
  // another name, and only the renewal of the backup is skipped.
  EXPECT_EQ(store.flush(), KeyValueStore::FlushResult::Written);
  EXPECT_EQ(SaveTestDir::read(dir.file("Vessa.json.bak")), "{broken");
}

TEST(KeyValueStore, NamesAreFileNamesOnly) {
  for (const char* ok : {"Vessa", "a", "save_2", "x-y"})
    EXPECT_TRUE(KeyValueStore::isValidName(ok));
  // The last one holds a NUL and is given its length, so the check must look at the whole string;
  // read as a C string it would be the valid name "n".
  for (std::string bad : {std::string(), std::string("../x"), std::string("a/b"), std::string("."),
                          std::string("a b"), std::string(65, 'a'), std::string("n\0", 2)})
    EXPECT_FALSE(KeyValueStore::isValidName(bad)) << bad;
  EXPECT_EQ(KeyValueStore::open("../escape"), nullptr);
}

TEST(KeyValueStore, FolderIsTheSetOneThenTheEnvironmentThenSdlPreferences) {
  SaveTestDir dir;
  // The text is copied because later setenv calls may invalidate the pointer. The pointer itself
  // is kept only to tell a variable that was unset from one that was empty, which decides between
  // setenv and unsetenv at the end.
  const char* oldEnv = std::getenv("ONDRIX_SAVE_DIR");
  std::string savedEnv = oldEnv ? oldEnv : "";
  const char* oldXdg = std::getenv("XDG_DATA_HOME");
  std::string savedXdg = oldXdg ? oldXdg : "";

  // The checks go from the weakest source to the strongest: the SDL folder under XDG_DATA_HOME,
  // then ONDRIX_SAVE_DIR, then setFolder. Each stronger one is added while the weaker is still
  // set, which proves the order. An empty setFolder withdraws the choice.
  setenv("XDG_DATA_HOME", dir.file("xdg").c_str(), 1);
  unsetenv("ONDRIX_SAVE_DIR");
  KeyValueStore::setFolder("");
  EXPECT_EQ(KeyValueStore::folder(), dir.file("xdg") + "/Ondrix/Ondrix");
  // A relative or empty XDG_DATA_HOME is ignored, as the XDG rule says:
  // the folder does not move with the current folder.
  const char* oldHome = std::getenv("HOME");
  std::string savedHome = oldHome ? oldHome : "";
  setenv("HOME", dir.file("home").c_str(), 1);
  for (const char* xdg : {"relative/data", "", "./data"}) {
    setenv("XDG_DATA_HOME", xdg, 1);
    EXPECT_EQ(KeyValueStore::folder(), dir.file("home") + "/.local/share/Ondrix/Ondrix") << xdg;
  }
  if (oldHome)
    setenv("HOME", savedHome.c_str(), 1);
  else
    unsetenv("HOME");
  setenv("ONDRIX_SAVE_DIR", dir.file("env").c_str(), 1);
  EXPECT_EQ(KeyValueStore::folder(), dir.file("env"));
  KeyValueStore::setFolder(dir.file("set"));
  EXPECT_EQ(KeyValueStore::folder(), dir.file("set"));

  auto store = KeyValueStore::open("Vessa");
  ASSERT_NE(store, nullptr);
  store->data()["e"] = {{"k", 1}};
  EXPECT_EQ(store->flush(0), KeyValueStore::FlushResult::Written);
  EXPECT_TRUE(SaveTestDir::exists(dir.file("set/Vessa.json")));

  // The chosen folder and the environment belong to the whole process, so they are put back for
  // the tests that follow.
  KeyValueStore::setFolder("");
  if (oldEnv)
    setenv("ONDRIX_SAVE_DIR", savedEnv.c_str(), 1);
  else
    unsetenv("ONDRIX_SAVE_DIR");
  if (oldXdg)
    setenv("XDG_DATA_HOME", savedXdg.c_str(), 1);
  else
    unsetenv("XDG_DATA_HOME");
}

TEST(FileStore, AMainFileDamagedWhileTheGameRunsIsSetAsideNotBackedUp) {
  SaveTestDir dir;
  saveRecord(dir.path, sampleRecord(1));
  saveRecord(dir.path, sampleRecord(2));
  FileKeyValueStore store(dir.path, "Vessa");
  // The store loaded this file while it was good, so the flush must look at the file afresh before
  // making it the backup. Otherwise the broken text would replace record 1, the last good copy on
  // disk.
  SaveTestDir::write(dir.file("Vessa.json"),
                     "{\"player0\": {\"gen\": 2");  // a hand edit gone wrong
  store.data() = sampleRecord(3);
  EXPECT_EQ(store.flush(), KeyValueStore::FlushResult::Written);
  EXPECT_EQ(json::parse(SaveTestDir::read(dir.file("Vessa.json.bak"))), sampleRecord(1));
  EXPECT_EQ(SaveTestDir::read(dir.file("Vessa.json.damaged-1")), "{\"player0\": {\"gen\": 2");
  EXPECT_EQ(FileKeyValueStore(dir.path, "Vessa").data(), sampleRecord(3));
}

// A record of the right shape whose field nests far deeper than a profile
// ever writes is damage: set aside at load, so no later save recurses
// without bound (the writer walks the record recursively).
TEST(FileStore, ARecordNestedDeeperThanAProfileWritesIsDamage) {
  SaveTestDir dir;
  saveRecord(dir.path, sampleRecord(1));
  saveRecord(dir.path, sampleRecord(2));
  std::string deep =
      "{\"player0\":{\"currentGrid\":" + std::string(100000, '[') + std::string(100000, ']') + "}}";
  SaveTestDir::write(dir.file("Vessa.json"), deep);
  {
    FileKeyValueStore store(dir.path, "Vessa");
    EXPECT_EQ(store.loadedFrom(), FileKeyValueStore::Source::Backup);
    EXPECT_EQ(store.data(), sampleRecord(1));
    ASSERT_EQ(store.setAside().size(), 1u);
    EXPECT_EQ(SaveTestDir::read(store.setAside()[0]), deep);  // kept, never lost
    store.data() = sampleRecord(3);
    EXPECT_EQ(store.flush(), KeyValueStore::FlushResult::Written);
  }
  // The bound itself: MAX_DEPTH containers load, one more does not.
  auto nested = [](int levels) {
    // The record and the player0 map are two of the levels, so the arrays supply the rest:
    // nested(3) gives {"player0":{"currentGrid":[]}}.
    std::string value = std::string(levels - 2, '[') + std::string(levels - 2, ']');
    return "{\"player0\":{\"currentGrid\":" + value + "}}";
  };
  EXPECT_TRUE(FileKeyValueStore::parseRecord(nested(FileKeyValueStore::MAX_DEPTH)));
  EXPECT_FALSE(FileKeyValueStore::parseRecord(nested(FileKeyValueStore::MAX_DEPTH + 1)));
  // A deep value put in memory is refused by the write, which leaves the file.
  FileKeyValueStore store(dir.path, "Vessa");
  json value = json::array();
  // Builds from the inside out, one array around the last, moving the value so that no round
  // copies the growing nest.
  for (int k = 0; k < 100000; ++k) value = json::array({std::move(value)});
  store.data()["player0"]["currentGrid"] = std::move(value);
  EXPECT_EQ(store.flush(), KeyValueStore::FlushResult::Failed);
  EXPECT_EQ(FileKeyValueStore(dir.path, "Vessa").data(), sampleRecord(3));
}

namespace {

// A file outside the save folder that a link planted inside points to, and
// a path outside where a dangling link points: neither may ever be written.
struct Outside {
  // Makes a folder beside the save folder holding one real file. The path in missing is
  // deliberately not created, so its existence later proves that something wrote through a
  // dangling link.
  explicit Outside(const SaveTestDir& dir)
      : target(dir.file("outside/precious")), missing(dir.file("outside/created")) {
    std::filesystem::create_directories(dir.file("outside"));
    SaveTestDir::write(target, "precious bytes");
  }
  void expectUntouched(const std::string& what) const {
    EXPECT_EQ(SaveTestDir::read(target), "precious bytes") << what;
    EXPECT_FALSE(SaveTestDir::exists(missing)) << what;
  }
  std::string target, missing;
};

bool isLink(const std::string& p) {
  struct stat st {};
  // lstat looks at the link itself; stat would follow it and report the target. A missing path
  // counts as no link.
  return ::lstat(p.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

}  // namespace

// A link planted at any name the store writes, to a file of the system or
// dangling out of the folder, is never written through: the temporary and
// the backup's new copy are created new (a stale one removed first), and
// a link at the record or the backup is set aside or replaced, not followed.
TEST(FileStore, ALinkPlantedAtAnyOfItsNamesIsNeverWrittenThrough) {
  for (const char* name :
       {"Vessa.json.tmp", "Vessa.json.bak.new", "Vessa.json", "Vessa.json.bak"}) {
    for (bool dangling : {false, true}) {
      SaveTestDir dir;
      Outside outside(dir);
      std::string folder = dir.file("save");
      saveRecord(folder, sampleRecord(1));
      saveRecord(folder, sampleRecord(2));
      std::string at = folder + "/" + name;
      // The main file and backup exist and must make way for the link. The other two names are
      // normally absent after a finished write, and removing a missing path is no error.
      std::filesystem::remove(at);
      std::filesystem::create_symlink(dangling ? outside.missing : outside.target, at);
      std::string what = std::string(name) + (dangling ? " (dangling)" : "");
      {
        FileKeyValueStore store(folder, "Vessa");
        // Without hard links the backup is a copy: its new file is written too.
        HookScope noLinks([](Step s) { return s == Step::Backup ? EPERM : 0; });
        store.data() = sampleRecord(3);
        EXPECT_EQ(store.flush(), KeyValueStore::FlushResult::Written) << what;
      }
      outside.expectUntouched(what);
      EXPECT_EQ(FileKeyValueStore(folder, "Vessa").data(), sampleRecord(3)) << what;
      EXPECT_FALSE(isLink(folder + "/Vessa.json")) << what;
      EXPECT_FALSE(isLink(folder + "/Vessa.json.bak")) << what;
    }
  }
}

// The same link planted again just before every step of a write (the
// worst a process racing the game could do): the write may fail, and a
// later one succeeds, but nothing outside is ever touched.
TEST(FileStore, ALinkPlantedBeforeEachStepOfAWriteIsNeverWrittenThrough) {
  for (bool copyBackup : {false, true}) {
    SaveTestDir dir;
    Outside outside(dir);
    std::string folder = dir.file("save");
    saveRecord(folder, sampleRecord(1));
    FileKeyValueStore store(folder, "Vessa");
    store.data() = sampleRecord(2);
    {
      // The hook runs just before a step, so it acts as a rival process at that moment. It plants
      // a link wherever the name is free, including right after the store has removed a stale one.
      // Refusing the hard link in one of the two rounds also drives the copying path through
      // Vessa.json.bak.new.
      HookScope plant([&](Step s) {
        for (const char* name : {"Vessa.json.tmp", "Vessa.json.bak.new"}) {
          std::string at = folder + "/" + name;
          struct stat st {};
          if (::lstat(at.c_str(), &st) != 0) ::symlink(outside.target.c_str(), at.c_str());
        }
        return copyBackup && s == Step::Backup ? EPERM : 0;
      });
      // The results are ignored on purpose, as either outcome is allowed under this race. The
      // second call starts among the links the first left behind.
      store.flush();
      store.flush();
    }
    outside.expectUntouched(copyBackup ? "copied backup" : "linked backup");
    // The hook is gone but planted links may remain, so this write has to clear them itself and
    // succeed.
    EXPECT_EQ(store.flush(), KeyValueStore::FlushResult::Written);
    outside.expectUntouched("after");
    EXPECT_EQ(FileKeyValueStore(folder, "Vessa").data(), sampleRecord(2));
  }
}

// The folder is opened once: renamed away and replaced by a link to
// somewhere else while the game runs, it is still the one written.
TEST(FileStore, TheFolderIsOpenedOnceAndWrittenThroughThatHandle) {
  SaveTestDir dir;
  Outside outside(dir);
  std::string folder = dir.file("save");
  saveRecord(folder, sampleRecord(1));
  FileKeyValueStore store(folder, "Vessa");
  std::filesystem::rename(folder, dir.file("moved"));
  // The old path now leads to the outside folder. A store that resolved its path again at the
  // flush would create Vessa.json there; one using its open handle writes into the moved folder.
  std::filesystem::create_symlink(dir.file("outside"), folder);
  store.data() = sampleRecord(2);
  EXPECT_EQ(store.flush(), KeyValueStore::FlushResult::Written);
  EXPECT_EQ(FileKeyValueStore(dir.file("moved"), "Vessa").data(), sampleRecord(2));
  EXPECT_FALSE(SaveTestDir::exists(dir.file("outside/Vessa.json")));
  outside.expectUntouched("folder swapped");
}
