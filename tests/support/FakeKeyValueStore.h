#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/store/KeyValueStore.h"

// A store in memory whose writes answer what the test says: written,
// waiting for the user's leave (the status report comes when the test
// sends it), failed, or an exception.
class FakeKeyValueStore : public KeyValueStore {
 public:
  enum class Answer { Written, Pending, Failed, Throw };

  nlohmann::json& data() override { return record; }
  FlushResult flush(int64_t minDiskSpace) override {
    ++flushes;
    lastMinDiskSpace = minDiskSpace;
    switch (answer) {
      case Answer::Written:
        onDisk = record;
        return FlushResult::Written;
      case Answer::Pending:
        return FlushResult::Pending;
      case Answer::Failed:
        return FlushResult::Failed;
      case Answer::Throw:
        throw std::runtime_error("the store refused the write");
    }
    return FlushResult::Failed;
  }
  void setStatusListener(std::function<void(bool)> l) override { listener = std::move(l); }

  // The status report of a waiting write.
  void report(bool written) {
    if (written) onDisk = record;
    if (auto l = listener) l(written);
  }

  nlohmann::json record = nlohmann::json::object();
  nlohmann::json onDisk = nlohmann::json::object();
  Answer answer = Answer::Written;
  std::function<void(bool)> listener;
  int flushes = 0;
  int64_t lastMinDiskSpace = -1;
};

// Installs a factory handing out one fake store for the test's duration.
class FakeStoreScope {
 public:
  FakeStoreScope() : store(std::make_shared<FakeKeyValueStore>()) {
    auto s = store;
    KeyValueStore::setFactory([s](const std::string& name) -> std::shared_ptr<KeyValueStore> {
      opened = name;
      return s;
    });
  }
  ~FakeStoreScope() { KeyValueStore::setFactory({}); }
  std::shared_ptr<FakeKeyValueStore> store;
  static inline std::string opened;
};
