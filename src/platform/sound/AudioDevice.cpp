#include "platform/sound/AudioDevice.h"

#include <SDL.h>
#include <SDL_mixer.h>

#if defined(__linux__) && !defined(__ANDROID__)
#include <dlfcn.h>
#endif

#include <algorithm>
#include <atomic>
#include <vector>

namespace {

struct State {
  bool open = false;
  bool asleep = false;
  bool failed = false;
  bool forgone = false;   // never to be tried
  bool decoders = false;  // the mixer's decoders are loaded
  bool noClock = false;   // the device was closed for mixing far ahead of time
  int frequency = 0, channels = 0;
  Uint16 format = 0;
  int voices = 0;  // channels handed out
  Mix_Music* streaming = nullptr;
  std::vector<AudioDevice::Group*> groups, silent;
};

// Never destroyed: groups held by static objects leave it at exit.
State& state() {
  static State* s = new State;
  return *s;
}

#if defined(__linux__) && !defined(__ANDROID__)
// ALSA reports every step of a failed open on standard error, eight lines
// where a machine simply has no sound card. While the device is being
// opened its reports go nowhere; the program says it in one line itself.
// SDL loads the same library, so the handler set here is the one it meets.
void quietAlsaReports(const char*, int, const char*, int, const char*, ...) {}
void setAlsaReports(bool quiet) {
  static void* alsa = dlopen("libasound.so.2", RTLD_LAZY | RTLD_NOLOAD);
  if (!alsa) alsa = dlopen("libasound.so.2", RTLD_LAZY);
  if (!alsa) return;
  using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
  using SetHandler = int (*)(Handler);
  auto set = reinterpret_cast<SetHandler>(dlsym(alsa, "snd_lib_error_set_handler"));
  if (set) set(quiet ? &quietAlsaReports : nullptr);
}
#else
void setAlsaReports(bool) {}
#endif

// What the audio thread has mixed since the device opened, against real
// time: a device with a clock holds it to a buffer or two ahead, one without
// lets the thread mix as fast as it can.
std::atomic<long long> mixedBytes{0};
double openedAt = 0;  // seconds on the steady clock
double bytesPerSecond = 1;

constexpr Uint32 FIRST_LOOK_MS = 3;

double steadySeconds() {
  static const double frequency = double(SDL_GetPerformanceFrequency());
  return double(SDL_GetPerformanceCounter()) / frequency;
}

// Runs on the audio thread after each buffer is mixed.
void countMixed(void*, Uint8*, int len) { mixedBytes.fetch_add(len, std::memory_order_relaxed); }

bool openMixer() {
  State& s = state();
  setAlsaReports(true);
  bool ok = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
  // Mono: every clip is, and the mixer holds each clip in its own format, so
  // a stereo mixer would keep every sample twice. Waking, the mixer takes
  // the format it had (its clips are decoded for it) and SDL converts.
  bool waking = s.frequency != 0;
  int changes = waking ? 0 : SDL_AUDIO_ALLOW_FREQUENCY_CHANGE | SDL_AUDIO_ALLOW_CHANNELS_CHANGE;
  if (ok && Mix_OpenAudioDevice(waking ? s.frequency : AudioDevice::FREQUENCY,
                                waking ? s.format : AUDIO_S16SYS, waking ? s.channels : 1,
                                AudioDevice::BUFFER_FRAMES, nullptr, changes) != 0) {
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    ok = false;
  }
  setAlsaReports(false);
  if (!ok) return false;
  Mix_QuerySpec(&s.frequency, &s.format, &s.channels);
  if (!s.decoders) Mix_Init(MIX_INIT_OGG);
  s.decoders = true;
  if (s.voices > 0) Mix_AllocateChannels(s.voices);
  bytesPerSecond = double(s.frequency) * s.channels * (SDL_AUDIO_BITSIZE(s.format) / 8);
  mixedBytes.store(0);
  openedAt = steadySeconds();
  Mix_SetPostMix(countMixed, nullptr);
  s.noClock = false;
  s.open = true;
  // A device without a clock shows itself within a few milliseconds: found
  // now, its spinning thread never slows the calls that follow.
  SDL_Delay(FIRST_LOOK_MS);
  return true;
}

void closeMixer() {
  State& s = state();
  if (!s.open) return;
  Mix_CloseAudio();
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
  s.open = false;
  s.streaming = nullptr;
}

bool contains(const std::vector<AudioDevice::Group*>& v, AudioDevice::Group* g) {
  return std::find(v.begin(), v.end(), g) != v.end();
}

// Closes a device found without a clock: the game plays silently.
void settle() {
  State& s = state();
  if (!s.open) return;
  double ahead = mixedBytes.load() / bytesPerSecond - (steadySeconds() - openedAt);
  if (ahead < AudioDevice::NO_CLOCK_LEAD) return;
  closeMixer();
  s.failed = s.noClock = true;
}

// Awake while a group sounds, asleep while every one is silent, closed
// with none.
void review() {
  State& s = state();
  settle();
  bool sounding = std::any_of(s.groups.begin(), s.groups.end(),
                              [&s](AudioDevice::Group* g) { return !contains(s.silent, g); });
  if (s.groups.empty()) {
    closeMixer();
    if (s.decoders) Mix_Quit();
    // A group made later tries afresh.
    State fresh;
    fresh.forgone = s.forgone;
    s = fresh;
  } else if (s.open && !sounding) {
    for (auto* g : s.groups) g->deviceSleeps();
    closeMixer();
    s.asleep = true;
  } else if (!s.open && sounding && !s.failed && !s.forgone) {
    bool waking = s.asleep;
    s.asleep = false;
    if (!openMixer()) {
      s.failed = true;
      return;
    }
    settle();
    if (waking && s.open)
      for (auto* g : s.groups) g->deviceWoke();
  }
}

}  // namespace

void AudioDevice::join(Group* group) {
  state().groups.push_back(group);
  review();
}

void AudioDevice::leave(Group* group) {
  State& s = state();
  std::erase(s.groups, group);
  std::erase(s.silent, group);
  review();
}

void AudioDevice::setSilent(Group* group, bool silent) {
  State& s = state();
  std::erase(s.silent, group);
  if (silent) s.silent.push_back(group);
  review();
}

bool AudioDevice::awake() {
  settle();
  return state().open;
}

bool AudioDevice::asleep() { return state().asleep; }
bool AudioDevice::failed() {
  settle();
  return state().failed;
}
bool AudioDevice::hadNoClock() {
  settle();
  return state().noClock;
}

void AudioDevice::check() { settle(); }
void AudioDevice::forgo() { state().forgone = true; }

int AudioDevice::groups() { return static_cast<int>(state().groups.size()); }

int AudioDevice::frequency() { return state().frequency; }
int AudioDevice::sampleBits() { return SDL_AUDIO_BITSIZE(state().format); }
int AudioDevice::frameBytes() { return sampleBits() / 8 * state().channels; }

int AudioDevice::allocateChannel() {
  State& s = state();
  int channel = s.voices++;
  if (s.open) Mix_AllocateChannels(s.voices);
  return channel;
}

Mix_Music* AudioDevice::streaming() { return state().streaming; }
void AudioDevice::setStreaming(Mix_Music* music) { state().streaming = music; }
