/*
 * Checks how a profile object and its JSON entry in a key-value store are kept in step. The order
 * is bind, which opens the store, then registerProfile, which provides the entry, then
 * registerItem for each field. Registering copies a usable stored value into the field, or else
 * writes the default to both sides. saveAll rebuilds the entry from the profile and flushes it.
 * Bound does the first two steps over a fake store that can be told to fail, throw or leave a
 * write pending; the last test uses real files.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "mavik/save/MvkSave.h"
#include "platform/store/FileKeyValueStore.h"
#include "support/FakeKeyValueStore.h"
#include "support/SaveTestDir.h"

using json = nlohmann::json;

namespace {

// A profile with a field of every saved type and a container map.
class TestProfile : public MvkSaveProfile {
 public:
  explicit TestProfile(std::string name = "p0") : MvkSaveProfile(std::move(name)) {}
  bool flag = true;
  int32_t count = 5;
  double when = 1.5;
  std::string label = "x";
  // An optional without a value is stored as null, which on reading counts as no value.
  std::optional<std::string> id;
  std::optional<MvkList> grid;
  MvkMap extra;

  // The table is built once and shared by all instances, which works because it holds member
  // pointers and not values. Being static, it also stays valid behind the returned reference. A
  // new field must be added here to be saved.
  const std::vector<MvkField>& fields() const override {
    static const std::vector<MvkField> table = [] {
      // Starts from the base class's fields, which supply "name".
      std::vector<MvkField> t = baseFields();
      t.push_back(mvkField("flag", &TestProfile::flag));
      t.push_back(mvkField("count", &TestProfile::count));
      t.push_back(mvkField("when", &TestProfile::when));
      t.push_back(mvkField("label", &TestProfile::label));
      t.push_back(mvkField("id", &TestProfile::id));
      t.push_back(mvkField("grid", &TestProfile::grid));
      t.push_back(mvkField("extra", &TestProfile::extra));
      return t;
    }();
    return table;
  }
};

// Registers every field but the map, with its current value, as the game does.
void registerAll(MvkSave& save, MvkSaveProfile& p) {
  // The field's current value serves as its default. Maps are left out because their contents are
  // registered one by one through the container argument.
  for (const MvkField& f : p.fields())
    if (f.type != MvkFieldType::Map) save.registerItem(f.name, "", f.get(p));
}

// Member order matters: scope is built first and destroyed last, so the fake store is there when
// save binds and still there when save goes away.
struct Bound {
  FakeStoreScope scope;
  MvkSave save;
  std::shared_ptr<TestProfile> profile = std::make_shared<TestProfile>();
  explicit Bound(json entry = nullptr) {
    // Planted before the profile is registered, so that registration finds it as if an earlier run
    // had left it.
    if (!entry.is_null()) scope.store->record["p0"] = entry;
    EXPECT_TRUE(save.bind("Vessa"));
    save.registerProfile(profile);
  }
  json& entry() { return scope.store->record["p0"]; }
};

}  // namespace

TEST(MvkSave, BindOpensTheNamedStore) {
  FakeStoreScope scope;
  MvkSave save;
  EXPECT_EQ(save.data(), nullptr);
  EXPECT_TRUE(save.bind("Vessa"));
  EXPECT_EQ(FakeStoreScope::opened, "Vessa");
  EXPECT_EQ(save.name, "Vessa");
  // The same object and not a copy: changes made through data() are changes to the store's record.
  EXPECT_EQ(save.data(), &scope.store->record);
}

TEST(MvkSave, AFailedBindResetsTheObject) {
  MvkSave save;
  EXPECT_FALSE(save.bind("no/such/name"));
  EXPECT_EQ(save.data(), nullptr);
  EXPECT_EQ(save.name, "");
  EXPECT_FALSE(save.flush());
}

TEST(MvkSave, RegisteringAnItemWithoutProfileIsAnError) {
  FakeStoreScope scope;
  MvkSave save;
  save.bind("Vessa");
  // Written as try and catch, since EXPECT_THROW would check the type but not the message.
  try {
    save.registerItem("count");
    FAIL() << "no error";
  } catch (const std::logic_error& e) {
    EXPECT_STREQ(e.what(), "MvkSave::_profile can not be null");
  }
  // Registering null counts as having no profile.
  save.registerProfile(nullptr);
  EXPECT_THROW(save.registerItem("count", "", 1), std::logic_error);
}

TEST(MvkSave, RegisterProfileCreatesAnEmptyEntry) {
  Bound b;
  // Registering the profile alone writes no defaults; those arrive with registerItem.
  EXPECT_EQ(b.scope.store->record, json({{"p0", json::object()}}));
  EXPECT_EQ(b.save.getProfile(), b.profile);
}

TEST(MvkSave, ASecondProfileReplacesTheFirst) {
  Bound b;
  auto other = std::make_shared<TestProfile>("p1");
  b.save.registerProfile(other);
  EXPECT_EQ(b.save.getProfile(), other);
  EXPECT_TRUE(b.scope.store->record.contains("p1"));
}

TEST(MvkSave, FirstRunRecordsEveryDefault) {
  Bound b;
  registerAll(b.save, *b.profile);
  // "extra" is absent because registerAll skips maps, while the two empty optionals appear as
  // null.
  EXPECT_EQ(b.entry(), json({{"name", "p0"},
                             {"flag", true},
                             {"count", 5},
                             {"when", 1.5},
                             {"label", "x"},
                             {"id", nullptr},
                             {"grid", nullptr}}));
  EXPECT_EQ(b.profile->count, 5);
  EXPECT_FALSE(b.profile->id);
}

TEST(MvkSave, FalseZeroAndEmptyAreValuesNullAndMissingAreNot) {
  Bound b(json{{"flag", false}, {"count", 0}, {"label", ""}, {"when", nullptr}});
  registerAll(b.save, *b.profile);
  EXPECT_FALSE(b.profile->flag);
  EXPECT_EQ(b.profile->count, 0);
  EXPECT_EQ(b.profile->label, "");
  EXPECT_EQ(b.profile->when, 1.5);  // null: the default stands and is written
  EXPECT_EQ(b.entry()["when"], 1.5);
  EXPECT_FALSE(b.profile->id);  // missing, no default
  // Asked before the next line, because operator[] would itself add a missing member as null and
  // hide the difference.
  EXPECT_TRUE(b.entry().contains("id"));
  EXPECT_TRUE(b.entry()["id"].is_null());
}

TEST(MvkSave, StoredValuesOfAnotherTypeAreConverted) {
  Bound b(json{{"flag", 0}, {"count", "12"}, {"when", 7}, {"label", 3.25}, {"id", 42}});
  registerAll(b.save, *b.profile);
  EXPECT_FALSE(b.profile->flag);
  EXPECT_EQ(b.profile->count, 12);
  EXPECT_EQ(b.profile->when, 7.0);
  EXPECT_EQ(b.profile->label, "3.25");
  EXPECT_EQ(b.profile->id, "42");

  struct Case {
    json stored;
    int32_t count;
  };
  // Fractions are cut toward zero and values out of range stop at the nearest int32 limit. For 1
  // << 40 a plain narrowing would keep the low 32 bits and give 0 instead of 2147483647.
  for (auto c :
       {Case{3.9, 3}, Case{-3.9, -3}, Case{true, 1}, Case{" 8 ", 8}, Case{1e20, 2147483647},
        Case{-1e20, -2147483648}, Case{int64_t(1) << 40, 2147483647}}) {
    // A fresh store for each case, so that no value from the previous round is read back.
    Bound one(json{{"count", c.stored}});
    one.save.registerItem("count", "", 5);
    EXPECT_EQ(one.profile->count, c.count) << c.stored;
  }
  for (json truthy : {json(1), json("true"), json(0.5), json("1")}) {
    Bound one(json{{"flag", truthy}});
    // The class default is true, so it is cleared first; a true afterwards can only come from the
    // stored value.
    one.profile->flag = false;
    one.save.registerItem("flag", "", false);
    EXPECT_TRUE(one.profile->flag) << truthy;
  }
}

TEST(MvkSave, AValueThatCanNotBeConvertedLeavesTheDefault) {
  Bound b(json{{"count", "abc"},
               {"flag", "maybe"},
               {"when", json::array({1})},
               {"label", {{"a", 1}}},
               {"grid", 5}});
  registerAll(b.save, *b.profile);
  EXPECT_EQ(b.profile->count, 5);
  EXPECT_TRUE(b.profile->flag);
  EXPECT_EQ(b.profile->when, 1.5);
  EXPECT_EQ(b.profile->label, "x");
  EXPECT_FALSE(b.profile->grid);
  // The default replaces the bad text in the entry too, so the next load finds a number.
  EXPECT_EQ(b.entry()["count"], 5);  // the entry now holds a usable value
}

TEST(MvkSave, ListsAndTextsRoundTrip) {
  Bound b(
      json{{"grid", json::array({json::array({1, 0}), json::array({2, 1})})}, {"id", "2024_3_7"}});
  registerAll(b.save, *b.profile);
  ASSERT_TRUE(b.profile->grid);
  EXPECT_EQ(json(*b.profile->grid), json::array({json::array({1, 0}), json::array({2, 1})}));
  // The field is a text, so a value that begins with digits is kept whole.
  EXPECT_EQ(b.profile->id, "2024_3_7");
}

TEST(MvkSave, AFieldAddedLaterTakesItsDefault) {
  Bound b(json{{"name", "p0"}, {"count", 9}});  // written before flag and label existed
  registerAll(b.save, *b.profile);
  EXPECT_EQ(b.profile->count, 9);
  EXPECT_TRUE(b.profile->flag);
  EXPECT_EQ(b.profile->label, "x");
}

TEST(MvkSave, SaveAllReplacesTheWholeEntry) {
  Bound b(json{{"count", 9}, {"removedField", 1}, {"alsoGone", "x"}});
  // Registering touches only the fields it is given and leaves unknown members of the entry alone.
  registerAll(b.save, *b.profile);
  EXPECT_TRUE(b.entry().contains("removedField"));  // kept until the first saveAll
  b.profile->label = "changed";
  EXPECT_TRUE(b.save.saveAll());
  EXPECT_FALSE(b.entry().contains("removedField"));
  EXPECT_FALSE(b.entry().contains("alsoGone"));
  EXPECT_EQ(b.entry()["label"], "changed");
  // saveAll also flushes, so the written copy matches the record in memory.
  EXPECT_EQ(b.scope.store->onDisk["p0"], b.entry());
}

TEST(MvkSave, SaveAllStoresFieldsThatWereNeverRegistered) {
  Bound b;
  b.save.registerItem("count", "", 5);
  b.profile->when = 99.5;
  b.profile->extra["k"] = "v";
  // Saving goes through the profile's field table and not through the list of registered items, so
  // "when" and "extra" are stored as well.
  b.save.saveAll();
  EXPECT_EQ(b.entry()["when"], 99.5);
  EXPECT_EQ(b.entry()["name"], "p0");
  EXPECT_EQ(b.entry()["extra"], json({{"k", "v"}}));
}

TEST(MvkSave, RegisteringTwiceReadsBackWhatTheFirstLeft) {
  Bound b;
  b.save.registerItem("id", "", "first");
  EXPECT_EQ(b.profile->id, "first");
  // The entry already holds "first", so the new default is ignored.
  b.save.registerItem("id", "", "second");
  EXPECT_EQ(b.profile->id, "first");

  Bound c;
  c.save.registerItem("id");  // nothing usable: the entry takes null
  EXPECT_TRUE(c.entry()["id"].is_null());
  c.save.registerItem("id", "", "second");  // so this default counts
  EXPECT_EQ(c.profile->id, "second");
  EXPECT_EQ(c.entry()["id"], "second");
}

TEST(MvkSave, ContainersLiveOneLevelDown) {
  Bound b;
  // The second argument names a map field. The value goes under that key in the entry and into the
  // same map of the profile.
  b.save.registerItem("volume", "extra", 3);
  EXPECT_EQ(b.entry()["extra"], json({{"volume", 3}}));
  EXPECT_EQ(b.profile->extra["volume"], 3);

  Bound stored(json{{"extra", {{"volume", 9}}}});
  stored.save.registerItem("volume", "extra", 3);
  EXPECT_EQ(stored.profile->extra["volume"], 9);

  // A stored 7 can not hold members, so it is replaced by a map before "volume" is added.
  Bound wrong(json{{"extra", 7}});  // not a map: made one
  wrong.save.registerItem("volume", "extra", 1);
  EXPECT_EQ(wrong.entry()["extra"], json({{"volume", 1}}));
}

TEST(MvkSave, AStoredNameDoesNotMoveTheProfileToAnotherEntry) {
  Bound b(json{{"name", "someoneElse"}, {"count", 4}});
  // The stored name is registered like any other field, yet saving must go on under "p0", the key
  // chosen when the profile was registered.
  registerAll(b.save, *b.profile);
  b.profile->count = 6;
  b.save.saveAll();
  EXPECT_EQ(b.scope.store->record["p0"]["count"], 6);
  EXPECT_FALSE(b.scope.store->record.contains("someoneElse"));
}

TEST(MvkSave, UnboundTheDefaultsStand) {
  MvkSave save;
  auto profile = std::make_shared<TestProfile>();
  save.registerProfile(profile);
  // Without a store there is nothing to read, so the default goes straight into the field.
  save.registerItem("count", "", 11);
  EXPECT_EQ(profile->count, 11);
  EXPECT_FALSE(save.saveAll());
}

TEST(MvkSave, FlushReportsTheResultToTheCallback) {
  Bound b;
  std::vector<bool> heard;
  EXPECT_TRUE(b.save.flush(0, [&](bool ok) { heard.push_back(ok); }));
  EXPECT_EQ(heard, std::vector<bool>{true});

  b.scope.store->answer = FakeKeyValueStore::Answer::Failed;
  EXPECT_FALSE(b.save.flush(0, [&](bool ok) { heard.push_back(ok); }));
  EXPECT_EQ(heard, (std::vector<bool>{true, false}));

  // An exception from the store ends as a false result and does not reach the caller.
  b.scope.store->answer = FakeKeyValueStore::Answer::Throw;
  EXPECT_FALSE(b.save.flush(0, [&](bool ok) { heard.push_back(ok); }));
  EXPECT_EQ(heard, (std::vector<bool>{true, false, false}));

  EXPECT_FALSE(b.save.flush());  // no callback: the old one is forgotten
  EXPECT_EQ(heard.size(), 3u);
}

TEST(MvkSave, FlushPassesTheSpaceToReserve) {
  Bound b;
  b.save.flush(4096);
  EXPECT_EQ(b.scope.store->lastMinDiskSpace, 4096);
}

TEST(MvkSave, AWaitingWriteFinishesTwice) {
  for (bool written : {true, false}) {
    Bound b;
    b.scope.store->answer = FakeKeyValueStore::Answer::Pending;
    std::vector<bool> heard;
    // A pending write is first reported as false, at once. The real outcome comes later through
    // the store's listener, so the callback must expect two calls.
    EXPECT_FALSE(b.save.flush(0, [&](bool ok) { heard.push_back(ok); }));
    EXPECT_EQ(heard, std::vector<bool>{false});
    ASSERT_TRUE(b.scope.store->listener);
    b.scope.store->report(written);
    EXPECT_EQ(heard, (std::vector<bool>{false, written}));
    EXPECT_FALSE(b.scope.store->listener);  // stopped listening
  }
}

TEST(MvkSave, FlushUnboundDoesNothing) {
  MvkSave save;
  bool called = false;
  EXPECT_FALSE(save.flush(0, [&](bool) { called = true; }));
  EXPECT_FALSE(called);
}

TEST(MvkSave, DestroyForgetsTheStoreAndKeepsTheProfile) {
  Bound b;
  b.scope.store->answer = FakeKeyValueStore::Answer::Pending;
  int calls = 0;
  b.save.flush(0, [&](bool) { ++calls; });
  b.save.destroy();
  EXPECT_EQ(b.save.data(), nullptr);
  EXPECT_EQ(b.save.name, "");
  EXPECT_EQ(b.save.getProfile(), b.profile);
  EXPECT_FALSE(b.scope.store->listener);
  b.scope.store->report(true);  // a late report reaches nobody
  // The one call is the immediate false from flush; the late report adds none.
  EXPECT_EQ(calls, 1);
  EXPECT_FALSE(b.save.flush());
}

TEST(MvkSave, ALateReportAfterTheSaveIsGoneIsHarmless) {
  FakeStoreScope scope;
  scope.store->answer = FakeKeyValueStore::Answer::Pending;
  {
    // The inner block destroys the save while its write is still pending, so its destructor has to
    // take the listener off the store.
    MvkSave save;
    save.bind("Vessa");
    save.flush(0, [](bool) {});
  }
  EXPECT_FALSE(scope.store->listener);
  scope.store->report(true);
}

// Over real files: a failed write keeps the profile and the old file; the
// next save writes everything again.
TEST(MvkSave, AFailedWriteLosesNothing) {
  SaveTestDir dir;
  // There is no FakeStoreScope here, so bind opens a file in this folder.
  KeyValueStore::setFolder(dir.path);
  {
    MvkSave save;
    ASSERT_TRUE(save.bind("Vessa"));
    auto p = std::make_shared<TestProfile>();
    save.registerProfile(p);
    registerAll(save, *p);
    p->count = 100;
    ASSERT_TRUE(save.saveAll());

    p->count = 200;
    p->label = "new";
    // The hook is asked at each step of a write: an error code makes that step fail and 0 lets it
    // go on. Here only the Write step fails, as on a full disk.
    FileKeyValueStore::setFaultHook(
        [](FileKeyValueStore::Step s) { return s == FileKeyValueStore::Step::Write ? ENOSPC : 0; });
    EXPECT_FALSE(save.saveAll());
    // The hook is static and would otherwise make later writes fail too.
    FileKeyValueStore::setFaultHook({});
    EXPECT_EQ(p->count, 200);
    EXPECT_EQ(p->label, "new");
    // A second store object reads the file afresh, so this sees what is on disk and not what the
    // save holds in memory.
    EXPECT_EQ(FileKeyValueStore(dir.path, "Vessa").data()["p0"]["count"], 100);

    EXPECT_TRUE(save.saveAll());
  }
  // A new save and a new profile start from the defaults 5 and "x", so 200 and "new" can only come
  // from the file.
  MvkSave next;
  next.bind("Vessa");
  auto p = std::make_shared<TestProfile>();
  next.registerProfile(p);
  registerAll(next, *p);
  EXPECT_EQ(p->count, 200);
  EXPECT_EQ(p->label, "new");
  KeyValueStore::setFolder("");
}
