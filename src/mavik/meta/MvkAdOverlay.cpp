/*
 * Builds a simulated advertisement over the whole stage and runs its countdown on the frame clock.
 * Each tick books the next, until the count runs out or the cross is clicked. Both ends meet in
 * finish(), which takes the result callback out, disposes of the overlay and only then reports.
 * done_ lets just the first of them through.
 */
#include "mavik/meta/MvkAdOverlay.h"

#include <cairo.h>

#include <cmath>

#include "mavik/core/MvkCore.h"
#include "mavik/text/MvkText.h"
#include "platform/display/Stage.h"
#include "platform/time/FrameClock.h"

namespace {

// A white cross in a light ring, diameter d pixels.
BitmapPtr crossBitmap(int d) {
  auto bmp = Bitmap::create(d, d);
  bmp->paint([d](cairo_t* cr) {
    double r = d / 2.0;
    cairo_arc(cr, r, r, r - d * 0.05, 0, 2 * M_PI);
    cairo_set_source_rgba(cr, 1, 1, 1, 0.18);
    // Keeps the arc as the current path for the stroke below; cairo_fill would clear it.
    cairo_fill_preserve(cr);
    cairo_set_source_rgba(cr, 1, 1, 1, 0.9);
    cairo_set_line_width(cr, d * 0.06);
    cairo_stroke(cr);
    cairo_set_line_width(cr, d * 0.1);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    double a = d * 0.32, b = d - a;
    cairo_move_to(cr, a, a);
    cairo_line_to(cr, b, b);
    cairo_move_to(cr, b, a);
    cairo_line_to(cr, a, b);
    cairo_stroke(cr);
  });
  return bmp;
}

}  // namespace

MvkAdOverlay::MvkAdOverlay(double sw, double sh, std::string font,
                           SimulatedAdService::Finished finished)
    : finished_(std::move(finished)), stageW_(sw) {
  name = "AdOverlay";
  double s = MvkCore::scale;
  // One pixel stretched over the stage: it takes every touch under the ad.
  auto veil = BitmapNode::create(Bitmap::create(1, 1, Bitmap::premultiply(0xF8141A24)), false);
  veil->scaleX = sw;
  veil->scaleY = sh;
  veil->name = "veil";
  addChild(veil);

  label_ = MvkText::create(0, 0, LABEL, font, 30, 0xFFFFFF);
  label_->name = "txtAdLabel";
  label_->x = std::round((sw - label_->width()) / 2);
  label_->y = std::round(sh * 0.38 - label_->height());
  addChild(label_);

  countdown_ = MvkText::create(0, 0, std::to_string(left_), font, 96, 0xF1C130);
  countdown_->name = "txtAdCountdown";
  countdown_->x = std::round((sw - countdown_->width()) / 2);
  countdown_->y = std::round(sh * 0.45);
  addChild(countdown_);

  cross_ = BitmapNode::create(crossBitmap(static_cast<int>(56 * s)));
  cross_->name = "btnCloseAd";
  cross_->x = std::round(sw - cross_->width() - 16 * s);
  cross_->y = std::round(16 * s);
  cross_->on(EventType::Click, [this](Event&) { close(); });
  addChild(cross_);

  // Booked with this as owner, so that dispose() and the destructor can cancel a tick whose
  // captured pointer would otherwise outlive the overlay.
  FrameClock::main().later(
      1, [this] { tick(); }, this);
}

MvkAdOverlay::~MvkAdOverlay() { FrameClock::main().cancelOwnedBy(this); }

SimulatedAdService::Presenter MvkAdOverlay::presenter(std::string font) {
  return [font](SimulatedAdService::Finished finished) {
    Stage* stage = MvkCore::stage;
    // Nothing can be shown without a stage, so the request is answered at once as unwatched.
    if (!stage) {
      if (finished) finished(false);
      return;
    }
    stage->addChild(std::make_shared<MvkAdOverlay>(stage->stageWidth(), stage->stageHeight(), font,
                                                   std::move(finished)));
  };
}

void MvkAdOverlay::tick() {
  if (done_) return;
  // From 5, four ticks show 4, 3, 2 and 1; the fifth finishes as watched.
  if (--left_ <= 0) {
    finish(true);
    return;
  }
  countdown_->setText(std::to_string(left_));
  countdown_->x = std::round((stageW_ - countdown_->width()) / 2);
  FrameClock::main().later(
      1, [this] { tick(); }, this);
}

void MvkAdOverlay::close() { finish(false); }

void MvkAdOverlay::finish(bool watched) {
  if (done_) return;
  // Taken out first, because dispose() clears finished_.
  auto finished = std::move(finished_);
  // The parent may hold the last reference, which dispose() gives up by detaching; this one lasts
  // until the report is made.
  NodePtr keep = weak_from_this().lock();
  dispose();
  // Reported after the overlay is gone, so what follows (a thanks popup)
  // lands on a clear stage.
  if (finished) finished(watched);
}

void MvkAdOverlay::dispose() {
  if (done_) return;
  done_ = true;
  FrameClock::main().cancelOwnedBy(this);
  finished_ = nullptr;
  if (cross_) cross_->offAll();
  for (auto* t : {&label_, &countdown_})
    if (*t) (*t)->dispose();
  removeChildren();
  label_ = countdown_ = nullptr;
  cross_ = nullptr;
  removeFromParent();
}
