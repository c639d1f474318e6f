/*
 * Draws the playtest results as PNG charts with cairo: win rates by row, scores, win rates by
 * difficulty, and two tables side by side. Each public chart passes a painting function to
 * paintAndWrite, which supplies the bitmap and writes it out. Later strokes cover earlier ones, so
 * panel and axes come first, then the data, then the legend. A RowAxis turns a key into an x, and
 * a value v becomes y = BOTTOM - v / top * (BOTTOM - TOP). Axis and data must share the same top,
 * or the points no longer match the grid lines.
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
// PLOT is also the filling of hollow dots, which makes them look open on the plot area.
constexpr unsigned OUTLINE = 0x1D1A2B, PLOT = 0x2B2563, INK = 0xFFFFFF, SOFT_INK = 0xD9D3FF;
// Marks objectives, difficulty numbers and the rings around rows out of line.
constexpr unsigned GOLD = 0xFFD23F;
// Choosing this font is also what gives a text its shadow.
constexpr const char* DISPLAY_FONT = "_Heavitas";
constexpr const char* BODY_FONT = "_Station";

// The plot area inside the panel.
constexpr double LEFT = 118, RIGHT = WIDTH - 48, TOP = 150, BOTTOM = HEIGHT - 96;

// Takes 0xRRGGBB apart into cairo's 0 to 1 channels: 0xFFD23F becomes about 1.0, 0.82, 0.25. It
// only sets the source, so it has to come before the fill or stroke it is for.
void setColor(cairo_t* cr, unsigned rgb, double alpha = 1) {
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
  renderer.layout(s, format, false, 1, 0);
  // The first layout is only for measuring. The anchor then shifts the text by its own size: with
  // ax = 1 and a width of 30, a text at x = 96 starts at 66. MARGIN is taken off as well, because
  // draw is given the corner outside the renderer's margin.
  double w = renderer.textWidth(), h = renderer.textHeight();
  double left = x - ax * w - TextRenderer::MARGIN, top = y - ay * h - TextRenderer::MARGIN;
  // Compared as a string_view, so the characters count and not the pointers.
  if (std::string_view(font) == DISPLAY_FONT) {
    format.color = OUTLINE;
    TextRenderer shadow;
    shadow.layout(s, format, false, 1, 0);
    // Drawn before the text itself, 2 to the right and 3 down, so it lies underneath.
    shadow.draw(cr, left + 2, top + 3);
  }
  format.color = color;
  // Laid out again because the colour is part of the format that layout is given.
  renderer.layout(s, format, false, 1, 0);
  renderer.draw(cr, left, top);
}

// The panel of a popup: a rounded purple card with a lighter band at the
// top, outlined dark; the title and the note in the band.
void drawPanel(cairo_t* cr, const std::string& title, const std::string& note) {
  setColor(cr, 0x000000, 0);
  cairo_paint(cr);
  // The outline is 6 wide and reaches 3 beyond this path, so an inset of 8 keeps it whole inside
  // the bitmap.
  roundedRectangle(cr, 8, 8, WIDTH - 16, HEIGHT - 16, 30);
  cairo_pattern_t* fill = cairo_pattern_create_linear(0, 0, 0, HEIGHT);
  auto stop = [fill](double at, unsigned rgb) {
    cairo_pattern_add_color_stop_rgb(fill, at, ((rgb >> 16) & 0xFF) / 255.0,
                                     ((rgb >> 8) & 0xFF) / 255.0, (rgb & 0xFF) / 255.0);
  };
  stop(0, PANEL_TOP);
  stop(1, PANEL_BOTTOM);
  cairo_set_source(cr, fill);
  // Keeps the path, so the outline below follows the same shape.
  cairo_fill_preserve(cr);
  // The context holds its own reference to the pattern, so ours can go right after the fill.
  cairo_pattern_destroy(fill);
  setColor(cr, OUTLINE);
  cairo_set_line_width(cr, 6);
  cairo_stroke(cr);

  roundedRectangle(cr, 20, 20, WIDTH - 40, 96, 22);
  setColor(cr, PANEL_BAND, 0.55);
  cairo_fill(cr);
  text(cr, title, DISPLAY_FONT, 34, INK, 44, 30);
  text(cr, note, BODY_FONT, 19, SOFT_INK, 46, 80);

  // 14 wider than the plot on each side, which leaves room for dots on its edge. drawRateSeries
  // clips to the same bounds, so change both together.
  roundedRectangle(cr, LEFT - 14, TOP - 14, RIGHT - LEFT + 28, BOTTOM - TOP + 28, 16);
  setColor(cr, PLOT);
  cairo_fill(cr);
}

// Tick steps of 1, 2 or 5 times a power of ten, about six over the range.
double niceStep(double range) {
  // A range of 120 gives raw 20 and power 10, and 2 * 10 is the first step that is enough: 20. The
  // range must be above zero for the logarithm.
  double raw = range / 6, power = std::pow(10, std::floor(std::log10(raw)));
  for (double m : {1.0, 2.0, 5.0})
    if (raw <= m * power) return m * power;
  // Reached when raw lies above five times the power: a range of 48 gives raw 8, power 1 and a
  // step of 10.
  return 10 * power;
}

// Horizontal grid lines and their labels, from 0 to top in steps.
void drawValueAxis(cairo_t* cr, double top, double step, const std::string& unit,
                   const std::string& title) {
  // The added thousandth of a step makes up for rounding in the repeated sum, which could
  // otherwise lose the topmost line. top is a divisor and must be above zero.
  for (double v = 0; v <= top + step / 1000; v += step) {
    double y = BOTTOM - v / top * (BOTTOM - TOP);
    // The zero line is stronger than the others, as the base of the chart.
    setColor(cr, INK, v == 0 ? 0.45 : 0.14);
    cairo_set_line_width(cr, 2);
    cairo_move_to(cr, LEFT - 6, y);
    cairo_line_to(cr, RIGHT + 6, y);
    cairo_stroke(cr);
    char label[32];
    std::snprintf(label, sizeof label, "%g%s", v, unit.c_str());
    text(cr, label, BODY_FONT, 17, SOFT_INK, LEFT - 22, y, 1, 0.5);
  }
  cairo_save(cr);
  // Moving the origin first and turning it then lets the title be centred on (0, 0) and read
  // upward. The restore undoes both for the drawing that follows.
  cairo_translate(cr, 34, (TOP + BOTTOM) / 2);
  cairo_rotate(cr, -M_PI / 2);
  text(cr, title, BODY_FONT, 19, INK, 0, 0, 0.5, 0.5);
  cairo_restore(cr);
}

// Slots along the bottom, one for each key (a row), in order; where a
// key's slot has its centre.
struct RowAxis {
  // Sorted and without repeats when made by rowAxis; a row's place in this list is its slot.
  std::vector<int> rows;
  // The minimum of 1 avoids a division by zero when there are no rows.
  double slot() const { return (RIGHT - LEFT) / std::max<size_t>(1, rows.size()); }
  double centre(int row) const {
    // With rows 4, 7, 9, row 7 has k = 1 and its centre is one and a half slots from LEFT. A row
    // that is not in the list gets k = 3, half a slot beyond the right end, so callers ask only
    // for keys they built the axis from.
    size_t k = std::find(rows.begin(), rows.end(), row) - rows.begin();
    return LEFT + slot() * (k + 0.5);
  }
};

// Callers pass one key for each summary, so a row comes once for each bot: 7, 7, 4, 4 becomes 4,
// 7.
RowAxis rowAxis(const std::vector<int>& keys) {
  RowAxis axis;
  for (int row : keys)
    if (std::find(axis.rows.begin(), axis.rows.end(), row) == axis.rows.end())
      axis.rows.push_back(row);
  std::sort(axis.rows.begin(), axis.rows.end());
  return axis;
}

void drawRowAxis(cairo_t* cr, const RowAxis& axis, const std::string& title) {
  // Every row labelled while they fit; else every second or fifth.
  int every = axis.slot() >= 26 ? 1 : axis.slot() >= 13 ? 2 : 5;
  for (size_t k = 0; k < axis.rows.size(); ++k) {
    // Goes by place and not by number: with every second label, rows 3, 4, 5, 6 show 3 and 5.
    if (k % every) continue;
    double x = axis.centre(axis.rows[k]);
    text(cr, std::to_string(axis.rows[k]), BODY_FONT, 17, SOFT_INK, x, BOTTOM + 22, 0.5, 0);
  }
  text(cr, title, BODY_FONT, 19, INK, (LEFT + RIGHT) / 2, HEIGHT - 44, 0.5, 0);
}

// The win-rate axis: 0 to 100 %, or zoomed in when every rate is small so
// the differences between rows still show. Its top, 0 to 1.
double drawRateAxis(cairo_t* cr, double highest) {
  // The smallest listed top that holds the highest rate wins: 0.17 gives 0.2. Anything above 0.4
  // keeps the full axis.
  double top = 1;
  for (double t : {0.05, 0.1, 0.2, 0.3, 0.4})
    if (highest <= t) {
      top = t;
      break;
    }
  // The axis is drawn in percent, but the top goes back as a fraction, which is the unit of the
  // rates. For 0.2 the step comes from a range of 24, so lines stand at 0, 5, 10, 15 and 20 %.
  drawValueAxis(cr, 100 * top, niceStep(100 * top * 1.2), " %",
                top < 1 ? "games won (zoomed in)" : "games won");
  return top;
}

// A win rate at x with its interval: a line through the rates over the
// band of the intervals; dashed with hollow dots for a second series.
struct RatePoint {
  // x is in pixels, the rest are fractions from 0 to 1. A chart without intervals passes the rate
  // as low and high too, and the band then has no height.
  double x, rate, low, high;
};
// The points are joined in the order given, so they should come from left to right. The layers go
// up from the band over the interval bars and the line to the dots.
void drawRateSeries(cairo_t* cr, const std::vector<RatePoint>& line, double top, unsigned color,
                    bool second) {
  auto yOf = [top](double rate) { return BOTTOM - rate / top * (BOTTOM - TOP); };
  cairo_save(cr);
  // Keeps the lines and bands within the plot area, away from labels and band.
  cairo_rectangle(cr, LEFT - 14, TOP - 14, RIGHT - LEFT + 28, BOTTOM - TOP + 28);
  cairo_clip(cr);
  // The interval: along the low ends, back along the high ones.
  cairo_new_path(cr);
  // With no current point, cairo's first line_to acts as a move_to, so the first point needs no
  // case of its own.
  for (const RatePoint& p : line) cairo_line_to(cr, p.x, yOf(p.low));
  // Counts down with the test before the decrement, so the unsigned index stops after 0 and an
  // empty line is skipped.
  for (size_t k = line.size(); k-- > 0;) cairo_line_to(cr, line[k].x, yOf(line[k].high));
  cairo_close_path(cr);
  setColor(cr, color, second ? 0.1 : 0.2);
  cairo_fill(cr);
  for (const RatePoint& p : line) {  // the interval of a lone point still shows
    cairo_move_to(cr, p.x, yOf(p.low));
    cairo_line_to(cr, p.x, yOf(p.high));
  }
  setColor(cr, color, 0.6);
  cairo_set_line_width(cr, 3);
  cairo_stroke(cr);
  cairo_new_path(cr);
  for (const RatePoint& p : line) cairo_line_to(cr, p.x, yOf(p.rate));
  setColor(cr, color);
  cairo_set_line_width(cr, 4);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  if (second) {
    // 12 drawn, 8 left out.
    double dash[] = {12, 8};
    cairo_set_dash(cr, dash, 2, 0);
  }
  cairo_stroke(cr);
  // Back to solid, or the outlines of the dots would be dashed too.
  cairo_set_dash(cr, nullptr, 0, 0);
  for (const RatePoint& p : line) {
    // Without a new sub-path, cairo would join each circle to the one before with a straight line.
    cairo_new_sub_path(cr);
    cairo_arc(cr, p.x, yOf(p.rate), 6, 0, 2 * M_PI);
  }
  // A hollow dot is filled with the plot's colour, not left empty, so the line does not show
  // through it.
  setColor(cr, second ? PLOT : color);
  cairo_fill_preserve(cr);
  setColor(cr, second ? color : OUTLINE);
  cairo_set_line_width(cr, second ? 3 : 2);
  cairo_stroke(cr);
  cairo_restore(cr);
}

// In the order of first appearance. scores uses a bot's place in this list as its column within a
// slot, and the legend follows the same order.
std::vector<std::string> botsOf(const std::vector<RowSummary>& summaries) {
  std::vector<std::string> bots;
  for (const RowSummary& s : summaries)
    if (std::find(bots.begin(), bots.end(), s.bot) == bots.end()) bots.push_back(s.bot);
  return bots;
}

// The legend at the right of the band: a swatch and a name for each entry.
void drawLegend(cairo_t* cr, const std::vector<std::pair<std::string, unsigned>>& entries) {
  // Works from the right edge to the left, so the entries are taken last to first and still read
  // in their own order. Each one takes its text width, 44 for the swatch of 34 and a gap of 10,
  // and 26 before its neighbour.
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

// The result is that of writing the PNG. Fonts are required before painting, because the painting
// functions measure and draw text.
bool paintAndWrite(const std::string& path, const std::function<void(cairo_t*)>& draw) {
  Assets::requireFonts();
  Bitmap bitmap(WIDTH, HEIGHT);
  bitmap.paint([&](cairo_t* cr) {
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_BEST);
    draw(cr);
  });
  return bitmap.writePng(path);
}

// Takes the number from the first summary, which speaks for all of them because a plan has one
// number of games for every row and bot.
std::string gamesNote(const std::vector<RowSummary>& rows) {
  int games = rows.empty() ? 0 : rows.front().games;
  return std::to_string(games) + " games a row for each bot";
}

}  // namespace

unsigned botColor(const std::string& bot) {
  static const std::map<std::string, unsigned> colors = {
      {"random", 0xFF5A5F}, {"greedy", 0x8AC926}, {"lookahead", 0x2EC4B6}};
  auto it = colors.find(bot);
  // A bot without a colour of its own gets this orange, so a new one is drawn without an entry
  // here, but two such bots would look alike.
  return it == colors.end() ? 0xFF9F1C : it->second;
}

// Repeats stay in; rowAxis takes them out.
std::vector<int> rowsOf(const std::vector<RowSummary>& rows) {
  std::vector<int> out;
  for (const RowSummary& s : rows) out.push_back(s.row);
  return out;
}

bool winRate(const std::vector<RowSummary>& rows, const std::string& path) {
  return paintAndWrite(path, [&](cairo_t* cr) {
    drawPanel(cr, "Win rate by level row",
              gamesNote(rows) + "; the shaded band is the 95 % interval");
    RowAxis axis = rowAxis(rowsOf(rows));
    // Measured at the upper ends of the intervals, not at the rates, so that the bands fit under
    // the top as well.
    double highest = 0;
    for (const RowSummary& s : rows) highest = std::max(highest, s.high);
    double top = drawRateAxis(cr, highest);
    drawRowAxis(cr, axis, "level row");
    std::vector<std::pair<std::string, unsigned>> legend;
    for (const std::string& bot : botsOf(rows)) {
      std::vector<RatePoint> line;
      for (const RowSummary& s : rows)
        if (s.bot == bot) line.push_back({axis.centre(s.row), s.winRate, s.low, s.high});
      // The line is joined in this order, and x rises with the row.
      std::sort(line.begin(), line.end(), [](auto& a, auto& b) { return a.x < b.x; });
      drawRateSeries(cr, line, top, botColor(bot), false);
      legend.push_back({bot, botColor(bot)});
    }
    drawLegend(cr, legend);
  });
}

// Each bot has its own column in a row's slot: a box for the scores of lost games, and over it a
// dot with a thin line from p10 to p90 for won ones.
bool scores(const std::vector<RowSummary>& rows, const std::string& path) {
  return paintAndWrite(path, [&](cairo_t* cr) {
    drawPanel(cr, "Scores, lost and won",
              gamesNote(rows) +
                  "; box: lost games p10 to p90, bar the median; "
                  "dot: won games' median");
    RowAxis axis = rowAxis(rowsOf(rows));
    // Starts at 1, so that scores of zero throughout still give niceStep and the axis a range
    // above zero.
    double highest = 1;
    for (const RowSummary& s : rows)
      highest = std::max(
          {highest, double(s.lostScores.p90), double(s.wonScores.p90), double(s.objective)});
    double step = niceStep(highest * 1.05);
    // Rounded up to a whole step so the top line has a label: 1000 becomes 1050, the step is 200,
    // and six steps make 1200.
    double top = std::ceil(highest * 1.05 / step) * step;
    drawValueAxis(cr, top, step, "", "final score");
    drawRowAxis(cr, axis, "level row");
    auto yOf = [top](double v) { return BOTTOM - v / top * (BOTTOM - TOP); };
    double slot = axis.slot();

    // The objective first, thin and under everything: no median hides behind it.
    std::map<int, int> objectives;
    // The map keeps one objective for each row, so its line is drawn once and not once for each
    // bot.
    for (const RowSummary& s : rows) objectives[s.row] = s.objective;
    for (auto [row, objective] : objectives) {
      double c = axis.centre(row), y = yOf(objective);
      setColor(cr, GOLD, 0.9);
      cairo_set_line_width(cr, 2);
      double dash[] = {6, 4};
      cairo_set_dash(cr, dash, 2, 0);
      // 0.47 of a slot to either side leaves a small gap, so the lines of neighbouring rows do not
      // run together.
      cairo_move_to(cr, c - slot * 0.47, y);
      cairo_line_to(cr, c + slot * 0.47, y);
      cairo_stroke(cr);
      cairo_set_dash(cr, nullptr, 0, 0);
    }

    std::vector<std::string> bots = botsOf(rows);
    // The bots share 80 % of the slot: a slot of 60 with three bots gives 16 each, with centres at
    // -16, 0 and +16 from the middle.
    double boxW = slot * 0.8 / bots.size();
    for (const RowSummary& s : rows) {
      size_t b = std::find(bots.begin(), bots.end(), s.bot) - bots.begin();
      double x = axis.centre(s.row) - slot * 0.4 + boxW * (b + 0.5);
      // 70 % of the column, so boxes do not touch, but at least 4 so a crowded chart still shows
      // them.
      double w = std::max(4.0, boxW * 0.7);
      unsigned color = botColor(s.bot);
      // Without a lost game there are no lost scores to draw.
      if (s.wins < s.games) {
        // At least 8 px tall, so a box whose p10 and p90 meet still shows
        // its colour around the median bar.
        double top = yOf(s.lostScores.p90), bottom = yOf(s.lostScores.p10);
        // y grows downward, so p90 is the upper edge. With both edges at 300 the box goes from 296
        // to 304. This top is the box's own; yOf goes on using its copy of the axis top.
        double middle = (top + bottom) / 2;
        top = std::min(top, middle - 4);
        bottom = std::max(bottom, middle + 4);
        roundedRectangle(cr, x - w / 2, top, w, bottom - top, std::min(4.0, w / 3));
        setColor(cr, color);
        cairo_fill_preserve(cr);
        setColor(cr, OUTLINE);
        cairo_set_line_width(cr, 1.5);
        cairo_stroke(cr);
        // Held 2 inside the box so the bar does not cover its edge. The height of at least 8 also
        // keeps clamp's lower bound below its upper one.
        double y = std::clamp(yOf(s.lostScores.median), top + 2, bottom - 2);
        setColor(cr, OUTLINE);
        cairo_set_line_width(cr, 5);
        cairo_move_to(cr, x - w / 2 + 1, y);
        cairo_line_to(cr, x + w / 2 - 1, y);
        cairo_stroke(cr);
        // A thinner white bar over the dark one leaves a dark rim, so the median stands out from
        // any box colour.
        setColor(cr, INK);
        cairo_set_line_width(cr, 2.5);
        cairo_move_to(cr, x - w / 2 + 1, y);
        cairo_line_to(cr, x + w / 2 - 1, y);
        cairo_stroke(cr);
      }
      if (s.wins > 0) {
        double y = yOf(s.wonScores.median);
        setColor(cr, color);
        cairo_set_line_width(cr, 2.5);
        cairo_move_to(cr, x, yOf(s.wonScores.p90));
        cairo_line_to(cr, x, yOf(s.wonScores.p10));
        cairo_stroke(cr);
        // The radius follows the box width within 4 and 7: a width of 11.2 would give 3.7 and is
        // raised to 4.
        cairo_arc(cr, x, y, std::clamp(w / 3, 4.0, 7.0), 0, 2 * M_PI);
        setColor(cr, color);
        cairo_fill_preserve(cr);
        setColor(cr, INK);
        cairo_set_line_width(cr, 2);
        cairo_stroke(cr);
      }
    }
    std::vector<std::pair<std::string, unsigned>> legend;
    for (const std::string& bot : bots) legend.push_back({bot, botColor(bot)});
    legend.push_back({"objective", GOLD});
    drawLegend(cr, legend);
  });
}

// The slots are shared by all bots and come from the first rank's rows, so every rank is expected
// to hold the same rows. A row missing there would be looked up as slot 0.
bool byDifficulty(const std::vector<DifficultyRank>& ranks, const std::string& path) {
  return paintAndWrite(path, [&](cairo_t* cr) {
    std::string note = "lowest DIFFICULTY at the left: the rates should fall; out of line ringed;";
    for (const DifficultyRank& r : ranks) {
      char part[48];
      // The sign is always printed, since the direction of the relation matters as much as its
      // strength. A long bot name is cut at the buffer's size.
      std::snprintf(part, sizeof part, " %s %+.2f", r.bot.c_str(), r.spearman);
      note += part;
    }
    drawPanel(cr, "Win rate by difficulty", note + " (Spearman)");
    // Slots in the order of the difficulty, then of the row; the axis keys are slot numbers.
    std::vector<RankedRow> order = ranks.empty() ? std::vector<RankedRow>{} : ranks.front().rows;
    // Stable, so rows of equal difficulty keep the order they had among themselves.
    std::stable_sort(order.begin(), order.end(),
                     [](auto& a, auto& b) { return a.difficulty < b.difficulty; });
    std::vector<int> slots;
    // If row 7 has the lowest difficulty, it gets slot 0, and its points, ring and label all go
    // there.
    std::map<int, int> slotOfRow;
    for (size_t k = 0; k < order.size(); ++k) {
      slots.push_back(static_cast<int>(k));
      slotOfRow[order[k].row] = static_cast<int>(k);
    }
    RowAxis axis = rowAxis(slots);
    double highest = 0;
    for (const DifficultyRank& r : ranks)
      for (const RankedRow& row : r.rows) highest = std::max(highest, row.winRate);
    // These rates have no interval, so a tenth is added to keep dots off the upper edge: 0.3
    // becomes 0.33 and takes the top 0.4. The limit of 1 holds at a full win rate.
    double top = drawRateAxis(cr, std::min(1.0, highest * 1.1));
    // The slots' labels: the row above, its difficulty under it.
    int every = axis.slot() >= 26 ? 1 : axis.slot() >= 13 ? 2 : 5;
    for (size_t k = 0; k < order.size(); ++k) {
      if (k % every) continue;
      double x = axis.centre(static_cast<int>(k));
      text(cr, std::to_string(order[k].row), BODY_FONT, 17, SOFT_INK, x, BOTTOM + 18, 0.5, 0);
      text(cr, std::to_string(order[k].difficulty), BODY_FONT, 15, GOLD, x, BOTTOM + 40, 0.5, 0);
    }
    text(cr, "level row, and its difficulty in gold", BODY_FONT, 19, INK, (LEFT + RIGHT) / 2,
         HEIGHT - 36, 0.5, 0);
    auto yOf = [top](double rate) { return BOTTOM - rate / top * (BOTTOM - TOP); };
    std::vector<std::pair<std::string, unsigned>> legend;
    for (const DifficultyRank& r : ranks) {
      std::vector<RatePoint> line;
      for (const RankedRow& row : r.rows)
        line.push_back({axis.centre(slotOfRow[row.row]), row.winRate, row.winRate, row.winRate});
      // Needed because the rows come in the rank's own order, while x follows the difficulty.
      std::sort(line.begin(), line.end(), [](auto& a, auto& b) { return a.x < b.x; });
      unsigned color = botColor(r.bot);
      drawRateSeries(cr, line, top, color, false);
      for (const RankedRow& row : r.rows) {
        if (!row.outOfLine) continue;
        // The rings of radius 11 go around dots of radius 6, each on its own sub-path. They are
        // gathered and stroked together after the bot's series, so they lie over it.
        cairo_new_sub_path(cr);
        cairo_arc(cr, axis.centre(slotOfRow[row.row]), yOf(row.winRate), 11, 0, 2 * M_PI);
      }
      setColor(cr, GOLD);
      cairo_set_line_width(cr, 3);
      cairo_stroke(cr);
      legend.push_back({r.bot, color});
    }
    drawLegend(cr, legend);
  });
}

// Both tables are drawn on one rate axis and in the bot's one colour, so the distance between
// solid and dashed line is the change in win rate.
bool compare(const std::vector<RowComparison>& rows, const std::string& path) {
  return paintAndWrite(path, [&](cairo_t* cr) {
    int games = rows.empty() ? 0 : rows.front().games;
    drawPanel(cr, "Two level tables, the same games",
              std::to_string(games) +
                  " games a row for each bot; solid: the first table, dashed: the compared one");
    std::vector<int> keys;
    double highest = 0;
    for (const RowComparison& r : rows) {
      keys.push_back(r.row);
      // Both rates count, or the compared table's line could run out of the top of the chart.
      highest = std::max({highest, r.winRate, r.comparedWinRate});
    }
    RowAxis axis = rowAxis(keys);
    double top = drawRateAxis(cr, std::min(1.0, highest * 1.1));
    drawRowAxis(cr, axis, "level row");
    std::vector<std::string> bots;
    for (const RowComparison& r : rows)
      if (std::find(bots.begin(), bots.end(), r.bot) == bots.end()) bots.push_back(r.bot);
    std::vector<std::pair<std::string, unsigned>> legend;
    for (const std::string& bot : bots) {
      std::vector<RatePoint> first, second;
      for (const RowComparison& r : rows) {
        if (r.bot != bot) continue;
        double x = axis.centre(r.row);
        // The rate stands in for both ends of the interval, so only the line and its dots show.
        first.push_back({x, r.winRate, r.winRate, r.winRate});
        second.push_back({x, r.comparedWinRate, r.comparedWinRate, r.comparedWinRate});
      }
      drawRateSeries(cr, first, top, botColor(bot), false);
      // Drawn second, so where both tables have the same rate the hollow dot covers the filled
      // one.
      drawRateSeries(cr, second, top, botColor(bot), true);
      // One entry for each bot; the note in the panel's band explains solid and dashed.
      legend.push_back({bot, botColor(bot)});
    }
    drawLegend(cr, legend);
  });
}

}  // namespace PlaytestCharts
