#include "mavik/core/MvkCore.h"

#include <algorithm>
#include <stdexcept>

#include "mavik/core/MvkClip.h"
#include "mavik/core/MvkScreen.h"
#include "mavik/utils/MvkArt.h"
#include "platform/Memory.h"
#include "platform/tween/Tweens.h"

MvkCore::MvkCore(int w, int h) {
  wRef = w;
  hRef = h;
  name = "MvkCore";
}

MvkCore::~MvkCore() {
  auto root = stageRef_.lock();
  if (root && frameListener_) root->off(frameListener_);
  if (root && resizeListener_) root->off(resizeListener_);
  if (stage == attachedTo_) stage = nullptr;
}

void MvkCore::onAddedToStage() {
  Stage* root = Node::stage();
  stage = attachedTo_ = root;
  stageRef_ = root->weak_from_this();
  measure();
  if (!frameListener_) frameListener_ = root->on(EventType::EnterFrame, [this](Event&) { tick(); });
  if (!resizeListener_)
    resizeListener_ = root->on(EventType::Resize, [](Event&) {
      rebuildPending_ = true;
      stillFrames_ = 0;
    });
}

void MvkCore::onRemovedFromStage() {
  if (auto root = stageRef_.lock()) {
    if (frameListener_) root->off(frameListener_);
    if (resizeListener_) root->off(resizeListener_);
  }
  frameListener_ = resizeListener_ = 0;
}

void MvkCore::measure() {
  if (!stage) return;
  const Device& d = stage->device();
  actualScreenRatio = double(d.screenWidth) / d.screenHeight;
  double rx = double(d.screenWidth) / wRef;
  double ry = double(d.screenHeight) / hRef;
  scale = rx <= ry ? rx : ry;
  referenceScreenRatio = double(wRef) / hRef;
}

void MvkCore::rebuildDisplay() {
  rebuildPending_ = false;
  stillFrames_ = 0;
  // The old screen's state is taken at the old scale; the new screen builds
  // when it is attached, at the new one.
  auto old = currentScreen;
  auto next = old ? old->rebuilt() : nullptr;
  measure();
  // The art at the old scale is drawn no more; what the old screen shows it keeps.
  MvkArt::_artBitmapCache.clear();
  if (beforeRebuild) beforeRebuild();
  if (next) switchToScreen(next);
}

void MvkCore::tick() {
  if (paused_) return;
  // A dragged window edge resizes many times: the display is rebuilt once,
  // when the size has stayed for a few frames and the screen's animations
  // are done (or have run for long enough).
  // A touch under way is never cut: it would end on a screen that did not
  // see it begin; nor is an ad shown, whose reward goes to the screen that asked.
  auto touchOrAdUnderWay = [] {
    return stage && (stage->pointerIsDown() || stage->getChildByName("AdOverlay"));
  };
  if (rebuildPending_ && ++stillFrames_ >= SETTLE_FRAMES && !touchOrAdUnderWay()) {
    auto screen = currentScreen;
    // Tweens that will end are waited for a while (a bobbing arrow that runs
    // for ever is not); the screen's own conditions (rules under way) always.
    bool tweensDone =
        Tweens::countEnding() == 0 || stillFrames_ >= SETTLE_FRAMES + MOST_WAIT_FRAMES;
    if (!screen || (screen->settled() && tweensDone)) rebuildDisplay();
  }
  if (auto screen = currentScreen) screen->update();
  // Something moves at every frame: the windowed loop must not rest.
  if (!stage) return;
  if (rebuildPending_) stage->requestNextFrame();
  for (const auto& c : clips)
    if (c->animating()) stage->requestFrameWithin(c->pictureEvery);
}

void MvkCore::switchToScreen(std::shared_ptr<MvkScreen> screen) {
  if (auto old = currentScreen) {
    old->unLoad();
    // An unloaded screen is never ticked again, even if the switch fails below.
    currentScreen = nullptr;
    // Off the stage now, what only it showed can go before the next is built.
    Memory::reclaim();
  }
  if (!stage) throw std::invalid_argument("Can not add Screen to null stage");
  currentScreen = screen;
  stage->addChild(screen);
}

void MvkCore::registerAnimatedClip(const std::shared_ptr<MvkClip>& clip) {
  if (!clip || std::find(clips.begin(), clips.end(), clip) != clips.end()) return;
  clips.push_back(clip);
}

void MvkCore::unregisterAnimatedClips(bool detach) {
  if (detach) {
    auto registered = clips;
    for (auto& c : registered) c->removeFromParent();
  }
  clips.clear();
}

void MvkCore::pauseAll() { paused_ = true; }

void MvkCore::unpauseAll() { paused_ = false; }

void MvkCore::shutdown() {
  if (auto screen = currentScreen) {
    currentScreen = nullptr;
    screen->unLoad();
  }
  clips.clear();
}

void MvkCore::resetForTests() {
  wRef = 480, hRef = 800;
  scale = 1;
  actualScreenRatio = 0;
  referenceScreenRatio = 0.6;
  stage = nullptr;
  currentScreen = nullptr;
  localSave = nullptr;
  clips.clear();
  paused_ = false;
  rebuildPending_ = false;
  stillFrames_ = 0;
  beforeRebuild = nullptr;
}
