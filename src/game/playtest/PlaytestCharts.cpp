/*
 * Turns row summaries into two PNG charts. Each entry point hands paintAndWrite a callback that
 * paints the card, then the axes, then the data and last the legend, so later layers cover earlier
 * ones. Both charts take their horizontal places from one RowAxis, built from the same summaries
 * as the data, and map values upward from BOTTOM to TOP, since Cairo's y grows downward. Bots keep
 * the order in which they first appear in the summaries, which fixes their drawing and legend
 * order, and their colour comes from botColor.
 */
#include "game/playtest/PlaytestCharts.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <map>
#include <string_view>

#include "game/Assets.h"
#include "mavik/text/TextRenderer.h"
#include "platform/display/Bitmap.h"
#include "platform/display/CairoPath.h"

namespace PlaytestCharts {

namespace {

// The game's colours: the popups' purple and their dark outline, the
// default palette's tiles, the star's gold.
constexpr unsigned PANEL_TOP = 0x5D4FB8, PANEL_BOTTOM = 0x3D3388, PANEL_BAND = 0x7A6CD6;
constexpr unsigned OUTLINE = 0x1D1A2B, PLOT = 0x2B2563, INK = 0xFFFFFF, SOFT_INK = 0xD9D3FF;
constexpr unsigned GOLD = 0xFFD23F;
constexpr const char* DISPLAY_FONT = "_Heavitas";
constexpr const char* BODY_FONT = "_Station";

// The plot area inside the panel.
constexpr double LEFT = 118, RIGHT = WIDTH - 48, TOP = 150, BOTTOM = HEIGHT - 96;

void setColor(cairo_t* cr, unsigned rgb, double alpha = 1) {
  // The colour is 0xRRGGBB, each byte scaled to 0 to 1: 0xFFD23F gives 255, 210 and 63, so about
  // 1, 0.82 and 0.25.
  cairo_set_source_rgba(cr, ((rgb >> 16) & 0xFF) / 255.0, ((rgb >> 8) & 0xFF) / 255.0,
                        (rgb & 0xFF) / 255.0, alpha);
}

// A text whose anchor (ax, ay: 0 left or top, 0.5 centre, 1 right or
// bottom) is at (x, y); a shadow in the outline colour under the display font.
void text(cairo_t* cr, const std::string& s, const char* font, double size, unsigned color,
          double x, double y, double ax = 0, double ay = 0) {
  TextFormat format;
  format.font = font;
  format.size = size;
  format.align = "left";
  TextRenderer renderer;
  // This first layout is for measuring: the anchor needs the width and height. The text is laid
  // out again below once the format carries its colour.
  renderer.layout(s, format, false, 1, 0);
  double w = renderer.textWidth(), h = renderer.textHeight();
  double left = x - ax * w - TextRenderer::MARGIN, top = y - ay * h - TextRenderer::MARGIN;
  // Compared through string_view so that the characters count and not the pointers.
  if (std::string_view(font) == DISPLAY_FONT) {
    format.color = OUTLINE;
    TextRenderer shadow;
    shadow.layout(s, format, false, 1, 0);
    shadow.draw(cr, left + 2, top + 3);
  }
  format.color = color;
  renderer.layout(s, format, false, 1, 0);
  renderer.draw(cr, left, top);
}

// The panel of a popup: a rounded purple card with a lighter band at the
// top, outlined dark; the title and the note in the band.
void drawPanel(cairo_t* cr, const std::string& title, const std::string& note) {
  setColor(cr, 0x000000, 0);
  cairo_paint(cr);
  // The outline is 6 wide and centred on this path, so it reaches 3 pixels outward and stays 5
  // inside the picture's edge.
  roundedRectangle(cr, 8, 8, WIDTH - 16, HEIGHT - 16, 30);
  cairo_pattern_t* fill = cairo_pattern_create_linear(0, 0, 0, HEIGHT);
  auto stop = [fill](double at, unsigned rgb) {
    cairo_pattern_add_color_stop_rgb(fill, at, ((rgb >> 16) & 0xFF) / 255.0,
                                     ((rgb >> 8) & 0xFF) / 255.0, (rgb & 0xFF) / 255.0);
  };
  stop(0, PANEL_TOP);
  stop(1, PANEL_BOTTOM);
  cairo_set_source(cr, fill);
  // The path is kept for the outline's stroke. The context holds its own reference to the
  // gradient, so ours can be dropped right after.
  cairo_fill_preserve(cr);
  cairo_pattern_destroy(fill);
  setColor(cr, OUTLINE);
  cairo_set_line_width(cr, 6);
  cairo_stroke(cr);

  roundedRectangle(cr, 20, 20, WIDTH - 40, 96, 22);
  setColor(cr, PANEL_BAND, 0.55);
  cairo_fill(cr);
  text(cr, title, DISPLAY_FONT, 34, INK, 44, 30);
  text(cr, note, BODY_FONT, 19, SOFT_INK, 46, 80);

  // The plot's ground reaches 14 pixels past the plot area on each side, so a marker at 0 or 100 %
  // (radius 6 and its outline) still lies on it whole.
  roundedRectangle(cr, LEFT - 14, TOP - 14, RIGHT - LEFT + 28, BOTTOM - TOP + 28, 16);
  setColor(cr, PLOT);
  cairo_fill(cr);
}

// Tick steps of 1, 2 or 5 times a power of ten, about six over the range.
double niceStep(double range) {
  // The range must be above zero for the logarithm. A range of 2100 gives raw 350 and power 100;
  // 100 and 200 are too small, so the step is 500.
  double raw = range / 6, power = std::pow(10, std::floor(std::log10(raw)));
  for (double m : {1.0, 2.0, 5.0})
    if (raw <= m * power) return m * power;
  // Reached when raw is over five times the power: a range of 4200 gives raw 700, so the step is
  // 1000.
  return 10 * power;
}

// Horizontal grid lines and their labels, from 0 to top in steps.
void drawValueAxis(cairo_t* cr, double top, double step, const std::string& unit,
                   const std::string& title) {
  // The thousandth of a step absorbs the rounding that adds up in v, so the line at top is not
  // lost. The step must be above zero or the loop would not end.
  for (double v = 0; v <= top + step / 1000; v += step) {
    double y = BOTTOM - v / top * (BOTTOM - TOP);
    setColor(cr, INK, v == 0 ? 0.45 : 0.14);
    cairo_set_line_width(cr, 2);
    cairo_move_to(cr, LEFT - 6, y);
    cairo_line_to(cr, RIGHT + 6, y);
    cairo_stroke(cr);
    char label[32];
    std::snprintf(label, sizeof label, "%g%s", v, unit.c_str());
    text(cr, label, BODY_FONT, 17, SOFT_INK, LEFT - 22, y, 1, 0.5);
  }
  // The origin moves to the title's centre and turns a quarter left, so the title reads upward.
  // The restore brings later drawing back to the picture's own coordinates.
  cairo_save(cr);
  cairo_translate(cr, 34, (TOP + BOTTOM) / 2);
  cairo_rotate(cr, -M_PI / 2);
  text(cr, title, BODY_FONT, 19, INK, 0, 0, 0.5, 0.5);
  cairo_restore(cr);
}

// The rows along the bottom, one slot each; where slot k has its centre.
struct RowAxis {
  // Distinct and ascending, as rowAxis leaves them.
  std::vector<int> rows;
  double slot() const { return (RIGHT - LEFT) / std::max<size_t>(1, rows.size()); }
  // A row is placed by its rank among the rows played, not by its number: with rows 3, 10 and 12,
  // row 10 takes the middle slot. The row must be on the axis; any other would land past the right
  // end.
  double centre(int row) const {
    size_t k = std::find(rows.begin(), rows.end(), row) - rows.begin();
    return LEFT + slot() * (k + 0.5);
  }
};

// The summaries hold a row once for each bot that played it; the axis takes it once.
RowAxis rowAxis(const std::vector<RowSummary>& summaries) {
  RowAxis axis;
  for (const RowSummary& s : summaries)
    if (std::find(axis.rows.begin(), axis.rows.end(), s.row) == axis.rows.end())
      axis.rows.push_back(s.row);
  std::sort(axis.rows.begin(), axis.rows.end());
  return axis;
}

void drawRowAxis(cairo_t* cr, const RowAxis& axis) {
  // Every row labelled while they fit; else every second or fifth.
  int every = axis.slot() >= 26 ? 1 : axis.slot() >= 13 ? 2 : 5;
  // The plot is 1034 wide, so up to 39 rows are all labelled, 40 to 79 every second and more every
  // fifth. Positions are counted, not row numbers: rows from 11 on would show 11, 13, 15.
  for (size_t k = 0; k < axis.rows.size(); ++k) {
    if (k % every) continue;
    text(cr, std::to_string(axis.rows[k]), BODY_FONT, 17, SOFT_INK, axis.centre(axis.rows[k]),
         BOTTOM + 22, 0.5, 0);
  }
  text(cr, "level row", BODY_FONT, 19, INK, (LEFT + RIGHT) / 2, HEIGHT - 44, 0.5, 0);
}

std::vector<std::string> botsOf(const std::vector<RowSummary>& summaries) {
  std::vector<std::string> bots;
  for (const RowSummary& s : summaries)
    if (std::find(bots.begin(), bots.end(), s.bot) == bots.end()) bots.push_back(s.bot);
  return bots;
}

// The legend at the right of the band: a swatch and a name for each entry.
void drawLegend(cairo_t* cr, const std::vector<std::pair<std::string, unsigned>>& entries) {
  // Laid out from the right edge leftward, hence the entries in reverse: the first ends up
  // leftmost. Each takes its text's width, then 44 for the swatch of 34 and a gap of 10, then 26
  // before the next. The centre line, 68, is the middle of the band.
  double x = WIDTH - 44;
  for (auto it = entries.rbegin(); it != entries.rend(); ++it) {
    TextFormat format;
    format.font = BODY_FONT;
    format.size = 20;
    TextRenderer measure;
    measure.layout(it->first, format, false, 1, 0);
    x -= measure.textWidth();
    text(cr, it->first, BODY_FONT, 20, INK, x, 68, 0, 0.5);
    x -= 44;
    roundedRectangle(cr, x, 61, 34, 14, 7);
    setColor(cr, it->second);
    cairo_fill_preserve(cr);
    setColor(cr, OUTLINE);
    cairo_set_line_width(cr, 2);
    cairo_stroke(cr);
    x -= 26;
  }
}

// The fonts are asked for before the callback runs, because it measures and draws text. The result
// is that of writing the PNG.
bool paintAndWrite(const std::string& path, const std::function<void(cairo_t*)>& draw) {
  Assets::requireFonts();
  Bitmap bitmap(WIDTH, HEIGHT);
  bitmap.paint([&](cairo_t* cr) {
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_BEST);
    draw(cr);
  });
  return bitmap.writePng(path);
}

// The count is read off the first summary, so the note holds when all rows and bots played equally
// many games.
std::string gamesNote(const std::vector<RowSummary>& rows) {
  int games = rows.empty() ? 0 : rows.front().games;
  return std::to_string(games) + " games a row for each bot";
}

}  // namespace

// A bot without an entry gets orange, so two such bots would share a colour.
unsigned botColor(const std::string& bot) {
  static const std::map<std::string, unsigned> colors = {
      {"random", 0xFF5A5F}, {"greedy", 0x8AC926}, {"lookahead", 0x2EC4B6}};
  auto it = colors.find(bot);
  return it == colors.end() ? 0xFF9F1C : it->second;
}

bool winRate(const std::vector<RowSummary>& rows, const std::string& path) {
  return paintAndWrite(path, [&](cairo_t* cr) {
    drawPanel(cr, "Win rate by level row",
              gamesNote(rows) + "; the shaded band is the 95 % interval");
    RowAxis axis = rowAxis(rows);
    drawValueAxis(cr, 100, 20, " %", "games won");
    drawRowAxis(cr, axis);
    // Takes a fraction while the axis is labelled in percent; both span the same height, so 0.4
    // falls on the 40 % line.
    auto yOf = [](double rate) { return BOTTOM - rate * (BOTTOM - TOP); };
    std::vector<std::pair<std::string, unsigned>> legend;
    for (const std::string& bot : botsOf(rows)) {
      std::vector<const RowSummary*> line;
      for (const RowSummary& s : rows)
        if (s.bot == bot) line.push_back(&s);
      // The summaries may come in any row order; sorted, the band and the line run left to right
      // without crossing back.
      std::sort(line.begin(), line.end(), [](auto a, auto b) { return a->row < b->row; });
      unsigned color = botColor(bot);
      legend.push_back({bot, color});
      // The interval: along the low ends, back along the high ones.
      cairo_new_path(cr);
      for (size_t k = 0; k < line.size(); ++k)
        cairo_line_to(cr, axis.centre(line[k]->row), yOf(line[k]->low));
      // The test comes before the decrement, so the unsigned k runs from the last index down to 0
      // and an empty line is skipped.
      for (size_t k = line.size(); k-- > 0;)
        cairo_line_to(cr, axis.centre(line[k]->row), yOf(line[k]->high));
      cairo_close_path(cr);
      setColor(cr, color, 0.2);
      cairo_fill(cr);
      for (const RowSummary* s : line) {  // the interval of a lone point still shows
        cairo_move_to(cr, axis.centre(s->row), yOf(s->low));
        cairo_line_to(cr, axis.centre(s->row), yOf(s->high));
      }
      setColor(cr, color, 0.6);
      cairo_set_line_width(cr, 3);
      cairo_stroke(cr);
      cairo_new_path(cr);
      // With an empty path the first cairo_line_to acts as a move, so no separate start is needed.
      for (const RowSummary* s : line) cairo_line_to(cr, axis.centre(s->row), yOf(s->winRate));
      setColor(cr, color);
      cairo_set_line_width(cr, 4);
      cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
      cairo_stroke(cr);
      for (const RowSummary* s : line) {
        // Without a new sub-path, cairo_arc would join each circle to the one before with a
        // straight line.
        cairo_new_sub_path(cr);
        cairo_arc(cr, axis.centre(s->row), yOf(s->winRate), 6, 0, 2 * M_PI);
      }
      setColor(cr, color);
      cairo_fill_preserve(cr);
      setColor(cr, OUTLINE);
      cairo_set_line_width(cr, 2);
      cairo_stroke(cr);
    }
    drawLegend(cr, legend);
  });
}

bool scores(const std::vector<RowSummary>& rows, const std::string& path) {
  return paintAndWrite(path, [&](cairo_t* cr) {
    drawPanel(cr, "Final scores against the objective",
              gamesNote(rows) + "; whiskers p10 to p90, box p25 to p75, bar the median");
    RowAxis axis = rowAxis(rows);
    // Starting at 1 keeps the range above zero for niceStep and for the division by top, even when
    // there are no rows or all scores are 0.
    double highest = 1;
    for (const RowSummary& s : rows)
      highest = std::max({highest, double(s.p90), double(s.objective)});
    // Five per cent of headroom, then rounded up to a whole step so that the top grid line closes
    // the plot: a highest of 2000 gives 2100, step 500 and top 2500.
    double step = niceStep(highest * 1.05);
    double top = std::ceil(highest * 1.05 / step) * step;
    drawValueAxis(cr, top, step, "", "final score");
    drawRowAxis(cr, axis);
    auto yOf = [top](double v) { return BOTTOM - v / top * (BOTTOM - TOP); };

    std::vector<std::string> bots = botsOf(rows);
    // The boxes of a row share 72 % of its slot, and the rest separates it from its neighbours.
    double slot = axis.slot(), boxW = slot * 0.72 / bots.size();
    for (const RowSummary& s : rows) {
      size_t b = std::find(bots.begin(), bots.end(), s.bot) - bots.begin();
      // From the left end of that share to the middle of box b: with three bots the centres lie
      // 0.24 of a slot left of the row's centre, on it, and 0.24 right.
      double x = axis.centre(s.row) - slot * 0.36 + boxW * (b + 0.5);
      unsigned color = botColor(s.bot);
      setColor(cr, color);
      cairo_set_line_width(cr, 2.5);
      cairo_move_to(cr, x, yOf(s.p10));
      cairo_line_to(cr, x, yOf(s.p90));
      cairo_stroke(cr);
      // At least 3 pixels wide, so boxes stay visible with many rows. The 2 pixels added above and
      // below keep a box 4 high when p25 equals p75.
      double w = std::max(3.0, boxW * 0.78);
      double boxTop = yOf(s.p75), boxBottom = yOf(s.p25);
      roundedRectangle(cr, x - w / 2, boxTop - 2, w, boxBottom - boxTop + 4, std::min(4.0, w / 3));
      setColor(cr, color);
      cairo_fill_preserve(cr);
      setColor(cr, OUTLINE);
      cairo_set_line_width(cr, 1.5);
      cairo_stroke(cr);
      setColor(cr, INK);
      cairo_set_line_width(cr, 3);
      cairo_move_to(cr, x - w / 2, yOf(s.median));
      cairo_line_to(cr, x + w / 2, yOf(s.median));
      cairo_stroke(cr);
    }
    // The objective over the boxes: how far each stays below it shows at once.
    std::map<int, int> objectives;
    // The map leaves one entry a row, so the line is drawn once however many bots played it.
    for (const RowSummary& s : rows) objectives[s.row] = s.objective;
    for (auto [row, objective] : objectives) {
      double c = axis.centre(row), y = yOf(objective);
      // A wide dark stroke under a narrower gold one leaves a dark edge of 1.75 pixels on either
      // side.
      setColor(cr, OUTLINE);
      cairo_set_line_width(cr, 7);
      cairo_move_to(cr, c - slot * 0.45, y);
      cairo_line_to(cr, c + slot * 0.45, y);
      cairo_stroke(cr);
      setColor(cr, GOLD);
      cairo_set_line_width(cr, 3.5);
      cairo_move_to(cr, c - slot * 0.45, y);
      cairo_line_to(cr, c + slot * 0.45, y);
      cairo_stroke(cr);
    }
    std::vector<std::pair<std::string, unsigned>> legend;
    for (const std::string& bot : bots) legend.push_back({bot, botColor(bot)});
    // Added last, so it stands at the right end of the legend.
    legend.push_back({"objective", GOLD});
    drawLegend(cr, legend);
  });
}

}  // namespace PlaytestCharts
