#pragma once

#include <string>

#include "platform/sound/SoundGroup.h"

// What the game carries besides its art: the sound cues, in one group that
// the music and every effect share, so muting or pausing it acts on all.
class Assets {
 public:
  // The group "SFX", with every cue registered on first use.
  static SoundGroup& sfxGroup();
  // Registers every cue in group: the music streamed as it plays, every
  // other clip decoded when first played.
  static void registerCues(SoundGroup& group);

  // The cue a merge plays for the target's new value (1–10).
  static std::string mergeCue(int value) { return "sndMergeOK_" + std::to_string(value); }

  struct CueClip {
    const char* cue;
    const char* clip;
  };
  static const CueClip CUES[19];
  // The music's cue: streamed from its clip as it plays.
  static constexpr const char* MUSIC_CUE = "sndBGM";

  // The fonts the game's texts use, by family, and the files that carry them.
  struct FontFile {
    const char* family;
    const char* file;  // in the data folder
  };
  static const FontFile FONTS[2];
  // Throws std::runtime_error naming the font file that is missing, not a
  // font or not a regular file: the game does not run in a stranger's font.
  static void requireFonts();
};
