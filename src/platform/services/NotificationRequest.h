#pragma once

#include <string>

// One local notification as the game hands it to the service.
struct NotificationRequest {
  int id = 0;  // the number that replaces or cancels it
  std::string title, body;
  std::string icon;     // an icon resource of the application
  std::string payload;  // JSON text handed back when the player selects it
  std::string channel;
  int delaySeconds = 0;  // from the moment it is scheduled
  bool vibrate = false;
};
