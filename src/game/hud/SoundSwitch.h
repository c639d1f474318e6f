#pragma once

// The sound setting the help and pause popups switch: the profile's
// isSoundOff, the sound group's mute, saved at once.
namespace SoundSwitch {

bool isSoundOn();
// Flips the setting; returns whether the sound is now on.
bool toggle();

}  // namespace SoundSwitch
