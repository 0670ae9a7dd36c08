// Graphics in printed positions: check boxes, radio groups and pictures at the print zoom and
// the page's scale. Check boxes and radio buttons are drawn by the library itself as vectors
// in the look the grid has (themed or classic), never by the desktop's style, so a document
// prints alike on every machine.
#include <map>
#include <memory>
#include <tuple>

#include "foundation/Ux_Theme.h"
#include "graphics/QelMetafile.h"
#include "graphics/QelUtilsCanvas.h"
#include "grid/model/CellInfo.h"
#include "grid/view/GraphicParts.h"
#include "grid/view/QelGrids.h"
#include "platform/drawing/Canvas.h"
#include "platform/drawing/Themes.h"
#include "print/PrintCellKinds.h"
#include "print/PrintRenderer.h"
#include "print/QelPrint.h"

namespace qel {

namespace {



// The side of a check box or radio button in screen pixels at 100 %.
int ButtonSide() { return UseThemes() ? 17 : 11; }

// The themed look of the library: a white face in a grey outline, a tick or a dot in the text
// colour.
void DrawThemedButton(TCanvas& C, int Side, int Part, bool Checked) {
  C.Pen().SetColor(clBtnShadow);
  C.Pen().SetWidth(1);
  C.Brush().SetStyle(bsSolid);
  C.Brush().SetColor(clWindow);
  if (Part == BP_RADIOBUTTON) {
    C.Ellipse(0, 0, Side, Side);
    if (!Checked) return;
    C.Pen().SetColor(clWindowText);
    C.Brush().SetColor(clWindowText);
    const int inset = Side * 5 / 17;
    C.Ellipse(inset, inset, Side - inset, Side - inset);
    return;
  }
  C.FillRect(Rect(0, 0, Side, Side));
  C.Brush().SetColor(clBtnShadow);
  C.FrameRect(Rect(0, 0, Side, Side));
  if (!Checked) return;
  C.Pen().SetColor(clWindowText);
  C.Pen().SetWidth(std::max(1, Side / 8));
  C.Polyline({{Side * 4 / 17, Side * 9 / 17}, {Side * 7 / 17, Side * 12 / 17}, {Side * 13 / 17, Side * 5 / 17}});
}

// A button drawn at Side screen pixels into a metafile, in the look the grid has.
std::unique_ptr<TMetafileEn> RecordButtonMark(int Side, int Part, bool Checked) {
  auto mark = std::make_unique<TMetafileEn>();
  mark->SetWidth(Side);
  mark->SetHeight(Side);
  TMetafileCanvasEn canvas(*mark, nullptr);
  if (UseThemes()) {
    DrawThemedButton(canvas, Side, Part, Checked);
  } else if (Part == BP_CHECKBOX) {
    TCustomQelGrid::DrawFlatCheckBox(&canvas, Rect(0, 0, Side, Side), Checked);
  } else {
    DrawFrameControl(&canvas, Rect(0, 0, Side, Side), DFC_BUTTON, DFCS_BUTTONRADIO | (Checked ? DFCS_CHECKED : 0));
  }
  return mark;
}

// A button stretched into Box from its drawing at Side screen pixels: it keeps its proportions
// at every scale and stays vector on paper. A page holds many of a few kinds: each kind is drawn
// once.
void DrawButtonMark(TCanvas* Canvas, const TRect& Box, int Side, int Part, bool Checked) {
  if (IsRectEmpty(Box)) return;
  thread_local std::map<std::tuple<int, int, bool, bool>, std::unique_ptr<TMetafileEn>> marks;
  std::unique_ptr<TMetafileEn>& mark = marks[{Side, Part, Checked, UseThemes()}];
  if (!mark) mark = RecordButtonMark(Side, Part, Checked);
  Canvas->StretchDraw(Box, mark.get());
}

// Gives a canvas its font back.
class TFontKeeper {
 public:
  explicit TFontKeeper(TCanvas* Canvas) : canvas_(Canvas) { saved_.Assign(canvas_->Font()); }
  TFontKeeper(const TFontKeeper&) = delete;
  TFontKeeper& operator=(const TFontKeeper&) = delete;
  ~TFontKeeper() { canvas_->Font().Assign(saved_); }

 private:
  TCanvas* canvas_;
  TFont saved_;
};

// What the graphic part of a position shows, from its cell object or its column.
struct TGraphicSource {
  int Row = 0, Col = 0;
  TCellType Kind = ctEdit;
  bool Checked = false;
  int ItemIndex = -1;
  const TQelStrings* Items = nullptr;
  const TFont* Font = nullptr;
  const TPicture* Picture = nullptr;
  int ImageIndex = -1;
  TRect PrintRect;
  bool Pictures = true;  // pictures and images are printed
};

// The graphic attributes of a position through the print resolvers.
TGraphicAttrs GraphicAttrs(TQelPrint& Report, int Row, int Col) {
  TPrintCellData* data = &Report.FrameData;
  return {Report.CellGraphicLMargin(Row, Col, data),  Report.CellGraphicTMargin(Row, Col, data),
          Report.CellGraphicRMargin(Row, Col, data),  Report.CellGraphicBMargin(Row, Col, data),
          Report.CellGraphicHorAlign(Row, Col, data), Report.CellGraphicVerAlign(Row, Col, data),
          Report.CellStretch(Row, Col, data),         Report.CellStretchFine(Row, Col, data),
          Report.CellTileGraphic(Row, Col, data),     Report.CellTransparent(Row, Col, data),
          TPrintRenderer::Plain(Report.CellTransparentColor(Row, Col, data))};
}

bool DrawGraphicPart(TPrintRenderer& Renderer, const TGraphicSource& S) {
  TQelPrint& report = Renderer.Report();
  TCanvas* canvas = Renderer.Canvas();
  const TRect r = Renderer.Relative(S.PrintRect);
  if (IsRectEmpty(r)) return false;
  const TGraphicAttrs a = GraphicAttrs(report, S.Row, S.Col);
  const TRect box(r.Left + report.ZoomValue(a.LMargin), r.Top + report.ZoomValue(a.TMargin),
                  r.Right - report.ZoomValue(a.RMargin), r.Bottom - report.ZoomValue(a.BMargin));
  const TPrintRegion& page = Renderer.Region();
  if (S.Kind == ctCheckBox) {
    const int side = report.ZoomValue(ButtonSide());
    DrawCheckMark(canvas, Renderer.MapRelative(PlaceBox(box, side, side, a)), S.Checked);
    return false;
  }
  if (S.Kind == ctRadioButton && S.Items && S.Items->Count() > 0) {
    const TRect area = Renderer.MapRelative(box);
    const TClipKeeper clip(canvas);
    canvas->IntersectClipRect(area);
    const TFontKeeper keeper(canvas);
    TFont font;
    font.Assign(*S.Font);
    report.AssignFont(canvas, font, &report.FrameData);
    DrawRadioButton(report, canvas, area, *S.Items, S.ItemIndex, page.ScaleX, page.ScaleY);
    return false;
  }
  if (!S.Pictures) return false;
  // Pictures follow the print zoom like everything else on the page.
  const double zoom = report.PrintZoom() / 100.0;
  TRect drawn;
  return Renderer.Grid().DrawPicturePart(canvas, S.Row, S.Col, Renderer.MapRelative(r), Renderer.MapRelative(box),
                                         a, S.Picture, S.ImageIndex, drawn, zoom * page.ScaleX, zoom * page.ScaleY);
}

}  // namespace

void DrawCheckMark(TCanvas* Canvas, const TRect& Square, bool Checked) {
  DrawButtonMark(Canvas, Square, ButtonSide(), BP_CHECKBOX, Checked);
}

void DrawRadioButton(TQelPrint& Report, TCanvas* Canvas, const TRect& Rect, const TStrings& Items,
                     int ItemIndex, double ScaleX, double ScaleY) {
  const int zoom = Report.PrintZoom();
  const auto f = [zoom](int n, double s) { return RoundHalfAwayToInt(n * s * zoom / 100.0); };
  const int b = ButtonSide();
  const TRadioMetrics metrics{f(b, ScaleY), f(b + 1, ScaleX), f(b + 1, ScaleY), f(3, ScaleX),
                              f(3, ScaleX), f(b + 7, ScaleX), f(-6, ScaleX),    f(3, ScaleY)};
  DrawRadioItems(Canvas, Rect, ItemIndex, Items, metrics, [b](TCanvas* C, const TRect& Box, bool Checked) {
    DrawButtonMark(C, Box, b + 1, BP_RADIOBUTTON, Checked);
  });
}

bool DrawGraphic(TPrintRenderer& Renderer, TCellInfo* Cell, const TRect&) {
  if (!Cell) return false;
  TGraphicSource s;
  s.Row = Cell->Row();
  s.Col = Cell->Col();
  s.Kind = Cell->CellType();
  s.Checked = Cell->Checked();
  s.ItemIndex = Cell->ItemIndex();
  s.Items = Cell->OwnItems() ? Cell->OwnItems() : Cell->Column().Items();
  s.Font = Cell->OwnFont() ? Cell->OwnFont() : Renderer.Grid().Font();
  s.Picture = Cell->OwnGraphic() ? Cell->OwnGraphic() : Cell->Column().Graphic();
  s.ImageIndex = Cell->ImageIndex();
  s.PrintRect = Cell->GetPrintRect();
  s.Pictures = Renderer.Report().ColorPrinter;
  return DrawGraphicPart(Renderer, s);
}

bool DrawEmptyCellGraphic(TPrintRenderer& Renderer, int Row, int Col) {
  TCustomQelGrid& grid = Renderer.Grid();
  const TQelColumn* column = grid.Columns(Col);
  if (!column) return false;
  TGraphicSource s;
  s.Row = Row;
  s.Col = Col;
  s.Kind = grid.EmptyCellKind(Row, Col);
  s.Checked = grid.EmptyCellChecked(Row, Col);
  s.ItemIndex = grid.EmptyCellItemIndex(Row, Col);
  s.Items = column->Items();
  s.Font = grid.Font();
  s.Picture = column->Graphic();
  s.ImageIndex = column->ImageIndex();
  s.PrintRect = grid.GetCellPrintRect(Row, Col);
  return DrawGraphicPart(Renderer, s);
}

}  // namespace qel
