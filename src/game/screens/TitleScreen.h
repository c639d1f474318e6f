#pragma once

#include <memory>
#include <string>

#include "mavik/core/MvkScreen.h"

class MvkButton;
class MvkEmitter;
class ExitPopup;
class DisplayCoins;

// The hub: the logo, the play button labelled with the level to play, the
// skin shop, daily gift and help buttons, and the player's coins. Every
// other screen returns here.
class TitleScreen : public MvkScreen {
 public:
  explicit TitleScreen(bool openHelp = false);

  void initialize() override;
  void dispose() override;
  // The same hub at the new scale, its popups (help, exit, gift, the
  // notification request) open as here, stacked as here.
  std::shared_ptr<MvkScreen> rebuilt() override;
  // No gift opened whose coins are still to come.
  bool settled() const override;

  // The back key: shows the exit question, or closes the one showing.
  void handleExit();
  // The request to allow notifications; the kind does not change it.
  void launchRequestNotifPopup(const std::string& notifType = "NOTIFICATION_GIFT");

  // The coin counter; the daily gift's coins fly into it.
  const std::shared_ptr<DisplayCoins>& coins() const { return coins_; }
  // Present only while a gift was waiting when the screen was built.
  const std::shared_ptr<MvkEmitter>& giftSparkles() const { return sparkles_; }
  const std::shared_ptr<MvkButton>& btnPlay() const { return play_; }

  std::string typeName() const override { return "TitleScreen"; }

 private:
  void layoutLogo();
  void layoutPlayButton();
  void layoutThemesButton();
  void layoutHelpButton();
  void layoutGiftButton();
  void startGiftSparkles();
  void layoutCoins();

  void onPlay();
  void onThemes();
  void onHelp();
  void onGift();

  // A small black button at (x, 600) points, its content sinking 8 points.
  std::shared_ptr<MvkButton> smallButton(double x, const std::string& name);

  bool openHelp_;
  std::shared_ptr<BitmapNode> logo_;
  std::shared_ptr<MvkButton> play_, themes_, gift_, help_;
  std::shared_ptr<ExitPopup> exitPopup_;
  std::weak_ptr<Node> notifPopup_;
  std::shared_ptr<MvkEmitter> sparkles_;
  std::shared_ptr<DisplayCoins> coins_;
};
