#pragma once

#include <memory>
#include <string>

#include "platform/services/NotificationService.h"

// The two notices that invite the player back while the game is away: one
// 48 hours after leaving, one when the next daily gift is due. Scheduled
// each time the game goes to the background and withdrawn each time it
// returns, over the device's notification service. Without a service (or
// when its set-up fails) every call does nothing and the status reads denied.
class LocalNotifications {
 public:
  LocalNotifications() = delete;

  static constexpr int ID_48 = 1;          // NOTIFICATION_48's number
  static constexpr int ID_GIFT = 0;        // NOTIFICATION_GIFT's number
  static constexpr int DELAY_48 = 172800;  // seconds: 48 hours
  static inline const std::string CHANNEL = "DefaultChannel";
  static inline const std::string ICON = "ico_notif";

  // The service init() sets up; none (the default) runs without notifications.
  static void useService(std::shared_ptr<NotificationService> service);
  static const std::shared_ptr<NotificationService>& service() { return service_; }

  // Once, at the very start of the application's set-up.
  static void init();
  static void cancelAllNotifications();
  // The come-back notice, and the gift notice when a gift is still to come.
  static void addAllNotifications();
  // Texts in the language of the moment; delay in whole seconds.
  static void addNotification(const std::string& title, const std::string& body, int delay, int id);
  static NotificationStatus getAuthorisationStatus();
  // Authorised: registers; not determined: asks the player; denied: nothing.
  static void requestAuthorisation();

  // The payload handed with notification id: {"id": id, "type": "payload"}.
  static std::string payload(int id);

  // Back to a fresh start: no service (tests).
  static void resetForTests();

 private:
  static inline std::shared_ptr<NotificationService> service_;
  static inline bool available_ = false;
};
