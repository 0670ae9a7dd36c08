// TCustomQelGrid: the graphic part of a position, drawn before its borders and text: a check
// box, radio items, or a picture (the cell's or the column's, a bound field's, or one of the
// image list). Cells and empty positions share every rule; they differ only in where the
// attributes come from.
#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

#include "foundation/Ux_Theme.h"
#include "graphics/QelUtilsCanvas.h"
#include "grid/model/CellData.h"
#include "grid/model/CellInfo.h"
#include "grid/view/GraphicParts.h"
#include "grid/view/GridTextAttrs.h"
#include "grid/view/QelGrids.h"
#include "platform/drawing/Bitmap.h"
#include "platform/drawing/Canvas.h"
#include "platform/drawing/Icons.h"
#include "platform/drawing/Picture.h"
#include "platform/drawing/Regions.h"
#include "platform/drawing/Themes.h"

namespace qel {

namespace {

// R less the graphic margins and the room of an in-cell button.
TRect GraphicArea(const TRect& R, const TGraphicAttrs& A, int ButtonWidth) {
  const TRect inner(R.Left + A.LMargin, R.Top + A.TMargin, R.Right - A.RMargin, R.Bottom - A.BMargin);
  return ClearOfButton(inner, ButtonWidth);
}

// A drawn box as the graphic rectangle: relative to the corner of the position's rectangle.
TRect RelativeTo(const TRect& R, int Left, int Top, int Width, int Height) {
  return Bounds(Left - R.Left, Top - R.Top, Width, Height);
}

// The drawn size of a picture of PW x PH in a W x H area: natural, stretched to the area, or
// (fine) as large as fits while keeping its proportions.
TSize DrawnSize(int PW, int PH, int W, int H, const TGraphicAttrs& A) {
  if (!A.Stretch) return {PW, PH};
  if (!A.StretchFine) return {W, H};
  if (std::int64_t(PH) * W < std::int64_t(PW) * H)
    return {W, int(std::int64_t(PH) * W / PW)};
  return {int(std::int64_t(PW) * H / PH), H};
}

// A copy of Bitmap drawn without the pixels of Color. Transparency belongs to this drawing
// only: the stored picture, which every cell of a column may share and documents save, keeps
// its own settings.
std::unique_ptr<TBitmap> TransparentCopy(TBitmap& Bitmap, TColor Color) {
  auto copy = std::make_unique<TBitmap>();
  copy->Assign(&Bitmap);
  copy->SetTransparentColor(Color);
  copy->SetTransparent(true);
  return copy;
}

// A font selected into a canvas at the view scale for as long as it lives.
class TZoomedFont {
 public:
  TZoomedFont(TCanvas* Canvas, int Zoom) : canvas_(Canvas) {
    const TLogFont zoomed = CreateRotatedFont(&Canvas->Font(), 0, Zoom);
    canvas_->SelectLogFont(&zoomed);
  }
  TZoomedFont(const TZoomedFont&) = delete;
  TZoomedFont& operator=(const TZoomedFont&) = delete;
  ~TZoomedFont() { canvas_->SelectLogFont(nullptr); }

 private:
  TCanvas* canvas_;
};

// Where one radio item lies: its button's left edge, its line's top, its text width and the
// width of its column's texts so far.
struct TRadioPlace {
  int X, Top, TextWidth, ColWidth;
};

struct TRadioLayout {
  TRadioMetrics Metrics;
  int LineHeight = 0;  // of a text line
  int ButtonTop = 0;   // from a line's top
  bool OneRow = true;
  std::vector<TRadioPlace> Places;
  int Used = 0;  // width from R's left edge
};

// Lays radio items out in R in the canvas's font: one row when all fit side by side, else
// columns of lines from the top, a new column starting where the next line would cross R's
// bottom.
TRadioLayout LayOutRadioItems(TCanvas* Canvas, const TRect& R, const TStrings& Items,
                              const TRadioMetrics& M) {
  TRadioLayout l;
  l.Metrics = M;
  l.LineHeight = Canvas->TextHeight(QStringLiteral("Wg"));
  l.ButtonTop = (l.LineHeight - M.Box) / 2;
  std::vector<int> widths;
  int need = M.Lead;
  for (int i = 0; i < Items.Count(); ++i) {
    widths.push_back(Canvas->TextWidth(Items.Strings(i)));
    need += widths.back() + M.ColumnStep;
  }
  l.OneRow = R.Width() >= need;
  const int textOffset = M.BoxWidth + M.TextGap;
  int x = R.Left, top = R.Top, colWidth = 0;
  for (const int width : widths) {
    colWidth = l.OneRow ? width : std::max(colWidth, width);
    l.Places.push_back({x, top, width, colWidth});
    l.Used = std::min(x + textOffset + colWidth - R.Left, R.Width());
    if (l.OneRow) {
      x += textOffset + width + M.ItemGap;
      continue;
    }
    const int next = top + l.LineHeight + M.LineGap;
    if (next - l.ButtonTop + l.LineHeight >= R.Bottom) {
      top = R.Top;
      x += M.ColumnStep + colWidth;
      colWidth = 0;
    } else {
      top = next;
    }
  }
  return l;
}

// The hit rectangle of a laid-out item: its button and text, down to Bottom in one row, one
// line and its spacing in columns.
TRect RadioHitRect(const TRadioLayout& L, const TRadioPlace& P, int Bottom) {
  const int textOffset = L.Metrics.BoxWidth + L.Metrics.TextGap;
  if (L.OneRow) return TRect(P.X, P.Top, P.X + textOffset + P.TextWidth, Bottom);
  return TRect(P.X, P.Top, P.X + textOffset + P.ColWidth, P.Top + L.LineHeight + L.Metrics.LineGap);
}

// A check box or radio button in Box: themed when the look is, else the classic frame control.
void DrawButtonPart(HWND Window, TCanvas* Canvas, const TRect& Box, int Part, bool Checked) {
  if (UseThemes()) {
    HTHEME theme = OpenThemeData(Window, QStringLiteral("BUTTON"));
    DrawThemeBackground(theme, Canvas, Part, Checked ? CBS_CHECKEDNORMAL : CBS_UNCHECKEDNORMAL,
                        Box);
    CloseThemeData(theme);
    return;
  }
  const unsigned kind = Part == BP_RADIOBUTTON ? DFCS_BUTTONRADIO : DFCS_BUTTONCHECK;
  DrawFrameControl(Canvas, Box, DFC_BUTTON, kind | (Checked ? DFCS_CHECKED : 0));
}

// The screen's radio group: buttons of Size pixels, the gaps in plain pixels.
TRadioMetrics ScreenRadioMetrics(int Size) {
  return {Size, Size + 1, Size + 1, 3, 3, Size + 7, -6, 3};
}

}  // namespace

TRect PlaceBox(const TRect& Area, int Width, int Height, const TGraphicAttrs& A) {
  int left = Area.Left, top = Area.Top;
  if (A.HorAlign == taRightJustify) left = Area.Right - Width;
  if (A.HorAlign == taCenter) left = Area.Left + (Area.Width() - Width) / 2;
  if (A.VerAlign == vtaBottom) top = Area.Bottom - Height;
  if (A.VerAlign == vtaCenter) top = Area.Top + (Area.Height() - Height) / 2;
  return Bounds(left, top, Width, Height);
}

// ---------------------------------------------------------------------------------------------
// Sizes and kinds

int TCustomQelGrid::ButtonSize() const { return Scaled(UseThemes() ? 17 : 11); }

HWND TCustomQelGrid::ThemeWindow() { return HandleAllocated() ? Handle() : nullptr; }

bool TCustomQelGrid::EmptyCellChecked(int Row, int Col) {
  const int record = GetDBNo(Row, Col);
  TField* field = ColumnField(Col);
  if (record == -1 || !field) return false;
  return OnRecord(*this, record, [&] {
    if (FieldKind(field) == fkBoolean) return FieldAsBoolean(field);
    return GetFieldText(field) == Columns(Col)->ValueChecked();
  });
}

int TCustomQelGrid::EmptyCellItemIndex(int Row, int Col) {
  const int record = GetDBNo(Row, Col);
  TField* field = ColumnField(Col);
  if (record == -1 || !field || FieldKind(field) != fkInteger) return -1;
  return OnRecord(*this, record, [&] { return FieldAsInteger(field); });
}

// ---------------------------------------------------------------------------------------------
// The two entry points

bool TCustomQelGrid::DrawGraphic(TCanvas* Canvas, TCellInfo* Cell, const TRect& R,
                                 TRect& GraphicRect, int ButtonWidth) {
  if (!Cell || IsRectEmpty(R)) return false;
  const TGraphicAttrs attrs = GraphicAttrsOf(*Cell, *paintCellData_);
  const TRect area = GraphicArea(R, attrs, ButtonWidth);
  switch (Cell->CellType()) {
    case ctCheckBox:
      GraphicRect = DrawCheckBoxPart(Canvas, R, area, attrs, Cell->Checked());
      return false;
    case ctRadioButton: {
      const TQelStrings* items = Cell->OwnItems() ? Cell->OwnItems() : Cell->Column().Items();
      const TFont* font = Cell->OwnFont() ? Cell->OwnFont() : Font();
      GraphicRect = DrawRadioPart(Canvas, R, area, *font, Cell->ItemIndex(), items);
      return false;
    }
    default: {
      const TPicture* picture = Cell->OwnGraphic() ? Cell->OwnGraphic() : Cell->Column().Graphic();
      return DrawPicturePart(Canvas, Cell->Row(), Cell->Col(), R, area, attrs, picture,
                             Cell->ImageIndex(), GraphicRect);
    }
  }
}

TCellType TCustomQelGrid::DrawEmptyCellGraphic(TCanvas* Canvas, int Row, int Col, const TRect& R,
                                               bool& FieldPicture, TRect& GraphicRect,
                                               int ButtonWidth) {
  const TQelColumn* column = Columns(Col);
  if (!column || ErrorRow(Row)) return ctEdit;
  const TCellType kind = EmptyCellKind(Row, Col);
  if (IsRectEmpty(R)) return kind;
  const TGraphicAttrs attrs = GraphicAttrsOf(*column, *paintCellData_);
  const TRect area = GraphicArea(R, attrs, ButtonWidth);
  switch (kind) {
    case ctCheckBox:
      GraphicRect = DrawCheckBoxPart(Canvas, R, area, attrs, EmptyCellChecked(Row, Col));
      break;
    case ctRadioButton:
      GraphicRect = DrawRadioPart(Canvas, R, area, *Font(), EmptyCellItemIndex(Row, Col),
                                  column->Items());
      break;
    default:
      FieldPicture = DrawPicturePart(Canvas, Row, Col, R, area, attrs, column->Graphic(),
                                     column->ImageIndex(), GraphicRect);
      break;
  }
  return kind;
}

// ---------------------------------------------------------------------------------------------
// Check boxes

TRect TCustomQelGrid::DrawCheckBoxPart(TCanvas* Canvas, const TRect& R, const TRect& Area,
                                       const TGraphicAttrs& Attrs, bool Checked) {
  const int size = ButtonSize();
  const TRect box = PlaceBox(Area, size, size, Attrs);
  DrawCellCheckBox(ThemeWindow(), Canvas, box, Checked);
  return RelativeTo(R, box.Left, box.Top, size, size);
}

void TCustomQelGrid::DrawCellCheckBox(HWND Window, TCanvas* DC, const TRect& R, bool Checked) {
  TRect box = R;
  if (box.Height() < box.Width()) {
    box.Left += (box.Width() - box.Height()) / 2;
    box.Right = box.Left + box.Height();
  } else if (box.Height() > box.Width()) {
    box.Top += (box.Height() - box.Width()) / 2;
    box.Bottom = box.Top + box.Width();
  }
  if (UseThemes()) {
    DrawButtonPart(Window, DC, box, BP_CHECKBOX, Checked);
    return;
  }
  DrawFlatCheckBox(DC, box, Checked);
}

void TCustomQelGrid::DrawFlatCheckBox(TCanvas* DC, const TRect& box, bool Checked) {
  // The classic box is flat: the frame control's raised 3D edge is clipped away and a single
  // grey border drawn in its place.
  {
    TClipKeeper keeper(DC);
    DC->IntersectClipRect(TRect(box.Left + 1, box.Top + 1, box.Right - 1, box.Bottom - 1));
    DrawFrameControl(DC, TRect(box.Left - 1, box.Top - 1, box.Right + 1, box.Bottom + 1),
                     DFC_BUTTON, DFCS_BUTTONCHECK | (Checked ? DFCS_CHECKED : 0));
  }
  const TColor brush = DC->Brush().Color();
  const TBrushStyle style = DC->Brush().Style();
  DC->Brush().SetColor(clBtnShadow);
  DC->Brush().SetStyle(bsSolid);
  DC->FrameRect(box);
  DC->Brush().SetColor(brush);
  DC->Brush().SetStyle(style);
}

// ---------------------------------------------------------------------------------------------
// Radio items

TRect TCustomQelGrid::DrawRadioPart(TCanvas* Canvas, const TRect& R, const TRect& Area,
                                    const TFont& Font, int ItemIndex, const TQelStrings* Items) {
  if (!Items || Items->Count() == 0) return TRect();
  int used = 0;
  {
    TClipKeeper keeper(Canvas);
    Canvas->IntersectClipRect(Area);
    Canvas->Font().Assign(Font);
    paintCellData_->ApplyFont(Canvas->Font());
    const TZoomedFont zoomed(Canvas, viewScale_);
    used = DrawRadioButton(Canvas, Area, ItemIndex, *Items);
  }
  return RelativeTo(R, Area.Left, Area.Top, used, Area.Height());
}

int TCustomQelGrid::DrawRadioButton(TCanvas* Canvas, const TRect& R, int ItemIndex,
                                    const TStrings& Items) {
  const HWND window = ThemeWindow();
  return DrawRadioItems(Canvas, R, ItemIndex, Items, ScreenRadioMetrics(ButtonSize()),
                        [window](TCanvas* C, const TRect& Box, bool Checked) {
                          DrawButtonPart(window, C, Box, BP_RADIOBUTTON, Checked);
                        });
}

int DrawRadioItems(TCanvas* Canvas, const TRect& R, int ItemIndex, const TStrings& Items,
                   const TRadioMetrics& Metrics, const TRadioButtonPainter& DrawButton) {
  const TRadioLayout layout = LayOutRadioItems(Canvas, R, Items, Metrics);
  for (int i = 0; i < static_cast<int>(layout.Places.size()); ++i) {
    const TRadioPlace& p = layout.Places[size_t(i)];
    const int buttonTop = p.Top + layout.ButtonTop;
    DrawButton(Canvas, Bounds(p.X, buttonTop, Metrics.BoxWidth, Metrics.BoxHeight), i == ItemIndex);
    Canvas->Brush().SetStyle(bsClear);
    CanvasTextOut(Canvas, p.X + Metrics.BoxWidth + Metrics.TextGap, p.Top, Items.Strings(i));
  }
  return layout.Used;
}

int TCustomQelGrid::GetRadioButton(int Row, int Col, const TPoint& P) {
  if (ErrorRowCol(Row, Col)) return -1;
  if (TCellInfo* covered = cellStore_.Get(Row * cols_ + Col);
      covered && !covered->NeedDraw() && covered->MergeRow() >= 0) {
    Row = covered->MergeRow();
    Col = covered->MergeCol();
  }
  TCellInfo* cell = cellStore_.Get(Row * cols_ + Col);
  const TQelColumn* column = Columns(Col);
  TRect r = GetCellRect(Row, Col);
  const TQelStrings* items = column->Items();
  const TFont* font = Font();
  if (cell) {
    cell->GetRect(r);
    if (cell->OwnItems()) items = cell->OwnItems();
    if (cell->OwnFont()) font = cell->OwnFont();
  }
  if (!items || items->Count() == 0) return -1;
  FetchPaintCellData(Row, Col);
  TCanvas* canvas = TCustomControl::Canvas();
  canvas->Font().Assign(*font);
  paintCellData_->ApplyFont(canvas->Font());
  const TZoomedFont zoomed(canvas, viewScale_);
  const TRect area = GraphicArea(
      r, cell ? GraphicAttrsOf(*cell, *paintCellData_) : GraphicAttrsOf(*column, *paintCellData_),
      0);
  const TRadioLayout layout = LayOutRadioItems(canvas, area, *items, ScreenRadioMetrics(ButtonSize()));
  for (int i = 0; i < static_cast<int>(layout.Places.size()); ++i) {
    if (PtInRect(RadioHitRect(layout, layout.Places[size_t(i)], area.Bottom), P)) return i;
  }
  return -1;
}

// ---------------------------------------------------------------------------------------------
// Pictures

std::unique_ptr<TGraphic> TCustomQelGrid::FieldGraphic(int Row, int Col) {
  // A field that cannot be read shows no picture; painting goes on.
  try {
    std::unique_ptr<TGraphic> graphic = Side().GetDBCellGraphic(Row, Col);
    if (graphic && graphic->Width() > 0 && graphic->Height() > 0) return graphic;
  } catch (const std::exception&) {
  }
  return nullptr;
}

bool TCustomQelGrid::DrawPicturePart(TCanvas* Canvas, int Row, int Col, const TRect& R,
                                     const TRect& Area, const TGraphicAttrs& Attrs,
                                     const TPicture* Picture, int ImageIndex,
                                     TRect& GraphicRect, double ScaleX, double ScaleY) {
  TGraphic* graphic = Picture && Picture->Width() > 0 && Picture->Height() > 0
                          ? Picture->Graphic()
                          : nullptr;
  std::unique_ptr<TGraphic> field;
  if (!graphic && autoShowBlobField_) field = FieldGraphic(Row, Col);
  const bool fieldPicture = field != nullptr;
  const bool image = images_ && ImageIndex >= 0 && ImageIndex < images_->Count();
  if (!graphic && !field && !image) return false;
  if (!graphic) graphic = field.get();
  const int pw = graphic ? graphic->Width() : images_->Width();
  const int ph = graphic ? graphic->Height() : images_->Height();
  const TSize drawn = DrawnSize(RoundHalfAwayToInt(pw * ScaleX),
                                RoundHalfAwayToInt(ph * ScaleY), Area.Width(),
                                Area.Height(), Attrs);
  if (drawn.cx <= 0 || drawn.cy <= 0) return fieldPicture;
  std::unique_ptr<TBitmap> ownBitmap;
  if (!graphic) {
    // The image at the list's size, stretched like any picture.
    ownBitmap = std::make_unique<TBitmap>();
    ownBitmap->SetSize(pw, ph);
    ownBitmap->Canvas()->FillRect(Rect(0, 0, pw, ph));
    images_->Draw(ownBitmap->Canvas(), 0, 0, ImageIndex);
    graphic = ownBitmap.get();
  }
  if (auto* bitmap = dynamic_cast<TBitmap*>(graphic); bitmap && Attrs.Transparent) {
    ownBitmap = TransparentCopy(*bitmap, Attrs.TransparentColor);
    graphic = ownBitmap.get();
  }
  GraphicRect = PlacePicture(Canvas, graphic, R, Area, Attrs, drawn);
  return fieldPicture;
}

TRect TCustomQelGrid::PlacePicture(TCanvas* Canvas, TGraphic* Graphic, const TRect& R,
                                   const TRect& Area, const TGraphicAttrs& Attrs,
                                   TSize Drawn) {
  if (Attrs.Tile) {
    DrawTiledGraphic(Canvas, Graphic, Area, Drawn.cx, Drawn.cy);
    return RelativeTo(R, Area.Left, Area.Top, Area.Width(), Area.Height());
  }
  if (Attrs.Stretch && !Attrs.StretchFine) {
    Canvas->StretchDraw(Bounds(Area.Left, Area.Top, Drawn.cx, Drawn.cy), Graphic);
    return RelativeTo(R, Area.Left, Area.Top, Drawn.cx, Drawn.cy);
  }
  const TRect box = PlaceBox(Area, Drawn.cx, Drawn.cy, Attrs);
  {
    TClipKeeper keeper(Canvas);
    Canvas->IntersectClipRect(Area);
    Canvas->StretchDraw(box, Graphic);
  }
  return RelativeTo(R, box.Left, box.Top, Drawn.cx, Drawn.cy);
}

void TCustomQelGrid::DrawTiledGraphic(TCanvas* Canvas, TGraphic* Graphic, const TRect& R,
                                      int TileWidth, int TileHeight) {
  if (!Graphic || Graphic->Width() == 0 || Graphic->Height() == 0) return;
  if (TileWidth <= 0 || TileHeight <= 0 || IsRectEmpty(R)) return;
  const int rows = (R.Height() + TileHeight - 1) / TileHeight;
  const int cols = (R.Width() + TileWidth - 1) / TileWidth;
  // The tiles are laid on a bitmap of the area's size and copied in one go.
  TBitmap tiles;
  tiles.SetSize(R.Width(), R.Height());
  for (int i = 0; i < rows; ++i)
    for (int j = 0; j < cols; ++j)
      tiles.Canvas()->StretchDraw(Bounds(j * TileWidth, i * TileHeight, TileWidth, TileHeight),
                                  Graphic);
  Canvas->CopyRect(R, *tiles.Canvas(), Rect(0, 0, R.Width(), R.Height()));
}

}  // namespace qel
