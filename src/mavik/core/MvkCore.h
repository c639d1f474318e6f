#pragma once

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

  static void switchToScreen(std::shared_ptr<MvkScreen> screen);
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
  ListenerId frameListener_ = 0;
  std::weak_ptr<Node> stageRef_;
  Stage* attachedTo_ = nullptr;
};
