#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "game/meta/MissionVO.h"
#include "game/tilemap/BoardHost.h"
#include "mavik/core/MvkScreen.h"

class DisplayCoins;
struct LevelInProgress;
class EndGamePopup;
class GameMap;
class MvkButton;
class PausePopup;
class Progression;
class Score;

// The screen on which one level is played: the board on its panel over a
// blurred backdrop, the score against the objective, the level, the coins,
// the pause button and the shuffle joker. It counts the game, ends it when
// the board says so (best score, unlocked level, the end-of-game popup 2 s
// later) and carries out what the player chooses there.
class GameScreen : public MvkScreen, public BoardHost {
 public:
  // The game is counted and saved at once; the content is built on attachment.
  explicit GameScreen(bool launchTuto = false, int iLevel = 0,
                      std::optional<MissionVO> missionVO = std::nullopt);
  ~GameScreen() override;
  // The level kept in the profile, resumed as it was: its board, score,
  // moves and the game's random source. Not counted as a new game.
  static std::shared_ptr<GameScreen> resumed(const LevelInProgress& level, MissionVO missionVO);

  static constexpr double END_POPUP_DELAY = 2;  // seconds from the end to the popup
  static constexpr int CONTINUE_CLEARED = 5;    // cells a rewarded continue empties

  // BoardHost.
  int currentScore() const override;
  void setCurrentScore(int score) override;
  int scoreObjective() const override;
  void endGame() override;
  void enableShuffleButton() override;

  void initialize() override;
  // The same game at the new scale: the board's values and selection, the
  // score, the level, the open popup and, on the guided tutorial, its step.
  std::shared_ptr<MvkScreen> rebuilt() override;
  // The board idle (no move, chain or shuffle under way) and, once the game
  // has ended, its popup made.
  bool settled() const override;
  void update() override;
  // Shows the pause popup (made the first time) or hides it.
  void handlePausePopup();
  void dispose() override;

  // The shuffle joker's press: pays and shuffles, or refuses when coins lack.
  void onJokerShuffle();
  // What the end-of-game popup's buttons lead to.
  void onRVToContinue();
  void onRVToDoubleCoins();
  void onContinue();     // the reward of a rewarded continue
  void onDoubleCoins();  // the reward of doubled coins
  void onShare();
  void onRestart();  // also the pause popup's restart
  void onNext();
  void onHome();  // also the pause popup's home
  void onResume();

  // The picture shared: the board on the SharedPicFromGame card with the score.
  BitmapPtr makeSharePicture();

  const std::shared_ptr<GameMap>& gameMap() const { return gameMap_; }
  const std::shared_ptr<Score>& score() const { return score_; }
  const std::shared_ptr<Progression>& progression() const { return progression_; }
  const std::shared_ptr<DisplayCoins>& coins() const { return coins_; }
  const std::shared_ptr<MvkButton>& btnJokerShuffle() const { return btnJokerShuffle_; }
  const std::shared_ptr<MvkButton>& btnPause() const { return btnPause_; }
  const std::shared_ptr<PausePopup>& pausePopup() const { return pausePopup_; }
  const std::shared_ptr<EndGamePopup>& endGamePopup() const { return endGamePopup_; }
  const std::shared_ptr<BitmapNode>& backdrop() const { return backdrop_; }
  const std::shared_ptr<BitmapNode>& panel() const { return panel_; }
  // The price picture on each look of the shuffle button (it shakes on a refusal).
  std::vector<Node*> priceImages() const;
  bool launchTuto() const { return launchTuto_; }
  int iLevel() const { return iLevel_; }
  bool hasSeenRewardedAd() const { return hasSeenRewardedAd_; }
  bool ended() const { return ended_; }

  std::string typeName() const override { return "GameScreen"; }

 private:
  // What a rebuild at a new size carries over to the new screen.
  struct Carried {
    std::vector<std::vector<int>> values;  // [column][row]
    int selectedI = -1, selectedJ = -1;
    int score = 0;
    int moves = 0;
    bool hasSeenRewardedAd = false, ended = false, pauseShown = false, endPopupShown = false;
    bool pauseAboveEnd = true;
    bool tuto = false;  // the guided tutorial still under way, at tutoStep
    int tutoStep = 1;
    std::string random;   // where the game's random source stood
    bool unkept = false;  // a change not yet kept in the profile (its board not at rest)
  };
  // A game made again: counted once already, so not counted here.
  GameScreen(bool launchTuto, int iLevel, std::optional<MissionVO> missionVO, Carried carried);
  void restoreCarried();
  // The level as it stands, kept in the profile once the board has
  // settled after a change (a move, a shuffle, a rewarded continue).
  void keepLevelWhenSettled();
  void forgetLevel();
  int changes() const;

  void buildShuffleButton();
  void buildPauseButton();
  void placeBoard();
  void buildPanelAndBackdrop();
  void mergePanelIntoBackdrop();
  // The shared background under the panel (at, on the stage), lifted,
  // blurred and clipped to the panel's rounded shape.
  static void paintBackdrop(Bitmap& bmp, const std::shared_ptr<BitmapNode>& bg, Point at, double s);
  // again: the same popup on a rebuilt display, without jingle, events or a second reward.
  void openEndGamePopup(bool again = false);
  void refuseShuffle();
  // A transient message, placed already, removed after seconds.
  void showNotice(std::shared_ptr<Node> message, double seconds);
  // The share's notice centred under the end-of-game popup.
  void placeBelowPopup(Node& notice);
  void playButtonSound();
  // The action, run only while this screen is alive and current.
  std::function<void()> whileShown(void (GameScreen::*action)());
  void saveProfile();
  void moveBackgroundOn();
  void restoreBoard(int index);

  bool launchTuto_;
  int iLevel_;
  std::optional<MissionVO> mission_;
  bool hasSeenRewardedAd_ = false;
  bool ended_ = false;

  std::shared_ptr<GameMap> gameMap_;
  std::shared_ptr<Score> score_;
  std::shared_ptr<Progression> progression_;
  std::shared_ptr<DisplayCoins> coins_;
  std::shared_ptr<MvkButton> btnJokerShuffle_, btnPause_;
  std::shared_ptr<BitmapNode> panel_, backdrop_;
  std::shared_ptr<PausePopup> pausePopup_;
  std::shared_ptr<EndGamePopup> endGamePopup_;
  std::vector<ListenerId> buttonListeners_;
  std::optional<Carried> carried_;
  int continues_ = 0;     // rewarded continues taken
  int keptChanges_ = -1;  // changes() when the level was last kept
};
