/*
 * Builds a private font set from one folder and puts a Pango font map over it. The constructor
 * does all the loading: it checks each file, adds it to the fontconfig, and records either its
 * family names or the reason it was refused. require() later draws on both records to explain a
 * family that is absent.
 */
#include "platform/text/FontLibrary.h"

#include <fontconfig/fontconfig.h>
#include <pango/pangocairo.h>
#include <pango/pangofc-fontmap.h>

#include <algorithm>
#include <filesystem>
#include <stdexcept>

#include "platform/DataDir.h"
#include "platform/files/RegularFile.h"

void FontLibrary::ConfigDeleter::operator()(FcConfig* c) const {
  if (c) FcConfigDestroy(c);
}

void FontLibrary::MapDeleter::operator()(PangoFontMap* m) const {
  if (!m) return;
  // Drops the fonts and font sets the map keeps, which hold on to the map
  // and to our fontconfig.
  pango_fc_font_map_shutdown(PANGO_FC_FONT_MAP(m));
  g_object_unref(m);
}

FontLibrary& FontLibrary::carried() {
  static FontLibrary library(DataDir::path("fonts"));
  return library;
}

FontLibrary::FontLibrary(const std::string& folder) : config_(FcConfigCreate()) {
  std::vector<std::string> files;
  std::error_code ec;
  // A folder that can not be opened gives an empty iteration rather than an exception; the library
  // then has no families, and require() is what reports it.
  for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
    auto ext = entry.path().extension().string();
    if (ext == ".otf" || ext == ".ttf") files.push_back(entry.path().string());
  }
  // Directory order is unspecified; sorting makes the load order, and so families(), the same on
  // every machine.
  std::sort(files.begin(), files.end());
  for (const auto& file : files) {
    // fontconfig would wait on a FIFO and read a file of any size.
    std::string error;
    if (!RegularFile::check(file, MAX_FILE_BYTES, error)) {
      refused_[file] = error;
      continue;
    }
    FcFontSet* before = FcConfigGetFonts(config_.get(), FcSetApplication);
    // Success is judged by the set growing. With 3 fonts known, a file of two faces brings nfont
    // to 5, and the loop below reads entries 3 and 4; a count still at 3 means the file gave
    // nothing.
    int known = before ? before->nfont : 0;
    FcConfigAppFontAddFile(config_.get(), reinterpret_cast<const FcChar8*>(file.c_str()));
    FcFontSet* set = FcConfigGetFonts(config_.get(), FcSetApplication);
    if (!set || set->nfont == known) {
      refused_[file] = "holds no font that can be read";
      continue;
    }
    for (int i = known; i < set->nfont; ++i) {
      FcChar8* family = nullptr;
      // Index 0 takes only the first family name of a face; further names it may carry are not
      // known to hasFamily().
      if (FcPatternGetString(set->fonts[i], FC_FAMILY, 0, &family) == FcResultMatch) {
        std::string name(reinterpret_cast<const char*>(family));
        if (!hasFamily(name)) families_.push_back(name);
      }
    }
  }
  // The FreeType kind is asked for because it is fontconfig-based, which the cast below and the
  // one in MapDeleter depend on.
  fontMap_.reset(pango_cairo_font_map_new_for_font_type(CAIRO_FONT_TYPE_FT));
  if (fontMap_) pango_fc_font_map_set_config(PANGO_FC_FONT_MAP(fontMap_.get()), config_.get());
}

// Members are destroyed in reverse order of declaration, so the font map goes before the
// fontconfig it uses; keep config_ declared first.
FontLibrary::~FontLibrary() = default;

bool FontLibrary::hasFamily(const std::string& family) const {
  return std::find(families_.begin(), families_.end(), family) != families_.end();
}

void FontLibrary::require(const std::string& family, const std::string& file) const {
  if (hasFamily(family)) return;
  std::string why = "does not hold the font " + family;
  std::error_code ec;
  // The lookup needs file spelled just as the constructor stored it, folder path included. A
  // recorded refusal is the most exact reason, so it comes before the test for a missing file.
  if (auto it = refused_.find(file); it != refused_.end())
    why = it->second;
  else if (!std::filesystem::exists(std::filesystem::symlink_status(file, ec)))
    why = "is missing";
  throw std::runtime_error(excerpt(file, 200) + ": the game's font file " + why);
}
