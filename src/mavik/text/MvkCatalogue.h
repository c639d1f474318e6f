#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// One gettext catalogue (a .po file) as translators write it: its entries by
// context and source text, and the rule of its Plural-Forms header that
// picks a plural form for a count.
class MvkCatalogue {
 public:
  struct Entry {
    std::string context, id, idPlural;
    std::vector<std::string> translations;  // msgstr, or msgstr[0], msgstr[1], …
    bool fuzzy = false;
    int line = 0;  // where the entry starts, from 1
  };

  // Reads the text of a .po file; throws std::runtime_error("line N: …")
  // on a text that is not one. Obsolete entries (#~) are left out.
  static MvkCatalogue parse(std::string_view text);
  // Reads a file; on failure returns nothing and says why in error.
  static std::optional<MvkCatalogue> load(const std::string& path, std::string& error);

  const std::vector<Entry>& entries() const { return entries_; }
  const Entry* findEntry(std::string_view context, std::string_view id) const;
  // The translation to show for count n, or null when the entry is missing,
  // fuzzy or has an empty translation.
  const std::string* find(std::string_view context, std::string_view id, long n = 1) const;

  // A field of the header entry ("Plural-Forms", "Language"), "" if absent.
  std::string header(std::string_view field) const;
  // From Plural-Forms ("nplurals=2; plural=(n != 1);"); 2 and n != 1 without one.
  int pluralCount() const { return nplurals_; }
  int pluralIndex(long n) const;

 private:
  std::vector<Entry> entries_;
  std::string header_;
  int nplurals_ = 2;
  std::string plural_ = "n != 1";
};
