/*
 * Holds the game's texts in English and French and finds them in the other languages through
 * gettext catalogues. A read through LocaleText::operator[] finds the text's entry by its address,
 * rebuilds the English source the catalogue files it under, and keeps the finished string for that
 * language. A missing entry, catalogue or translation falls back to English. creditMusic rewrites
 * the help text and so empties the finished strings, while forgetCatalogues drops the catalogues
 * with them. Lookup, template and catalogue check share sourceOf, so they agree on what a text's
 * source is.
 */
#include "game/Locale.h"

#include <algorithm>
#include <iostream>
#include <map>
#include <optional>
#include <unordered_map>

#include "game/Languages.h"
#include "mavik/text/MvkCatalogue.h"
#include "platform/DataDir.h"

const LocaleText Locale::OK{"OK", "OK"};
// The 5 has to stay equal to this key's count in COUNTED: sourceOf looks for that digit to write
// the source "+%d moves", and would find nothing to replace if the two differed.
const LocaleText Locale::MORE_MOVES{"+5 moves", "+5 coups"};
const LocaleText Locale::NUMBERS{"NUMBERS", "CHIFFRES"};
const LocaleText Locale::COLORS{"COLORS", "COULEURS"};
const LocaleText Locale::TILES{"TILES", "TUILES"};
const LocaleText Locale::DR_INSTRUCTIONS{"Select your free gift!", "Choisissez votre cadeau !"};
const LocaleText Locale::DR_COMPLETED{
    "You already collected your free gift!\n\nA new one will be available in ",
    "Vous avez déjà récupéré votre cadeau !\n\nUn nouveau sera disponible dans"};
const LocaleText Locale::YOUR_SCORE{"Your score", "Votre score"};
const LocaleText Locale::SCORE_CAPTION{"SCORE", "SCORE"};
const LocaleText Locale::OBJECTIVE_COMPLETE{"Objective complete!", "Objectif atteint !"};
const LocaleText Locale::EXIT_TITLE{"Exit game?", "Quitter le jeu ?"};
const LocaleText Locale::SHARE{"Share", "Partager"};
const LocaleText Locale::YOU_RE{"You are", "Il vous manque"};
// The leading space parts the text from the number put before it: YOU_RE, a line break, 120 and
// this text read "You are", then "120 points short!".
const LocaleText Locale::POINTS_SHORT{" points short!", " points !"};
const LocaleText Locale::NOTIF_48_TITLE{"Come back for Ondrix!", "Reviens pour jouer à Ondrix!"};
const LocaleText Locale::NOTIF_48_CONTENT{"You were doing so well, keep going!",
                                          "Tu avançais si bien, continue !"};
const LocaleText Locale::NOTIF_GIFT_TITLE{"A free gift in Ondrix!", "Un cadeau dans Ondrix !"};
const LocaleText Locale::NOTIF_GIFT_CONTENT{
    "Your gift is waiting for you! What will it be?",
    "Une surprise t'attend dans Ondrix ! Qu'est-ce que c'est ?"};
const LocaleText Locale::NOTIF_REQ_GIFT{
    "Notifications will tell you when your free gift is ready !",
    "En acceptant les notifications,\nvous saurez quand un nouveau cadeau est dispo !"};
// Ends in a space because creditMusic and shownText append the source's name straight after it.
const LocaleText Locale::MUSIC_FROM{"Music from ", "Musique de "};
const LocaleText Locale::LANGUAGE{"Language", "Langue"};
const LocaleText Locale::PICTURE_SAVED{"Picture saved in", "Image enregistrée dans"};
const LocaleText Locale::PICTURE_NOT_SAVED{"The picture could not be saved in",
                                           "L'image n'a pas pu être enregistrée dans"};
const LocaleText Locale::NO_FOLDER{"The picture could not be saved:",
                                   "L'image n'a pas pu être enregistrée :"};
const LocaleText Locale::NO_FOLDER_FOUND{"no folder to keep it in", "aucun dossier où la garder"};
const LocaleText Locale::NOT_SAVED{"Progress can not be saved", "Progression non enregistrée"};
const LocaleText Locale::DISK_FULL{"Disk full", "Disque plein"};
const LocaleText Locale::READ_ONLY{"Folder read-only", "Dossier protégé"};
const LocaleText Locale::DISK_ERROR{"Disk error", "Erreur du disque"};
namespace {
// The rules without a credit, kept unchanged: creditMusic starts again from them, and sourceOf
// uses them so that the catalogue's source does not depend on the credit.
const LocaleText HELP_RULES{
    "More than 10 = excess to the target tile\n\n2 stars = explosion!\n\nMerge tiles = +1 "
    "point\n\nMake an explosion = +10 points",
    "Plus de 10 = reste donné à la tuile cible\n\n2 étoiles = explosion !\n\nFusionner 2 tuiles = "
    "+1 point\n\nFaire une explosion = +10 points"};
// The text HELP_POPUP refers to, which creditMusic rewrites in place. It is copied from HELP_RULES
// during start-up, so its definition has to stay below that one.
LocaleText helpPopup = HELP_RULES;
// The name last given to creditMusic, kept because a catalogue language gets its credit only when
// shownText makes the translated help text.
std::string musicSource;
// Declared ahead because creditMusic calls it before the cache it empties is defined. The unnamed
// namespaces of one source file are the same namespace, so the later definition is this function.
void forgetTranslations();
}  // namespace

// A reference, so the text can change while its readers see it as const. Its address stays that of
// helpPopup, which keeps the pointer in entries() and the lookup in entryOf valid.
const LocaleText& Locale::HELP_POPUP = helpPopup;

// Rebuilds both table texts from the rules instead of adding to the current ones, so a second call
// replaces the credit and does not stack another line. It empties the cache, so references that
// operator[] gave out for catalogue languages end here.
void Locale::creditMusic(const std::string& source) {
  musicSource = source;
  helpPopup = HELP_RULES;
  forgetTranslations();
  // By now the earlier credit is gone from the table and the cache, so an empty name also
  // withdraws it.
  if (source.empty()) return;
  helpPopup.en += "\n\n" + MUSIC_FROM.en + source;
  helpPopup.fr += "\n\n" + MUSIC_FROM.fr + source;
}
const LocaleText Locale::TUTO_1_MAKE_3{"1 + 2 = 3", "1 + 2 = 3"};
const LocaleText Locale::TUTO_2_MOVE_8{"8 + 3 = 11?", "8 + 3 = 11 ?"};
// Without the markup this reads "11 => 1 !": the enlarged digit is what 8 + 3 leaves over ten.
const LocaleText Locale::TUTO_3_DISPLAY_REST{
    "1<font color='#665bf7' size='+4'>1</font> => <font color='#665bf7' size='+4'>1</font> !",
    "1<font color='#665bf7' size='+4'>1</font> => <font color='#665bf7' size='+4'>1</font> !"};
const LocaleText Locale::TUTO_4_MAKE_10{"9 + 1 = 10", "9 + 1 = 10"};
// The character ¼ is drawn as the star of ten, so it is not a fraction to translate.
const LocaleText Locale::TUTO_5_REMOVE_TILE{"10 = <font color='#f1c130' size='+16'>¼</font>",
                                            "10 = <font color='#f1c130' size='+16'>¼</font>"};
const LocaleText Locale::TUTO_6_BOOM{
    "<font color='#f1c130' size='+16'>¼</font> + <font color='#f1c130' size='+16'>¼</font> = BOOM!",
    "<font color='#f1c130' size='+16'>¼</font> + <font color='#f1c130' size='+16'>¼</font> = "
    "BOOM!"};
const LocaleText Locale::TUTO{"Tutorial", "Tutoriel"};
const LocaleText Locale::YES{"Yes", "Oui"};
const LocaleText Locale::NO{"No", "Non"};
const LocaleText Locale::LEVEL{"Level", "Niveau"};
const LocaleText Locale::PRIVACY{"Privacy\npolicy", "Politique de\nconfidentialité"};
const LocaleText Locale::REPLAY{"REPLAY", "Rejouer"};
const LocaleText Locale::NEXT{"NEXT", "SUIVANT"};
const LocaleText Locale::NO_MERGING{"No more merging...", "Plus de fusion..."};
const LocaleText Locale::SHUFFLE{"SHUFFLE!", "mélange!"};
const LocaleText Locale::CONSENT_INTRO{
    "By clicking accept, you acknowledge you have read\nand agree to our",
    "En cliquant sur accepter, vous affirmez avoir lu et accepté"};
const LocaleText Locale::CONSENT_TERMS{
    "<font color='#9999ff'><u>terms of service</u></font>",
    "<font color='#9999ff'><u>les conditions d'utilisation</u></font>"};
const LocaleText Locale::AND{"and", "et"};
const LocaleText Locale::CONSENT_PRIVACY{
    "<font color='#9999ff'><u>privacy policy</u></font>",
    "<font color='#9999ff'><u>la politique de confidentialité</u></font>"};
const LocaleText Locale::ACCEPT{"Accept", "Accepter"};
const LocaleText Locale::REWARD_WATCHED{"Here's your reward!", "Votre récompense !"};
// The count leads here, giving the source "%d tiles have been deleted!". As with MORE_MOVES, the
// digit and its row in COUNTED change together.
const LocaleText Locale::TILES_CLEANED{"5 tiles have been deleted!", "5 tuiles effacées !"};
const LocaleText Locale::DOUBLE_REWARD{"Double reward!", "Récompense doublée !"};
const LocaleText Locale::DOUBLE_COINS{"Coins x2", "Pièces x2"};
const LocaleText Locale::OPEN_ANOTHER{"Open\nanother one", "En ouvrir\nun autre"};
const LocaleText Locale::GIFT_UNLOCKED{"Gift unlocked!", "Cadeau débloqué !"};
const LocaleText Locale::ACCESS_PLAY_LEVEL{"Play level", "Jouer le niveau"};
const LocaleText Locale::ACCESS_DAILY_GIFT{"Daily gift", "Cadeau du jour"};
const LocaleText Locale::ACCESS_HELP{"Help", "Aide"};
const LocaleText Locale::ACCESS_SKIN_SHOP{"Skin shop", "Boutique de styles"};
const LocaleText Locale::ACCESS_SHUFFLE{"Shuffle", "Mélanger"};
const LocaleText Locale::ACCESS_COINS{"coins", "pièces"};
const LocaleText Locale::ACCESS_SOUND_ON{"Sound on", "Son activé"};
const LocaleText Locale::ACCESS_SOUND_OFF{"Sound off", "Son coupé"};
const LocaleText Locale::ACCESS_LANGUAGE{"Language: English", "Langue : français"};
const LocaleText Locale::ACCESS_PAUSE{"Pause", "Pause"};
const LocaleText Locale::ACCESS_CLOSE{"Close", "Fermer"};
const LocaleText Locale::ACCESS_HOME{"Home", "Accueil"};
const LocaleText Locale::ACCESS_RESTART{"Restart", "Recommencer"};
const LocaleText Locale::ACCESS_GIFT{"Gift", "Cadeau"};
const LocaleText Locale::ACCESS_NUMBER_STYLE{"Number style", "Style de chiffres"};
const LocaleText Locale::ACCESS_COLOUR_PALETTE{"Colour palette", "Palette de couleurs"};
const LocaleText Locale::ACCESS_TILE_STYLE{"Tile style", "Style de tuiles"};
const LocaleText Locale::ACCESS_OWNED{"owned", "acquis"};
const LocaleText Locale::ACCESS_EQUIPPED{"equipped", "équipé"};
const LocaleText Locale::ACCESS_BOARD{"Board", "Plateau"};
const LocaleText Locale::ACCESS_EMPTY{"empty", "vide"};
const LocaleText Locale::ACCESS_STAR{"star", "étoile"};
const LocaleText Locale::ACCESS_EXPLOSION{"Explosion", "Explosion"};
const LocaleText Locale::ACCESS_TILES_CLEARED{"tiles cleared", "tuiles effacées"};
const LocaleText Locale::ACCESS_SCORE{"Score", "Score"};
const LocaleText Locale::ACCESS_OF{"of", "sur"};
const LocaleText Locale::ACCESS_LEVEL_WON{"Level won!", "Niveau gagné !"};
const LocaleText Locale::ACCESS_LEVEL_LOST{"Board full, level lost", "Plateau plein, niveau perdu"};
const LocaleText Locale::ACCESS_NO_MERGING{"No merge left, the tiles are shuffled",
                                           "Plus de fusion possible, les tuiles sont mélangées"};
const LocaleText Locale::SAVE_DAMAGED{
    "Your saved progress was damaged: a new game starts. The damaged copies are kept in",
    "Votre progression enregistrée était endommagée : une nouvelle partie commence. Les copies "
    "endommagées sont gardées dans"};
const LocaleText Locale::NO_BROWSER{"No web browser could open the page",
                                    "Aucun navigateur n'a pu ouvrir la page"};

// Joins each key to the address of its text. A text left out would read as English in the
// catalogue languages, because entryOf would not find it, and the template would lack it. The
// order of the rows is the order of the template. The list is built on the first call and not
// changed afterwards, so pointers to its rows can be kept.
const std::vector<Locale::Entry>& Locale::entries() {
  static const std::vector<Entry> all{
      {"OK", &OK, false},
      {"MORE_MOVES", &MORE_MOVES, false},
      {"NUMBERS", &NUMBERS, false},
      {"COLORS", &COLORS, false},
      {"TILES", &TILES, false},
      {"DR_INSTRUCTIONS", &DR_INSTRUCTIONS, false},
      {"DR_COMPLETED", &DR_COMPLETED, false},
      {"YOUR_SCORE", &YOUR_SCORE, false},
      {"SCORE_CAPTION", &SCORE_CAPTION, false},
      {"OBJECTIVE_COMPLETE", &OBJECTIVE_COMPLETE, false},
      {"EXIT_TITLE", &EXIT_TITLE, false},
      {"SHARE", &SHARE, false},
      {"YOU_RE", &YOU_RE, false},
      {"POINTS_SHORT", &POINTS_SHORT, false},
      {"NOTIF_48_TITLE", &NOTIF_48_TITLE, false},
      {"NOTIF_48_CONTENT", &NOTIF_48_CONTENT, false},
      {"NOTIF_GIFT_TITLE", &NOTIF_GIFT_TITLE, false},
      {"NOTIF_GIFT_CONTENT", &NOTIF_GIFT_CONTENT, false},
      {"NOTIF_REQ_GIFT", &NOTIF_REQ_GIFT, false},
      {"HELP_POPUP", &HELP_POPUP, false},
      {"TUTO_1_MAKE_3", &TUTO_1_MAKE_3, false},
      {"TUTO_2_MOVE_8", &TUTO_2_MOVE_8, false},
      {"TUTO_3_DISPLAY_REST", &TUTO_3_DISPLAY_REST, true},
      {"TUTO_4_MAKE_10", &TUTO_4_MAKE_10, false},
      {"TUTO_5_REMOVE_TILE", &TUTO_5_REMOVE_TILE, true},
      {"TUTO_6_BOOM", &TUTO_6_BOOM, true},
      {"TUTO", &TUTO, false},
      {"YES", &YES, false},
      {"NO", &NO, false},
      {"LEVEL", &LEVEL, false},
      {"PRIVACY", &PRIVACY, false},
      {"REPLAY", &REPLAY, false},
      {"NEXT", &NEXT, false},
      {"NO_MERGING", &NO_MERGING, false},
      {"SHUFFLE", &SHUFFLE, false},
      {"CONSENT_INTRO", &CONSENT_INTRO, false},
      {"CONSENT_TERMS", &CONSENT_TERMS, true},
      {"AND", &AND, false},
      {"CONSENT_PRIVACY", &CONSENT_PRIVACY, true},
      {"ACCEPT", &ACCEPT, false},
      {"REWARD_WATCHED", &REWARD_WATCHED, false},
      {"TILES_CLEANED", &TILES_CLEANED, false},
      {"DOUBLE_REWARD", &DOUBLE_REWARD, false},
      {"DOUBLE_COINS", &DOUBLE_COINS, false},
      {"OPEN_ANOTHER", &OPEN_ANOTHER, false},
      {"GIFT_UNLOCKED", &GIFT_UNLOCKED, false},
      {"ACCESS_PLAY_LEVEL", &ACCESS_PLAY_LEVEL, false},
      {"ACCESS_DAILY_GIFT", &ACCESS_DAILY_GIFT, false},
      {"ACCESS_HELP", &ACCESS_HELP, false},
      {"ACCESS_SKIN_SHOP", &ACCESS_SKIN_SHOP, false},
      {"ACCESS_SHUFFLE", &ACCESS_SHUFFLE, false},
      {"ACCESS_COINS", &ACCESS_COINS, false},
      {"ACCESS_SOUND_ON", &ACCESS_SOUND_ON, false},
      {"ACCESS_SOUND_OFF", &ACCESS_SOUND_OFF, false},
      {"ACCESS_LANGUAGE", &ACCESS_LANGUAGE, false},
      {"ACCESS_PAUSE", &ACCESS_PAUSE, false},
      {"ACCESS_CLOSE", &ACCESS_CLOSE, false},
      {"ACCESS_HOME", &ACCESS_HOME, false},
      {"ACCESS_RESTART", &ACCESS_RESTART, false},
      {"ACCESS_GIFT", &ACCESS_GIFT, false},
      {"ACCESS_NUMBER_STYLE", &ACCESS_NUMBER_STYLE, false},
      {"ACCESS_COLOUR_PALETTE", &ACCESS_COLOUR_PALETTE, false},
      {"ACCESS_TILE_STYLE", &ACCESS_TILE_STYLE, false},
      {"ACCESS_OWNED", &ACCESS_OWNED, false},
      {"ACCESS_EQUIPPED", &ACCESS_EQUIPPED, false},
      {"ACCESS_BOARD", &ACCESS_BOARD, false},
      {"ACCESS_EMPTY", &ACCESS_EMPTY, false},
      {"ACCESS_STAR", &ACCESS_STAR, false},
      {"ACCESS_EXPLOSION", &ACCESS_EXPLOSION, false},
      {"ACCESS_TILES_CLEARED", &ACCESS_TILES_CLEARED, false},
      {"ACCESS_SCORE", &ACCESS_SCORE, false},
      {"ACCESS_OF", &ACCESS_OF, false},
      {"ACCESS_LEVEL_WON", &ACCESS_LEVEL_WON, false},
      {"ACCESS_LEVEL_LOST", &ACCESS_LEVEL_LOST, false},
      {"ACCESS_NO_MERGING", &ACCESS_NO_MERGING, false},
      {"MUSIC_FROM", &MUSIC_FROM, false},
      {"LANGUAGE", &LANGUAGE, false},
      {"PICTURE_SAVED", &PICTURE_SAVED, false},
      {"PICTURE_NOT_SAVED", &PICTURE_NOT_SAVED, false},
      {"NO_FOLDER", &NO_FOLDER, false},
      {"NO_FOLDER_FOUND", &NO_FOLDER_FOUND, false},
      {"NOT_SAVED", &NOT_SAVED, false},
      {"DISK_FULL", &DISK_FULL, false},
      {"READ_ONLY", &READ_ONLY, false},
      {"DISK_ERROR", &DISK_ERROR, false},
      {"SAVE_DAMAGED", &SAVE_DAMAGED, false},
      {"NO_BROWSER", &NO_BROWSER, false},
  };
  return all;
}

namespace {

// The texts that count, with the count they are shown with (0: the caller's).
// Their catalogue source writes the count as %d.
struct Counted {
  std::string_view key;
  long shown;
};
// POINTS_SHORT has 0 because its number is printed apart from it: forCount uses the caller's
// number to choose the plural form, while operator[] asks for the form for 1.
constexpr Counted COUNTED[] = {{"MORE_MOVES", 5}, {"TILES_CLEANED", 5}, {"POINTS_SHORT", 0}};

// Null means the text does not count, which differs from a count of 0, so callers test the pointer
// before they read shown.
const Counted* countedOf(std::string_view key) {
  for (auto& c : COUNTED)
    if (c.key == key) return &c;
  return nullptr;
}

// Finds a text by its address, not by its words, so a copy of a LocaleText has no entry and reads
// as English in a catalogue language. The map is built on first use and points into the list of
// entries().
const Locale::Entry* entryOf(const LocaleText* text) {
  static const auto byText = [] {
    std::unordered_map<const LocaleText*, const Locale::Entry*> map;
    for (auto& e : Locale::entries()) map[e.text] = &e;
    return map;
  }();
  auto it = byText.find(text);
  return it == byText.end() ? nullptr : it->second;
}

// The catalogue's source of an entry: its English text, the count written %d;
// the rules of the help popup without the music's credit, which comes apart.
std::string sourceOf(const Locale::Entry& e) {
  if (e.key == "HELP_POPUP") return HELP_RULES.en;
  std::string s = e.text->en;
  // Only the first match is replaced: "+5 moves" becomes "+%d moves". POINTS_SHORT, with its 0,
  // keeps its text as it stands.
  if (const Counted* c = countedOf(e.key); c && c->shown > 0) {
    std::string n = std::to_string(c->shown);
    if (size_t at = s.find(n); at != std::string::npos) s.replace(at, n.size(), "%d");
  }
  return s;
}

// Puts n in place of the first "%d" and leaves a text without one unchanged, so a plural form may
// leave the number out.
std::string withCount(std::string text, long n) {
  if (size_t at = text.find("%d"); at != std::string::npos) text.replace(at, 2, std::to_string(n));
  return text;
}

// One language's catalogue as read this run, and the texts made from it.
struct Translation {
  // Empty when the file could not be loaded. It stays so until forgetCatalogues, and the
  // language's texts read as English meanwhile.
  std::optional<MvkCatalogue> catalogue;
  // Finished strings by text, with count and credit filled in. Adding one does not move the
  // others, which is why operator[] can return references to them.
  std::unordered_map<const LocaleText*, std::string> shown;
};
// Keyed by language number. A std::map leaves its elements in place, so a Translation& stays good
// while other languages are added. Nothing locks it, so the texts are to be used from one thread
// at a time.
std::map<int, Translation>& translations() {
  static std::map<int, Translation> all;
  return all;
}

// Keeps the catalogues themselves, so a new credit costs no further reading of files.
void forgetTranslations() {
  for (auto& [lang, t] : translations()) t.shown.clear();
}

// Number 5 gives "locale/pt_BR.po". The capitals of the table's code matter on file systems that
// tell upper from lower case.
std::string catalogueFile(const Language& l) { return "locale/" + std::string(l.code) + ".po"; }

// Loads a language's catalogue at the first request and returns the kept result afterwards.
// Callers check inCatalogue first, since byNumber would turn an unknown number into English and
// the file looked for would be "locale/en.po".
Translation& translationOf(int lang) {
  auto [it, fresh] = translations().try_emplace(lang);
  // A failed load leaves its element in the map as well, so the file is tried, and its message
  // printed, once and not at each text.
  if (!fresh) return it->second;
  const Language& language = Languages::byNumber(lang);
  std::string file = catalogueFile(language), error;
  it->second.catalogue = MvkCatalogue::load(DataDir::path(file), error);
  if (!it->second.catalogue) {
    std::cerr << "ondrix: " << file << ": " << error << "; the texts are shown in English\n";
    return it->second;
  }
  std::string missing;
  for (auto& e : Locale::entries()) {
    const Counted* c = countedOf(e.key);
    // Asks with the count the text is normally shown with. Texts without a count, and POINTS_SHORT
    // with its 0, are asked for with 1.
    if (!it->second.catalogue->find(e.key, sourceOf(e), c && c->shown ? c->shown : 1))
      missing += (missing.empty() ? "" : ", ") + std::string(e.key);
  }
  if (!missing.empty())
    std::cerr << "ondrix: " << file << ": not translated, shown in English: " << missing << "\n";
  return it->second;
}

// The translation of an entry for count n, or null.
const std::string* translated(const Locale::Entry& e, int lang, long n) {
  Translation& t = translationOf(lang);
  return t.catalogue ? t.catalogue->find(e.key, sourceOf(e), n) : nullptr;
}

// byNumber answers an unknown number with the table's first row, so comparing addresses tells it
// from a known one: 7 passes and 42 does not. Numbers below 2 need no catalogue, and −1, not yet
// chosen, is among them.
bool inCatalogue(int lang) {
  return lang >= 2 && &Languages::byNumber(lang) != &Languages::all()[0];
}

// A text of the catalogue may not be the entry's English with its credit:
// the music's credit follows the translated rules.
std::string shownText(const Locale::Entry& e, const std::string& translation, int lang) {
  if (e.key != "HELP_POPUP" || musicSource.empty()) return translation;
  // MUSIC_FROM[lang] enters operator[] again while the help text is still being made. The
  // recursion ends there, because only HELP_POPUP gets as far as this line.
  return translation + "\n\n" + Locale::MUSIC_FROM[lang] + musicSource;
}

}  // namespace

// The reference leads into the table or into the language's finished strings. One into the
// finished strings lasts until creditMusic or forgetCatalogues, so a caller that keeps a text
// across those calls has to copy it.
const std::string& LocaleText::operator[](int lang) const {
  if (lang == 1) return fr;
  if (!inCatalogue(lang)) return en;
  const Locale::Entry* e = entryOf(this);
  if (!e) return en;
  Translation& t = translationOf(lang);
  if (auto it = t.shown.find(this); it != t.shown.end()) return it->second;
  const Counted* c = countedOf(e->key);
  // A text with a fixed count needs the plural form for that count, so MORE_MOVES is asked for
  // with 5. The rest use 1.
  long n = c && c->shown ? c->shown : 1;
  const std::string* s = translated(*e, lang, n);
  if (!s) return en;
  // The right side is worked out before the new element is made, so the nested read of MUSIC_FROM,
  // which may add to the same map, does not disturb it.
  return t.shown[this] = shownText(*e, withCount(*s, n), lang);
}

// Looks the form up afresh and returns a copy, because the string depends on n and the cache has
// one place per text. With n = 3, MORE_MOVES takes the catalogue's form for 3 and shows a 3, while
// English still says "+5 moves".
std::string LocaleText::forCount(int lang, long n) const {
  if (!inCatalogue(lang)) return (*this)[lang];
  const Locale::Entry* e = entryOf(this);
  const std::string* s = e ? translated(*e, lang, n) : nullptr;
  return s ? withCount(*s, n) : en;
}

// Only −1 lets the device decide. A saved 42 sets lang to 0 but leaves savedLocale at 42, so the
// number is not lost for a table that knows it.
int Locale::chooseLanguage(int& savedLocale, std::string_view deviceLanguageCode) {
  if (savedLocale == -1) savedLocale = Languages::fromDevice(deviceLanguageCode);
  useLanguage(Languages::byNumber(savedLocale).number);
  return lang;
}

// Unlike the start-up's overload, this one replaces an unknown number before writing it: 42 is
// saved as 0. The type of the second argument, number or text, picks between the two.
int Locale::chooseLanguage(int& savedLocale, int number) {
  savedLocale = Languages::byNumber(number).number;
  useLanguage(savedLocale);
  return lang;
}

// Failed loads and finished strings go too, so a file that was missing is tried again, and
// references that operator[] gave out for catalogue languages end here.
void Locale::forgetCatalogues() { translations().clear(); }

void Locale::useLanguage(int number) {
  lang = Languages::byNumber(number).number;
  // Loading now brings the messages about the catalogue at the moment of the choice and not when
  // the first text is drawn.
  if (inCatalogue(lang)) translationOf(lang);
}

namespace {

// How the screens join these texts, for their translators.
const std::map<std::string_view, std::string> JOINED{
    {"DR_COMPLETED", "A space and the time left follow."},
    {"LEVEL", "A space and the level's number follow."},
    {"YOU_RE", "A line break, the number of points and POINTS_SHORT follow."},
    {"CONSENT_INTRO", "CONSENT_TERMS, AND and CONSENT_PRIVACY follow, a line each."},
    {"PICTURE_SAVED", "The picture's file follows on the next line."},
    {"PICTURE_NOT_SAVED", "The folder follows on the next line."},
    {"NO_FOLDER", "NO_FOLDER_FOUND follows on the next line."},
    {"NOT_SAVED", "The reason (DISK_FULL, READ_ONLY or DISK_ERROR) follows on the next line."},
    {"LANGUAGE", "The heading of the list of languages, each named in itself."},
};

// A text as a .po file writes it: quoted, escaped, one line per line of the text.
std::string poString(const std::string& s) {
  // Quotes and backslashes get a backslash before them, and a line break becomes the two
  // characters \n, since a quoted string in a .po file may not run over the end of its line.
  auto quote = [](std::string_view part) {
    std::string out = "\"";
    for (char c : part) {
      if (c == '"' || c == '\\') out += '\\';
      if (c == '\n')
        out += "\\n";
      else
        out += c;
    }
    return out + "\"";
  };
  // One quoted piece is enough when there is no line break or the only one ends the text. An empty
  // text stops here as well and gives a bare pair of quotes.
  if (s.find('\n') == std::string::npos || s.find('\n') == s.size() - 1) return quote(s);
  std::string out = "\"\"";
  size_t pos = 0;
  while (pos < s.size()) {
    size_t end = s.find('\n', pos);
    // Each piece keeps its own line break. "Privacy\npolicy" gives an empty pair of quotes, then
    // "Privacy\n", then "policy", and gettext joins adjoining strings into one.
    end = end == std::string::npos ? s.size() : end + 1;
    out += "\n" + quote(std::string_view(s).substr(pos, end - pos));
    pos = end;
  }
  return out;
}

}  // namespace

// Writes each row of entries() as notes, flag, context, source and empty translation, in the order
// a .po file expects. The sources come from sourceOf, as they do at run time, so a catalogue
// filled in from this template matches the lookups.
std::string Locale::catalogueTemplate() {
  // The entry with the empty msgid is gettext's header. Its words in capitals are for the
  // translator to fill in, and Plural-Forms settles how many msgstr forms a counting text needs.
  std::string pot =
      "# The texts of Ondrix, for its translators.\n"
      "# Each entry's context is its key in the game's text table.\n"
      "msgid \"\"\n"
      "msgstr \"\"\n"
      "\"Project-Id-Version: Ondrix\\n\"\n"
      "\"PO-Revision-Date: YEAR-MO-DA HO:MI+ZONE\\n\"\n"
      "\"Last-Translator: FULL NAME <EMAIL@ADDRESS>\\n\"\n"
      "\"Language-Team: LANGUAGE\\n\"\n"
      "\"Language: \\n\"\n"
      "\"MIME-Version: 1.0\\n\"\n"
      "\"Content-Type: text/plain; charset=UTF-8\\n\"\n"
      "\"Content-Transfer-Encoding: 8bit\\n\"\n"
      "\"Plural-Forms: nplurals=INTEGER; plural=EXPRESSION;\\n\"\n";
  for (auto& e : entries()) {
    pot += "\n";
    std::string src = sourceOf(e);
    if (e.html) pot += "#. Keep the markup (<font …>, <u>) around the words it marks.\n";
    if (e.key == "HELP_POPUP") pot += "#. The music's credit follows, from MUSIC_FROM.\n";
    // The underscore keeps out the key TUTO, a plain word without a star.
    if (e.key.starts_with("TUTO_")) pot += "#. The character ¼ is drawn as the star of ten.\n";
    const Counted* c = countedOf(e.key);
    if (c && c->shown) pot += "#. Shown with the count " + std::to_string(c->shown) + ".\n";
    if (c && !c->shown) pot += "#. Follows YOU_RE, a line break and the number of points.\n";
    if (auto note = JOINED.find(e.key); note != JOINED.end()) pot += "#. " + note->second + "\n";
    // POINTS_SHORT counts but holds no %d, so it is not marked as a format string.
    if (c && src.find("%d") != std::string::npos) pot += "#, c-format\n";
    pot += "msgctxt " + poString(std::string(e.key)) + "\n";
    pot += "msgid " + poString(src) + "\n";
    if (c) {
      // The table has one English wording for all counts, so singular and plural repeat the same
      // source. The two empty forms are a start: a language whose Plural-Forms says three also
      // needs msgstr[2], or faultsOf reports it.
      pot += "msgid_plural " + poString(src) + "\n";
      pot += "msgstr[0] \"\"\nmsgstr[1] \"\"\n";
    } else {
      pot += "msgstr \"\"\n";
    }
  }
  return pot;
}

// Compares both ways: the table against the catalogue, then the catalogue against the table. A
// text whose English changed can therefore show up twice, as missing under its new source and as
// unknown under its old one.
std::vector<std::string> Locale::faultsOf(const MvkCatalogue& catalogue) {
  std::vector<std::string> faults;
  // The number of "<" stands for the amount of markup. TUTO_3_DISPLAY_REST has four, so each
  // filled-in translation of it needs four; which tags they are is not compared.
  auto tags = [](const std::string& s) { return std::count(s.begin(), s.end(), '<'); };
  for (auto& e : entries()) {
    std::string src = sourceOf(e);
    const MvkCatalogue::Entry* found = catalogue.findEntry(e.key, src);
    if (!found) {
      faults.push_back("missing " + std::string(e.key) + ": " + poString(src));
      continue;
    }
    std::string at = "line " + std::to_string(found->line) + ": " + std::string(e.key);
    bool counted = countedOf(e.key) != nullptr;
    // Both sides are yes or no, so they differ when a counting text lacks a plural source or a
    // plain text has one. The number of forms is compared only once this agrees.
    if (counted != !found->idPlural.empty())
      faults.push_back(at + (counted ? " needs plural forms" : " takes no plural forms"));
    else if (counted && static_cast<int>(found->translations.size()) != catalogue.pluralCount())
      faults.push_back(at + " has " + std::to_string(found->translations.size()) +
                       " plural forms, Plural-Forms says " +
                       std::to_string(catalogue.pluralCount()));
    // An empty form is one not translated yet. It is passed over, or an unfinished catalogue would
    // report lost markup for it.
    for (auto& t : found->translations)
      if (!t.empty() && tags(t) != tags(src)) faults.push_back(at + " loses or adds markup");
  }
  for (auto& c : catalogue.entries()) {
    // Key and source both have to match: an entry MORE_MOVES with the source "+5 moves" is
    // unknown, because the table's source is "+%d moves".
    bool known = std::any_of(entries().begin(), entries().end(), [&](const Entry& e) {
      return e.key == c.context && sourceOf(e) == c.id;
    });
    if (!known)
      faults.push_back("line " + std::to_string(c.line) + ": " + c.context +
                       " is not in the text table (or its English changed): " + poString(c.id));
  }
  return faults;
}
