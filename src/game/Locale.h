#pragma once

#include <string>
#include <string_view>
#include <vector>

class MvkCatalogue;

// One text of the game in each of its languages: 0 English and 1 French
// written here, the others from their gettext catalogues (Languages).
struct LocaleText {
  std::string en, fr;

  // A language without a translation of this text, or unknown, reads as English.
  const std::string& operator[](int lang) const;
  // For a text that counts: the catalogue's plural form for n, its "%d"
  // replaced by n; English and French keep the table's text.
  std::string forCount(int lang, long n) const;
};

// The texts the game shows, in the player's language Locale::lang.
class Locale {
 public:
  // −1 until the start-up chooses it.
  static inline int lang = -1;

  // The start-up's choice: a saved choice holds; never chosen (−1), the
  // device decides (Languages::fromDevice) and the choice is written to
  // savedLocale. A saved number the game does not know reads as English
  // and stays saved. Sets lang; the caller saves the profile.
  static int chooseLanguage(int& savedLocale, std::string_view deviceLanguageCode);
  // The chooser's choice, written to savedLocale; the caller saves the profile.
  static int chooseLanguage(int& savedLocale, int number);
  // Makes lang that language and reads its catalogue, once a run: its
  // untranslated texts are named in one line on standard error.
  static void useLanguage(int number);
  // Forgets the catalogues read so far: the next use reads them again.
  static void forgetCatalogues();

  // The catalogues' template (.pot): one entry per text, its key as the
  // context, the English text as the source; the counting texts with plural forms.
  static std::string catalogueTemplate();
  // What a catalogue lacks or holds too much of against the table, one
  // line per fault ("line 12: …"); empty when it matches.
  static std::vector<std::string> faultsOf(const MvkCatalogue& catalogue);

  // Names the music's source at the end of HELP_POPUP (a value of the
  // build); an empty name leaves the credit line out.
  static void creditMusic(const std::string& source);

  // Every entry, by key, for the catalogues, tools and tests; the flag says
  // the text carries markup.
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
  static const LocaleText SCORE_CAPTION;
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
  // What a screen reader says: the controls' names and what happens on the board.
  static const LocaleText ACCESS_PLAY_LEVEL;
  static const LocaleText ACCESS_DAILY_GIFT;
  static const LocaleText ACCESS_HELP;
  static const LocaleText ACCESS_SKIN_SHOP;
  static const LocaleText ACCESS_SHUFFLE;
  static const LocaleText ACCESS_COINS;
  static const LocaleText ACCESS_SOUND_ON;
  static const LocaleText ACCESS_SOUND_OFF;
  static const LocaleText ACCESS_LANGUAGE;
  static const LocaleText ACCESS_PAUSE;
  static const LocaleText ACCESS_CLOSE;
  static const LocaleText ACCESS_HOME;
  static const LocaleText ACCESS_RESTART;
  static const LocaleText ACCESS_GIFT;
  static const LocaleText ACCESS_NUMBER_STYLE;
  static const LocaleText ACCESS_COLOUR_PALETTE;
  static const LocaleText ACCESS_TILE_STYLE;
  static const LocaleText ACCESS_OWNED;
  static const LocaleText ACCESS_EQUIPPED;
  static const LocaleText ACCESS_BOARD;
  static const LocaleText ACCESS_EMPTY;
  static const LocaleText ACCESS_STAR;
  static const LocaleText ACCESS_EXPLOSION;
  static const LocaleText ACCESS_TILES_CLEARED;
  static const LocaleText ACCESS_SCORE;
  static const LocaleText ACCESS_OF;
  static const LocaleText ACCESS_LEVEL_WON;
  static const LocaleText ACCESS_LEVEL_LOST;
  static const LocaleText ACCESS_NO_MERGING;
  static const LocaleText MUSIC_FROM;
  static const LocaleText LANGUAGE;
  // The notices of the share picture and of a save that failed.
  static const LocaleText PICTURE_SAVED;
  static const LocaleText PICTURE_NOT_SAVED;
  static const LocaleText NO_FOLDER;
  static const LocaleText NO_FOLDER_FOUND;
  static const LocaleText NOT_SAVED;
  static const LocaleText DISK_FULL;
  static const LocaleText READ_ONLY;
  static const LocaleText DISK_ERROR;
  // The notice of a save damaged beyond its backup, over the folder's path.
  static const LocaleText SAVE_DAMAGED;
  // The title of the notice when no web browser could open a page (the
  // page's address below it).
  static const LocaleText NO_BROWSER;
};
