#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "platform/display/Node.h"
#include "platform/display/Stage.h"

class MvkSave;
class MvkScreen;
class MvkClip;

// The framework core: the reference size, the device scale, the one current
// screen and the registry of animated clips. Process-wide state is static;
// the instance is the application's root display node.
class MvkCore : public Node {
 public:
  MvkCore(int wRef, int hRef);
  ~MvkCore() override;

  static inline int wRef = 480;
  static inline int hRef = 800;
  static inline double scale = 1;
  static inline double actualScreenRatio = 0;
  static inline double referenceScreenRatio = 0.6;
  static inline Stage* stage = nullptr;
  static inline std::shared_ptr<MvkScreen> currentScreen;
  static inline std::shared_ptr<MvkSave> localSave;
  static inline std::vector<std::shared_ptr<MvkClip>> clips;

  // Frames a resize must be still before the display is rebuilt, and the
  // most it waits past that for running tweens to end.
  static constexpr int SETTLE_FRAMES = 6;
  static constexpr int MOST_WAIT_FRAMES = 180;
  // Run at a rebuild after the scale is new and before the screen is (the
  // shared background under every screen sets it).
  static inline std::function<void()> beforeRebuild;

  static void switchToScreen(std::shared_ptr<MvkScreen> screen);
  // The scale and the ratios for the stage's device as it is now.
  static void measure();
  // The display at the device's size now: the scale, then the current
  // screen made again at it, showing what it showed. Resizes of the stage
  // lead here once they have settled and the screen has.
  static void rebuildDisplay();
  static bool rebuildPending() { return rebuildPending_; }
  static void registerAnimatedClip(const std::shared_ptr<MvkClip>& clip);
  static void unregisterAnimatedClips(bool detach = true);
  static void pauseAll();
  static void unpauseAll();
  static bool paused() { return paused_; }

  // Unloads the current screen and empties the registry, while the clock and
  // the stage still exist (the end of the program).
  static void shutdown();
  // Forgets all process-wide state (tests, a new run).
  static void resetForTests();

  std::string typeName() const override { return "MvkCore"; }

 protected:
  void onAddedToStage() override;
  void onRemovedFromStage() override;
  // The per-frame tick, while not paused.
  virtual void tick();

 private:
  static inline bool paused_ = false;
  static inline bool rebuildPending_ = false;
  static inline int stillFrames_ = 0;
  ListenerId frameListener_ = 0, resizeListener_ = 0;
  std::weak_ptr<Node> stageRef_;
  Stage* attachedTo_ = nullptr;
};
