#pragma once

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

  // Fonts of one folder (every .otf and .ttf in it).
  explicit FontLibrary(const std::string& folder);
  ~FontLibrary();
  FontLibrary(const FontLibrary&) = delete;
  FontLibrary& operator=(const FontLibrary&) = delete;

  // A PangoCairo font map over these fonts; owned by the library.
  PangoFontMap* fontMap() const { return fontMap_.get(); }
  const std::vector<std::string>& families() const { return families_; }
  bool hasFamily(const std::string& family) const;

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
};
