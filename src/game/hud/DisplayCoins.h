#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "mavik/interfaces/IDisposable.h"
#include "platform/display/Node.h"

class MvkEmitter;
class MvkString;
class MvkText;
class Tween;

// An amount of coins: the number, grouped by thousands, and the coin icon.
// As the source of a payout it plays the fly-in: coins burst out of its
// icon and fly to another counter, which bounces and counts up. The effect
// only animates; the caller adds the coins to the profile.
class DisplayCoins : public Node, public IDisposable {
 public:
  static constexpr double GAP = 5;             // points between the number and the icon
  static constexpr double BOUNCE_DELAY = 0.6;  // seconds before the destination bounces
  static constexpr double BOUNCE_MOVE = 0.07;  // seconds of each of its ten moves
  static constexpr double BOUNCE_DEPTH = 8;    // points
  static constexpr int BOUNCE_MOVES = 10;
  static constexpr int BURST = 50;       // coins per fly-in, whatever the amount
  static constexpr double FLIGHT = 0.5;  // seconds from a coin's rest to the destination

  // Sizes in points; the text box is fontWidth × (fontHeight + 10), a width
  // of 0 fits the text. textBefore prefixes the first count only.
  explicit DisplayCoins(int coins = -1, double coinsScale = 1, double fontSize = 48,
                        unsigned fontColor = 0xFFFFFF, int fontWidth = 0, int fontHeight = 0,
                        const std::string& textBefore = "", double glowStrengh = 4);
  template <class... Args>
  static std::shared_ptr<DisplayCoins> create(Args&&... args) {
    return std::make_shared<DisplayCoins>(std::forward<Args>(args)...);
  }
  ~DisplayCoins() override;

  int nbCoins() const { return nbCoins_; }
  // Shows the count grouped, without the prefix; no animation.
  void setNbCoins(int v);
  const std::shared_ptr<MvkText>& txtTotalCoins() const { return txtTotalCoins_; }
  const std::shared_ptr<MvkString>& strip() const { return strip_; }

  // The centre of the coin icon in the counter's own coordinates.
  Point getPointCoins() const;

  // The fly-in from this counter. destPoint: the destination icon's centre
  // on the stage; destCoins bounces; destMvkText counts up from the
  // profile's total now (this counter's own text when none). The origin
  // shift is in points.
  void launchAddCoinFX(int gainedCoins = 0, std::optional<Point> destPoint = std::nullopt,
                       const std::shared_ptr<DisplayCoins>& destCoins = nullptr,
                       const std::shared_ptr<MvkText>& destMvkText = nullptr, double xOffset = 0,
                       double yOffset = 0);

  // The emitters of the fly-ins played (tests).
  const std::vector<std::shared_ptr<MvkEmitter>>& emitters() const { return emitters_; }

  void dispose() override;

  std::string typeName() const override { return "DisplayCoins"; }

 private:
  void countStep(bool last);
  void flyHome(const std::shared_ptr<Node>& particle);
  void stopBounce();

  int nbCoins_;
  std::shared_ptr<MvkText> txtTotalCoins_;
  std::shared_ptr<MvkString> strip_;
  std::vector<std::shared_ptr<MvkEmitter>> emitters_;
  bool disposed_ = false;

  // The fly-in under way.
  int startCount_ = 0, gainedCoins_ = 0, endCount_ = 0;
  std::optional<Point> destPoint_;
  std::weak_ptr<DisplayCoins> destCoins_;
  std::weak_ptr<MvkText> destText_;
  std::vector<std::weak_ptr<Tween>> bounce_;
  std::optional<double> destRestY_;  // where the bouncing counter rests
};
