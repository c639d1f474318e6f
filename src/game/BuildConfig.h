#pragma once

#include <string_view>

// Configuration values of the build.
namespace BuildConfig {

// The game's store pages, shared as text with the picture of a board.
inline constexpr std::string_view STORE_URL_ANDROID =
    "https://play.google.com/store/apps/details?id=com.ondrix.game";
inline constexpr std::string_view STORE_URL_IOS = "https://apps.apple.com/app/ondrix";

// Who made the music, as the help text credits it.
inline constexpr std::string_view MUSIC_CREDIT = "Studio Ondrix";

// The ad network's application and rewarded-unit identifiers, in the
// network's own forms; a desktop build carries none (its ads are simulated).
inline constexpr std::string_view ADS_APP_ID_ANDROID = "";
inline constexpr std::string_view ADS_APP_ID_IOS = "";
inline constexpr std::string_view ADS_REWARDED_ID_ANDROID = "";
inline constexpr std::string_view ADS_REWARDED_ID_IOS = "";

}  // namespace BuildConfig
