#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

typedef struct _PangoFontMap PangoFontMap;
typedef struct _FcConfig FcConfig;

// The fonts the game carries, and only those: a private fontconfig holding
// the files of data/fonts/, behind a Pango font map, so that text is laid out
// the same whatever fonts the machine has. Families are reached by the names
// inside the files ("_Heavitas", "_Station").
class FontLibrary {
 public:
  // The process-wide library of the carried fonts (DataDir fonts/).
  static FontLibrary& carried();

  // A font file is a regular file of at most this size.
  static constexpr size_t MAX_FILE_BYTES = 16u << 20;

  // Fonts of one folder (every .otf and .ttf in it); a file that is not a
  // regular file of a sane size, or holds no font, is left out (refused()).
  explicit FontLibrary(const std::string& folder);
  ~FontLibrary();
  FontLibrary(const FontLibrary&) = delete;
  FontLibrary& operator=(const FontLibrary&) = delete;

  // A PangoCairo font map over these fonts; owned by the library.
  PangoFontMap* fontMap() const { return fontMap_.get(); }
  const std::vector<std::string>& families() const { return families_; }
  bool hasFamily(const std::string& family) const;
  // The files left out, with what is wrong with each.
  const std::map<std::string, std::string>& refused() const { return refused_; }
  // The game's own fonts are part of the game: throws std::runtime_error
  // naming file (and what is wrong with it) when family is not among these.
  void require(const std::string& family, const std::string& file) const;

 private:
  struct ConfigDeleter {
    void operator()(FcConfig* c) const;
  };
  struct MapDeleter {
    void operator()(PangoFontMap* m) const;
  };
  std::unique_ptr<FcConfig, ConfigDeleter> config_;
  std::unique_ptr<PangoFontMap, MapDeleter> fontMap_;
  std::vector<std::string> families_;
  std::map<std::string, std::string> refused_;
};
