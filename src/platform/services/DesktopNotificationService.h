#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>

#include "platform/services/NotificationService.h"

// Local notifications on a Linux desktop: the freedesktop notification
// server on the session bus, through libnotify. With no bus or no server
// answering, the permission reads denied and nothing is ever shown. The
// desktop keeps no schedule for a program, so pending notifications wait
// here and poll() shows each when it falls due, if the program still runs.
class DesktopNotificationService : public NotificationService {
 public:
  using Clock = std::function<double()>;  // seconds, monotonic

  static constexpr int SERVER_TIMEOUT_MS = 2000;  // the server's answer at set-up

  explicit DesktopNotificationService(std::string appName = "Ondrix", Clock clock = {});
  ~DesktopNotificationService() override;
  DesktopNotificationService(const DesktopNotificationService&) = delete;
  DesktopNotificationService& operator=(const DesktopNotificationService&) = delete;

  bool setUp(const std::string& channelId, const std::string& channelName, bool showWhileActive,
             Report delivered, Report selected) override;
  void schedule(const NotificationRequest& request) override;
  void cancel(int id) override;
  void cancelAll() override;
  NotificationStatus status() override { return status_; }
  // A desktop asks nobody: the server answering is the permission.
  void requestPermission() override {}
  void registerForNotifications() override {}

  // Shows what has fallen due; foreground tells whether the game is in use.
  // Called on every turn of the program's loop, in the background too.
  void poll(bool foreground);

  // The name in the shared icon theme of an application's icon resource:
  // the program's own prefix keeps it apart from every other program's.
  static std::string themeIcon(const std::string& resource) { return ICON_PREFIX + resource; }
  static constexpr const char* ICON_PREFIX = "ondrix-";

  int pendingCount() const { return static_cast<int>(pending_.size()); }
  int shownCount() const { return static_cast<int>(shown_.size()); }

 private:
  struct Pending {
    NotificationRequest request;
    double due;
  };
  struct Shown;  // a notification on the desktop, held by libnotify's handle

  void show(const NotificationRequest& request);
  void close(int id);

  std::string appName_;
  Clock clock_;
  NotificationStatus status_ = NotificationStatus::Denied;
  bool ready_ = false, showWhileActive_ = false, notifyInitDone_ = false;
  Report delivered_;
  void* bus_ = nullptr;  // the session bus connection (GDBusConnection), one reference
  std::map<int, Pending> pending_;
  std::map<int, std::unique_ptr<Shown>> shown_;
};
