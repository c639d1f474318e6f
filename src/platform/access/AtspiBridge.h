#pragma once

#include <functional>
#include <memory>
#include <string>
#include <unordered_map>

#include "platform/access/AccessItem.h"

struct _GDBusConnection;
struct _GDBusMessage;
struct _GVariant;

// The game on the desktop's accessibility bus (AT-SPI, through GDBus): an
// application whose objects are the source's snapshot. A screen reader's
// requests wait, as GDBus's own thread receives them, until pump() answers
// them on the game's thread; their coming wakes the loop (an SDL event), so
// nothing polls. Each refresh() tells the screen reader what changed since
// the last one (objects come and go, names, states, the focus).
class AtspiBridge {
 public:
  // Null where no accessibility bus runs: then nothing was started, no
  // connection, no thread.
  static std::unique_ptr<AtspiBridge> connect(const std::string& appName, AccessSource& source);
  ~AtspiBridge();
  AtspiBridge(const AtspiBridge&) = delete;
  AtspiBridge& operator=(const AtspiBridge&) = delete;

  // Answers the requests that came since the last call.
  void pump();
  // Takes a new snapshot and tells what changed.
  void refresh();
  // Something a screen reader says, politely (after what it says now); told
  // at the next refresh, after the changes it speaks of.
  void announce(const std::string& text);

  // Where a rectangle of the snapshot's pixels is, in the window's points
  // or (screen) the screen's; as it is without one.
  std::function<Rect(const Rect&, bool screen)> place;

  struct Queue;

 private:
  AtspiBridge(_GDBusConnection* bus, const std::string& appName, AccessSource& source);
  bool embed();
  void handle(_GDBusMessage* call);
  _GVariant* answer(int index, const std::string& iface, const std::string& member, _GVariant* args,
                    std::string& error);
  _GVariant* property(int index, const std::string& iface, const std::string& name);
  _GVariant* properties(int index, const std::string& iface);
  _GVariant* ref(int index) const;  // -1: the application, -2: none
  std::string path(int index) const;
  int indexOfPath(const std::string& path) const;  // -1 the application, -2 unknown
  std::vector<int> children(int index) const;
  Rect screenRect(const AccessItem& item, unsigned coordType, int index) const;
  void emit(int index, const char* iface, const char* member, const std::string& detail, int d1,
            int d2, _GVariant* data);
  void take(AccessSnapshot next);
  void activate(int index, bool on);  // the window event of a frame

  _GDBusConnection* bus_;
  std::string appName_, unique_;
  AccessSource& source_;
  std::shared_ptr<Queue> queue_;
  unsigned filter_ = 0;
  std::string desktopName_, desktopPath_;  // the registry's desktop, our parent
  int appId_ = 0;
  AccessSnapshot items_;
  std::unordered_map<std::string, int> indexOfKey_;
  std::unordered_map<std::string, unsigned long> idOfKey_;
  std::unordered_map<unsigned long, std::string> keyOfId_;
  unsigned long nextId_ = 1;
  std::string announcement_;
};
