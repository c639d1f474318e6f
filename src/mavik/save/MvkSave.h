#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "mavik/save/MvkSaveProfile.h"

class KeyValueStore;

// Keeps one profile across runs in a named local store: its fields are
// loaded with registerItem, and saveAll writes them all at once.
class MvkSave {
 public:
  MvkSave() = default;
  ~MvkSave();
  MvkSave(const MvkSave&) = delete;
  MvkSave& operator=(const MvkSave&) = delete;

  // The name the store was bound under; empty while unbound.
  std::string name;
  // The store's root record (entry name → entry); null while unbound.
  MvkValue* data() const;

  bool bind(const std::string& storeName);
  // The store's profile (a second call replaces the first); its entry is
  // created empty when the record has none.
  void registerProfile(std::shared_ptr<MvkSaveProfile> profile);
  // Loads one field from the entry (or entry[containerName]) when it holds a
  // value that is not null; otherwise sets the field to value, when given
  // and not null, and records the field there.
  void registerItem(const std::string& varName, const std::string& containerName = "",
                    const MvkValue& value = nullptr);
  // Replaces the whole entry with every field of the profile, then flushes.
  bool saveAll();
  // Writes the record; true when it is on disk. OnComplete hears the same
  // (and once more when a waiting write is reported on).
  bool flush(int64_t MinFileSize = 0, std::function<void(bool)> OnComplete = {});
  // Forgets the store, the name, the record and the callback; keeps the profile.
  void destroy();
  std::shared_ptr<MvkSaveProfile> getProfile() const { return profile_; }

  // Told when a write fails after a good one (or as the first of the run),
  // with the store's errno: a failure is said once, not at every save that
  // fails again. The profile in memory keeps its values, and every later
  // saveAll tries again.
  std::function<void(int error)> onWriteFailed;
  // Whether the latest write failed: the progress since the last good one
  // is not on disk.
  bool lastWriteFailed() const { return failing_; }
  // The bound store found its record damaged beyond its backup: the
  // profile starts from its defaults (the damaged copies are kept aside).
  bool lostRecord() const;

 private:
  static constexpr int SUCCESS = 0;
  static constexpr int PENDING = 1;
  static constexpr int ERROR = 2;

  void finish(int result);
  void noteOutcome(int result);  // remembers a failure, and tells the first of a run of them
  void onStatus(bool written);
  MvkValue* entry();  // the profile's entry, an object; null while unbound or without profile

  std::shared_ptr<KeyValueStore> store_;
  std::shared_ptr<MvkSaveProfile> profile_;
  // The entry the profile was registered under: a stored "name" read back
  // later can not move the profile to another entry.
  std::string entryName_;
  std::function<void(bool)> onComplete_;
  bool failing_ = false;
};
