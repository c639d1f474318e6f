#include "platform/sound/SoundGroup.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>

#include "platform/files/RegularFile.h"

namespace {

struct Device {
  bool open = false;
  int frequency = 0, channels = 0;
  Uint16 format = 0;
  int nextChannel = 0;
  int groups = 0;
};

Device& device() {
  static Device d;
  return d;
}

// Opens the mixer on first use; a machine without sound stays silent.
bool openDevice() {
  Device& d = device();
  if (d.open) return true;
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
  // Mono: every clip is, and the mixer holds each clip in its own format, so
  // a stereo mixer would keep every sample twice (the music alone 5.6 MB).
  if (Mix_OpenAudio(44100, AUDIO_S16SYS, 1, 1024) != 0) {
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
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
  Mix_CloseAudio();
  Mix_Quit();
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
  d = Device{};
}

// Counts the bytes a voice has mixed, so its position is known. Runs on the
// audio thread; the counter is atomic.
void countBytes(int, void*, int len, void* udata) {
  static_cast<std::atomic<long long>*>(udata)->fetch_add(len);
}

}  // namespace

SoundGroup::SoundGroup(std::string name) : name_(std::move(name)) {
  if (openDevice()) ++device().groups;
}

SoundGroup::~SoundGroup() {
  for (auto& [name, c] : cues_) {
    if (device().open) {
      Mix_HaltChannel(c.channel);
      Mix_UnregisterAllEffects(c.channel);
    }
    if (c.partial) Mix_FreeChunk(c.partial);
    if (c.chunk) Mix_FreeChunk(c.chunk);
  }
  if (device().open && --device().groups == 0) closeDevice();
}

bool SoundGroup::deviceOpen() { return device().open; }

bool SoundGroup::registerClip(const std::string& cue, const std::string& path) {
  if (!device().open) return false;
  // Read here, so that a FIFO or a huge file at the path can not stall the
  // game; the mixer decodes from memory.
  std::string bytes, error;
  if (!RegularFile::read(path, MAX_CLIP_BYTES, bytes, error)) return false;
  SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
  // Closed here: the mixer does not on every failure.
  Mix_Chunk* chunk = rw ? Mix_LoadWAV_RW(rw, 0) : nullptr;
  if (rw) SDL_RWclose(rw);
  if (!chunk) return false;
  if (chunk->alen > MAX_DECODED_BYTES) {  // a small file can still decode to hours
    Mix_FreeChunk(chunk);
    return false;
  }
  auto it = cues_.find(cue);
  if (it != cues_.end()) {
    Mix_HaltChannel(it->second.channel);
    if (it->second.partial) Mix_FreeChunk(it->second.partial);
    Mix_FreeChunk(it->second.chunk);
    it->second.partial = nullptr;
    it->second.chunk = chunk;
    return true;
  }
  Cue c;
  c.channel = device().nextChannel++;
  Mix_AllocateChannels(device().nextChannel);
  c.chunk = chunk;
  c.bytesPlayed = std::make_shared<std::atomic<long long>>(0);
  cues_[cue] = c;
  return true;
}

const SoundGroup::Cue* SoundGroup::find(const std::string& cue) const {
  auto it = cues_.find(cue);
  return it == cues_.end() ? nullptr : &it->second;
}

void SoundGroup::applyVolume(const Cue& c) const {
  Mix_Volume(c.channel, mute_ ? 0 : static_cast<int>(std::lround(c.volume * MIX_MAX_VOLUME)));
}

void SoundGroup::play(const std::string& name, double volume, double startMs, int loops) {
  auto it = cues_.find(name);
  if (it == cues_.end() || !device().open) return;
  Cue& c = it->second;
  Mix_HaltChannel(c.channel);  // one voice a cue: a replay restarts it
  Mix_UnregisterAllEffects(c.channel);
  if (c.partial) {
    Mix_FreeChunk(c.partial);
    c.partial = nullptr;
  }
  c.volume = std::clamp(volume, 0.0, 1.0);
  c.pausedByUs = false;
  Device& d = device();
  int frameBytes = (SDL_AUDIO_BITSIZE(d.format) / 8) * d.channels;
  long long offset =
      static_cast<long long>(std::max(startMs, 0.0) * d.frequency / 1000) * frameBytes;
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
    if (Mix_Playing(c.channel) && !Mix_Paused(c.channel)) {
      Mix_Pause(c.channel);
      c.pausedByUs = true;
    }
  }
}

void SoundGroup::resumeAll() {
  if (!device().open) return;
  for (auto& [name, c] : cues_) {
    if (c.pausedByUs && Mix_Playing(c.channel)) Mix_Resume(c.channel);
    c.pausedByUs = false;
  }
}

bool SoundGroup::isPlaying(const std::string& cue) const {
  const Cue* c = find(cue);
  return c && device().open && Mix_Playing(c->channel);
}

bool SoundGroup::isPaused(const std::string& cue) const {
  const Cue* c = find(cue);
  return c && device().open && Mix_Playing(c->channel) && Mix_Paused(c->channel);
}

double SoundGroup::positionMs(const std::string& cue) const {
  const Cue* c = find(cue);
  if (!c || !device().open) return 0;
  Device& d = device();
  long long playLen = c->chunk->alen - c->startByte;
  if (playLen <= 0) return 0;
  long long within = c->bytesPlayed->load() % playLen;
  int frameBytes = (SDL_AUDIO_BITSIZE(d.format) / 8) * d.channels;
  return double(c->startByte + within) / frameBytes * 1000 / d.frequency;
}

double SoundGroup::durationMs(const std::string& cue) const {
  const Cue* c = find(cue);
  if (!c || !device().open) return 0;
  Device& d = device();
  int frameBytes = (SDL_AUDIO_BITSIZE(d.format) / 8) * d.channels;
  return double(c->chunk->alen) / frameBytes * 1000 / d.frequency;
}

int SoundGroup::channelVolume(const std::string& cue) const {
  const Cue* c = find(cue);
  return c && device().open ? Mix_Volume(c->channel, -1) : 0;
}

const short* SoundGroup::samples(const std::string& cue, size_t& count) const {
  const Cue* c = find(cue);
  count = 0;
  if (!c || !device().open || SDL_AUDIO_BITSIZE(device().format) != 16) return nullptr;
  count = c->chunk->alen / 2;
  return reinterpret_cast<const short*>(c->chunk->abuf);
}
