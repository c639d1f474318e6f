#include "platform/text/FontLibrary.h"

#include <fontconfig/fontconfig.h>
#include <pango/pangocairo.h>
#include <pango/pangofc-fontmap.h>

#include <algorithm>
#include <filesystem>

#include "platform/DataDir.h"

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
  for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
    auto ext = entry.path().extension().string();
    if (ext == ".otf" || ext == ".ttf") files.push_back(entry.path().string());
  }
  std::sort(files.begin(), files.end());
  for (const auto& file : files) {
    FcConfigAppFontAddFile(config_.get(), reinterpret_cast<const FcChar8*>(file.c_str()));
  }
  FcFontSet* set = FcConfigGetFonts(config_.get(), FcSetApplication);
  for (int i = 0; set && i < set->nfont; ++i) {
    FcChar8* family = nullptr;
    if (FcPatternGetString(set->fonts[i], FC_FAMILY, 0, &family) == FcResultMatch) {
      std::string name(reinterpret_cast<const char*>(family));
      if (!hasFamily(name)) families_.push_back(name);
    }
  }
  fontMap_.reset(pango_cairo_font_map_new_for_font_type(CAIRO_FONT_TYPE_FT));
  if (fontMap_) pango_fc_font_map_set_config(PANGO_FC_FONT_MAP(fontMap_.get()), config_.get());
}

FontLibrary::~FontLibrary() = default;

bool FontLibrary::hasFamily(const std::string& family) const {
  return std::find(families_.begin(), families_.end(), family) != families_.end();
}
