/*
 * Maps language numbers and device codes onto one fixed table, whose first row, English, answers
 * whatever the lookups do not recognise.
 */
#include "game/Languages.h"

#include <cctype>
#include <string>

const std::vector<Language>& Languages::all() {
  static const std::vector<Language> list{
      {0, "en", "English"},    {1, "fr", "Français"}, {2, "de", "Deutsch"},
      {3, "es", "Español"},    {4, "it", "Italiano"}, {5, "pt_BR", "Português"},
      {6, "nl", "Nederlands"}, {7, "pl", "Polski"},   {8, "sv", "Svenska"},
      {9, "da", "Dansk"},      {10, "nb", "Norsk"},   {11, "fi", "Suomi"},
  };
  return list;
}

const Language& Languages::byNumber(int number) {
  for (auto& l : all())
    if (l.number == number) return l;
  return all().front();
}

int Languages::fromDevice(std::string_view code) {
  std::string lower(code);
  for (auto& ch : lower) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
  // The whole code is searched here, before it is cut, so a tag such as "nl_FR" also gives French.
  if (lower.find("fr") != std::string::npos) return 1;
  // The language is the code's first part: "de" of "de_AT.UTF-8".
  std::string lang = lower.substr(0, lower.find_first_of("-_.@"));
  // Any Portuguese reads the Brazilian catalogue; Norwegian is written in Bokmål.
  if (lang == "pt") lang = "pt_br";
  if (lang == "no" || lang == "nn") lang = "nb";
  for (auto& l : all()) {
    // Table codes are lowered too: "pt-BR" is cut to "pt", widened to "pt_br" and then meets
    // "pt_BR", number 5.
    std::string c(l.code);
    for (auto& ch : c) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    if (c == lang) return l.number;
  }
  return 0;
}
