#include "platform/sound/SoundGroup.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>

#include "platform/files/RegularFile.h"

namespace {

// Counts the bytes a voice has mixed, so its position is known. Runs on the
// audio thread; the counter is atomic.
void countBytes(int, void*, int len, void* udata) {
  static_cast<std::atomic<long long>*>(udata)->fetch_add(len);
}

}  // namespace

SoundGroup::SoundGroup(std::string name) : name_(std::move(name)) { AudioDevice::join(this); }

SoundGroup::~SoundGroup() {
  bool awake = AudioDevice::awake();
  for (auto& [name, c] : cues_) {
    if (awake) {
      if (c.channel >= 0) {
        Mix_HaltChannel(c.channel);
        Mix_UnregisterAllEffects(c.channel);
      }
      if (streaming(c)) {
        Mix_HaltMusic();
        AudioDevice::setStreaming(nullptr);
      }
    }
    if (c.partial) Mix_FreeChunk(c.partial);
    if (c.chunk) Mix_FreeChunk(c.chunk);
    if (c.music) Mix_FreeMusic(c.music);
  }
  AudioDevice::leave(this);
}

bool SoundGroup::deviceOpen() { return AudioDevice::awake(); }
bool SoundGroup::deviceFailed() { return AudioDevice::failed(); }
bool SoundGroup::deviceAsleep() { return AudioDevice::asleep(); }
void SoundGroup::checkDevice() { AudioDevice::check(); }
void SoundGroup::forgoDevice() { AudioDevice::forgo(); }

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
  // Asleep, the mixer decodes nothing: the clip waits for its first play.
  if (AudioDevice::asleep()) return registerClipOnDemand(cue, path);
  if (!AudioDevice::awake()) return false;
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
  c.channel = AudioDevice::allocateChannel();
  c.bytesPlayed = std::make_shared<std::atomic<long long>>(0);
  return c;
}

bool SoundGroup::registerClipOnDemand(const std::string& cue, const std::string& path) {
  if (!(AudioDevice::awake() || AudioDevice::asleep()) || cues_.count(cue)) return false;
  std::string error;
  if (!RegularFile::check(path, MAX_CLIP_BYTES, error)) return false;
  addVoice(cue).path = path;
  return true;
}

bool SoundGroup::registerStream(const std::string& cue, const std::string& path) {
  // Asleep, the mixer still has the format the music is read for.
  if (!(AudioDevice::awake() || AudioDevice::asleep()) || cues_.count(cue)) return false;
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
  if (c.failed || c.path.empty() || !AudioDevice::awake()) return false;
  c.chunk = load(c.path);
  c.failed = c.chunk == nullptr;
  return c.chunk != nullptr;
}

bool SoundGroup::decoded(const std::string& cue) const {
  const Cue* c = find(cue);
  return c && c->chunk;
}

bool SoundGroup::streaming(const Cue& c) const {
  return c.music && AudioDevice::awake() && AudioDevice::streaming() == c.music;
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
  if (it == cues_.end()) return;
  Cue& c = it->second;
  c.volume = std::clamp(volume, 0.0, 1.0);
  c.pausedByUs = false;
  c.loops = loops;
  if (AudioDevice::asleep()) {
    // Silent now; the music goes on from here once the device wakes.
    c.heldMs.reset();
    if (outlastsSleep(c)) c.heldMs = std::max(startMs, 0.0);
    return;
  }
  if (AudioDevice::awake()) start(c, startMs, loops);
}

void SoundGroup::start(Cue& c, double startMs, int loops) {
  if (c.music) {
    // One voice: a replay starts the music again. The mixer counts plays,
    // so loops extra plays are loops + 1.
    Mix_HaltMusic();
    AudioDevice::setStreaming(c.music);
    applyVolume(c);
    if (Mix_PlayMusic(c.music, loops < 0 ? -1 : loops + 1) != 0) {
      AudioDevice::setStreaming(nullptr);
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
      static_cast<long long>(std::max(startMs, 0.0) * AudioDevice::frequency() / 1000) *
      AudioDevice::frameBytes();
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

void SoundGroup::deviceSleeps() {
  for (auto& [name, c] : cues_) {
    c.heldMs.reset();
    if (outlastsSleep(c) && isPlaying(name)) c.heldMs = positionMs(name);
  }
}

void SoundGroup::deviceWoke() {
  for (auto& [name, c] : cues_) {
    if (c.heldMs) {
      // The music from where it stood; a clip looping for ever from its start
      // (a start position would hold for its every repeat).
      start(c, c.music ? *c.heldMs : 0, c.loops);
      if (c.pausedByUs) c.music ? Mix_PauseMusic() : Mix_Pause(c.channel);
    }
    c.heldMs.reset();
    applyVolume(c);
  }
}

void SoundGroup::setMute(bool on) {
  mute_ = on;
  AudioDevice::setSilent(this, on);
  if (!AudioDevice::awake()) return;
  for (auto& [name, c] : cues_) applyVolume(c);
}

void SoundGroup::pauseAll() {
  if (AudioDevice::asleep()) {
    for (auto& [name, c] : cues_) c.pausedByUs = c.heldMs.has_value();
    return;
  }
  if (!AudioDevice::awake()) return;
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
  if (AudioDevice::awake()) {
    for (auto& [name, c] : cues_) {
      if (!c.pausedByUs) continue;
      if (c.music) {
        if (streaming(c) && Mix_PlayingMusic()) Mix_ResumeMusic();
      } else if (Mix_Playing(c.channel)) {
        Mix_Resume(c.channel);
      }
    }
  }
  for (auto& [name, c] : cues_) c.pausedByUs = false;
}

bool SoundGroup::isPlaying(const std::string& cue) const {
  const Cue* c = find(cue);
  if (!c) return false;
  if (AudioDevice::asleep()) return c->heldMs.has_value();
  if (!AudioDevice::awake()) return false;
  return c->music ? streaming(*c) && Mix_PlayingMusic() : Mix_Playing(c->channel) != 0;
}

bool SoundGroup::isPaused(const std::string& cue) const {
  const Cue* c = find(cue);
  if (!isPlaying(cue)) return false;
  if (AudioDevice::asleep()) return c->pausedByUs;
  return c->music ? Mix_PausedMusic() != 0 : Mix_Paused(c->channel) != 0;
}

double SoundGroup::positionMs(const std::string& cue) const {
  const Cue* c = find(cue);
  if (!c) return 0;
  if (AudioDevice::asleep()) return c->heldMs.value_or(0);
  if (!AudioDevice::awake()) return 0;
  if (c->music) return streaming(*c) ? std::max(0.0, Mix_GetMusicPosition(c->music) * 1000) : 0;
  if (!c->chunk) return 0;
  long long playLen = c->chunk->alen - c->startByte;
  if (playLen <= 0) return 0;
  long long within = c->bytesPlayed->load() % playLen;
  return double(c->startByte + within) / AudioDevice::frameBytes() * 1000 /
         AudioDevice::frequency();
}

double SoundGroup::durationMs(const std::string& cue) const {
  const Cue* c = find(cue);
  if (!c || !(AudioDevice::awake() || AudioDevice::asleep())) return 0;
  if (c->music) return std::max(0.0, Mix_MusicDuration(c->music) * 1000);
  if (!c->chunk) return 0;
  return double(c->chunk->alen) / AudioDevice::frameBytes() * 1000 / AudioDevice::frequency();
}

int SoundGroup::channelVolume(const std::string& cue) const {
  const Cue* c = find(cue);
  if (!c || !AudioDevice::awake()) return 0;  // asleep, every group is muted
  if (c->music) return streaming(*c) ? Mix_VolumeMusic(-1) : 0;
  return Mix_Volume(c->channel, -1);
}

const short* SoundGroup::samples(const std::string& cue, size_t& count) {
  count = 0;
  auto it = cues_.find(cue);
  if (it == cues_.end() || !AudioDevice::awake() || AudioDevice::sampleBits() != 16) return nullptr;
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
