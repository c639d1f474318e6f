#include "mavik/core/MvkCore.h"

#include <algorithm>
#include <stdexcept>

#include "mavik/core/MvkClip.h"
#include "mavik/core/MvkScreen.h"
#include "platform/Memory.h"

MvkCore::MvkCore(int w, int h) {
  wRef = w;
  hRef = h;
  name = "MvkCore";
}

MvkCore::~MvkCore() {
  auto root = stageRef_.lock();
  if (root && frameListener_) root->off(frameListener_);
  if (stage == attachedTo_) stage = nullptr;
}

void MvkCore::onAddedToStage() {
  Stage* root = Node::stage();
  stage = attachedTo_ = root;
  stageRef_ = root->weak_from_this();
  const Device& d = root->device();
  actualScreenRatio = double(d.screenWidth) / d.screenHeight;
  double rx = double(d.screenWidth) / wRef;
  double ry = double(d.screenHeight) / hRef;
  scale = rx <= ry ? rx : ry;
  referenceScreenRatio = double(wRef) / hRef;
  if (!frameListener_) frameListener_ = root->on(EventType::EnterFrame, [this](Event&) { tick(); });
}

void MvkCore::onRemovedFromStage() {
  if (auto root = stageRef_.lock(); root && frameListener_) root->off(frameListener_);
  frameListener_ = 0;
}

void MvkCore::tick() {
  if (paused_) return;
  if (auto screen = currentScreen) screen->update();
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
}
