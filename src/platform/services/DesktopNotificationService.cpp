#include "platform/services/DesktopNotificationService.h"

#include <gio/gio.h>
#include <libnotify/notify.h>

#include <algorithm>
#include <chrono>
#include <vector>

struct DesktopNotificationService::Shown {
  explicit Shown(NotifyNotification* n) : handle(n) {}
  ~Shown() {
    if (handle) g_object_unref(handle);
  }
  Shown(const Shown&) = delete;
  Shown& operator=(const Shown&) = delete;
  NotifyNotification* handle;
};

namespace {

double steadySeconds() {
  using namespace std::chrono;
  return duration<double>(steady_clock::now().time_since_epoch()).count();
}

// Whether a notification server answers on the bus, within the time given.
// Asking GetServerInformation directly bounds the wait (libnotify's own calls
// wait the bus's default 25 s) and lets the bus start a server it knows.
bool serverAnswers(GDBusConnection* bus, int timeoutMs) {
  GError* error = nullptr;
  GVariant* reply = g_dbus_connection_call_sync(
      bus, "org.freedesktop.Notifications", "/org/freedesktop/Notifications",
      "org.freedesktop.Notifications", "GetServerInformation", nullptr, G_VARIANT_TYPE("(ssss)"),
      G_DBUS_CALL_FLAGS_NONE, timeoutMs, nullptr, &error);
  if (error) g_error_free(error);
  if (!reply) return false;
  g_variant_unref(reply);
  return true;
}

}  // namespace

DesktopNotificationService::DesktopNotificationService(std::string appName, Clock clock)
    : appName_(std::move(appName)), clock_(clock ? std::move(clock) : Clock(steadySeconds)) {}

DesktopNotificationService::~DesktopNotificationService() {
  // Notifications already on the desktop stay there; their handles go.
  shown_.clear();
  pending_.clear();
  if (notifyInitDone_) notify_uninit();
  if (bus_) g_object_unref(static_cast<GDBusConnection*>(bus_));
}

bool DesktopNotificationService::setUp(const std::string&, const std::string&, bool showWhileActive,
                                       Report delivered, Report) {
  showWhileActive_ = showWhileActive;
  delivered_ = std::move(delivered);
  if (ready_) return true;
  GError* error = nullptr;
  GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error);
  if (error) g_error_free(error);
  if (!bus) return false;
  // The bus going away must not end the game (GLib's default for the shared
  // session connection).
  g_dbus_connection_set_exit_on_close(bus, FALSE);
  bus_ = bus;
  if (!serverAnswers(bus, SERVER_TIMEOUT_MS)) return false;
  if (!notify_init(appName_.c_str())) return false;
  notifyInitDone_ = true;
  status_ = NotificationStatus::Authorised;
  ready_ = true;
  return true;
}

void DesktopNotificationService::schedule(const NotificationRequest& request) {
  if (!ready_) return;
  pending_[request.id] = Pending{request, clock_() + std::max(0, request.delaySeconds)};
}

void DesktopNotificationService::cancel(int id) {
  pending_.erase(id);
  close(id);
}

void DesktopNotificationService::cancelAll() {
  pending_.clear();
  while (!shown_.empty()) close(shown_.begin()->first);
}

void DesktopNotificationService::poll(bool foreground) {
  if (!ready_) return;
  // libnotify's reports (a notification closed) wait in GLib's default context.
  while (g_main_context_iteration(nullptr, FALSE)) {
  }
  double now = clock_();
  std::vector<NotificationRequest> due;
  for (auto it = pending_.begin(); it != pending_.end();) {
    if (it->second.due > now) {
      ++it;
      continue;
    }
    due.push_back(std::move(it->second.request));
    it = pending_.erase(it);
  }
  // Due while the game is in use: dropped, as a phone drops it.
  if (foreground && !showWhileActive_) return;
  for (const NotificationRequest& request : due) show(request);
}

void DesktopNotificationService::show(const NotificationRequest& request) {
  auto found = shown_.find(request.id);
  NotifyNotification* n = nullptr;
  std::string icon = themeIcon(request.icon);
  if (found != shown_.end()) {
    // The same number replaces what the desktop shows.
    n = found->second->handle;
    notify_notification_update(n, request.title.c_str(), request.body.c_str(), icon.c_str());
  } else {
    n = notify_notification_new(request.title.c_str(), request.body.c_str(), icon.c_str());
    if (!n) return;
    found = shown_.emplace(request.id, std::make_unique<Shown>(n)).first;
  }
  notify_notification_set_app_name(n, appName_.c_str());
  notify_notification_set_hint(n, "x-ondrix-payload",
                               g_variant_new_string(request.payload.c_str()));
  notify_notification_set_hint(n, "x-ondrix-channel",
                               g_variant_new_string(request.channel.c_str()));
  GError* error = nullptr;
  bool shown = notify_notification_show(n, &error);
  if (error) g_error_free(error);
  if (!shown) {
    shown_.erase(found);
    return;
  }
  if (delivered_) delivered_(request.id);
}

void DesktopNotificationService::close(int id) {
  auto found = shown_.find(id);
  if (found == shown_.end()) return;
  GError* error = nullptr;
  notify_notification_close(found->second->handle, &error);
  if (error) g_error_free(error);
  shown_.erase(found);
}
