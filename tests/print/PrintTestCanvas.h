#pragma once
// What the print renderer tests share: a grid linked to a print component, a canvas that keeps
// its pixels and remembers every line and text it was given, and a renderer over the whole grid
// at a chosen scale.
#include <QImage>
#include <vector>

#include "grid/model/CellInfo.h"
#include "grid/view/QelGrids.h"
#include "platform/drawing/Canvas.h"
#include "print/PrintRenderer.h"
#include "print/QelPrint.h"

namespace qel::testing {

class RecordingCanvas : public TCanvas {
 public:
  struct Line {
    TPoint From, To;
    TColor Color;
    int Width;
  };
  struct Text {
    TPoint At;
    QString Text;
    TColor Color;
    int Escapement;
  };
  RecordingCanvas(int Width, int Height) : image_(Width, Height, QImage::Format_RGB32) {
    image_.fill(Qt::white);
    SetSurface(&image_);
  }
  void MoveTo(int x, int y) override {
    from_ = TPoint(x, y);
    TCanvas::MoveTo(x, y);
  }
  void LineTo(int x, int y) override {
    const TExtPen* ext = SelectedExtPen();
    Lines.push_back({from_, TPoint(x, y), ext ? ext->Color : Pen().Color(), ext ? ext->Width : Pen().Width()});
    TCanvas::LineTo(x, y);
  }
  void ExtTextOut(int x, int y, unsigned options, const TRect* rect, const QString& text) override {
    Texts.push_back({TPoint(x, y), text, Font().Color(), CurrentLogFont().Escapement});
    TCanvas::ExtTextOut(x, y, options, rect, text);
  }
  TColor At(int x, int y) const { return Pixel(x, y); }
  std::vector<Line> Lines;
  std::vector<Text> Texts;

 private:
  QImage image_;
  TPoint from_;
};

// A grid of Rows x Cols positions 40 wide and 20 high, linked to a print component.
struct PrintFixture {
  PrintFixture(int Rows, int Cols) {
    grid.SetCols(Cols);
    grid.SetRows(Rows);
    for (int c = 0; c < Cols; ++c) grid.SetColWidth(c, 40);
    for (int r = 0; r < Rows; ++r) grid.SetRowHeight(r, 20);
    print.SetQelGrid(&grid);
    print.ShowProgress = false;
  }
  ~PrintFixture() { print.SetQelGrid(nullptr); }
  // The region of the whole grid at Scale, its origin at the canvas's corner.
  TPrintRegion Region(double Scale = 1.0, bool Mono = false) {
    grid.SetPrintZoom(print.PrintZoom());  // as a job does: the print sizes follow the grid's
    TPrintRegion region;
    region.Size = {grid.GetInnerPrintWidth(), grid.GetInnerPrintHeight()};
    region.ScaleX = region.ScaleY = Scale;
    region.Monochrome = Mono;
    return region;
  }
  TCellInfo* Cell(int Row, int Col) { return grid.Cells(Row, Col); }

  TQelGrid grid{nullptr};
  TQelPrint print{nullptr};
};

}  // namespace qel::testing
