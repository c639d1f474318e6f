#pragma once

#include <cstdint>

typedef struct _Mix_Music Mix_Music;

// The mixer's one audio device, shared by the sound groups: opened when the
// first group is made, closed with the last. While every group is muted it
// sleeps: closed, so that nothing is mixed and no audio thread wakes; the
// first group to sound again wakes it, in the format it had. A device that
// mixes far ahead of real time has no clock of its own (ALSA's "null"): its
// thread would spin, so it is closed when next looked at (every call of a
// group, and check()) and the game plays silently.
class AudioDevice {
 public:
  // A group, told before the device sleeps (to keep what goes on after it)
  // and once it is awake again.
  class Group {
   public:
    virtual void deviceSleeps() = 0;
    virtual void deviceWoke() = 0;

   protected:
    ~Group() = default;
  };

  static constexpr int FREQUENCY = 44100;
  // Frames of the mixer's buffer: its thread wakes 21.5 times a second.
  static constexpr int BUFFER_FRAMES = 2048;
  // Mixing this far ahead of real time, a device keeps no time of its own.
  static constexpr double NO_CLOCK_LEAD = 0.5;  // seconds

  static void join(Group* group);   // opens the device, or wakes it
  static void leave(Group* group);  // the last to leave closes it
  // The device sleeps while every group is silent.
  static void setSilent(Group* group, bool silent);

  // Open and mixing: the mixer may be called.
  static bool awake();
  // Closed while every group is silent, to open again when one sounds.
  static bool asleep();
  // Tried, and there is no sound to be had (none, or one without a clock).
  static bool failed();
  static bool hadNoClock();
  // Closes a device found without a clock; the windowed loop calls it.
  static void check();
  // None is ever opened from now on.
  static void forgo();
  static int groups();  // how many have joined

  // The mixer's format, kept while the device sleeps.
  static int frequency();
  static int frameBytes();
  static int sampleBits();
  // A mixer channel of its own for a new voice.
  static int allocateChannel();
  // The one music the mixer streams now, if any.
  static Mix_Music* streaming();
  static void setStreaming(Mix_Music* music);
};
