#pragma once

#include <string_view>

// Configuration values of the build.
namespace BuildConfig {

// Who made the music, as the help text credits it.
inline constexpr std::string_view MUSIC_CREDIT = "Studio Ondrix";

}  // namespace BuildConfig
