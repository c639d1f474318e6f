/*
 * Builds the phrases a screen reader speaks, in the language Locale::lang selects at the moment of
 * the call. install() gives MvkAccess a callback that passes each node to of(), which tries exact
 * names first, then names with a prefix or a changing part, and last the current screen. cell()
 * words a single value, and move() reuses it to spell out a sum.
 */
#include "game/AccessNames.h"

#include <unordered_map>

#include "game/Languages.h"
#include "game/Locale.h"
#include "game/Registry.h"
#include "game/hud/SoundSwitch.h"
#include "game/meta/Player.h"
#include "game/screens/SkinScreen.h"
#include "mavik/access/MvkAccess.h"
#include "mavik/core/MvkCore.h"
#include "mavik/utils/MvkU.h"

namespace {

std::string coins(int amount) {
  return MvkU::getComaFormat(amount) + " " + Locale::ACCESS_COINS[Locale::lang];
}

}  // namespace

void AccessNames::install() {
  MvkAccess::title = "Ondrix";
  MvkAccess::namer = [](const Node& node) { return of(node); };
}

std::string AccessNames::of(const Node& node) {
  int lang = Locale::lang;
  static const std::unordered_map<std::string, const LocaleText*> plain = {
      {"btnGift", &Locale::ACCESS_DAILY_GIFT},  {"btnHelp", &Locale::ACCESS_HELP},
      {"btnThemes", &Locale::ACCESS_SKIN_SHOP}, {"btnPause", &Locale::ACCESS_PAUSE},
      {"btnClose", &Locale::ACCESS_CLOSE},      {"btnHome", &Locale::ACCESS_HOME},
      {"btnRestart", &Locale::ACCESS_RESTART},  {"btnLang", &Locale::ACCESS_LANGUAGE},
  };
  // The table is built once but holds pointers to the texts; the language is picked only here, so
  // a later change of language still gets the right word.
  if (auto it = plain.find(node.name); it != plain.end()) return (*it->second)[lang];
  // The chooser's entries, each by the language's own name ("Deutsch").
  if (node.name.rfind("btnLang_", 0) == 0)
    for (const Language& l : Languages::all())
      if (node.name.compare(8, std::string::npos, l.code) == 0) return std::string(l.name);
  // The stored level counts from zero: 4 is spoken as 5, and with no player yet the phrase says 1.
  if (node.name == "btnPlay") {
    int level = Registry::player ? Registry::player->lastUnlockedLevel : 0;
    return Locale::ACCESS_PLAY_LEVEL[lang] + " " + std::to_string(level + 1);
  }
  if (node.name == "btnJokerShuffle")
    return Locale::ACCESS_SHUFFLE[lang] + ", " + coins(Registry::PRICE_JOKER_SHUFFLE);
  if (node.name == "btnSound")
    return (SoundSwitch::isSoundOn() ? Locale::ACCESS_SOUND_ON : Locale::ACCESS_SOUND_OFF)[lang];
  // Only a five-character name matches, and its last character counts from zero, so "gift0" is
  // spoken with the number 1.
  if (node.name.rfind("gift", 0) == 0 && node.name.size() == 5)
    return Locale::ACCESS_GIFT[lang] + " " + std::to_string(node.name[4] - '0' + 1);
  // The cast gives null when there is no screen or it is another kind, and the name is then left
  // empty.
  if (auto shop = std::dynamic_pointer_cast<SkinScreen>(MvkCore::currentScreen))
    return shop->accessName(node);
  return "";
}

// Zero and below read as empty, 10 and above as a star, and 1 to 9 as the digit itself.
std::string AccessNames::cell(int value) {
  if (value <= 0) return Locale::ACCESS_EMPTY[Locale::lang];
  if (value >= 10) return Locale::ACCESS_STAR[Locale::lang];
  return std::to_string(value);
}

std::string AccessNames::move(const MoveOutcome& o, int score, int objective, bool ended,
                              bool won) {
  int lang = Locale::lang;
  std::string said;
  auto add = [&said](const std::string& part) { said += (said.empty() ? "" : ". ") + part; };
  // An explosion takes precedence over the sum. Two stars clearing 9 tiles add " x2" and then the
  // 9; a single star has no multiplier.
  if (o.stars > 0) {
    add(Locale::ACCESS_EXPLOSION[lang] + (o.stars > 1 ? " x" + std::to_string(o.stars) : "") +
        ", " + std::to_string(o.cleared) + " " + Locale::ACCESS_TILES_CLEARED[lang]);
  } else if (o.result >= 0) {
    add(cell(o.a) + " + " + cell(o.b) + " = " + cell(o.result));
  }
  // A move that neither exploded nor merged leaves the score out, though the ending or deadlock
  // below may still be spoken.
  if (o.stars > 0 || o.result >= 0)
    add(Locale::ACCESS_SCORE[lang] + " " + std::to_string(score) + " " + Locale::ACCESS_OF[lang] +
        " " + std::to_string(objective));
  // The end of the level silences the deadlock message, so only one of the two is heard.
  if (ended)
    add((won ? Locale::ACCESS_LEVEL_WON : Locale::ACCESS_LEVEL_LOST)[lang]);
  else if (o.deadlock)
    add(Locale::ACCESS_NO_MERGING[lang]);
  return said;
}
