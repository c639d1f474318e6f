#pragma once

#include <functional>
#include <string>

#include "platform/services/NotificationRequest.h"
#include "platform/services/NotificationStatus.h"

// The device's local notification service: one channel, notifications
// scheduled with a delay and withdrawn by number, and the permission to show
// them. A service that cannot be set up is absent: setUp returns false or
// throws, and the caller then leaves it alone.
class NotificationService {
 public:
  using Report = std::function<void(int id)>;

  virtual ~NotificationService() = default;

  // Once a run. showWhileActive false: a notification that falls due while
  // the game is in use is not shown. Reports may arrive later, between frames.
  virtual bool setUp(const std::string& channelId, const std::string& channelName,
                     bool showWhileActive, Report delivered, Report selected) = 0;

  // Replaces a pending or shown notification of the same number.
  virtual void schedule(const NotificationRequest& request) = 0;
  virtual void cancel(int id) = 0;
  virtual void cancelAll() = 0;

  virtual NotificationStatus status() = 0;
  // Puts the permission question to the player (only when not determined).
  virtual void requestPermission() = 0;
  // Registers the game for notifications once permission is granted.
  virtual void registerForNotifications() = 0;
};
