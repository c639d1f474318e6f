/*
 * Moves one profile's fields between memory and its entry in a bound key-value store. A store is
 * bound and a profile registered first; registering an item then pulls the stored value into the
 * field, or records the field when nothing usable is stored. Saving rewrites the entry and
 * flushes. The outcome of a bound store's flush goes through noteOutcome and then finish, at once
 * and, for a waiting write, again from the status listener.
 */
#include "mavik/save/MvkSave.h"

#include <stdexcept>

#include "platform/store/KeyValueStore.h"

MvkSave::~MvkSave() {
  // The listener captures this and the store is shared, so it must not stay set once this object
  // is gone.
  if (store_) store_->setStatusListener({});
}

MvkValue* MvkSave::data() const { return store_ ? &store_->data() : nullptr; }

bool MvkSave::bind(const std::string& storeName) {
  destroy();
  store_ = KeyValueStore::open(storeName);
  if (!store_) {
    destroy();
    return false;
  }
  name = storeName;
  return true;
}

void MvkSave::registerProfile(std::shared_ptr<MvkSaveProfile> profile) {
  profile_ = std::move(profile);
  entryName_ = profile_ ? profile_->name : std::string();
  entry();
}

MvkValue* MvkSave::entry() {
  MvkValue* root = data();
  if (!root || !profile_) return nullptr;
  if (!root->is_object()) *root = MvkValue::object();
  // Indexing inserts null for a missing name, which the next line turns into an empty object.
  MvkValue& e = (*root)[entryName_];
  if (!e.is_object()) e = MvkValue::object();
  return &e;
}

void MvkSave::registerItem(const std::string& varName, const std::string& containerName,
                           const MvkValue& value) {
  if (!profile_) throw std::logic_error("MvkSave::_profile can not be null");

  // Unbound: nothing stored to read or to write; the given default stands.
  MvkValue* target = entry();
  if (target && !containerName.empty()) {
    MvkValue& container = (*target)[containerName];
    if (!container.is_object()) container = MvkValue::object();
    target = &container;
  }
  const MvkValue* stored = nullptr;
  if (target) {
    auto it = target->find(varName);
    if (it != target->end() && !it->is_null()) stored = &*it;
  }

  if (containerName.empty()) {
    const MvkField* field = profile_->findField(varName);
    if (!field) return;  // the profile has no such field
    // A stored value of the wrong kind counts as absent: for a list field holding an object, set
    // returns false and the code below overwrites it.
    if (stored && field->set(*profile_, *stored)) return;
    if (!value.is_null()) field->set(*profile_, value);
    // Records what the field now holds, not value itself, so the entry matches the field even when
    // the default was converted, refused or null.
    if (target) (*target)[varName] = field->get(*profile_);
    return;
  }

  // Inside a container: the member varName of the profile's map field containerName.
  const MvkField* field = profile_->findField(containerName);
  if (!field || !field->map) return;
  MvkMap& map = *field->map(*profile_);
  if (stored) {
    map[varName] = *stored;
    return;
  }
  if (!value.is_null()) map[varName] = value;
  if (target) {
    auto it = map.find(varName);
    (*target)[varName] = it != map.end() ? it->second : MvkValue(nullptr);
  }
}

bool MvkSave::lostRecord() const { return store_ && store_->lostRecord(); }

bool MvkSave::saveAll() {
  if (MvkValue* e = entry()) *e = profile_->toEntry();
  return flush();
}

bool MvkSave::flush(int64_t MinFileSize, std::function<void(bool)> OnComplete) {
  if (!store_) return false;
  onComplete_ = std::move(OnComplete);
  int result = ERROR;
  try {
    switch (store_->flush(MinFileSize)) {
      case KeyValueStore::FlushResult::Written:
        result = SUCCESS;
        break;
      case KeyValueStore::FlushResult::Pending:
        store_->setStatusListener([this](bool written) { onStatus(written); });
        result = PENDING;
        break;
      case KeyValueStore::FlushResult::Failed:
        result = ERROR;
        break;
    }
  } catch (...) {
    result = ERROR;
  }
  // Noted before the callback runs, since that may flush again and change failing_.
  noteOutcome(result);
  finish(result);
  return result == SUCCESS;
}

// The results ERROR, ERROR, SUCCESS, ERROR reach onWriteFailed at the first and the fourth;
// PENDING leaves failing_ as it was.
void MvkSave::noteOutcome(int result) {
  if (result == PENDING) return;
  bool failed = result == ERROR;
  bool first = failed && !failing_;
  failing_ = failed;
  if (first && onWriteFailed) {
    auto tell = onWriteFailed;  // the listener may save again
    tell(store_ ? store_->lastError() : 0);
  }
}

void MvkSave::onStatus(bool written) {
  if (store_) store_->setStatusListener({});
  noteOutcome(written ? SUCCESS : ERROR);
  finish(written ? SUCCESS : ERROR);
}

void MvkSave::finish(int result) {
  // The callback stays set after a call, so a waiting write gives it false now and the real result
  // later from onStatus.
  if (onComplete_) {
    auto callback = onComplete_;  // the callback may flush again
    callback(result == SUCCESS);
  }
}

void MvkSave::destroy() {
  if (store_) store_->setStatusListener({});
  store_.reset();
  name.clear();
  onComplete_ = nullptr;
}
