#include "platform/sound/SoundGroup.h"

#include <SDL.h>
#include <SDL_mixer.h>

#if defined(__linux__) && !defined(__ANDROID__)
#include <dlfcn.h>
#endif

#include <algorithm>

#include "platform/files/RegularFile.h"

namespace {

struct Device {
  bool open = false;
  bool failed = false;   // tried, and there is no sound to be had
  bool forgone = false;  // never to be tried
  int frequency = 0, channels = 0;
  Uint16 format = 0;
  int nextChannel = 0;
  int groups = 0;
  Mix_Music* playing = nullptr;  // the music the mixer streams now
};

Device& device() {
  static Device d;
  return d;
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

// Opens the mixer on first use; a machine without sound stays silent.
bool openDevice() {
  Device& d = device();
  if (d.open) return true;
  if (d.forgone || d.failed) return false;
  setAlsaReports(true);
  bool ok = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
  // Mono: every clip is, and the mixer holds each clip in its own format, so
  // a stereo mixer would keep every sample twice.
  if (ok && Mix_OpenAudio(44100, AUDIO_S16SYS, 1, 1024) != 0) {
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    ok = false;
  }
  setAlsaReports(false);
  if (!ok) {
    d.failed = true;
    return false;
  }
  Mix_QuerySpec(&d.frequency, &d.format, &d.channels);
  Mix_Init(MIX_INIT_OGG);
  d.open = true;
  return true;
}

void closeDevice() {
  Device& d = device();
  if (!d.open) return;
  Mix_HaltChannel(-1);
  Mix_HaltMusic();
  Mix_CloseAudio();
  Mix_Quit();
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
  bool forgone = d.forgone;
  d = Device{};
  d.forgone = forgone;
}

// Counts the bytes a voice has mixed, so its position is known. Runs on the
// audio thread; the counter is atomic.
void countBytes(int, void*, int len, void* udata) {
  static_cast<std::atomic<long long>*>(udata)->fetch_add(len);
}

int frameBytes() {
  const Device& d = device();
  return (SDL_AUDIO_BITSIZE(d.format) / 8) * d.channels;
}

}  // namespace

SoundGroup::SoundGroup(std::string name) : name_(std::move(name)) {
  if (openDevice()) ++device().groups;
}

SoundGroup::~SoundGroup() {
  for (auto& [name, c] : cues_) {
    if (device().open) {
      if (c.channel >= 0) {
        Mix_HaltChannel(c.channel);
        Mix_UnregisterAllEffects(c.channel);
      }
      if (c.music && device().playing == c.music) {
        Mix_HaltMusic();
        device().playing = nullptr;
      }
    }
    if (c.partial) Mix_FreeChunk(c.partial);
    if (c.chunk) Mix_FreeChunk(c.chunk);
    if (c.music) Mix_FreeMusic(c.music);
  }
  if (device().open && --device().groups == 0) closeDevice();
}

bool SoundGroup::deviceOpen() { return device().open; }
bool SoundGroup::deviceFailed() { return device().failed; }
void SoundGroup::forgoDevice() { device().forgone = true; }

Mix_Chunk* SoundGroup::load(const std::string& path) {
  // Read here, so that a FIFO or a huge file at the path can not stall the
  // game; the mixer decodes from memory.
  std::string bytes, error;
  if (!RegularFile::read(path, MAX_CLIP_BYTES, bytes, error)) return nullptr;
  SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
  // Closed here: the mixer does not on every failure.
  Mix_Chunk* chunk = rw ? Mix_LoadWAV_RW(rw, 0) : nullptr;
  if (rw) SDL_RWclose(rw);
  if (chunk && chunk->alen > MAX_DECODED_BYTES) {  // a small file can still decode to hours
    Mix_FreeChunk(chunk);
    return nullptr;
  }
  return chunk;
}

bool SoundGroup::registerClip(const std::string& cue, const std::string& path) {
  if (!device().open) return false;
  Mix_Chunk* chunk = load(path);
  if (!chunk) return false;
  auto it = cues_.find(cue);
  if (it != cues_.end()) {
    Cue& c = it->second;
    if (c.channel >= 0) Mix_HaltChannel(c.channel);
    if (c.partial) Mix_FreeChunk(c.partial);
    if (c.chunk) Mix_FreeChunk(c.chunk);
    c.partial = nullptr;
    c.chunk = chunk;
    c.path.clear();
    c.failed = false;
    return true;
  }
  addVoice(cue).chunk = chunk;
  return true;
}

SoundGroup::Cue& SoundGroup::addVoice(const std::string& cue) {
  Cue& c = cues_[cue];
  c.channel = device().nextChannel++;
  Mix_AllocateChannels(device().nextChannel);
  c.bytesPlayed = std::make_shared<std::atomic<long long>>(0);
  return c;
}

bool SoundGroup::registerClipOnDemand(const std::string& cue, const std::string& path) {
  if (!device().open || cues_.count(cue)) return false;
  std::string error;
  if (!RegularFile::check(path, MAX_CLIP_BYTES, error)) return false;
  addVoice(cue).path = path;
  return true;
}

bool SoundGroup::registerStream(const std::string& cue, const std::string& path) {
  if (!device().open || cues_.count(cue)) return false;
  std::string bytes, error;
  if (!RegularFile::read(path, MAX_CLIP_BYTES, bytes, error)) return false;
  // The mixer reads the file's bytes as it plays: they stay where the cue keeps them.
  Cue& c = cues_[cue];
  c.bytes = std::move(bytes);
  SDL_RWops* rw = SDL_RWFromConstMem(c.bytes.data(), static_cast<int>(c.bytes.size()));
  c.music = rw ? Mix_LoadMUS_RW(rw, 1) : nullptr;
  if (!c.music) {
    cues_.erase(cue);
    return false;
  }
  return true;
}

bool SoundGroup::decode(Cue& c) {
  if (c.chunk) return true;
  if (c.failed || c.path.empty()) return false;
  c.chunk = load(c.path);
  c.failed = c.chunk == nullptr;
  return c.chunk != nullptr;
}

bool SoundGroup::decoded(const std::string& cue) const {
  const Cue* c = find(cue);
  return c && c->chunk;
}

bool SoundGroup::streaming(const Cue& c) const {
  return c.music && device().open && device().playing == c.music;
}

const SoundGroup::Cue* SoundGroup::find(const std::string& cue) const {
  auto it = cues_.find(cue);
  return it == cues_.end() ? nullptr : &it->second;
}

void SoundGroup::applyVolume(const Cue& c) const {
  int v = mute_ ? 0 : static_cast<int>(std::lround(c.volume * MIX_MAX_VOLUME));
  if (c.music) {
    if (streaming(c)) Mix_VolumeMusic(v);
  } else {
    Mix_Volume(c.channel, v);
  }
}

void SoundGroup::play(const std::string& name, double volume, double startMs, int loops) {
  auto it = cues_.find(name);
  if (it == cues_.end() || !device().open) return;
  Cue& c = it->second;
  c.volume = std::clamp(volume, 0.0, 1.0);
  c.pausedByUs = false;
  if (c.music) {
    // One voice: a replay starts the music again. The mixer counts plays,
    // so loops extra plays are loops + 1.
    Mix_HaltMusic();
    device().playing = c.music;
    applyVolume(c);
    if (Mix_PlayMusic(c.music, loops < 0 ? -1 : loops + 1) != 0) {
      device().playing = nullptr;
      return;
    }
    if (startMs > 0 && Mix_SetMusicPosition(startMs / 1000) != 0) Mix_HaltMusic();
    return;
  }
  Mix_HaltChannel(c.channel);  // one voice a cue: a replay restarts it
  Mix_UnregisterAllEffects(c.channel);
  if (c.partial) {
    Mix_FreeChunk(c.partial);
    c.partial = nullptr;
  }
  if (!decode(c)) return;
  long long offset =
      static_cast<long long>(std::max(startMs, 0.0) * device().frequency / 1000) * frameBytes();
  Mix_Chunk* chunk = c.chunk;
  if (offset > 0) {
    if (offset >= static_cast<long long>(c.chunk->alen)) return;  // starts past the end: silence
    // A view of the clip from the start position; each repeat starts there too.
    c.partial =
        Mix_QuickLoad_RAW(c.chunk->abuf + offset, c.chunk->alen - static_cast<Uint32>(offset));
    chunk = c.partial;
  }
  c.startByte = offset;
  c.bytesPlayed->store(0);
  applyVolume(c);
  Mix_RegisterEffect(c.channel, countBytes, nullptr, c.bytesPlayed.get());
  Mix_PlayChannel(c.channel, chunk, loops < 0 ? -1 : loops);
}

void SoundGroup::setMute(bool on) {
  mute_ = on;
  if (!device().open) return;
  for (auto& [name, c] : cues_) applyVolume(c);
}

void SoundGroup::pauseAll() {
  if (!device().open) return;
  for (auto& [name, c] : cues_) {
    if (c.music) {
      if (streaming(c) && Mix_PlayingMusic() && !Mix_PausedMusic()) {
        Mix_PauseMusic();
        c.pausedByUs = true;
      }
    } else if (Mix_Playing(c.channel) && !Mix_Paused(c.channel)) {
      Mix_Pause(c.channel);
      c.pausedByUs = true;
    }
  }
}

void SoundGroup::resumeAll() {
  if (!device().open) return;
  for (auto& [name, c] : cues_) {
    if (c.pausedByUs) {
      if (c.music) {
        if (streaming(c) && Mix_PlayingMusic()) Mix_ResumeMusic();
      } else if (Mix_Playing(c.channel)) {
        Mix_Resume(c.channel);
      }
    }
    c.pausedByUs = false;
  }
}

bool SoundGroup::isPlaying(const std::string& cue) const {
  const Cue* c = find(cue);
  if (!c || !device().open) return false;
  return c->music ? streaming(*c) && Mix_PlayingMusic() : Mix_Playing(c->channel) != 0;
}

bool SoundGroup::isPaused(const std::string& cue) const {
  const Cue* c = find(cue);
  if (!isPlaying(cue)) return false;
  return c->music ? Mix_PausedMusic() != 0 : Mix_Paused(c->channel) != 0;
}

double SoundGroup::positionMs(const std::string& cue) const {
  const Cue* c = find(cue);
  if (!c || !device().open) return 0;
  if (c->music) return streaming(*c) ? std::max(0.0, Mix_GetMusicPosition(c->music) * 1000) : 0;
  if (!c->chunk) return 0;
  long long playLen = c->chunk->alen - c->startByte;
  if (playLen <= 0) return 0;
  long long within = c->bytesPlayed->load() % playLen;
  return double(c->startByte + within) / frameBytes() * 1000 / device().frequency;
}

double SoundGroup::durationMs(const std::string& cue) const {
  const Cue* c = find(cue);
  if (!c || !device().open) return 0;
  if (c->music) return std::max(0.0, Mix_MusicDuration(c->music) * 1000);
  if (!c->chunk) return 0;
  return double(c->chunk->alen) / frameBytes() * 1000 / device().frequency;
}

int SoundGroup::channelVolume(const std::string& cue) const {
  const Cue* c = find(cue);
  if (!c || !device().open) return 0;
  if (c->music) return streaming(*c) ? Mix_VolumeMusic(-1) : 0;
  return Mix_Volume(c->channel, -1);
}

const short* SoundGroup::samples(const std::string& cue, size_t& count) {
  count = 0;
  auto it = cues_.find(cue);
  if (it == cues_.end() || !device().open || SDL_AUDIO_BITSIZE(device().format) != 16)
    return nullptr;
  Cue& c = it->second;
  // A streamed clip decoded whole, for the one asking.
  if (c.music && !c.chunk) {
    SDL_RWops* rw = SDL_RWFromConstMem(c.bytes.data(), static_cast<int>(c.bytes.size()));
    c.chunk = rw ? Mix_LoadWAV_RW(rw, 1) : nullptr;
  }
  if (!decode(c) && !c.chunk) return nullptr;
  count = c.chunk->alen / 2;
  return reinterpret_cast<const short*>(c.chunk->abuf);
}
