#pragma once

// The device's permission to show the game's notifications.
enum class NotificationStatus { Authorised, NotDetermined, Denied };
