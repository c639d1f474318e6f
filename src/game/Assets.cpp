/*
 * Fills one sound group with the game's cues and requires the fonts its texts use. The tables CUES
 * and FONTS drive the two jobs: each row pairs the name the game asks for with the clip or file
 * behind it. The group is built on the first request, and later calls hand out the same one.
 */
#include "game/Assets.h"

#include <memory>
#include <string>

#include "platform/DataDir.h"
#include "platform/text/FontLibrary.h"

// The ten merge cues must keep the names mergeCue builds: value 7 gives "sndMergeOK_7", which
// plays the clip DM_CGS_32_30.
const Assets::CueClip Assets::CUES[19] = {
    {"sndBGM", "SndBGM2"},
    {"sndMergeOK_1", "DM_CGS_32"},
    {"sndMergeOK_2", "DM_CGS_32_5"},
    {"sndMergeOK_3", "DM_CGS_32_10"},
    {"sndMergeOK_4", "DM_CGS_32_15"},
    {"sndMergeOK_5", "DM_CGS_32_20"},
    {"sndMergeOK_6", "DM_CGS_32_25"},
    {"sndMergeOK_7", "DM_CGS_32_30"},
    {"sndMergeOK_8", "DM_CGS_32_35"},
    {"sndMergeOK_9", "DM_CGS_32_40"},
    {"sndMergeOK_10", "DM_CGS_32_45"},
    {"sndExplosion", "SndMergeTen2"},
    {"sndShineAllTiles", "SndShineAllTiles0"},
    {"sndJokerShuffle", "SndJokerShuffle1"},
    {"sndJingleWin", "SndJingleWin4"},
    {"sndJingleLose", "SndJingleLose2"},
    {"sndButtonPressed", "SndButtonPressed1"},
    {"sndCoinsLong", "SndCoinsLong"},
    {"sndRefused", "SndRefused"},  // a press the game turns down (the shuffle without coins)
};

const Assets::FontFile Assets::FONTS[2] = {
    {"_Heavitas", "fonts/Heavitas.otf"},
    {"_Station", "fonts/Station.otf"},
};

void Assets::requireFonts() {
  for (const FontFile& f : FONTS) FontLibrary::carried().require(f.family, DataDir::path(f.file));
}

void Assets::registerCues(SoundGroup& group) {
  // A clip that is missing or unreadable leaves its cue silent; the game
  // goes on. Starting decodes nothing.
  for (const CueClip& c : CUES) {
    std::string path = DataDir::path(std::string("sounds/") + c.clip + ".ogg");
    // Compared as strings, since == on two const char* would compare addresses.
    if (std::string(c.cue) == MUSIC_CUE)
      group.registerStream(c.cue, path);
    else
      group.registerClipOnDemand(c.cue, path);
  }
}

SoundGroup& Assets::sfxGroup() {
  static std::unique_ptr<SoundGroup> group;
  if (!group) {
    group = std::make_unique<SoundGroup>("SFX");
    registerCues(*group);
  }
  return *group;
}
