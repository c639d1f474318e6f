#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

// The local persistent key-value store: one named record per store, read
// when it is opened and written to disk on request. The record is a map
// from entry name to entry, an entry a map from key to value (boolean,
// 32-bit integer, 64-bit float, text, list, null, or a map one level down).
class SaveFolder;

class KeyValueStore {
 public:
  enum class FlushResult {
    Written,  // the record is on disk
    Pending,  // the write waits for the user's leave; the status listener will say
    Failed,   // nothing changed on disk; a later flush may succeed
  };
  using Factory = std::function<std::shared_ptr<KeyValueStore>(const std::string& name)>;

  virtual ~KeyValueStore() = default;

  // The root record, always a JSON object.
  virtual nlohmann::json& data() = 0;
  // Writes the record, with at least minDiskSpace bytes free for it.
  virtual FlushResult flush(int64_t minDiskSpace = 0) = 0;
  // Where the report of a Pending write goes (true: written); empty to stop.
  virtual void setStatusListener(std::function<void(bool written)> listener) = 0;
  // Why the last flush failed, as an errno; 0 after a good one.
  virtual int lastError() const { return 0; }
  // The record on disk was damaged, and its backup too (or there was
  // none): the store opened empty, the damaged files kept aside.
  virtual bool lostRecord() const { return false; }

  // The store of that name, created if it does not exist; null when it can
  // not be had (an invalid name, no save folder).
  static std::shared_ptr<KeyValueStore> open(const std::string& name);
  // Replaces the file store (tests: a stand-in); an empty factory restores it.
  static void setFactory(Factory factory);

  // The save folder: the one set here (the program's --save-dir), else
  // $ONDRIX_SAVE_DIR, else SDL's preference folder for Ondrix. An empty
  // text goes back to that choice.
  static void setFolder(std::string dir);
  static std::string folder();
  // The save folder the program checked and locked at start: stores of the
  // folder it names are made through it (null: each store opens its own).
  static void useFolder(std::shared_ptr<SaveFolder> folder);

  // Store names become file names: letters, digits, "_" and "-", 1 to 64 of them.
  static bool isValidName(std::string_view name);
};
