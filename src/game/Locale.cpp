#include "game/Locale.h"

#include <algorithm>
#include <cctype>

const LocaleText Locale::OK{"OK", "OK"};
const LocaleText Locale::MORE_MOVES{"+5 moves", "+5 coups"};
const LocaleText Locale::NUMBERS{"NUMBERS", "CHIFFRES"};
const LocaleText Locale::COLORS{"COLORS", "COULEURS"};
const LocaleText Locale::TILES{"TILES", "TUILES"};
const LocaleText Locale::DR_INSTRUCTIONS{"Select your free gift!", "Choisissez votre cadeau !"};
const LocaleText Locale::DR_COMPLETED{
    "You already collected your free gift!\n\nA new one will be available in ",
    "Vous avez déjà récupéré votre cadeau !\n\nUn nouveau sera disponible dans"};
const LocaleText Locale::YOUR_SCORE{"Your score", "Votre score"};
const LocaleText Locale::OBJECTIVE_COMPLETE{"Objective complete!", "Objectif atteint !"};
const LocaleText Locale::EXIT_TITLE{"Exit game?", "Quitter le jeu ?"};
const LocaleText Locale::SHARE{"Share", "Partager"};
const LocaleText Locale::YOU_RE{"You are", "Il vous manque"};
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
namespace {
const LocaleText HELP_RULES{
    "More than 10 = excess to the target tile\n\n2 stars = explosion!\n\nMerge tiles = +1 "
    "point\n\nMake an explosion = +10 points",
    "Plus de 10 = reste donné à la tuile cible\n\n2 étoiles = explosion !\n\nFusionner 2 tuiles = "
    "+1 point\n\nFaire une explosion = +10 points"};
LocaleText helpPopup = HELP_RULES;
}  // namespace

const LocaleText& Locale::HELP_POPUP = helpPopup;

void Locale::creditMusic(const std::string& source) {
  helpPopup = HELP_RULES;
  if (source.empty()) return;
  helpPopup.en += "\n\nMusic from " + source;
  helpPopup.fr += "\n\nMusique de " + source;
}
const LocaleText Locale::TUTO_1_MAKE_3{"1 + 2 = 3", "1 + 2 = 3"};
const LocaleText Locale::TUTO_2_MOVE_8{"8 + 3 = 11?", "8 + 3 = 11 ?"};
const LocaleText Locale::TUTO_3_DISPLAY_REST{
    "1<font color='#665bf7' size='+4'>1</font> => <font color='#665bf7' size='+4'>1</font> !",
    "1<font color='#665bf7' size='+4'>1</font> => <font color='#665bf7' size='+4'>1</font> !"};
const LocaleText Locale::TUTO_4_MAKE_10{"9 + 1 = 10", "9 + 1 = 10"};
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
const LocaleText Locale::TILES_CLEANED{"5 tiles have been deleted!", "5 tuiles effacées !"};
const LocaleText Locale::DOUBLE_REWARD{"Double reward!", "Récompense doublée !"};
const LocaleText Locale::DOUBLE_COINS{"Coins x2", "Pièces x2"};
const LocaleText Locale::OPEN_ANOTHER{"Open\nanother one", "En ouvrir\nun autre"};
const LocaleText Locale::GIFT_UNLOCKED{"Gift unlocked!", "Cadeau débloqué !"};
const LocaleText Locale::NO_BROWSER{"No web browser could open the page",
                                    "Aucun navigateur n'a pu ouvrir la page"};

int Locale::languageFromDevice(std::string_view code) {
  std::string lower(code);
  for (auto& ch : lower) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
  return lower.find("fr") != std::string::npos ? 1 : 0;
}

int Locale::chooseLanguage(int& savedLocale, std::string_view deviceLanguageCode) {
  if (savedLocale == -1) savedLocale = languageFromDevice(deviceLanguageCode);
  lang = savedLocale;
  return lang;
}

int Locale::switchLanguage(int& savedLocale) {
  lang = lang == 0 ? 1 : 0;
  savedLocale = lang;
  return lang;
}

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
      {"NO_BROWSER", &NO_BROWSER, false},
  };
  return all;
}
