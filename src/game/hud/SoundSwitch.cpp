/*
 * Flips the player's sound-off flag, passes it to the sound group's mute and saves. With no player
 * the sound counts as on and toggle() changes nothing.
 */
#include "game/hud/SoundSwitch.h"

#include "game/Assets.h"
#include "game/Registry.h"
#include "mavik/core/MvkCore.h"
#include "mavik/save/MvkSave.h"

namespace SoundSwitch {

bool isSoundOn() { return !(Registry::player && Registry::player->isSoundOff); }

bool toggle() {
  auto player = Registry::player;
  if (!player) return isSoundOn();
  player->isSoundOff = !player->isSoundOff;
  Assets::sfxGroup().setMute(player->isSoundOff);
  if (MvkCore::localSave) MvkCore::localSave->saveAll();
  return !player->isSoundOff;
}

}  // namespace SoundSwitch
