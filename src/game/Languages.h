#pragma once

#include <string_view>
#include <vector>

// The languages the game speaks, by the number the profile's locale saves:
// 0 English and 1 French from the text table, the others from the gettext
// catalogue data/locale/<code>.po. A new language takes the next number.
struct Language {
  int number;
  std::string_view code;  // the catalogue's name and the device codes it answers
  std::string_view name;  // in the language itself, as the chooser lists it
};

class Languages {
 public:
  static const std::vector<Language>& all();
  // The language of that number; English for a number the game does not know.
  static const Language& byNumber(int number);
  // French when the device's code contains "fr" in any case; else the
  // language its code names ("de-DE", "de_AT.UTF-8", "pt-BR", "nb-NO");
  // English for any other.
  static int fromDevice(std::string_view deviceLanguageCode);
};
