/*
 * Turns a text and its format into a Pango layout, measures it and draws it with cairo. layout()
 * picks one of two contexts shared by all renderers, the game's fonts or the device's, and apply()
 * fills the Pango layout and stores the measurements. draw(), lines(), missingGlyphs() and
 * familiesUsed() then read that stored layout, so they reflect the latest layout() call and give
 * nothing before the first. Pango counts in units of 1/PANGO_SCALE pixel, and sizes are converted
 * on the way in and out.
 */
#include "mavik/text/TextRenderer.h"

#include <pango/pangocairo.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <tuple>

#include "mavik/text/HtmlToPango.h"
#include "platform/text/FontLibrary.h"

namespace {

struct GObjectUnref {
  void operator()(gpointer p) const {
    if (p) g_object_unref(p);
  }
};
template <class T>
using GObjectPtr = std::unique_ptr<T, GObjectUnref>;

struct AttrListUnref {
  void operator()(PangoAttrList* p) const {
    if (p) pango_attr_list_unref(p);
  }
};
using AttrListPtr = std::unique_ptr<PangoAttrList, AttrListUnref>;

struct FontDescriptionFree {
  void operator()(PangoFontDescription* p) const {
    if (p) pango_font_description_free(p);
  }
};
using FontDescriptionPtr = std::unique_ptr<PangoFontDescription, FontDescriptionFree>;

struct GFree {
  void operator()(void* p) const { g_free(p); }
};

// A context laid out at 72 dpi, so that a point of markup size is a pixel,
// with unhinted metrics and unrounded positions, so that a text keeps its
// proportions at every scale; greyscale anti-aliasing reads best on phones.
GObjectPtr<PangoContext> makeContext(PangoFontMap* map) {
  GObjectPtr<PangoContext> ctx(pango_font_map_create_context(map));
  cairo_font_options_t* options = cairo_font_options_create();
  cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
  cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
  cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
  // Pango copies the options, so they can be destroyed right after this call.
  pango_cairo_context_set_font_options(ctx.get(), options);
  cairo_font_options_destroy(options);
  pango_cairo_context_set_resolution(ctx.get(), 72);
  pango_context_set_round_glyph_positions(ctx.get(), FALSE);
  return ctx;
}

// The game's fonts, and the device's for everything else.
struct FontMaps {
  // The map must be declared before the device context, because members are initialised in order
  // of declaration and that context is made from it.
  GObjectPtr<PangoFontMap> deviceMap{pango_cairo_font_map_new()};
  GObjectPtr<PangoContext> game = makeContext(FontLibrary::carried().fontMap());
  GObjectPtr<PangoContext> device = makeContext(deviceMap.get());
};

FontMaps& fontMaps() {
  // Made on first use and kept for the whole run, so a context's address stays a valid identity
  // for lineHeightFactor()'s cache and for context_.
  static FontMaps maps;
  return maps;
}

// Lines are at least this many times the font size high, so that a font
// whose line box hugs its letters still leaves room for an outline.
constexpr double MIN_LINE_HEIGHT = 1.2;

// The factor that brings a font's line height up to MIN_LINE_HEIGHT, by font.
double lineHeightFactor(PangoContext* ctx, const PangoFontDescription* desc) {
  // Size is left out of the key, since the factor is a ratio that is measured once at 100 pixels
  // and used for every size.
  static std::map<std::tuple<PangoContext*, std::string, int, int>, double> known;
  auto key = std::make_tuple(ctx, std::string(pango_font_description_get_family(desc)),
                             int(pango_font_description_get_weight(desc)),
                             int(pango_font_description_get_style(desc)));
  if (auto it = known.find(key); it != known.end()) return it->second;
  FontDescriptionPtr probe(pango_font_description_copy(desc));
  pango_font_description_set_absolute_size(probe.get(), 100 * PANGO_SCALE);
  PangoFontMetrics* m = pango_context_get_metrics(ctx, probe.get(), nullptr);
  double line = double(pango_font_metrics_get_ascent(m) + pango_font_metrics_get_descent(m)) /
                PANGO_SCALE / 100;
  pango_font_metrics_unref(m);
  // A font whose ascent and descent add up to 100 pixels at size 100 has a line of 1.0 and gets
  // the factor 1.2; one at 1.25 keeps 1. A font that reports no height also keeps 1, which avoids
  // a division by zero.
  double factor = line > 0 && line < MIN_LINE_HEIGHT ? MIN_LINE_HEIGHT / line : 1;
  known.emplace(key, factor);
  return factor;
}

bool sameFamily(const std::string& a, const std::string& b) {
  return g_ascii_strcasecmp(a.c_str(), b.c_str()) == 0;
}

}  // namespace

struct TextRenderer::LayoutRef {
  GObjectPtr<PangoLayout> layout;
};

TextRenderer::TextRenderer() : layout_(std::make_unique<LayoutRef>()) {}
TextRenderer::~TextRenderer() = default;

bool TextRenderer::isGameFont(const std::string& family) {
  auto& names = FontLibrary::carried().families();
  return std::any_of(names.begin(), names.end(),
                     [&](const std::string& n) { return sameFamily(n, family); });
}

void TextRenderer::layout(const std::string& text, const TextFormat& format, bool html,
                          double pointScale, int wrapWidth, bool breakWords) {
  FontMaps& maps = fontMaps();
  device_ = !isGameFont(format.font);
  apply(device_ ? maps.device.get() : maps.game.get(), text, format, html, pointScale, wrapWidth,
        breakWords);
  // Nothing measurable came out of the game's fonts, so the text is laid out again with the
  // device's. An empty text has width 0 and therefore takes this path too.
  if (!device_ && (textWidth_ <= 0 || textHeight_ <= 0)) {
    device_ = true;
    apply(maps.device.get(), text, format, html, pointScale, wrapWidth, breakWords);
  }
}

void TextRenderer::apply(PangoContext* ctx, const std::string& rawText, const TextFormat& format,
                         bool html, double pointScale, int wrapWidth, bool breakWords) {
  // A Pango layout belongs to the context it was made with, so a switch between game and device
  // fonts needs a new one. Otherwise it is reused, and everything set on it below must be set on
  // each call, or the previous text's settings would remain.
  if (!layout_->layout || context_ != ctx) {
    layout_->layout.reset(pango_layout_new(ctx));
    context_ = ctx;
  }
  PangoLayout* layout = layout_->layout.get();
  color_ = format.color;

  FontDescriptionPtr desc(pango_font_description_new());
  pango_font_description_set_family(desc.get(), format.font.empty() ? "Sans" : format.font.c_str());
  // The size is kept at 1 pixel or more, so a format size of 0 or less still gives a usable font.
  pango_font_description_set_absolute_size(desc.get(), std::max(1.0, format.size) * PANGO_SCALE);
  pango_font_description_set_weight(desc.get(),
                                    format.bold ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
  pango_font_description_set_style(desc.get(),
                                   format.italic ? PANGO_STYLE_ITALIC : PANGO_STYLE_NORMAL);
  pango_layout_set_font_description(layout, desc.get());

  // Text that is not valid UTF-8 is repaired rather than refused.
  std::unique_ptr<char, GFree> valid(g_utf8_make_valid(rawText.c_str(), -1));
  std::string text = valid.get();

  AttrListPtr attrs;
  std::string shown;
  if (html) {
    std::string markup = HtmlToPango::convert(text, format.size, pointScale);
    PangoAttrList* parsed = nullptr;
    char* plain = nullptr;
    // On success the parser hands over both the attribute list and the plain text, and both must
    // be released here: the list through attrs, the text with g_free().
    if (pango_parse_markup(markup.c_str(), -1, 0, &parsed, &plain, nullptr, nullptr)) {
      attrs.reset(parsed);
      shown = plain;
      g_free(plain);
    } else {
      // Clearing the flag sends markup that does not parse into the plain branch below, which
      // shows the text with its tags as written and gives attrs the list that the following lines
      // need.
      html = false;
    }
  }
  if (!html) {
    attrs.reset(pango_attr_list_new());
    shown = text;
  }
  // The field's own styles lie under whatever the markup sets.
  if (format.underline)
    pango_attr_list_insert_before(attrs.get(), pango_attr_underline_new(PANGO_UNDERLINE_SINGLE));
  if (!format.kerning)
    pango_attr_list_insert_before(attrs.get(), pango_attr_font_features_new("kern 0"));
  // Only a factor other than 1 needs an attribute, so fonts with tall enough lines keep their own
  // spacing.
  if (double f = lineHeightFactor(ctx, desc.get()); f != 1)
    pango_attr_list_insert_before(attrs.get(), pango_attr_line_height_new(f));
  pango_layout_set_text(layout, shown.c_str(), static_cast<int>(shown.size()));
  pango_layout_set_attributes(layout, attrs.get());

  PangoAlignment align = format.align == "left"    ? PANGO_ALIGN_LEFT
                         : format.align == "right" ? PANGO_ALIGN_RIGHT
                                                   : PANGO_ALIGN_CENTER;
  pango_layout_set_alignment(layout, align);
  if (wrapWidth > 0) {
    // The margins come off both sides: a wrapWidth of 100 leaves 96 pixels for the text. The lower
    // limit of 1 matters because a negative width would switch wrapping off.
    pango_layout_set_width(layout, std::max(1, wrapWidth - 2 * MARGIN) * PANGO_SCALE);
    pango_layout_set_wrap(layout, breakWords ? PANGO_WRAP_WORD_CHAR : PANGO_WRAP_WORD);
  } else {
    pango_layout_set_width(layout, -1);
  }

  PangoRectangle ink, logical;
  pango_layout_get_extents(layout, &ink, &logical);
  // Ink is measured from the top of the logical box, so it is negative where a glyph rises above
  // its line.
  inkTop_ = double(ink.y - logical.y) / PANGO_SCALE;
  inkBottom_ = double(ink.y + ink.height - logical.y) / PANGO_SCALE;
  // An empty text still has the height of one line in Pango; only its width is forced to 0.
  textWidth_ = shown.empty() ? 0 : double(logical.width) / PANGO_SCALE;
  textHeight_ = double(logical.height) / PANGO_SCALE;
  overflows_ = wrapWidth > 0 && logical.width > std::max(1, wrapWidth - 2 * MARGIN) * PANGO_SCALE;
}

void TextRenderer::draw(cairo_t* cr, double x, double y) const {
  if (!layout_->layout) return;
  cairo_save(cr);
  cairo_set_source_rgb(cr, ((color_ >> 16) & 0xFF) / 255.0, ((color_ >> 8) & 0xFF) / 255.0,
                       (color_ & 0xFF) / 255.0);
  // The margin is added here, so callers pass the corner of the box that includes it. The layout's
  // top-left corner, not its baseline, lands on this point.
  cairo_move_to(cr, x + MARGIN, y + MARGIN);
  pango_cairo_show_layout(cr, layout_->layout.get());
  cairo_restore(cr);
}

std::vector<std::string> TextRenderer::lines() const {
  std::vector<std::string> out;
  if (!layout_->layout) return out;
  PangoLayout* layout = layout_->layout.get();
  std::string_view text = pango_layout_get_text(layout);
  // The list and the text belong to the layout; each line is copied into out, so the result
  // outlives the next layout() call.
  for (GSList* l = pango_layout_get_lines_readonly(layout); l; l = l->next) {
    auto* line = static_cast<PangoLayoutLine*>(l->data);
    std::string_view part = text.substr(size_t(line->start_index), size_t(line->length));
    while (!part.empty() && (part.back() == ' ' || part.back() == '\n')) part.remove_suffix(1);
    out.emplace_back(part);
  }
  return out;
}

int TextRenderer::missingGlyphs() const {
  return layout_->layout ? pango_layout_get_unknown_glyphs_count(layout_->layout.get()) : 0;
}

std::vector<std::string> TextRenderer::familiesUsed() const {
  std::vector<std::string> out;
  if (!layout_->layout) return out;
  PangoLayoutIter* it = pango_layout_get_iter(layout_->layout.get());
  do {
    PangoLayoutRun* run = pango_layout_iter_get_run_readonly(it);
    // Pango gives a null run at the end of each line. In a do-while loop, continue jumps to the
    // condition, so the iterator still moves on.
    if (!run) continue;
    FontDescriptionPtr d(pango_font_describe(run->item->analysis.font));
    std::string family = pango_font_description_get_family(d.get());
    if (std::find(out.begin(), out.end(), family) == out.end()) out.push_back(family);
  } while (pango_layout_iter_next_run(it));
  pango_layout_iter_free(it);
  return out;
}
