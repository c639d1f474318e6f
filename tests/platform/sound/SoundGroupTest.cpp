#include <gtest/gtest.h>

#include <SDL.h>
#include <sys/stat.h>

#include <cmath>
#include <thread>

#include "game/Assets.h"
#include "platform/DataDir.h"
#include "platform/sound/AudioDevice.h"
#include "platform/sound/SoundGroup.h"
#include "support/SaveTestDir.h"

namespace {

// The dummy audio driver mixes in real time; these tests wait for it a little.
void pause(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

std::string clip(const std::string& name) { return DataDir::path("sounds/" + name + ".ogg"); }

struct SoundTest : ::testing::Test {
  SoundGroup group{"test"};
  void SetUp() override {
    if (!SoundGroup::deviceOpen()) GTEST_SKIP() << "no audio device, not even the dummy one";
    ASSERT_TRUE(group.registerClip("music", clip("SndBGM2")));
    ASSERT_TRUE(group.registerClip("click", clip("SndButtonPressed1")));
  }
};

// A clip that is a FIFO, a folder, too large or no clip leaves its cue
// silent at once: nothing waits on the pipe.
TEST_F(SoundTest, OnlyARegularFileOfASaneSizeIsAClip) {
  SaveTestDir dir;
  ASSERT_EQ(::mkfifo(dir.file("pipe.ogg").c_str(), 0600), 0);
  SaveTestDir::write(dir.file("noise.ogg"), "not a clip");
  SaveTestDir::write(dir.file("huge.ogg"), std::string(SoundGroup::MAX_CLIP_BYTES + 1, 0));
  for (std::string leaf : {"pipe.ogg", "noise.ogg", "huge.ogg", "", "none.ogg"}) {
    EXPECT_FALSE(group.registerClip("bad", dir.file(leaf))) << leaf;
    group.play("bad");
    EXPECT_FALSE(group.isPlaying("bad")) << leaf;
  }
}

TEST_F(SoundTest, ReplayingACueRestartsIt) {
  group.play("music", 0.3, 0, -1);
  pause(300);
  double before = group.positionMs("music");
  EXPECT_GT(before, 50);
  group.play("music", 0.3, 0, -1);
  EXPECT_LT(group.positionMs("music"), before);  // back at the start, one voice only
  EXPECT_TRUE(group.isPlaying("music"));
}

TEST_F(SoundTest, StartPositionAndVolume) {
  group.play("music", 2.0, 10000, 0);  // volume clamped to 1
  EXPECT_EQ(group.channelVolume("music"), 128);
  EXPECT_GE(group.positionMs("music"), 10000);
  group.play("click", -1);
  EXPECT_EQ(group.channelVolume("click"), 0);
  group.play("click", 1, 1e9);  // starts past the end: nothing plays
  EXPECT_FALSE(group.isPlaying("click"));
}

TEST_F(SoundTest, MuteSilencesPlayingAndLaterSoundsAndRestoresVolumes) {
  group.play("music", 0.3, 0, -1);
  group.setMute(true);
  EXPECT_EQ(group.channelVolume("music"), 0);
  group.play("click", 1);
  EXPECT_EQ(group.channelVolume("click"), 0);
  EXPECT_TRUE(group.isPlaying("music"));  // muting does not stop the music
  group.setMute(false);
  EXPECT_EQ(group.channelVolume("music"), 38);  // 0.3 of full volume
  EXPECT_EQ(group.channelVolume("click"), 128);
}

// With every group muted the device sleeps: closed, so nothing mixes and
// no audio thread runs. The music stands where it was and goes on from
// there; a short cue sounded meanwhile is over.
TEST_F(SoundTest, MutedTheDeviceSleepsAndTheMusicGoesOnWhereItStood) {
  if (AudioDevice::groups() != 1) GTEST_SKIP() << "another group keeps the device awake";
  ASSERT_TRUE(group.registerStream("stream", clip("SndBGM2")));
  group.play("stream", 0.3, 0, -1);
  group.play("click");
  while (group.positionMs("stream") < 100) pause(10);
  group.setMute(true);
  EXPECT_TRUE(SoundGroup::deviceAsleep());
  EXPECT_FALSE(SoundGroup::deviceOpen());
  EXPECT_EQ(SDL_WasInit(SDL_INIT_AUDIO), 0u) << "the audio subsystem and its threads are gone";
  EXPECT_TRUE(group.isPlaying("stream"));
  EXPECT_FALSE(group.isPlaying("click"));
  double at = group.positionMs("stream");
  EXPECT_GE(at, 100);
  pause(100);
  EXPECT_EQ(group.positionMs("stream"), at) << "nothing mixes";
  group.play("click");
  EXPECT_FALSE(group.isPlaying("click")) << "silent, and not heard later";
  // Away and back while asleep: paused, then going on.
  group.pauseAll();
  EXPECT_TRUE(group.isPaused("stream"));
  group.setMute(false);
  EXPECT_TRUE(SoundGroup::deviceOpen());
  EXPECT_FALSE(SoundGroup::deviceAsleep());
  EXPECT_TRUE(group.isPaused("stream")) << "woken, what was paused stays paused";
  double woke = group.positionMs("stream");
  EXPECT_GE(woke, at - 50);
  pause(100);
  EXPECT_EQ(group.positionMs("stream"), woke);
  group.resumeAll();
  EXPECT_FALSE(group.isPaused("stream"));
  EXPECT_GE(group.positionMs("stream"), at - 50) << "from where it stood, not from the start";
  EXPECT_EQ(group.channelVolume("stream"), 38);
  EXPECT_FALSE(group.isPlaying("click"));
  group.play("click");
  EXPECT_TRUE(group.isPlaying("click"));
  // The music played again while asleep starts where asked once awake.
  group.setMute(true);
  group.play("stream", 0.3, 5000, -1);
  EXPECT_EQ(group.positionMs("stream"), 5000);
  group.setMute(false);
  EXPECT_GE(group.positionMs("stream"), 4950);
}

TEST_F(SoundTest, PauseAllResumesWhereEachStoodAndLeavesEndedSoundsEnded) {
  group.play("click", 1);
  group.play("music", 0.3, 0, -1);
  pause(400);  // the 0.12 s click has ended by now
  ASSERT_FALSE(group.isPlaying("click"));
  group.pauseAll();
  double at = group.positionMs("music");
  EXPECT_TRUE(group.isPaused("music"));
  pause(200);
  EXPECT_NEAR(group.positionMs("music"), at, 1e-9);  // nothing moves while paused
  group.resumeAll();
  EXPECT_FALSE(group.isPaused("music"));
  EXPECT_FALSE(group.isPlaying("click"));  // not played again
  pause(200);
  EXPECT_GT(group.positionMs("music"), at);  // going on from where it stood
}

TEST_F(SoundTest, AClipOnDemandIsDecodedWhenFirstPlayed) {
  ASSERT_TRUE(group.registerClipOnDemand("late", clip("SndJingleWin4")));
  EXPECT_TRUE(group.hasCue("late"));
  EXPECT_FALSE(group.decoded("late"));
  EXPECT_FALSE(group.registerClipOnDemand("late", clip("SndRefused")));  // one clip a cue
  group.play("late");
  EXPECT_TRUE(group.decoded("late"));
  EXPECT_TRUE(group.isPlaying("late"));
  EXPECT_GT(group.durationMs("late"), 500);
  // A file that can not be a clip is refused at once; one that does not
  // decode leaves its cue silent when played.
  SaveTestDir dir;
  ASSERT_EQ(::mkfifo(dir.file("pipe.ogg").c_str(), 0600), 0);
  SaveTestDir::write(dir.file("huge.ogg"), std::string(SoundGroup::MAX_CLIP_BYTES + 1, 0));
  for (std::string leaf : {"pipe.ogg", "huge.ogg", "", "none.ogg"})
    EXPECT_FALSE(group.registerClipOnDemand("bad " + leaf, dir.file(leaf))) << leaf;
  SaveTestDir::write(dir.file("noise.ogg"), "not a clip");
  ASSERT_TRUE(group.registerClipOnDemand("noise", dir.file("noise.ogg")));
  group.play("noise");
  EXPECT_FALSE(group.isPlaying("noise"));
  EXPECT_FALSE(group.decoded("noise"));
}

TEST_F(SoundTest, TheMusicStreamedPlaysPausesAndMutesAsADecodedClipDoes) {
  ASSERT_TRUE(group.registerStream("stream", clip("SndBGM2")));
  EXPECT_FALSE(group.decoded("stream"));
  EXPECT_GE(group.durationMs("stream"), 30000);
  group.play("stream", 0.3, 0, -1);
  EXPECT_TRUE(group.isPlaying("stream"));
  EXPECT_FALSE(group.decoded("stream"));  // read from its file as it plays
  EXPECT_EQ(group.channelVolume("stream"), 38);
  pause(300);
  double before = group.positionMs("stream");
  EXPECT_GT(before, 50);
  group.pauseAll();
  EXPECT_TRUE(group.isPaused("stream"));
  double at = group.positionMs("stream");
  pause(200);
  EXPECT_NEAR(group.positionMs("stream"), at, 1);
  group.resumeAll();
  EXPECT_FALSE(group.isPaused("stream"));
  pause(200);
  EXPECT_GT(group.positionMs("stream"), at);
  group.setMute(true);
  EXPECT_EQ(group.channelVolume("stream"), 0);
  group.setMute(false);
  EXPECT_EQ(group.channelVolume("stream"), 38);
  group.play("stream", 1, 10000, 0);  // again, from ten seconds in
  EXPECT_GE(group.positionMs("stream"), 10000);
  EXPECT_LT(group.positionMs("stream"), 10500);
  SaveTestDir dir;
  SaveTestDir::write(dir.file("noise.ogg"), "not a clip");
  EXPECT_FALSE(group.registerStream("noise", dir.file("noise.ogg")));
  EXPECT_FALSE(group.registerStream("nothing", dir.file("none.ogg")));
}

// A device with no clock of its own (ALSA's "null"; here SDL's file writer
// with no delay) lets the audio thread mix as fast as it can: it is found
// out and closed, and the game plays silently rather than spin a core.
TEST(SoundGroupOnADeviceWithoutAClock, IsClosedAndTheGameSilent) {
  if (AudioDevice::groups() != 0) GTEST_SKIP() << "a device is open already";
  struct Env {
    Env() {
      setenv("SDL_AUDIODRIVER", "disk", 1);
      setenv("SDL_DISKAUDIOFILE", "/dev/null", 1);
      setenv("SDL_DISKAUDIODELAY", "0", 1);
    }
    ~Env() { setenv("SDL_AUDIODRIVER", "dummy", 1); }
  };
  {
    Env env;
    SoundGroup group("clockless");
    if (!SoundGroup::deviceOpen() && !SoundGroup::deviceFailed())
      GTEST_SKIP() << "no file-writing audio driver";
    ASSERT_TRUE(SoundGroup::deviceOpen() || AudioDevice::hadNoClock());
    group.registerClip("music", clip("SndBGM2"));
    group.play("music", 1, 0, -1);
    // The audio thread finds it out within a second of sound mixed.
    for (int k = 0; k < 6000 && !SoundGroup::deviceFailed(); ++k) pause(10);
    EXPECT_TRUE(AudioDevice::hadNoClock());
    EXPECT_FALSE(SoundGroup::deviceOpen());
    EXPECT_EQ(SDL_WasInit(SDL_INIT_AUDIO), 0u) << "its thread is gone";
    group.play("music");
    EXPECT_FALSE(group.isPlaying("music"));
    group.setMute(true);
    group.setMute(false);
    EXPECT_FALSE(SoundGroup::deviceOpen()) << "not tried again while the group lives";
  }
  SoundGroup afresh("afresh");  // with every group gone, a new one tries again
  EXPECT_FALSE(AudioDevice::hadNoClock());
}

TEST(SoundGroupWithoutDevice, EveryCallIsHarmless) {
  // A group whose clips could not be read behaves like a machine without sound.
  SoundGroup g("quiet");
  EXPECT_FALSE(g.registerClip("x", "/nonexistent/x.ogg"));
  g.play("x");
  g.play("never-registered", 1, 5, -1);
  g.setMute(true);
  g.pauseAll();
  g.resumeAll();
  EXPECT_FALSE(g.isPlaying("x"));
  EXPECT_EQ(g.positionMs("x"), 0);
}

// The clips, measured as a listener would judge them.
TEST(SoundClips, EveryCueHasAClipThatSoundsRight) {
  if (!SoundGroup::deviceOpen()) {
    SoundGroup probe("probe");
    if (!SoundGroup::deviceOpen()) GTEST_SKIP() << "no audio device";
  }
  SoundGroup& sfx = Assets::sfxGroup();
  for (const auto& c : Assets::CUES) {
    SCOPED_TRACE(c.cue);
    ASSERT_TRUE(sfx.hasCue(c.cue));
    size_t n = 0;
    const short* s = sfx.samples(c.cue, n);
    ASSERT_NE(s, nullptr);
    double peak = 0, sum = 0;
    for (size_t k = 0; k < n; ++k) {
      peak = std::max(peak, std::abs(s[k] / 32768.0));
      sum += (s[k] / 32768.0) * (s[k] / 32768.0);
    }
    double rmsDb = 20 * std::log10(std::sqrt(sum / n));
    EXPECT_LT(peak, 0.99);  // no clipping
    EXPECT_GT(rmsDb, -26);  // clearly audible
    EXPECT_LT(rmsDb, -8);   // and not blaring
    double ms = sfx.durationMs(c.cue);
    if (std::string(c.cue) == "sndBGM") {
      EXPECT_GE(ms, 30000);
      // The loop seam: the last samples run into the first without a jump.
      double end = s[n - 1] / 32768.0, start = s[0] / 32768.0;  // a mono mixer
      EXPECT_LT(std::abs(end - start), 0.08);
    } else {
      EXPECT_GT(ms, 80);
      EXPECT_LT(ms, 3000);
    }
  }
  EXPECT_EQ(Assets::mergeCue(3), "sndMergeOK_3");
}

TEST(SoundClips, StartingDecodesNoClipAndAPlayedCueOnlyItsOwn) {
  if (!SoundGroup::deviceOpen()) {
    SoundGroup probe("probe");
    if (!SoundGroup::deviceOpen()) GTEST_SKIP() << "no audio device";
  }
  SoundGroup sfx("SFX, afresh");
  Assets::registerCues(sfx);
  auto decodedCount = [&sfx] {
    int n = 0;
    for (const auto& c : Assets::CUES) n += sfx.decoded(c.cue);
    return n;
  };
  EXPECT_EQ(decodedCount(), 0);
  sfx.play(Assets::MUSIC_CUE, 0.3, 0, -1);
  EXPECT_TRUE(sfx.isPlaying(Assets::MUSIC_CUE));
  sfx.play("sndButtonPressed");
  EXPECT_TRUE(sfx.decoded("sndButtonPressed"));
  EXPECT_EQ(decodedCount(), 1);  // the music streams
}

}  // namespace
