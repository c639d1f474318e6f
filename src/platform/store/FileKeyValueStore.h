#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/store/KeyValueStore.h"
#include "platform/store/SaveFolder.h"

// The store as files in the save folder: <name>.json holds the record,
// <name>.json.bak the previous good one. A write goes to a temporary file,
// is flushed, and replaces the record by rename, so that a crash at any
// moment leaves either the old record or the new one. A file that does not
// hold a record is set aside as <name>.json.damaged-N, never deleted.
// Every file is reached through the folder's one handle, is created new
// (a stale temporary is removed first), and is never opened through a
// link: a link planted at any of the store's names is set aside or
// replaced, never followed.
class FileKeyValueStore : public KeyValueStore {
 public:
  // Reads the record: the main file, else the backup, else an empty record.
  FileKeyValueStore(std::shared_ptr<SaveFolder> folder, std::string name);
  FileKeyValueStore(std::string folder, std::string name)
      : FileKeyValueStore(std::make_shared<SaveFolder>(std::move(folder)), std::move(name)) {}

  nlohmann::json& data() override { return record_; }
  FlushResult flush(int64_t minDiskSpace = 0) override;
  void setStatusListener(std::function<void(bool)>) override {}  // a write here never waits

  enum class Source { Main, Backup, Empty };
  Source loadedFrom() const { return loadedFrom_; }
  bool lostRecord() const override { return lost_; }
  // The damaged files set aside so far, where they now are.
  const std::vector<std::string>& setAside() const { return setAside_; }
  // The errno of the last failed flush; 0 after a good one.
  int lastError() const override { return lastError_; }

  std::string mainPath() const { return folder_->path() + "/" + mainName(); }
  std::string backupPath() const { return mainPath() + ".bak"; }
  std::string tempPath() const { return mainPath() + ".tmp"; }

  // A record larger than this is neither written nor read.
  static constexpr size_t MAX_RECORD_BYTES = 8u << 20;
  // The deepest nesting of containers a record may hold: the record, its
  // entries, a container one level down, a field's value and lists within
  // it take six; the rest is margin. Deeper is damage.
  static constexpr int MAX_DEPTH = 16;
  // The record's shape: an object whose every member is an object, nested
  // at most MAX_DEPTH deep.
  static bool isValidRecord(const nlohmann::json& record);
  // The record that bytes hold, or nullopt; never throws.
  static std::optional<nlohmann::json> parseRecord(std::string_view bytes);

  // The system steps of a write, for fault injection in tests.
  enum class Step {
    MakeFolder,
    SetAside,
    Open,
    Write,
    Sync,
    Close,
    Backup,
    BackupRename,
    Rename,
    SyncFolder
  };
  // Called before each step; a non-zero errno makes the step fail with it.
  static void setFaultHook(std::function<int(Step)> hook);

 private:
  enum class Read { Ok, Missing, Bad };
  // Names inside the folder.
  const std::string& mainName() const { return mainName_; }
  std::string backupName() const { return mainName_ + ".bak"; }
  std::string tempName() const { return mainName_ + ".tmp"; }

  Read readRecord(const std::string& name, nlohmann::json& out, std::string& bytes);
  bool moveAside(const std::string& name);
  bool writeSynced(const std::string& name, std::string_view bytes);
  bool refreshBackup(const std::string& mainBytes);
  bool fail(int err);
  FlushResult failed(int err);

  std::shared_ptr<SaveFolder> folder_;
  std::string mainName_;
  nlohmann::json record_ = nlohmann::json::object();
  Source loadedFrom_ = Source::Empty;
  bool lost_ = false;
  std::vector<std::string> setAside_;
  // A damaged backup that could not be set aside yet: it is not written over.
  bool backupBlocked_ = false;
  int lastError_ = 0;
};
