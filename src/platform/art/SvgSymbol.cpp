#include "platform/art/SvgSymbol.h"

#include <cairo.h>
#include <librsvg/rsvg.h>

#include <cctype>
#include <cmath>
#include <stdexcept>

#include "platform/files/RegularFile.h"

namespace {

// librsvg's extents carry float noise (100.0000001); a thousandth of a point
// is far below a pixel at any scale the game uses.
double tidy(double v) { return std::round(v * 1000.0) / 1000.0; }

// The value of name="..." in one tag, or "".
std::string attribute(const std::string& tag, const std::string& name) {
  size_t at = 0;
  while ((at = tag.find(name, at)) != std::string::npos) {
    bool starts = at > 0 && std::isspace(static_cast<unsigned char>(tag[at - 1]));
    size_t p = at + name.size();
    while (p < tag.size() && std::isspace(static_cast<unsigned char>(tag[p]))) ++p;
    if (starts && p < tag.size() && tag[p] == '=') {
      size_t open = tag.find('"', p);
      size_t close = open == std::string::npos ? open : tag.find('"', open + 1);
      if (close == std::string::npos) return {};
      return tag.substr(open + 1, close - open - 1);
    }
    at = p;
  }
  return {};
}

// A number of a text box's attributes; what is not a finite number within
// `limit` of 0 is the fallback.
double number(const std::string& s, double fallback, double limit = 100000) {
  if (s.empty()) return fallback;
  try {
    double v = std::stod(s);
    return std::isfinite(v) && std::fabs(v) <= limit ? v : fallback;
  } catch (const std::exception&) {
    return fallback;
  }
}

unsigned hexColor(const std::string& s) {
  if (s.size() != 7 || s[0] != '#') return 0;
  try {
    return static_cast<unsigned>(std::stoul(s.substr(1), nullptr, 16));
  } catch (const std::exception&) {
    return 0;
  }
}

// Text boxes by frame: a box belongs to the last frame group opened before it.
std::map<int, std::vector<SvgTextBox>> findTextBoxes(const std::string& source) {
  std::map<int, std::vector<SvgTextBox>> found;
  int frame = 0;
  // Each tag is looked at once, from its '<' to its '>': a comment full of
  // '<' costs its length, not its length squared.
  for (size_t open = source.find('<'), close = 0; open != std::string::npos;
       open = source.find('<', close + 1)) {
    close = source.find('>', open);
    if (close == std::string::npos) break;
    std::string tag = source.substr(open, close - open + 1);
    auto named = [&](const char* kind) {
      size_t n = std::char_traits<char>::length(kind);
      return tag.compare(1, n, kind) == 0 && tag.size() > n + 1 &&
             (std::isspace(static_cast<unsigned char>(tag[n + 1])) || tag[n + 1] == '>' ||
              tag[n + 1] == '/');
    };
    if (named("g")) {
      std::string id = attribute(tag, "id");
      if (id.rfind("frame", 0) == 0 && id.size() > 5 && id.size() < 12 &&
          id.find_first_not_of("0123456789", 5) == std::string::npos) {
        frame = std::stoi(id.substr(5));
      }
      continue;
    }
    if (!named("rect") || tag.find("data-text") == std::string::npos) continue;
    SvgTextBox box;
    box.id = attribute(tag, "id");
    box.box = {number(attribute(tag, "x"), 0), number(attribute(tag, "y"), 0),
               number(attribute(tag, "width"), 0), number(attribute(tag, "height"), 0)};
    box.font = attribute(tag, "data-font");
    box.size = number(attribute(tag, "data-size"), 12, 1000);
    if (box.size <= 0) box.size = 12;
    box.color = hexColor(attribute(tag, "data-color"));
    std::string align = attribute(tag, "data-align");
    if (!align.empty()) box.align = align;
    box.text = attribute(tag, "data-text");
    found[frame].push_back(box);
  }
  return found;
}

}  // namespace

void SvgSymbol::HandleDeleter::operator()(RsvgHandle* h) const {
  if (h) g_object_unref(h);
}

std::shared_ptr<SvgSymbol> SvgSymbol::fromFile(const std::string& path) {
  std::string svg, error;
  if (!RegularFile::read(path, MAX_BYTES, svg, error))
    throw std::runtime_error(excerpt(path, PATH_EXCERPT) + ": the art file " + error);
  try {
    return fromData(svg);
  } catch (const std::runtime_error& e) {
    throw std::runtime_error(excerpt(path, PATH_EXCERPT) + ": " + e.what());
  }
}

bool SvgSymbol::declaresEntities(std::string_view svg) {
  // Markup declarations ("<!DOCTYPE", "<!ENTITY", in any case) are what an
  // entity bomb needs; the game's art never has one.
  for (size_t at = svg.find("<!"); at != std::string_view::npos; at = svg.find("<!", at + 2)) {
    std::string_view rest = svg.substr(at + 2);
    auto starts = [&](std::string_view word) {
      if (rest.size() < word.size()) return false;
      for (size_t k = 0; k < word.size(); ++k)
        if (std::toupper(static_cast<unsigned char>(rest[k])) != word[k]) return false;
      return true;
    };
    if (starts("DOCTYPE") || starts("ENTITY")) return true;
  }
  return false;
}

std::shared_ptr<SvgSymbol> SvgSymbol::fromData(const std::string& svg) {
  // Refused before the XML parser sees it: an entity block may multiply
  // itself past any memory, and the parser does not free all it made.
  if (declaresEntities(svg))
    throw std::runtime_error(
        "the art file holds a DOCTYPE or ENTITY declaration (art may hold none)");
  GError* error = nullptr;
  RsvgHandle* raw =
      rsvg_handle_new_from_data(reinterpret_cast<const guint8*>(svg.data()), svg.size(), &error);
  if (!raw) {
    std::string message = error ? error->message : "unknown error";
    if (error) g_error_free(error);
    throw std::runtime_error("Can not read art: " + excerpt(message, 200));
  }
  std::unique_ptr<RsvgHandle, HandleDeleter> handle(raw);
  return std::shared_ptr<SvgSymbol>(new SvgSymbol(std::move(handle), svg));
}

SvgSymbol::SvgSymbol(std::unique_ptr<RsvgHandle, HandleDeleter> handle, const std::string& source)
    : handle_(std::move(handle)) {
  gdouble w = 0, h = 0;
  if (!rsvg_handle_get_intrinsic_size_in_pixels(handle_.get(), &w, &h)) {
    RsvgRectangle ink{}, logical{};
    RsvgRectangle viewport{0, 0, 1, 1};
    rsvg_handle_get_geometry_for_layer(handle_.get(), nullptr, &viewport, &ink, &logical, nullptr);
    w = ink.x + ink.width;
    h = ink.y + ink.height;
  }
  // A size that is no size (NaN, infinite, past any picture) draws nothing.
  auto sane = [](double v) { return std::isfinite(v) && v > 0 && v <= MAX_SIZE ? v : 0; };
  docWidth_ = sane(w);
  docHeight_ = sane(h);
  while (frameCount_ < MAX_FRAMES &&
         rsvg_handle_has_sub(handle_.get(), layerId(frameCount_ + 1).c_str()))
    ++frameCount_;
  bounds_.resize(frameCount_ + 1);
  textBoxes_ = findTextBoxes(source);
}

SvgSymbol::~SvgSymbol() = default;

std::string SvgSymbol::layerId(int frame) const { return "#frame" + std::to_string(frame); }

Rect SvgSymbol::frameBounds(int frame) const {
  if (frame < 1 || frame > frameCount_) frame = 0;
  std::lock_guard<std::mutex> lock(using_);
  auto& cached = bounds_[frame];
  if (!cached) {
    RsvgRectangle viewport{0, 0, docWidth_, docHeight_};
    RsvgRectangle ink{}, logical{};
    std::string id = frame ? layerId(frame) : std::string();
    if (rsvg_handle_get_geometry_for_layer(handle_.get(), frame ? id.c_str() : nullptr, &viewport,
                                           &ink, &logical, nullptr)) {
      cached = Rect{tidy(ink.x), tidy(ink.y), tidy(ink.width), tidy(ink.height)};
      bool finite = std::isfinite(cached->x) && std::isfinite(cached->y) &&
                    std::isfinite(cached->width) && std::isfinite(cached->height);
      if (!finite) cached = Rect{};
    } else {
      cached = Rect{};
    }
  }
  return *cached;
}

void SvgSymbol::draw(cairo_t* cr, int frame) const {
  std::lock_guard<std::mutex> lock(using_);
  RsvgRectangle viewport{0, 0, docWidth_, docHeight_};
  if (frame >= 1 && frame <= frameCount_) {
    rsvg_handle_render_layer(handle_.get(), cr, layerId(frame).c_str(), &viewport, nullptr);
  } else {
    rsvg_handle_render_document(handle_.get(), cr, &viewport, nullptr);
  }
}

std::vector<SvgTextBox> SvgSymbol::textBoxes(int frame) const {
  auto it = textBoxes_.find(frame);
  return it == textBoxes_.end() ? std::vector<SvgTextBox>{} : it->second;
}
