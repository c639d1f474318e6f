#include "game/meta/LocalNotifications.h"

#include <SDL.h>

#include <cmath>
#include <nlohmann/json.hpp>

#include "game/Locale.h"
#include "game/Registry.h"
#include "game/hud/DailyRewardPopup.h"
#include "mavik/utils/MvkU.h"

namespace {

// A failing service is an absent feature: its errors stop here.
template <class Fn>
void quietly(Fn&& fn) {
  try {
    fn();
  } catch (...) {
  }
}

}  // namespace

void LocalNotifications::useService(std::shared_ptr<NotificationService> service) {
  service_ = std::move(service);
  available_ = false;
}

void LocalNotifications::init() {
  // The screen stays awake while the game runs; the desktop lets a program
  // run on in the background anyway.
  SDL_DisableScreenSaver();
  available_ = false;
  if (!service_) return;
  try {
    // Both reports are ignored: nothing in the game depends on them.
    available_ = service_->setUp(
        CHANNEL, CHANNEL, false, [](int) {}, [](int) {});
  } catch (...) {
    available_ = false;
  }
}

void LocalNotifications::cancelAllNotifications() {
  if (!available_) return;
  quietly([] {
    service_->cancelAll();
    service_->cancel(ID_GIFT);
    service_->cancel(ID_48);
  });
}

void LocalNotifications::addAllNotifications() {
  int lang = Locale::lang;
  addNotification(Locale::NOTIF_48_TITLE[lang], Locale::NOTIF_48_CONTENT[lang], DELAY_48, ID_48);
  double remaining = DailyRewardPopup::getRemainingSeconds();
  if (remaining > 0)
    addNotification(Locale::NOTIF_GIFT_TITLE[lang], Locale::NOTIF_GIFT_CONTENT[lang],
                    MvkU::truncToInt(remaining), ID_GIFT);
}

void LocalNotifications::addNotification(const std::string& title, const std::string& body,
                                         int delay, int id) {
  if (!available_) return;
  NotificationRequest request;
  request.id = id;
  request.title = title;
  request.body = body;
  request.icon = ICON;
  request.payload = payload(id);
  request.channel = CHANNEL;
  request.delaySeconds = delay;
  request.vibrate = true;
  quietly([&] { service_->schedule(request); });
}

NotificationStatus LocalNotifications::getAuthorisationStatus() {
  // No service, or one that failed its set-up: nothing can be shown, and
  // the player is never asked.
  NotificationStatus status = NotificationStatus::Denied;
  if (available_) quietly([&] { status = service_->status(); });
  return status;
}

void LocalNotifications::requestAuthorisation() {
  switch (getAuthorisationStatus()) {
    case NotificationStatus::Authorised:
      quietly([] { service_->registerForNotifications(); });
      break;
    case NotificationStatus::NotDetermined:
      quietly([] { service_->requestPermission(); });
      break;
    case NotificationStatus::Denied:
      break;
  }
}

std::string LocalNotifications::payload(int id) {
  return nlohmann::json{{"id", id}, {"type", "payload"}}.dump();
}

void LocalNotifications::resetForTests() {
  service_.reset();
  available_ = false;
}
