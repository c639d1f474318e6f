#pragma once

#include <atomic>
#include <map>
#include <memory>
#include <string>
#include <vector>

struct Mix_Chunk;

// A named group of sounds on the device's mixer. Each cue has one voice of
// its own: playing a cue again restarts it, different cues overlap. Without
// an audio device every call is harmless and the game is silent.
class SoundGroup {
 public:
  explicit SoundGroup(std::string name);
  ~SoundGroup();
  SoundGroup(const SoundGroup&) = delete;
  SoundGroup& operator=(const SoundGroup&) = delete;

  const std::string& name() const { return name_; }
  // Whether an audio device is open; false on a machine without sound.
  static bool deviceOpen();

  // A clip's file is a regular file of at most MAX_CLIP_BYTES, and it
  // decodes to at most MAX_DECODED_BYTES (some six minutes of stereo).
  static constexpr size_t MAX_CLIP_BYTES = 4u << 20;
  static constexpr size_t MAX_DECODED_BYTES = 64u << 20;
  // Loads a clip (WAV or OGG Vorbis) under a cue name; false when it cannot
  // be read (missing, not a regular file, too large, not a clip).
  bool registerClip(const std::string& cue, const std::string& path);
  bool hasCue(const std::string& cue) const { return cues_.count(cue) != 0; }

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
  // The clip's samples as the mixer holds them (16-bit, device channels interleaved).
  const short* samples(const std::string& cue, size_t& count) const;

 private:
  struct Cue {
    int channel = -1;
    Mix_Chunk* chunk = nullptr;    // the whole clip
    Mix_Chunk* partial = nullptr;  // from a start position, sharing the clip's samples
    double volume = 1;
    bool pausedByUs = false;
    std::shared_ptr<std::atomic<long long>> bytesPlayed;
    long long startByte = 0;
  };
  const Cue* find(const std::string& cue) const;
  void applyVolume(const Cue& c) const;

  std::string name_;
  std::map<std::string, Cue> cues_;
  bool mute_ = false;
};
