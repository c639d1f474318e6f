#pragma once

#include <atomic>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/sound/AudioDevice.h"

struct Mix_Chunk;
typedef struct _Mix_Music Mix_Music;

// A named group of sounds on the device's mixer. Each cue has one voice of
// its own: playing a cue again restarts it, different cues overlap. Without
// an audio device every call is harmless and the game is silent.
//
// A clip is decoded whole (registerClip, at once; registerClipOnDemand, when
// first played), or streamed from its file as it plays (registerStream: the
// music, of which one plays at a time).
//
// While every group is muted the device sleeps (AudioDevice): what plays
// for ever (the music) stands where it was and goes on from there when the
// sound comes back; a cue of limited length that sounded meanwhile is over.
class SoundGroup : private AudioDevice::Group {
 public:
  explicit SoundGroup(std::string name);
  ~SoundGroup();
  SoundGroup(const SoundGroup&) = delete;
  SoundGroup& operator=(const SoundGroup&) = delete;

  const std::string& name() const { return name_; }
  // Whether an audio device is open; false on a machine without sound.
  static bool deviceOpen();
  // Whether opening one was tried and failed, or it had no clock (so the
  // game plays silently).
  static bool deviceFailed();
  // Closed while every group is muted: nothing mixes, no audio thread runs.
  static bool deviceAsleep();
  // Closes a device found to have no clock (its thread would spin): the
  // windowed loop calls it at every turn.
  static void checkDevice();
  // No device is ever opened from now on (a headless run: nothing to hear,
  // nothing decoded, no mixing thread).
  static void forgoDevice();

  // A clip's file is a regular file of at most MAX_CLIP_BYTES, and it
  // decodes to at most MAX_DECODED_BYTES (some six minutes of stereo).
  static constexpr size_t MAX_CLIP_BYTES = 4u << 20;
  static constexpr size_t MAX_DECODED_BYTES = 64u << 20;
  // Loads a clip (WAV or OGG Vorbis) under a cue name; false when it cannot
  // be read (missing, not a regular file, too large, not a clip).
  bool registerClip(const std::string& cue, const std::string& path);
  // The same, decoded only when the cue is first played: false when the
  // file can not be a clip (missing, not a regular file, too large); one
  // that does not decode leaves its cue silent then.
  bool registerClipOnDemand(const std::string& cue, const std::string& path);
  // A long clip (the music) read now and decoded as it plays.
  bool registerStream(const std::string& cue, const std::string& path);
  bool hasCue(const std::string& cue) const { return cues_.count(cue) != 0; }
  // Whether the cue's samples are held decoded now.
  bool decoded(const std::string& cue) const;

  // volume 0–1 (clamped), startMs into the clip, loops extra plays (−1 for ever).
  void play(const std::string& cue, double volume = 1, double startMs = 0, int loops = 0);
  bool mute() const { return mute_; }
  void setMute(bool on);
  void pauseAll();   // stops what is playing, remembering where each stood
  void resumeAll();  // goes on from there; what had ended stays ended

  // For tests and tools.
  bool isPlaying(const std::string& cue) const;  // sounding or paused part-way
  bool isPaused(const std::string& cue) const;
  double positionMs(const std::string& cue) const;  // within the current play
  double durationMs(const std::string& cue) const;
  int channelVolume(const std::string& cue) const;  // 0–128 as the mixer has it
  // The clip's samples as the mixer holds them (16-bit, device channels
  // interleaved); a streamed or waiting clip is decoded whole for it.
  const short* samples(const std::string& cue, size_t& count);

 private:
  struct Cue {
    int channel = -1;
    Mix_Chunk* chunk = nullptr;    // the whole clip, once decoded
    Mix_Chunk* partial = nullptr;  // from a start position, sharing the clip's samples
    std::string path;              // decoded from when first played (chunk null)
    bool failed = false;           // it did not decode: silent
    std::string bytes;             // a streamed clip's file, read by the mixer as it plays
    Mix_Music* music = nullptr;
    double volume = 1;
    int loops = 0;                 // as last played
    std::optional<double> heldMs;  // where it goes on once the device wakes
    bool pausedByUs = false;
    std::shared_ptr<std::atomic<long long>> bytesPlayed;
    long long startByte = 0;
  };
  void deviceSleeps() override;
  void deviceWoke() override;
  void start(Cue& c, double startMs, int loops);  // on the mixer
  // Goes on after the device's sleep: held for ever, or the music.
  static bool outlastsSleep(const Cue& c) { return c.music || c.loops < 0; }
  const Cue* find(const std::string& cue) const;
  Cue& addVoice(const std::string& cue);  // a new cue with a channel of its own
  void applyVolume(const Cue& c) const;
  bool decode(Cue& c);
  bool streaming(const Cue& c) const;  // the music the mixer plays now is c's
  static Mix_Chunk* load(const std::string& path);

  std::string name_;
  std::map<std::string, Cue> cues_;
  bool mute_ = false;
};
