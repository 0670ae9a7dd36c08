// The Qt windows that show our windows repaint only what changed: after every kind of change
// what Qt keeps on screen equals the windows composed afresh.
#include <QApplication>
#include <QImage>
#include <QScreen>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include "Probe.h"
#include "platform/testing/Images.h"
#include "platform/windows/QelHostWidget.h"
#include "platform/windows/WinApi.h"

namespace qel::testing {
namespace {

// What the screen shows of a widget: Qt's kept pixels of its top-level window.
QImage Shown(QWidget* widget) {
  // Paints still waiting in Qt's queue have to land before the pixels are taken.
  QApplication::processEvents();
  // The grab takes the whole top-level window, so the widget's place inside it is needed to cut
  // out its part.
  const QPoint at = widget->mapTo(widget->window(), QPoint(0, 0));
  const QImage window = widget->screen()->grabWindow(widget->window()->winId()).toImage();
  return window.copy(QRect(at, widget->size())).convertToFormat(QImage::Format_RGB32);
}

// The widget painted whole, from the windows as they are now.
QImage Composed(QWidget* widget) { return widget->grab().toImage().convertToFormat(QImage::Format_RGB32); }

// Goes by the caption, so no other visible top-level window may carry the same one. Returns null
// when the form has no visible window.
QWidget* QtWindowOf(const TForm& form) {
  for (QWidget* widget : QApplication::topLevelWidgets()) {
    if (widget->isVisible() && widget->windowTitle() == form.Caption()) return widget;
  }
  return nullptr;
}

// Stripes that differ row by row, so that pixels moved to the wrong place show.
void PaintStripes(TCanvas& canvas, TColor base) {
  for (int y = 0; y < 80; y += 4) {
    // Green rises by 12 a stripe up to 76 * 3 = 228, so it stays within its byte as long as the
    // base has no green of its own.
    canvas.Brush().SetColor(base + RGB(0, y * 3, 0));
    canvas.FillRect(Rect(0, y, 100, y + 4));
  }
  // A clear brush keeps the text from wiping out the stripes behind it.
  canvas.Brush().SetStyle(bsClear);
  canvas.TextOut(5, 30, QStringLiteral("Text"));
  canvas.Brush().SetStyle(bsSolid);
}

// Draws the probe's XOR frame outside painting.
void XorFrame(Probe* probe, const TRect& frame) {
  TCanvas* canvas = probe->Canvas();
  // Drawing the same frame a second time in this mode restores the pixels under it, which is how a
  // frame is taken away again.
  canvas->Pen().SetMode(pmXor);
  canvas->Pen().SetColor(clWhite);
  canvas->Brush().SetStyle(bsClear);
  canvas->Rectangle(frame);
  // The probe's canvas is used again by later changes, so pen and brush go back to plain drawing.
  canvas->Pen().SetMode(pmCopy);
  canvas->Brush().SetStyle(bsSolid);
}

// Scrolls the probe's pixels down and paints what comes into view.
void ScrollDown(Probe* probe, int by) {
  TRect shown;
  const TRect all = Rect(0, 0, 100, 80);
  // Gives back in shown the strip that was uncovered, and only that is invalidated; the moved
  // pixels are not painted again. A negative distance scrolls up.
  ScrollDC(probe->Canvas(), 0, by, all, all, &shown);
  InvalidateRect(probe->Handle(), &shown, false);
}

// A form with a scrolling probe whose stripes are painted from base. The painter reads base at
// each paint, so a test changes the colours by setting it and invalidating.
class HostRepaintTest : public ::testing::Test {
 protected:
  HostRepaintTest() {
    // QtWindowOf finds the form's window by this caption.
    shown.form->SetCaption(QStringLiteral("HostRepaintTest"));
    probe = new Scroller(shown.form.get());
    probe->SetParent(shown.form.get());
    probe->SetBounds(120, 10, 140, 110);
    probe->painter = [this](TCanvas& canvas) { PaintStripes(canvas, base); };
    driver.pump();
    QApplication::processEvents();
  }

  Driver driver;
  ShownForm shown;
  Scroller* probe = nullptr;
  TColor base = RGB(200, 0, 0);
};

TEST_F(HostRepaintTest, WhatTheFormsWindowKeepsEqualsAFreshCompositionAfterEachChange) {
  TGraphicControl* label = new TGraphicControl(shown.form.get());
  label->SetParent(shown.form.get());
  label->SetBounds(20, 120, 60, 30);
  const struct {
    const char* change;
    std::function<void()> apply;
  } changes[] = {
      {"a part invalidated and painted in new colours",
       [&] {
         // Only the 40 x 20 part turns blue. The rest must keep its red stripes, so a repaint of
         // too much would show.
         base = RGB(0, 0, 200);
         const TRect part = Rect(20, 10, 60, 30);
         InvalidateRect(probe->Handle(), &part, false);
       }},
      {"an XOR frame outside painting", [&] { XorFrame(probe, Rect(10, 10, 50, 40)); }},
      {"the XOR frame moved", [&] {
         // Takes away the frame the change before drew, so these two entries must stay together
         // and in this order.
         XorFrame(probe, Rect(10, 10, 50, 40));
         XorFrame(probe, Rect(30, 20, 90, 70));
       }},
      {"pixels scrolled and the new strip painted", [&] { ScrollDown(probe, 7); }},
      {"text drawn, then scrolled before the window repaints",
       [&] {
         // Nothing is pumped between the text and the scroll, so the window learns of both at once
         // and must show the text at its new place.
         probe->Canvas()->TextOut(10, 50, QStringLiteral("Moved"));
         ScrollDown(probe, 9);
       }},
      {"scrolled down and back up before the window repaints",
       [&] {
         XorFrame(probe, Rect(20, 20, 70, 60));
         ScrollDown(probe, 11);
         // The two scrolls come to 11 - 4 = 7 pixels down, with a strip uncovered at either end.
         ScrollDown(probe, -4);
       }},
      {"text outside painting", [&] { probe->Canvas()->TextOut(40, 60, QStringLiteral("Outside")); }},
      {"a windowless control drawn on outside painting",
       [&] {
         label->Canvas()->Brush().SetColor(clLime);
         label->Canvas()->FillRect(Rect(5, 5, 40, 20));
       }},
      {"a scroll bar shown", [&] { SetScrollRange(probe->Handle(), SB_VERT, 0, 500, true); }},
      {"its thumb moved", [&] { SetScrollPos(probe->Handle(), SB_VERT, 260, true); }},
      {"its range changed", [&] { SetScrollRange(probe->Handle(), SB_VERT, 0, 300, true); }},
      {"the probe moved", [&] { probe->SetBounds(140, 30, 140, 110); }},
  };
  QWidget* window = QtWindowOf(*shown.form);
  ASSERT_NE(window, nullptr);
  // The changes build on each other in one window, so an area left stale by one can also fail a
  // later one.
  for (const auto& c : changes) {
    c.apply();
    driver.pump();
    EXPECT_TRUE(SameImage(Shown(window), Composed(window))) << c.change;
  }
}

TEST_F(HostRepaintTest, AHostWidgetKeepsWhatItsControlShowsUpToDate) {
  QWidget window;
  auto* layout = new QVBoxLayout(&window);
  layout->setContentsMargins(10, 10, 10, 10);
  auto* host = new TQelHostWidget;
  layout->addWidget(host);
  auto* control = new Probe(nullptr);
  control->painter = [this](TCanvas& canvas) { PaintStripes(canvas, base); };
  host->SetControl(control);
  // Less the margins of 10 the host gets 120 x 100, enough for the whole of the 100 x 80 stripes.
  window.resize(140, 120);
  window.show();
  driver.pump();
  for (const int by : {5, -3}) {
    ScrollDown(control, by);
    // Not taken away afterwards, so the second round scrolls the first frame along with the
    // stripes.
    XorFrame(control, Rect(5, 5, 60, 50));
    driver.pump();
    EXPECT_TRUE(SameImage(Shown(host), Composed(host))) << "scrolled by " << by;
  }
}

}  // namespace
}  // namespace qel::testing
