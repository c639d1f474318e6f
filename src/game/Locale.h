#pragma once

#include <string>
#include <string_view>
#include <vector>

// One text of the game in each of its languages: 0 English, 1 French.
struct LocaleText {
  std::string en, fr;

  // A language the table does not have reads as English.
  const std::string& operator[](int lang) const { return lang == 1 ? fr : en; }
};

// The texts the game shows, in the player's language Locale::lang.
class Locale {
 public:
  // −1 until the start-up chooses it.
  static inline int lang = -1;

  // 1 (French) when the device's language code contains "fr" in any case, else 0.
  static int languageFromDevice(std::string_view deviceLanguageCode);
  // The start-up's choice: a saved choice holds; never chosen (−1), the
  // device decides and the choice is written to savedLocale. Sets lang;
  // the caller saves the profile.
  static int chooseLanguage(int& savedLocale, std::string_view deviceLanguageCode);
  // The options switch: 0 becomes 1, anything else 0; written to savedLocale.
  static int switchLanguage(int& savedLocale);

  // Names the music's source at the end of HELP_POPUP (a value of the
  // build); an empty name leaves the credit line out.
  static void creditMusic(const std::string& source);

  // Every entry, by key, for tools and tests; the flag says the text carries markup.
  struct Entry {
    std::string_view key;
    const LocaleText* text;
    bool html;
  };
  static const std::vector<Entry>& entries();

  static const LocaleText OK;
  static const LocaleText MORE_MOVES;
  static const LocaleText NUMBERS;
  static const LocaleText COLORS;
  static const LocaleText TILES;
  static const LocaleText DR_INSTRUCTIONS;
  static const LocaleText DR_COMPLETED;
  static const LocaleText YOUR_SCORE;
  static const LocaleText OBJECTIVE_COMPLETE;
  static const LocaleText EXIT_TITLE;
  static const LocaleText SHARE;
  static const LocaleText YOU_RE;
  static const LocaleText POINTS_SHORT;
  static const LocaleText NOTIF_48_TITLE;
  static const LocaleText NOTIF_48_CONTENT;
  static const LocaleText NOTIF_GIFT_TITLE;
  static const LocaleText NOTIF_GIFT_CONTENT;
  static const LocaleText NOTIF_REQ_GIFT;
  // Ends with a line crediting who made the music, once creditMusic named them.
  static const LocaleText& HELP_POPUP;
  static const LocaleText TUTO_1_MAKE_3;
  static const LocaleText TUTO_2_MOVE_8;
  static const LocaleText TUTO_3_DISPLAY_REST;
  static const LocaleText TUTO_4_MAKE_10;
  static const LocaleText TUTO_5_REMOVE_TILE;
  static const LocaleText TUTO_6_BOOM;
  static const LocaleText TUTO;
  static const LocaleText YES;
  static const LocaleText NO;
  static const LocaleText LEVEL;
  static const LocaleText PRIVACY;
  static const LocaleText REPLAY;
  static const LocaleText NEXT;
  static const LocaleText NO_MERGING;
  static const LocaleText SHUFFLE;
  static const LocaleText CONSENT_INTRO;
  static const LocaleText CONSENT_TERMS;
  static const LocaleText AND;
  static const LocaleText CONSENT_PRIVACY;
  static const LocaleText ACCEPT;
  static const LocaleText REWARD_WATCHED;
  static const LocaleText TILES_CLEANED;
  static const LocaleText DOUBLE_REWARD;
  static const LocaleText DOUBLE_COINS;
  static const LocaleText OPEN_ANOTHER;
  static const LocaleText GIFT_UNLOCKED;
  // The title of the notice when no web browser could open a page (the
  // page's address below it).
  static const LocaleText NO_BROWSER;
};
