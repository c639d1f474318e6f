#pragma once

#include <functional>
#include <memory>

#include "mavik/ui/MvkPopup.h"

class MvkButton;

// The menu of a running level: the sound switch, home, restart, and the
// close cross that resumes. Its veil takes every touch while it is shown;
// nothing else of the level stops.
class PausePopup : public MvkPopup {
 public:
  PausePopup(std::function<void()> onRestartCB, std::function<void()> onHomeClickCB,
             std::function<void()> onResumeClickCB);

  const std::shared_ptr<MvkButton>& btnSound() const { return btnSound_; }
  // Inverts the saved sound setting, shows it on the switch, mutes or unmutes, saves.
  void toggleSound();

  void dispose() override;

  std::string typeName() const override { return "PausePopup"; }

 private:
  std::function<void()> onRestart_, onHome_, onResume_;
  std::shared_ptr<MvkButton> btnSound_;
};
