#pragma once

#include <string_view>

// Configuration values of the build.
namespace BuildConfig {

// Who made the music, as the help text credits it.
inline constexpr std::string_view MUSIC_CREDIT = "Studio Ondrix";

// The ad network's application and rewarded-unit identifiers, in the
// network's own forms; a desktop build carries none (its ads are simulated).
inline constexpr std::string_view ADS_APP_ID_ANDROID = "";
inline constexpr std::string_view ADS_APP_ID_IOS = "";
inline constexpr std::string_view ADS_REWARDED_ID_ANDROID = "";
inline constexpr std::string_view ADS_REWARDED_ID_IOS = "";

}  // namespace BuildConfig
