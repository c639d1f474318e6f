#include "game/screens/GameScreen.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>

#include "game/AccessNames.h"
#include "game/ArtCatalogue.h"
#include "game/Assets.h"
#include "game/BuildConfig.h"
#include "game/Locale.h"
#include "game/Registry.h"
#include "game/SharedBackground.h"
#include "game/hud/DisplayCoins.h"
#include "game/hud/EndGamePopup.h"
#include "game/hud/PausePopup.h"
#include "game/hud/PriceRefusal.h"
#include "game/hud/Progression.h"
#include "game/hud/Score.h"
#include "game/hud/ShareNotice.h"
#include "game/hud/SmallMessage.h"
#include "game/meta/LevelInProgress.h"
#include "game/meta/VessaAds.h"
#include "game/screens/Screens.h"
#include "game/tilemap/GameMap.h"
#include "game/tilemap/Tutorial.h"
#include "mavik/access/MvkAccess.h"
#include "mavik/core/MvkCore.h"
#include "mavik/fx/BoxBlur.h"
#include "mavik/meta/MvkRewardedObj.h"
#include "mavik/save/MvkSave.h"
#include "mavik/text/MvkString.h"
#include "mavik/text/MvkText.h"
#include "mavik/ui/MvkButton.h"
#include "mavik/utils/MvkArt.h"
#include "mavik/utils/MvkArtSymbol.h"
#include "mavik/utils/MvkU.h"
#include "platform/app/App.h"
#include "platform/display/CairoPath.h"
#include "platform/display/Stage.h"
#include "platform/random/Random.h"
#include "platform/render/Renderer.h"
#include "platform/services/Services.h"
#include "platform/time/FrameClock.h"
#include "platform/tween/Tweens.h"

namespace {

constexpr double PANEL_MARGIN = 28;     // points around the board
constexpr double BACKDROP_BLUR = 16;    // points
constexpr uint32_t BACKDROP_LIFT = 50;  // added to red, green and blue
constexpr double BACKDROP_FADE = 1.5;
constexpr double MASK_SIZE = 440, MASK_CORNER = 28;  // points: the shape stretched to the panel

constexpr double SHARE_NOTICE_TIME = 2.5;
constexpr double NOTICE_MARGIN = 8;  // points from the screen's edge and the popup

bool onAndroid() {
  return MvkCore::stage &&
         MvkCore::stage->device().manufacturer.find("Android") != std::string::npos;
}

// Draws node into target through the program's own renderer when one runs:
// the pictures it shows are already its textures, and no second output,
// background copy or target of another renderer is made.
void drawInto(const Node& node, Bitmap& target, const Matrix& m) {
  if (Renderer* renderer = App::runningRenderer(); renderer && !renderer->drawing()) {
    renderer->drawToBitmap(node, target, m, true);
  } else if (auto own = Renderer::createSoftware(target.width(), target.height())) {
    own->drawToBitmap(node, target, m, true);
  }
}

}  // namespace

GameScreen::GameScreen(bool launchTuto, int iLevel, std::optional<MissionVO> missionVO)
    : launchTuto_(launchTuto), iLevel_(iLevel), mission_(std::move(missionVO)) {
  name = "gameScreen";
  int total = 1;
  if (auto player = Registry::player) {
    player->countGame();
    total = player->nbTotalGames;
  }
  ++Registry::cumulatedGames;
  // A new game: whatever level was kept is over.
  forgetLevel();
  saveProfile();
  Services::addProgressionEvent(Analytics::Start, "nbGame" + std::to_string(total));
}

GameScreen::GameScreen(bool launchTuto, int iLevel, std::optional<MissionVO> missionVO,
                       Carried carried)
    : launchTuto_(launchTuto),
      iLevel_(iLevel),
      mission_(std::move(missionVO)),
      hasSeenRewardedAd_(carried.hasSeenRewardedAd),
      carried_(std::move(carried)) {
  name = "gameScreen";
}

std::shared_ptr<GameScreen> GameScreen::resumed(const LevelInProgress& level, MissionVO missionVO) {
  Carried c;
  c.values = level.values;
  c.score = level.score;
  c.moves = level.moves;
  c.hasSeenRewardedAd = level.rewarded;
  c.random = level.random;
  return std::shared_ptr<GameScreen>(
      new GameScreen(false, level.level, std::move(missionVO), std::move(c)));
}

GameScreen::~GameScreen() { FrameClock::main().cancelOwnedBy(this); }

// ---- Layout -------------------------------------------------------------------------

void GameScreen::initialize() {
  MvkScreen::initialize();
  double s = MvkCore::scale;
  buildShuffleButton();
  buildPauseButton();

  const MissionVO* mission = mission_ ? &*mission_ : nullptr;
  gameMap_ = std::make_shared<GameMap>(launchTuto_, mission);
  if (carried_) {
    gameMap_->restoreCells(carried_->values, carried_->selectedI, carried_->selectedJ);
    gameMap_->moves = carried_->moves;
  }
  if (launchTuto_ && !carried_) Tutorial::attach(*gameMap_);
  std::weak_ptr<GameMap> weakMap = gameMap_;
  gameMap_->hooks.showDeadlockMessage = [this] {
    // Centred on the device screen.
    auto message = std::make_shared<SmallMessage>();
    Stage* stage = MvkCore::stage;
    message->x = (stage->stageWidth() - message->width()) / 2 - x;
    message->y = (stage->stageHeight() - message->height()) / 2 - y;
    showNotice(message, GameMap::DEADLOCK_MESSAGE_TIME);
  };
  gameMap_->hooks.moveDone = [this](const MoveOutcome& outcome) {
    if (MvkAccess::active())
      MvkAccess::announce(AccessNames::move(outcome, currentScore(), scoreObjective(), ended_,
                                            score_ && score_->isObjectiveReached()));
  };
  placeBoard();

  int objective = MissionVO::objective(mission, gameMap_->GRID_WIDTH, gameMap_->GRID_HEIGHT);
  score_ = std::make_shared<Score>(true, objective);
  score_->x = 168 * s, score_->y = 60 * s;

  progression_ = std::make_shared<Progression>(iLevel_ + 1);
  progression_->x = 322 * s, progression_->y = 60 * s;
  if (auto player = Registry::player) progression_->setValue(player->highestScore);

  int total = Registry::player ? Registry::player->totalCoins : 0;
  coins_ = std::make_shared<DisplayCoins>(total, 1.25, 22, 0xFFFFFF, 150, 40, "", 3);
  coins_->x = progression_->x - progression_->width() / 2 + 10 * s;
  coins_->y = progression_->y + 32 * s;
  if (auto txt = coins_->txtTotalCoins()) txt->name = "txtCoins";

  buildPanelAndBackdrop();

  for (NodePtr n : std::initializer_list<NodePtr>{btnJokerShuffle_, btnPause_, score_, progression_,
                                                  coins_, backdrop_, panel_})
    if (n) addChild(n);
  // Attached last: the board starts (its first tiles, or the tutorial) with everything in place.
  addChild(gameMap_);
  if (carried_) restoreCarried();
  // The board as it starts, or as it came back, is kept already (unless
  // the screen it was rebuilt from had yet to keep it).
  keptChanges_ = carried_ && carried_->unkept ? -1 : changes();
  // The draws go on where they stood, whatever building the board drew
  // (the map's stars grow in): the next tiles are the ones that would have come.
  if (carried_ && !carried_->random.empty()) Random::main().setState(carried_->random);
}

std::shared_ptr<MvkScreen> GameScreen::rebuilt() {
  if (!gameMap_ || !score_) return nullptr;
  Carried c;
  c.values.assign(gameMap_->GRID_WIDTH, std::vector<int>(gameMap_->GRID_HEIGHT, 0));
  for (const auto& t : gameMap_->tiles()) c.values[t->i][t->j] = t->value();
  if (auto selected = gameMap_->selectedTile())
    c.selectedI = selected->i, c.selectedJ = selected->j;
  c.score = currentScore();
  c.moves = gameMap_->moves;
  c.random = Random::main().state();
  c.unkept = changes() != keptChanges_;
  c.hasSeenRewardedAd = hasSeenRewardedAd_;
  c.ended = ended_;
  c.tuto = gameMap_->isTuto;
  c.tutoStep = gameMap_->tutoStep;
  c.pauseShown = pausePopup_ && pausePopup_->visible && pausePopup_->parent();
  c.endPopupShown = endGamePopup_ && endGamePopup_->parent();
  if (c.pauseShown && c.endPopupShown)
    c.pauseAboveEnd = getChildIndex(pausePopup_.get()) > getChildIndex(endGamePopup_.get());
  return std::shared_ptr<GameScreen>(new GameScreen(launchTuto_, iLevel_, mission_, std::move(c)));
}

bool GameScreen::settled() const {
  if (gameMap_ && !gameMap_->isIdle()) return false;
  if (ended_ && !endGamePopup_) return false;
  return true;
}

void GameScreen::restoreCarried() {
  const Carried& c = *carried_;
  // The score as it stood, without counting up to it.
  score_->setValue(c.score);
  Tweens::killTweensOf(score_.get(), true);
  // The backdrop's fade-in is over already.
  Tweens::killTweensOf(backdrop_.get());
  backdrop_->alpha = 1;
  mergePanelIntoBackdrop();
  if (launchTuto_) {
    // The tutorial's board: at the step it was on, or handed over to the rules.
    gameMap_->tutoStep = c.tutoStep;
    gameMap_->isTuto = c.tuto;
    if (c.tuto) Tutorial::resume(*gameMap_);
  }
  if (c.ended) {
    ended_ = true;
    gameMap_->gameEnded = true;
    gameMap_->mouseEnabled = gameMap_->mouseChildren = false;
    gameMap_->setChildrenTouchable(false);
    btnJokerShuffle_->setEnabled(false);
    // The rebuild waits for the popup to come; one closed stays closed.
    if (c.endPopupShown) openEndGamePopup(true);
  }
  if (c.pauseShown) {
    pausePopup_ = std::make_shared<PausePopup>([this] { onRestart(); }, [this] { onHome(); },
                                               [this] { onResume(); });
    addChild(pausePopup_);
    // The two popups stacked as they were.
    if (endGamePopup_ && !c.pauseAboveEnd) setChildIndex(endGamePopup_.get(), numChildren() - 1);
  }
}

void GameScreen::buildShuffleButton() {
  double s = MvkCore::scale;
  auto up = MvkArt::getBmpAtFrame(ArtCatalogue::BtnBlackAlphaLarge, 1);
  auto down = MvkArt::getBmpAtFrame(ArtCatalogue::BtnBlackAlphaLarge, 2);
  btnJokerShuffle_ = MvkButton::create(up, down, down);
  btnJokerShuffle_->name = "btnJokerShuffle";
  btnJokerShuffle_->setOffsets(0, 8);
  btnJokerShuffle_->addImage(MvkArt::getBmpAtFrame(ArtCatalogue::IcoShuffle, 1), MvkButton::ALL,
                             true, 0, -16);
  // The price as the screen is built.
  auto priceText = MvkText::create(0, 0, std::to_string(Registry::PRICE_JOKER_SHUFFLE), "_Heavitas",
                                   16, 0xFFFFFF);
  priceText->setHAlign(MvkText::RIGHT);
  priceText->addGlowFilter(0x000000, 0.7, 3 * s, 3 * s, 100);
  auto strip = MvkString::create(
      std::vector<MvkString::Element>{priceText, MvkArt::getBmpAtFrame(ArtCatalogue::Coin, 1, 0.8)},
      6);
  auto price = strip->getBmp();
  strip->dispose();
  btnJokerShuffle_->addImage(price, MvkButton::ALL, true, 0, 18);
  align(*btnJokerShuffle_, CENTER, NONE);
  // 80 points above the bottom of the device screen. (The display root's
  // height, which align measures from, runs past the screen on devices wider
  // than 3:5, where the shared background overflows the bottom edge.)
  btnJokerShuffle_->y = MvkCore::stage->stageHeight() - btnJokerShuffle_->height() - 80 * s - y;
  buttonListeners_.push_back(
      btnJokerShuffle_->on(EventType::Click, [this](Event&) { onJokerShuffle(); }));
}

void GameScreen::buildPauseButton() {
  double s = MvkCore::scale;
  btnPause_ = MvkButton::create(MvkArt::getBmpAtFrame(ArtCatalogue::BtnBlackAlphaLarge, 1),
                                MvkArt::getBmpAtFrame(ArtCatalogue::BtnBlackAlphaLarge, 2));
  btnPause_->name = "btnPause";
  btnPause_->setOffsets(0, 8);
  btnPause_->addImage(MvkArt::getBmpAtFrame(ArtCatalogue::GameLogo, 1, 0.8), MvkButton::ALL, true,
                      0, -4);
  btnPause_->x = 15 * s, btnPause_->y = 60 * s;
  buttonListeners_.push_back(
      btnPause_->on(EventType::Click, [this](Event&) { handlePausePopup(); }));
}

void GameScreen::placeBoard() {
  double s = MvkCore::scale;
  double w = gameMap_->cellSize(), gap = 2 * s;
  int W = gameMap_->GRID_WIDTH, H = gameMap_->GRID_HEIGHT;
  double boardW = W * w + (W - 1) * gap, boardH = H * w + (H - 1) * gap;
  // The board's origin is the centre of its cell (0, 0).
  gameMap_->x = (480 * s - boardW) / 2 + w / 2;
  gameMap_->y = (btnPause_->y + btnPause_->height() + btnJokerShuffle_->y) / 2 - boardH / 2 + w / 2;
}

void GameScreen::buildPanelAndBackdrop() {
  double s = MvkCore::scale;
  double w = gameMap_->cellSize(), gap = 2 * s;
  int W = gameMap_->GRID_WIDTH, H = gameMap_->GRID_HEIGHT;
  double boardW = W * w + (W - 1) * gap, boardH = H * w + (H - 1) * gap;
  double margin = PANEL_MARGIN * s;
  double left = gameMap_->x - w / 2 - margin, top = gameMap_->y - w / 2 - margin;
  double panelW = boardW + 2 * margin, panelH = boardH + 2 * margin;

  // Drawn as large as the panel's longer side, so stretching it only ever
  // shrinks it: no upscaled, blurred corners on a dense screen.
  const ArtCatalogue::Entry* art = ArtCatalogue::find(ArtCatalogue::BGGameMap.name());
  double artSide = art && art->width > 0 ? art->width : 100;
  double factor = std::max(panelW, panelH) / (artSide * s);
  panel_ = BitmapNode::create(MvkArt::getBmpAtFrame(ArtCatalogue::BGGameMap, 1, factor));
  panel_->name = "bgGameMap";
  panel_->mouseEnabled = false;
  panel_->x = left, panel_->y = top;
  panel_->setWidth(panelW);
  panel_->setHeight(panelH);
  panel_->alpha = 0.1;

  // The shared background lying under the panel, lifted, blurred and
  // clipped to the panel's rounded shape, baked into one bitmap.
  int pw = std::max(1, int(std::lround(panelW))), ph = std::max(1, int(std::lround(panelH)));
  Point at = {x + left, y + top};  // the panel on the stage: the background's space
  // Painted now; a painted bitmap lets its pixels go once the renderer holds
  // its texture (painted again, identical, should both be gone).
  auto bmp = Bitmap::createPainted(
      pw, ph, [bg = Registry::globalBG, at, s](Bitmap& b) { paintBackdrop(b, bg, at, s); });
  std::as_const(*bmp).data();
  backdrop_ = BitmapNode::create(bmp);
  backdrop_->name = "backdrop";
  backdrop_->mouseEnabled = false;
  backdrop_->x = left, backdrop_->y = top;
  backdrop_->alpha = 0;
  std::weak_ptr<Node> self = weak_from_this();
  Tweens::to(backdrop_, BACKDROP_FADE, {{"alpha", 1}}).then([self] {
    if (auto screen = std::static_pointer_cast<GameScreen>(self.lock()))
      screen->mergePanelIntoBackdrop();
  });
}

void GameScreen::mergePanelIntoBackdrop() {
  // Faded in, the backdrop takes in the panel lying over it: one picture to
  // draw (and to scale while the screen trembles) instead of two, the same
  // to the eye.
  if (!backdrop_ || !backdrop_->bitmap || !panel_ || !panel_->visible || !panel_->bitmap) return;
  const Bitmap& before = *backdrop_->bitmap;
  std::weak_ptr<Bitmap> original = backdrop_->bitmap;
  Matrix m = Matrix::translation(panel_->x - backdrop_->x, panel_->y - backdrop_->y) *
             Matrix::scaling(panel_->scaleX, panel_->scaleY);
  double s = MvkCore::scale;
  Point at = {x + backdrop_->x, y + backdrop_->y};
  auto merged = Bitmap::createPainted(
      before.width(), before.height(),
      [original, bg = Registry::globalBG, at, s, panel = panel_->bitmap, alpha = panel_->alpha,
       m](Bitmap& b) {
        // From the backdrop as it stands while it lives; painted again after.
        if (auto from = original.lock(); from && from->width() == b.width()) {
          const Bitmap& src = *from;
          std::copy(src.data(), src.data() + size_t(b.width()) * b.height(), b.data());
        } else {
          paintBackdrop(b, bg, at, s);
        }
        Renderer::composeInto(b, *panel, m, alpha, App::runningRenderer());
      });
  std::as_const(*merged).data();
  backdrop_->bitmap = merged;
  panel_->visible = false;
}

void GameScreen::paintBackdrop(Bitmap& bmp, const std::shared_ptr<BitmapNode>& bg, Point at,
                               double s) {
  int pw = bmp.width(), ph = bmp.height();
  bmp.fill(0xFF000000u);
  if (bg && bg->bitmap) drawInto(*bg, bmp, Matrix::translation(-at.x, -at.y) * bg->localMatrix());
  // Lifted: the picture is opaque, so each channel simply gains the lift.
  uint32_t* px = bmp.data();
  for (size_t k = 0, n = size_t(pw) * ph; k < n; ++k) {
    uint32_t p = px[k], r = std::min(255u, ((p >> 16) & 0xFF) + BACKDROP_LIFT),
             g = std::min(255u, ((p >> 8) & 0xFF) + BACKDROP_LIFT),
             b = std::min(255u, (p & 0xFF) + BACKDROP_LIFT);
    px[k] = 0xFF000000u | r << 16 | g << 8 | b;
  }
  BoxBlur::apply(bmp, BACKDROP_BLUR * s, BACKDROP_BLUR * s, 3, true);
  bmp.paint([&](cairo_t* cr) {
    // The shape is drawn at 440 × 440 points and stretched to the panel, corners included.
    double size = MASK_SIZE * s, r = MASK_CORNER * s / 2;
    cairo_set_operator(cr, CAIRO_OPERATOR_DEST_IN);
    cairo_scale(cr, pw / size, ph / size);
    cairo_new_path(cr);
    roundedRectangle(cr, 0, 0, size, size, r);
    cairo_set_source_rgba(cr, 0, 0, 0, 1);
    cairo_fill(cr);
  });
}

// ---- The board's host ------------------------------------------------------------------

int GameScreen::currentScore() const { return score_ ? score_->value() : 0; }

void GameScreen::setCurrentScore(int score) {
  if (score_) score_->setValue(score);
}

int GameScreen::scoreObjective() const { return score_ ? score_->scoreObjective() : 0; }

void GameScreen::enableShuffleButton() {
  // After the end the joker stays off: only a rewarded continue changes the board.
  if (btnJokerShuffle_ && !ended_) btnJokerShuffle_->setEnabled(true);
}

void GameScreen::update() {
  MvkScreen::update();
  if (gameMap_) gameMap_->update();
  keepLevelWhenSettled();
}

// ---- The level kept between runs -------------------------------------------------------------

int GameScreen::changes() const {
  return gameMap_ ? gameMap_->moves + gameMap_->shuffles + continues_ : 0;
}

void GameScreen::keepLevelWhenSettled() {
  // The guided tutorial is not kept: it is played from its first step.
  auto player = Registry::player;
  if (!player || launchTuto_ || ended_ || !gameMap_ || changes() == keptChanges_) return;
  if (!gameMap_->isIdle() || gameMap_->hasWaitingSteps()) return;
  keptChanges_ = changes();
  LevelInProgress level;
  level.level = iLevel_;
  level.values.assign(gameMap_->GRID_WIDTH, std::vector<int>(gameMap_->GRID_HEIGHT, 0));
  for (const auto& t : gameMap_->tiles()) level.values[t->i][t->j] = t->value();
  level.score = currentScore();
  level.moves = gameMap_->moves;
  level.rewarded = hasSeenRewardedAd_;
  level.random = Random::main().state();
  level.keep(*player);
  saveProfile();
}

void GameScreen::forgetLevel() {
  if (auto player = Registry::player) LevelInProgress::clear(*player);
}

// ---- The shuffle joker ------------------------------------------------------------------

void GameScreen::onJokerShuffle() {
  auto player = Registry::player;
  if (!player || ended_ || !btnJokerShuffle_->enabled()) return;
  int price = Registry::PRICE_JOKER_SHUFFLE;
  if (!player->spendCoins(price)) {
    refuseShuffle();
    return;
  }
  coins_->setNbCoins(player->totalCoins);
  saveProfile();
  btnJokerShuffle_->setEnabled(false);
  gameMap_->shuffleAll();
  Assets::sfxGroup().play("sndJokerShuffle");
  Services::addResourceEvent(Analytics::Sink, "coins", price, "UseJokerShuffle",
                             "InGameJokerShuffle");
}

std::vector<Node*> GameScreen::priceImages() const {
  std::vector<Node*> images;
  if (!btnJokerShuffle_) return images;
  // The price is the last picture added to each look.
  for (Node* layer : {btnJokerShuffle_->upLayer(), btnJokerShuffle_->downLayer(),
                      btnJokerShuffle_->disabledLayer()})
    if (layer && layer->numChildren() > 0)
      images.push_back(layer->getChildAt(layer->numChildren() - 1).get());
  return images;
}

void GameScreen::refuseShuffle() {
  // Nothing is paid and nothing moves; the price shakes and flushes red.
  PriceRefusal::refuse(priceImages());
}

// ---- The end of the game -------------------------------------------------------------------

void GameScreen::endGame() {
  if (ended_) return;
  ended_ = true;
  gameMap_->gameEnded = true;
  gameMap_->mouseEnabled = gameMap_->mouseChildren = false;
  gameMap_->setChildrenTouchable(false);
  btnJokerShuffle_->setEnabled(false);
  gameMap_->shineAllTiles();
  forgetLevel();
  if (auto player = Registry::player) {
    int score = currentScore();
    player->keepScore(score);
    if (score_->isObjectiveReached())
      player->unlockLevel(MvkU::addClamped(iLevel_, 1, 0, Player::MAX_LEVEL));
  }
  saveProfile();
  FrameClock::main().later(
      END_POPUP_DELAY, [this] { openEndGamePopup(); }, this, weak_from_this());
}

void GameScreen::openEndGamePopup(bool again) {
  bool won = score_->isObjectiveReached();
  endGamePopup_ = std::make_shared<EndGamePopup>(
      [this] { onRVToContinue(); }, [this] { onRVToDoubleCoins(); }, [this] { onContinue(); },
      [this] { onHome(); }, [this] { onShare(); }, [this] { onRestart(); }, [this] { onNext(); },
      coins_, score_, hasSeenRewardedAd_, won, again);
  addChild(endGamePopup_);
  if (again) {
    if (won) {
      setChildIndex(coins_.get(), numChildren() - 1);
      setChildIndex(score_.get(), numChildren() - 1);
    }
    return;
  }
  if (won) {
    Assets::sfxGroup().play("sndJingleWin");
    // The coins fly into a counter the popup does not cover.
    setChildIndex(coins_.get(), numChildren() - 1);
    setChildIndex(score_.get(), numChildren() - 1);
  } else {
    Assets::sfxGroup().play("sndJingleLose");
  }
  if (Services::hasSocialEvents()) {
    int nbGames[2] = {Registry::cumulatedGames,
                      Registry::player ? Registry::player->nbTotalGames : 0};
    for (int n : nbGames) {
      SocialEvents::Parameters p;
      p["fb_mobile_launch_source"] = std::string(onAndroid() ? "Android" : "iOS");
      p["fb_success"] = true;
      p["score"] = currentScore();
      p["nbGames"] = n;
      Services::logSocialEvent("fb_mobile_level_achieved", p);
    }
  }
}

void GameScreen::onRVToContinue() {
  playButtonSound();
  if (auto ads = Registry::vessaAds)
    ads->showRewarded(
        MvkRewardedObj::create(VessaAds::CONTINUE, 1, whileShown(&GameScreen::onContinue)));
}

void GameScreen::onRVToDoubleCoins() {
  playButtonSound();
  if (auto ads = Registry::vessaAds)
    ads->showRewarded(
        MvkRewardedObj::create(VessaAds::DOUBLE_COINS, 1, whileShown(&GameScreen::onDoubleCoins)));
}

std::function<void()> GameScreen::whileShown(void (GameScreen::*action)()) {
  // The ad manager keeps the request after the screen may have gone: a
  // reward reported then acts on nothing.
  std::weak_ptr<Node> self = weak_from_this();
  return [self, this, action] {
    if (self.lock() && MvkCore::currentScreen.get() == this) (this->*action)();
  };
}

void GameScreen::onContinue() {
  if (!gameMap_ || !ended_) return;
  playButtonSound();
  hasSeenRewardedAd_ = true;
  ++continues_;
  ended_ = false;
  gameMap_->gameEnded = false;
  gameMap_->mouseEnabled = gameMap_->mouseChildren = true;
  gameMap_->setChildrenTouchable(true);
  gameMap_->canClick = true;
  btnJokerShuffle_->setEnabled(true);
  // A lost game ends on a full board, so five filled cells are there; the
  // count keeps the draws finite whatever the board holds.
  int filled = 0;
  for (const auto& t : gameMap_->tiles()) filled += t->value() > 0;
  Random& random = Random::main();
  for (int cleared = 0; cleared < std::min(CONTINUE_CLEARED, filled);) {
    int i = random.below(gameMap_->GRID_WIDTH), j = random.below(gameMap_->GRID_HEIGHT);
    auto cell = gameMap_->getTile(i, j);
    if (!cell || cell->value() <= 0) continue;
    cell->setValue(0);
    ++cleared;
  }
  if (endGamePopup_) {
    endGamePopup_->dispose();
    endGamePopup_ = nullptr;
  }
}

void GameScreen::onDoubleCoins() {
  if (!endGamePopup_) return;
  playButtonSound();
  hasSeenRewardedAd_ = true;
  if (auto b = endGamePopup_->btnRewarded()) b->visible = false;
  auto gained = endGamePopup_->gainedCoins();
  int g = gained ? gained->nbCoins() : Registry::GAINED_END_GAME;
  if (gained) {
    Point icon = coins_->getPointCoins();
    Point dest{coins_->x + icon.x + x, coins_->y + icon.y + y};
    gained->launchAddCoinFX(g, dest, coins_, coins_->txtTotalCoins(), 0, 0);
  }
  Services::addResourceEvent(Analytics::Source, "coins", g, "EndGame", "DoubleCoinsRV");
  if (auto player = Registry::player) player->addCoins(g);
  saveProfile();
}

// ---- Share ------------------------------------------------------------------------------------

BitmapPtr GameScreen::makeSharePicture() {
  double s = MvkCore::scale;
  auto card =
      std::make_shared<MvkArtSymbol>(ArtCatalogue::SharedPicFromGame.name(),
                                     MvkArt::findSymbol(ArtCatalogue::SharedPicFromGame.name()));
  // The card is drawn at one pixel per point: its texts are sized in pixels.
  if (auto holder = card->getChildByName("txtScore")) {
    const SvgTextBox* box = card->textBox("txtScore");
    auto text = MvkText::create(int(box->box.width), int(box->box.height),
                                MvkU::getComaFormat(currentScore()), box->font, 12, box->color,
                                false, true, true);
    text->setFontSize(box->size);
    text->setHAlign(box->align);
    holder->addChild(text);
  }
  int index = getChildIndex(gameMap_.get());
  card->addChild(gameMap_);
  gameMap_->scaleX = gameMap_->scaleY = 1 / s;
  Rect b = gameMap_->bounds();
  // Where the board stands at scale 1: the card is drawn at one pixel per
  // point whatever the screen, so the board's place in it is in points too.
  gameMap_->x = 40 + b.width / 7;
  gameMap_->y = 110 + b.height / 7;
  Rect area = card->contentRect();
  int w = std::max(1, int(area.width)), h = std::max(1, int(area.height));
  auto picture = Bitmap::create(w, h, 0xFFFFFFFFu);
  drawInto(*card, *picture, Matrix{});
  restoreBoard(index);
  if (auto holder = card->getChildByName("txtScore"))
    for (auto& c : holder->children())
      if (auto* t = dynamic_cast<MvkText*>(c.get())) t->dispose();
  return picture;
}

void GameScreen::restoreBoard(int index) {
  gameMap_->removeFromParent();
  gameMap_->scaleX = gameMap_->scaleY = 1;
  placeBoard();
  addChildAt(gameMap_, index < 0 ? numChildren() : index);
}

void GameScreen::onShare() {
  playButtonSound();
  auto picture = makeSharePicture();
  std::string address(onAndroid() ? BuildConfig::STORE_URL_ANDROID : BuildConfig::STORE_URL_IOS);
  ShareOutcome outcome = Services::sharePicture(address, *picture);
  // A share sheet says nothing back; a picture meant for a file says where it went.
  if (outcome.kind == ShareOutcome::Handed) return;
  auto notice = std::make_shared<ShareNotice>(outcome);
  placeBelowPopup(*notice);
  showNotice(notice, SHARE_NOTICE_TIME);
}

void GameScreen::placeBelowPopup(Node& notice) {
  double s = MvkCore::scale;
  Stage* stage = MvkCore::stage;
  double w = notice.width(), h = notice.height();
  notice.x = std::round((stage->device().screenWidth - w) / 2 - x);
  // Under the end-of-game popup, clear of all its texts, when there is room
  // down to the screen's bottom edge; else against that edge, over the
  // popup's bottom row at most, never its headline.
  double screenBottom = stage->device().screenHeight - y;
  double margin = NOTICE_MARGIN * s;
  double top = screenBottom - margin - h;
  if (endGamePopup_ && endGamePopup_->parent() == this) {
    double popupBottom = 0;
    if (auto bg = endGamePopup_->popupBG()) popupBottom = bg->boundsIn(this).bottom();
    for (auto& b : endGamePopup_->buttons())
      if (b->visible) popupBottom = std::max(popupBottom, b->boundsIn(this).bottom());
    double room = screenBottom - popupBottom;
    if (h + 2 * margin <= room) top = popupBottom + (room - h) / 2;
  } else {
    top = (screenBottom - h) / 2;
  }
  notice.y = std::round(top);
}

void GameScreen::showNotice(std::shared_ptr<Node> message, double seconds) {
  message->mouseEnabled = message->mouseChildren = false;
  addChild(message);
  std::weak_ptr<Node> weak = message;
  FrameClock::main().later(
      seconds,
      [weak] {
        if (auto m = weak.lock()) {
          m->removeFromParent();
          if (auto* d = dynamic_cast<IDisposable*>(m.get())) d->dispose();
        }
      },
      this);
}

// ---- Pause, restart, next, home -------------------------------------------------------------

void GameScreen::handlePausePopup() {
  playButtonSound();
  if (!pausePopup_) {
    pausePopup_ = std::make_shared<PausePopup>([this] { onRestart(); }, [this] { onHome(); },
                                               [this] { onResume(); });
    addChild(pausePopup_);
    return;
  }
  pausePopup_->visible = !pausePopup_->visible;
  // Shown again, it stays on top of whatever came since (the end-of-game popup).
  if (pausePopup_->visible) setChildIndex(pausePopup_.get(), numChildren() - 1);
}

void GameScreen::onResume() {
  playButtonSound();
  if (pausePopup_) pausePopup_->visible = false;
}

void GameScreen::onRestart() {
  playButtonSound();
  forgetLevel();
  saveProfile();
  Screens::openCurrentLevel(false);
}

void GameScreen::onNext() {
  playButtonSound();
  moveBackgroundOn();
  forgetLevel();
  saveProfile();
  Screens::openCurrentLevel(false);
}

void GameScreen::moveBackgroundOn() {
  auto player = Registry::player;
  if (!player) return;
  int frames = std::max(1, Registry::nbBGFrames);
  player->iBGLandscape += 1;
  if (player->iBGLandscape > frames) player->iBGLandscape = 1;
  SharedBackground::showFrame(player->iBGLandscape);
}

void GameScreen::onHome() {
  playButtonSound();
  forgetLevel();
  saveProfile();
  Screens::openTitle();
}

void GameScreen::playButtonSound() { Assets::sfxGroup().play("sndButtonPressed"); }

void GameScreen::saveProfile() {
  if (MvkCore::localSave) MvkCore::localSave->saveAll();
}

// ---- Dispose ------------------------------------------------------------------------------------

void GameScreen::dispose() {
  FrameClock::main().cancelOwnedBy(this);
  Tweens::killTweensOf(this);
  for (ListenerId id : buttonListeners_) {
    if (btnJokerShuffle_) btnJokerShuffle_->off(id);
    if (btnPause_) btnPause_->off(id);
  }
  buttonListeners_.clear();
  if (endGamePopup_) endGamePopup_->dispose();
  if (pausePopup_) pausePopup_->dispose();
  endGamePopup_ = nullptr;
  pausePopup_ = nullptr;
  if (backdrop_) {
    Tweens::killTweensOf(backdrop_.get());
    backdrop_->removeFromParent();
    backdrop_->bitmap = nullptr;
    backdrop_ = nullptr;
  }
  if (gameMap_) {
    gameMap_->removeFromParent();
    gameMap_->dispose();
  }
  if (coins_) coins_->dispose();
  if (score_) score_->dispose();
  if (progression_) progression_->dispose();
  for (auto* b : {&btnJokerShuffle_, &btnPause_})
    if (*b) (*b)->dispose();
  // Whatever is still shown (a deadlock message) goes with the screen.
  while (numChildren() > 0) {
    NodePtr child = getChildAt(numChildren() - 1);
    if (auto* d = dynamic_cast<IDisposable*>(child.get())) d->dispose();
    removeChild(child.get());
  }
  MvkScreen::dispose();
}
