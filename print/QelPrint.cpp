/*
 * Splits a grid into printable pages and draws them with their bands and repeated title and footer
 * lines, for the printer or a preview canvas. Pages are measured in screen pixels at the print
 * zoom: GetPageCount takes the free area from PageArea, cuts it in GetQelGridPages and caches the
 * result until Changed or the grid's change count asks for another run. DrawPage then scales those
 * rectangles by ScaleX and ScaleY, which its caller must set first. Reports share one Printer(),
 * so a report's paper has to be written to it before the page is measured and before a document is
 * opened. The composite strings several reports together and opens a new document where the paper
 * differs.
 */
#include "print/QelPrint.h"

#include <QFile>
#include <algorithm>
#include <cmath>
#include <utility>

#include "foundation/QelConsts.h"
#include "foundation/QelUtils.h"
#include "graphics/QelUtilsCanvas.h"
#include "grid/model/CellInfo.h"
#include "grid/view/QelGrids.h"
#include "platform/core/Colors.h"
#include "platform/core/Files.h"
#include "platform/core/Streams.h"
#include "platform/core/SysUtils.h"
#include "platform/core/Types.h"
#include "platform/drawing/Bitmap.h"
#include "platform/drawing/Canvas.h"
#include "platform/drawing/Picture.h"
#include "platform/printing/Printers.h"
#include "platform/windows/Forms.h"
#include "platform/windows/WinApi.h"
#include "print/PrnProgressForm.h"
#include "print/QelPreview.h"
#include "print/PrintCellKinds.h"
#include "print/PrintRenderer.h"

namespace qel {

// ---------------------------------------------------------------------------------------------
// Printer, paper and units

namespace {

constexpr int ScreenDpi = TFont::PixelsPerInch;
constexpr int DocumentVersionOfFiles = 15;
// Blocks older than this still hold the direct-to-printer byte, but ReadBlock discards its value.
constexpr int DirectToPrinterVersion = 14;


}  // namespace

// Without a printer the sheet is 793 by 1122 dots and the resolution is ScreenDpi, so ScalX and
// ScalY give 1 and pagination still works.
int PrinterWidth() { return HasPrinter() ? Printer()->DeviceCaps(PHYSICALWIDTH) : 793; }
int PrinterHeight() { return HasPrinter() ? Printer()->DeviceCaps(PHYSICALHEIGHT) : 1122; }

namespace {

int PrinterOffsetX() { return HasPrinter() ? Printer()->DeviceCaps(PHYSICALOFFSETX) : 0; }
int PrinterOffsetY() { return HasPrinter() ? Printer()->DeviceCaps(PHYSICALOFFSETY) : 0; }
int PrinterDpiX() { return HasPrinter() ? Printer()->DeviceCaps(LOGPIXELSX) : ScreenDpi; }
int PrinterDpiY() { return HasPrinter() ? Printer()->DeviceCaps(LOGPIXELSY) : ScreenDpi; }

}  // namespace

// Printer dots per screen pixel. At 600 dpi and a ScreenDpi of 96 this is 6.25, the factor by
// which layout measured on the screen grows on paper.
double ScalX() { return double(PrinterDpiX()) / ScreenDpi; }
double ScalY() { return double(PrinterDpiY()) / ScreenDpi; }

namespace {

// Millimetres are converted through this whole number, so two roundings apply. At 600 dpi, 100 mm
// are 2362 dots, and 5 mm become 2362 * 5 / 100 = 118.1, rounded to 118.
int DotsPer100mm(int Dpi) { return RoundHalfAwayToInt(Dpi * 100 / 25.4); }
int PrinterXmm(double Mm) { return RoundHalfAwayToInt(DotsPer100mm(PrinterDpiX()) * Mm / 100); }
int PrinterYmm(double Mm) { return RoundHalfAwayToInt(DotsPer100mm(PrinterDpiY()) * Mm / 100); }
int ScreenXmm(double Mm) { return RoundHalfAwayToInt(ScreenDpi * Mm / 25.4); }


// Writes paper, bin and orientation into the printer's device mode and applies it.
void WritePaper(int PaperCode, int Bin, int Orientation, double HeightMm, double WidthMm) {
  // The device mode is left alone while a document prints, so callers must write the paper before
  // BeginDoc.
  TDeviceMode* mode = Printer()->DeviceMode();
  if (!mode || Printer()->Printing()) return;
  mode->dmPaperSize = static_cast<std::int16_t>(PaperCode);
  if (PaperCode == DMPAPER_USER) {
    // The device mode counts tenths of a millimetre: a height of 297 mm is stored as 2970.
    mode->dmPaperLength = static_cast<std::int16_t>(RoundHalfAwayToInt(HeightMm * 10));
    mode->dmPaperWidth = static_cast<std::int16_t>(RoundHalfAwayToInt(WidthMm * 10));
    mode->dmFields |= DM_PAPERLENGTH | DM_PAPERWIDTH;
  } else {
    // A named paper brings its own size. The two flags are cleared so that a length and width left
    // from an earlier custom paper no longer count.
    mode->dmFields &= ~(DM_PAPERLENGTH | DM_PAPERWIDTH);
  }
  // A bin whose low 16 bits are all set (-1 or 65535) means none was chosen, and the printer keeps
  // its own paper source.
  if ((Bin & 0xFFFF) < 0xFFFF) {
    mode->dmDefaultSource = static_cast<std::int16_t>(Bin);
    mode->dmFields |= DM_DEFAULTSOURCE;
  }
  if (Orientation != -1) {
    mode->dmOrientation = static_cast<std::int16_t>(Orientation);
    mode->dmFields |= DM_ORIENTATION;
  }
  mode->dmFields |= DM_PAPERSIZE;
  // Applies the mode only after all its fields are set. PrinterWidth, PrinterHeight and the
  // offsets are asked of the device afterwards and must answer for the new paper.
  Printer()->ResetDC();
}

// Names the job: by the document's name, or by a fresh GUID in the print queue while a PDF
// takes its file's name.
void TitleJob(const WideString& DocumentName) {
  if (!DocumentName.isEmpty()) {
    Printer()->SetTitle(DocumentName);
    return;
  }
  Printer()->SetTitle(NewGuidText());
  Printer()->SetDocumentTitle(QString());
}

// The static is created on first use, so a renderer can be installed during static initialisation
// too. The reference lets SetPrintRegionRenderer replace it in place.
TPrintRegionRenderer& RegionRenderer() {
  static TPrintRegionRenderer renderer = DrawPrn;
  return renderer;
}

std::uint8_t ReadU8(TStream* Stream) {
  std::uint8_t value = 0;
  Stream->ReadBuffer(&value, 1);
  return value;
}
bool ReadBool(TStream* Stream) { return ReadU8(Stream) != 0; }
void WriteU8(TStream* Stream, std::uint8_t Value) { Stream->WriteBuffer(&Value, 1); }

}  // namespace

// Meant for commands that start from a window message, where no caller could catch the error. Only
// EQelError is turned into a message box; other exceptions pass through.
void RunPrintCommand(HWND Owner, const std::function<void()>& Command) {
  try {
    Command();
  } catch (const EQelError& e) {
    Application()->MessageBox(Owner, e.Message(), LoadResString(SErrorCaption), MB_OK | MB_ICONSTOP);
  }
}

void SetPrintRegionRenderer(TPrintRegionRenderer Renderer) {
  // An empty function brings DrawPrn back, so CopyRect can call the renderer without testing it.
  RegionRenderer() = Renderer ? std::move(Renderer) : TPrintRegionRenderer(DrawPrn);
}

// ---------------------------------------------------------------------------------------------
// The component

TQelPrint::TQelPrint(TComponent* AOwner) : TQelPrint(AOwner, true) {}

// With FromPrinter false the component neither asks the printer for its paper nor creates a
// message window. ReadSettings builds its scratch component this way.
TQelPrint::TQelPrint(TComponent* AOwner, bool FromPrinter)
    : TComponent(AOwner), backgroundBitmap_(std::make_unique<TBitmap>()) {
  title_.Font().SetStyle(title_.Font().Style() | FontStyleBit(fsBold));
  // The paper comes from the default printer, unless a document is printing on it.
  if (FromPrinter && HasPrinter() && !Printer()->Printing()) {
    SetPrinter(-1);
    GetSettings();
  }
  if (FromPrinter) window_ = AllocateHWnd([this](TMessage& Message) { WndProc(Message); });
}

TQelPrint::~TQelPrint() {
  // Its preview and progress window hear of its end while it is still whole.
  Destroying();
  // The owned components go first, while the window and the grid link still exist for them to use
  // as they close.
  DestroyComponents();
  if (window_) DeallocateHWnd(window_);
  // The grid may outlive this component, so both its link back and the notification request are
  // withdrawn, or it would keep a dangling pointer.
  if (grid_) {
    grid_->SetPrintLink(nullptr);
    grid_->RemoveFreeNotification(this);
  }
}

void TQelPrint::SetQelGrid(TCustomQelGrid* Value) {
  // Setting the same grid again changes nothing and does not mark the pages stale.
  if (Value == grid_) return;
  if (grid_) {
    grid_->SetPrintLink(nullptr);
    grid_->RemoveFreeNotification(this);
  }
  grid_ = Value;
  if (grid_) {
    // The grid links back to the report, tells it when it is destroyed, and computes its print
    // sizes at the report's zoom. All three must be in place before the next pagination.
    grid_->SetPrintLink(this);
    grid_->FreeNotification(this);
    grid_->SetPrintZoom(printZoom_);
  }
  Changed = true;
}

void TQelPrint::Notification(TComponent* AComponent, TOperation Operation) {
  TComponent::Notification(AComponent, Operation);
  if (Operation == opRemove && grid_ && AComponent == grid_) {
    // The grid is already being destroyed, so the pointer is only dropped and no method of the
    // grid is called. With no grid, the next count finds no pages.
    grid_ = nullptr;
    Changed = true;
  }
}

void TQelPrint::SetPageMargins(const TPageMargins& Value) {
  // All four margins are checked before the first is stored, so one bad value throws and leaves
  // the old margins whole.
  for (int margin : {Value.Left, Value.Top, Value.Right, Value.Bottom}) MarginRange.Checked(margin, "Page margin");
  margins_.Assign(&Value);
  Changed = true;
}
// The height of a band is taken off the body of the page, so replacing a band makes the pagination
// stale, here and in the setters below.
void TQelPrint::SetTitle(const TTitleParams& Value) { title_.Assign(&Value); Changed = true; }
void TQelPrint::SetPageHeader(const TPageHeaderParams& Value) { pageHeader_.Assign(&Value); Changed = true; }
void TQelPrint::SetPageFooter(const TFooterParams& Value) { pageFooter_.Assign(&Value); Changed = true; }
void TQelPrint::SetFooter(const TFooterParams& Value) { footer_.Assign(&Value); Changed = true; }
void TQelPrint::SetSummary(const TFooterParams& Value) { summary_.Assign(&Value); Changed = true; }

// Returns the value it checked, so that a setter can test and store in one expression. The throw
// comes before the assignment, and the old setting stays.
int TSettingRange::Checked(int Value, const char* What) const {
  if (!Contains(Value))
    throw EConvertError(QStringLiteral("%1 %2 is out of range (%3 to %4)").arg(QLatin1String(What)).arg(Value).arg(First).arg(Last));
  return Value;
}

// A known paper brings its size; the custom size keeps the width and height set for it.
void TQelPrint::SetPageSize(int Value) {
  pageSize_ = PaperCodeRange.Checked(Value, "Paper code");
  double width = 0, height = 0;
  // A code without a known size leaves the width and height as they were.
  if (PaperCodeSize(pageSize_, width, height)) {
    pageWidth_ = int(std::lround(width));
    pageHeight_ = int(std::lround(height));
  }
  Changed = true;
}

void TQelPrint::SetPageWidth(int Value) {
  // WritePaper passes the width and height on only for the custom paper code; under a named paper
  // they do not alter the sheet.
  pageWidth_ = PaperExtentRange.Checked(Value, "Paper width");
  Changed = true;
}

void TQelPrint::SetPageHeight(int Value) {
  pageHeight_ = PaperExtentRange.Checked(Value, "Paper height");
  Changed = true;
}

void TQelPrint::SetPrintZoom(int Value) {
  // The range is checked before the grid hears of the zoom, so the grid and the report hold the
  // same percentage even when the value is refused.
  printZoom_ = PrintZoomRange.Checked(Value, "Print zoom");
  if (grid_) grid_->SetPrintZoom(Value);
  Changed = true;
}

// Called before each measurement and not just once, because another report may have written its
// own paper to the shared printer in the meantime.
void TQelPrint::SettingPrinter() {
  if (!HasPrinter() || Printer()->Printing()) return;
  const int code = orientation_ == poPrintLandscape ? DMORIENT_LANDSCAPE : DMORIENT_PORTRAIT;
  WritePaper(pageSize_, paperBin_, code, pageHeight_, pageWidth_);
}

void TQelPrint::PrepareReport() {
  // Forces the next GetPageCount to paginate anew under this report's paper. The composite relies
  // on it when it moves from one report to the next.
  Changed = true;
  SettingPrinter();
}

void TQelPrint::SetPrinter(int Index) {
  Printer()->SetPrinterIndex(Index);
  QString device, driver, port;
  TDeviceMode* mode = nullptr;
  Printer()->GetPrinter(device, driver, port, mode);
  // Hands back the names just read, with a null device mode in place of the one GetPrinter
  // returned.
  Printer()->SetPrinter(device, driver, port, nullptr);
}

void TQelPrint::GetSettings() {
  QString device, driver, port;
  TDeviceMode* mode = nullptr;
  Printer()->GetPrinter(device, driver, port, mode);
  // Without a device mode only the size gets a default, 210 by 297 mm; paper code, bin and
  // orientation keep their values.
  if (!mode) {
    pageWidth_ = 210;
    pageHeight_ = 297;
    return;
  }
  pageSize_ = mode->dmPaperSize;
  // Read as unsigned, so a bin of -1 arrives as 65535, which WritePaper recognises as no bin
  // chosen.
  paperBin_ = static_cast<std::uint16_t>(mode->dmDefaultSource);
  orientation_ = mode->dmOrientation == DMORIENT_PORTRAIT ? poPrintPortrait : poPrintLandscape;
  if (pageSize_ == DMPAPER_USER) {
    // A custom paper keeps its own width and length, whichever way it is turned, so that
    // writing the settings back never turns the paper.
    pageWidth_ = RoundHalfAwayToInt(mode->dmPaperWidth / 10.0);
    pageHeight_ = RoundHalfAwayToInt(mode->dmPaperLength / 10.0);
    return;
  }
  // For other papers the size is measured from the sheet in dots: 4961 dots at 600 dpi are 4961 /
  // 600 * 25.4 = 210.02, stored as 210 mm.
  pageWidth_ = RoundHalfAwayToInt(double(PrinterWidth()) / PrinterDpiX() * 25.4);
  pageHeight_ = RoundHalfAwayToInt(double(PrinterHeight()) / PrinterDpiY() * 25.4);
}

double TQelPrint::Line_Scale(double Scale) const {
  // Only scales above 4 are reduced, and only during a direct print job: 6.25 becomes 1.5625,
  // while 3.125 stays. PageArea clears Printing while it measures, so this reduction does not
  // enter the band heights.
  return directToPrinter_ && Printing && Scale > 4.0 ? Scale / 4.0 : Scale;
}

void TQelPrint::AssignFont(TCanvas* Canvas, TFont& Font, TCellData* CellData) {
  TFont& font = Canvas->Font();
  font.Assign(Font);
  if (CellData) CellData->ApplyFont(font);
  // On the printer a point is the printer's; elsewhere screen points at the drawing scale.
  const double dpi = printerPage_ ? Canvas->DeviceCaps(LOGPIXELSY) : ScreenDpi * ScaleY;
  const int size = font.Size();
  // A negative height sets the size of the characters themselves, without the internal leading a
  // positive one would include.
  font.SetHeight(-RoundHalfAwayToInt(size * dpi / 72.0));
  const int zoom = grid_ ? grid_->Zoom() : 100;
  // The grid's zoom applies to the height already rounded, the same two steps GetTextHeight takes,
  // so text is drawn with the proportions it was measured with. At 150 %, -13 becomes -19.5 and
  // rounds to -20.
  if (zoom != 100) font.SetHeight(RoundHalfAwayToInt(double(font.Height()) * zoom / 100));
}

int TQelPrint::GetTextHeight(const WideString& Text, TFont& Font) {
  // Zero means the band has nothing to show, and the height methods below then reserve no space
  // for it. Without a grid there is no zoom to measure at.
  if (!grid_ || Text.isEmpty()) return 0;
  TBitmap scratch;
  // The bitmap only lends a canvas to measure on, and one pixel is enough. The result is in screen
  // pixels whatever ScaleY is; BandHeight converts it for the printer.
  scratch.SetWidth(1);
  scratch.SetHeight(1);
  TCanvas* canvas = scratch.Canvas();
  canvas->Font().Assign(Font);
  canvas->Font().SetHeight(-RoundHalfAwayToInt(Font.Size() * double(ScreenDpi) / 72));
  if (grid_->Zoom() != 100) canvas->Font().SetHeight(RoundHalfAwayToInt(double(canvas->Font().Height()) * grid_->Zoom() / 100));
  int height = 0;
  // An empty line is measured as a space and so keeps its height. Each line adds 2 pixels: three
  // lines of 16 give 54.
  for (const QString& line : Text.split(QStringLiteral("\r\n"))) height += canvas->TextHeight(line.isEmpty() ? QStringLiteral(" ") : line) + 2;
  return height;
}

int TQelPrint::MaxTextHeight(const WideString& A, const WideString& B, const WideString& C, TFont& Font) {
  // The left, middle and right texts stand side by side in one band, so the tallest decides its
  // height.
  return std::max({GetTextHeight(A, Font), GetTextHeight(B, Font), GetTextHeight(C, Font)});
}

int TQelPrint::ReportTitleHeight() {
  const int text = GetTextHeight(title_.Text, title_.Font());
  return text > 0 ? text + 10 : 0;
}

int TQelPrint::PageHeaderHeight() {
  const int details = MaxTextHeight(pageHeader_.LeftText, pageHeader_.MiddleText, pageHeader_.RightText,
                                    pageHeader_.DetailFont());
  const int text = GetTextHeight(pageHeader_.Text, pageHeader_.Font());
  if (details == 0 && text == 0) return 0;
  // The main text stands above the detail texts. With both 18 high the band takes 18 + 28 + 10 =
  // 56; with details alone it takes 28.
  return details + (text >= 1 ? text + 10 : 0) + 10;
}

int TQelPrint::FooterHeight() {
  const int h = MaxTextHeight(footer_.LeftText, footer_.MiddleText, footer_.RightText, footer_.Font());
  return h > 0 ? h + 20 : 0;
}

int TQelPrint::SummaryHeight() {
  const int h = MaxTextHeight(summary_.LeftText, summary_.MiddleText, summary_.RightText, summary_.Font());
  return h > 0 ? h + 10 : 0;
}

int TQelPrint::PageFooterHeight() {
  const int h = MaxTextHeight(pageFooter_.LeftText, pageFooter_.MiddleText, pageFooter_.RightText,
                              pageFooter_.Font());
  return h > 0 ? h + 10 : 0;
}

// ---------------------------------------------------------------------------------------------
// Pagination

TRect TQelPrint::PageArea() {
  // The result is the body of one page column in screen pixels, after margins, column gaps and
  // bands. The bands are taken off as if each page had them all; GetQelGridPages gives the report
  // title's share back to later pages.
  const int columns = std::max(1, PageColumns);
  const int w = PrinterWidth() - (PrinterXmm(margins_.Left) + PrinterXmm(margins_.Right));
  const int gap = PrinterXmm(5);
  // The gaps lie between columns, so there is one fewer than columns. With 4724 dots, a gap of 118
  // and two columns, each gets (4724 - 118) / 2 = 2303. The 64-bit product keeps many columns from
  // overflowing.
  const int c = static_cast<int>((std::int64_t{w} - std::int64_t{gap} * (columns - 1)) / columns);
  const int h = PrinterHeight() - (PrinterYmm(margins_.Top) + PrinterYmm(margins_.Bottom));
  const bool printing = Printing;
  // The bands are measured as if no job ran, so that a count taken while printing agrees with one
  // taken for the preview. The flag is put back right after.
  Printing = false;
  int bands = ReportTitleHeight() + PageHeaderHeight() + FooterHeight() + SummaryHeight() + PageFooterHeight();
  Printing = printing;
  if (grid_ && grid_->GridType() == gtGrid) bands += grid_->GetPrintTitleHeight();
  // The paper is measured in dots and the bands in screen pixels: the bands are converted to dots,
  // subtracted, and the rest is turned back into pixels.
  const int b = RoundHalfAwayToInt(bands * ScalY());
  return TRect(0, 0, RoundHalfAwayToInt(c / ScalX()), RoundHalfAwayToInt((h - b) / ScalY()));
}

namespace {

// Band boundaries along one axis: Edges are the right (bottom) edges of the body columns
// (rows), Breaks a forced break before the edge's column (row).
struct SplitRule {
  int Page;            // the page's extent
  int SpaceToBreak;    // largest blank run left before a column (row) is cut
  int TitleExtent;     // repeated title columns (rows) on every later band; 0 for none
  // The default never equals a number of boundaries, so the page does not grow.
  int GrowAt = -1;     // after this many boundaries the page gains Grow
  int Grow = 0;
};

[[noreturn]] void RaiseTooManyPages() {
  throw EQelError(QStringLiteral("The report would print more than %1 pages; enlarge the paper or lower the print zoom")
                      .arg(TQelPrint::MaxPrintPages));
}

// The band boundaries along one axis into Bounds, starting with 0. Edges are the right (bottom)
// edges of the body columns (rows); Breaks the indexes of the edges, in order, whose column
// (row) starts a page of its own.
void SplitAxis(const std::vector<int>& Edges, const std::vector<int>& Breaks, SplitRule Rule, std::vector<int>& Bounds) {
  // Walks the edges once with x as the farthest point the current band may reach. A line that ends
  // before x fits; one that reaches x closes the band there, or earlier when it is moved whole to
  // the next. Breaks must be in rising order, because a single iterator follows them.
  Bounds.clear();
  int page = Rule.Page;
  // Most bands hold a page's worth; short ones come from breaks and lines moved whole.
  if (!Edges.empty() && page > 0) Bounds.reserve(static_cast<size_t>(Edges.back() / page) + Breaks.size() + 2);
  Bounds.push_back(0);
  const auto push = [&](int b) {
    // Checked before adding, so Bounds holds the leading 0 and at most MaxPrintPages more. A tiny
    // page against a huge grid thus stops early instead of filling memory.
    if (static_cast<int>(Bounds.size()) > TQelPrint::MaxPrintPages) RaiseTooManyPages();
    Bounds.push_back(b);
    // The first band holds the title lines in its own body. Later bands repeat them in front, so
    // from the first boundary on less of the page is left for new lines.
    if (Rule.TitleExtent > 0 && Bounds.size() == 2) page -= Rule.TitleExtent;
    if (static_cast<int>(Bounds.size()) == Rule.GrowAt) page += Rule.Grow;
    // Returns the limit of the next band, after the adjustments. With a page of 1000, a title of
    // 100 and a growth of 50 due at two boundaries, a first boundary at 1000 gives 1000 + 950 =
    // 1950.
    return b + page;
  };
  int x = page;
  auto nextBreak = Breaks.begin();
  for (size_t i = 0; i < Edges.size(); ++i) {
    const int e = Edges[i];
    const bool forced = nextBreak != Breaks.end() && *nextBreak == static_cast<int>(i);
    if (forced) ++nextBreak;
    // The break falls on the far edge of the line before. When a boundary is there already nothing
    // is added, or an empty band would print as a blank page.
    if (i > 0 && forced && Bounds.back() != Edges[i - 1]) x = push(Edges[i - 1]);
    while (x <= e) {
      // The line ends exactly at the limit: it closes the band and nothing of it is left to carry
      // over.
      if (x == e) {
        x = push(e);
        break;
      }
      int b = x;
      // Moves the line whole to the next band when little space is lost. With a page of 100, edges
      // 95 and 130 and SpaceToBreak 10, the boundary is 95, not 100, as only 5 stay blank; with
      // SpaceToBreak 4 the line is cut at 100.
      if (i > 0 && x - Edges[i - 1] <= Rule.SpaceToBreak) b = Edges[i - 1];
      // A column (row) that starts on the boundary and is longer than a page is cut.
      if (b <= Bounds.back()) b = Bounds.back() + page;
      // The boundary must move forward each time or the loop would not end normally. The caller
      // sees to it that the page is still longer than zero once the titles are taken off.
      x = push(b);
    }
  }
  // Closes the band still open after the last line with a full page, so the last boundary may lie
  // past the grid. GetQelGridPages trims it.
  if (page > 0)
    while (!Edges.empty() && Edges.back() > Bounds.back()) push(Bounds.back() + page);
}

// Of Count lines whose extents (near, far) follow each other, the first that holds Offset (a
// binary search; the last line when none does) and, from there, the first whose far edge
// reaches Offset + Extent (the last line when none does): the first and last line a stretch of
// Extent at Offset touches.
template <typename Line>
std::pair<int, int> LinesTouched(int Count, int Offset, int Extent, Line Of) {
  int low = 0, high = Count;
  while (low < high) {
    const int middle = low + (high - low) / 2;
    if (Of(middle).second > Offset)
      high = middle;
    else
      low = middle + 1;
  }
  // An Offset past the last line gives the last line. Count must be at least 1, which
  // CalPrintViewRegion makes sure of.
  const int first = std::min(low, Count - 1);
  for (int i = first; i < Count; ++i) {
    const auto [nearEdge, farEdge] = Of(i);
    if (nearEdge - Offset < Extent && Extent <= farEdge - Offset) return {first, i};
  }
  return {first, Count - 1};
}

}  // namespace

TRect TQelPrint::CalPrintViewRegion(int Width, int Height, int OffsetX, int OffsetY) {
  // An empty grid answers zeros, the same rectangle as a region of only the first cell, so callers
  // have to tell an empty grid apart themselves.
  if (!grid_ || grid_->Rows() == 0 || grid_->Cols() == 0) return TRect(0, 0, 0, 0);
  const auto [firstRow, lastRow] = LinesTouched(grid_->Rows(), OffsetY, Height, [&](int r) {
    const TRect rect = grid_->GetCellPrintRect(r, 0);
    return std::pair(rect.Top, rect.Bottom);
  });
  const auto [firstCol, lastCol] = LinesTouched(grid_->Cols(), OffsetX, Width, [&](int c) {
    const TRect rect = grid_->GetCellPrintRect(0, c);
    return std::pair(rect.Left, rect.Right);
  });
  // The rectangle holds cell indexes, not pixels: Left and Right are the first and last row, Top
  // and Bottom the first and last column, the last ones included.
  return TRect(firstRow, firstCol, lastRow, lastCol);
}

// Fills List with the body rectangles in the grid's print coordinates and answers how many pages
// stand side by side. Area is in screen pixels, like the grid's print sizes. The repeated-line
// counts must already fit the grid, as ClampCounts makes them.
int TQelPrint::GetQelGridPages(std::vector<TRect>& List, const TRect& Area) {
  if (!grid_) return 0;
  if (Area.Width() < 1 || Area.Height() < 1) throw EQelError(LoadResString(SPrintableAreaSmall));
  const int rows = grid_->Rows(), cols = grid_->Cols();
  const int totalW = grid_->GetInnerPrintWidth(), totalH = grid_->GetInnerPrintHeight();
  // A grid without a row or column to print (a record that brought no rows) makes no page.
  if (totalW <= 0 || totalH <= 0) {
    List.clear();
    pagesAcross_ = pagesDown_ = 0;
    return 0;
  }
  // A grid smaller than the page limits the page to its own size, so its last edge falls exactly
  // on the limit and one page results. The checks below therefore compare the repeated lines with
  // the smaller of the two.
  int pw = std::min(Area.Width(), totalW);
  int ph = std::min(Area.Height(), totalH);
  const auto rowTop = [&](int r) { return grid_->GetCellPrintRect(r, 0).Top; };
  const auto rowBottom = [&](int r) { return grid_->GetCellPrintRect(r, 0).Bottom; };
  const auto colLeft = [&](int c) { return grid_->GetCellPrintRect(0, c).Left; };
  const auto colRight = [&](int c) { return grid_->GetCellPrintRect(0, c).Right; };

  const int th = TitleRows > 0 ? rowBottom(TitleRows - 1) : 0;
  if (th >= ph) throw EQelError(QStringLiteral("The total row height specified by the \"TitleRows\" property is too High"));
  const int fh = FooterRows > 0 ? rowBottom(rows - 1) - rowTop(rows - FooterRows) : 0;
  if (fh >= ph) throw EQelError(QStringLiteral("The total row height specified by the \"FooterRows\" property is too High"));
  // At least one pixel of body must remain between the repeated lines. This also keeps the page
  // length in SplitAxis positive after it subtracts the titles.
  if (fh + th >= ph)
    throw EQelError(QStringLiteral("The total row height specified by the \"TitleRows\" and \"FooterRows\" property is too High"));
  // Footer rows repeat on each page, the first too, so their height is taken off at once. Title
  // rows are part of the first page's body and are taken off later, by SplitAxis.
  ph -= fh;
  const int tw = TitleColumns > 0 ? colRight(TitleColumns - 1) : 0;
  if (tw >= pw) throw EQelError(QStringLiteral("The total column width specified by the \"TitleColumns\" property is too long"));
  const int fw = FooterColumns > 0 ? colRight(cols - 1) - colLeft(cols - FooterColumns) : 0;
  if (fw >= pw) throw EQelError(QStringLiteral("The total column width specified by the \"FooterColumns\" property is too long"));
  if (fw + tw >= pw)
    throw EQelError(QStringLiteral("The total column width specified by the \"TitleColumns\" and \"FooterColumns\" property is too long"));
  pw -= fw;

  // The edges, breaks and bounds are kept from one pagination to the next, sized once for the
  // grid's lines.
  split_.ColEdges.clear();
  split_.ColEdges.reserve(static_cast<size_t>(cols));
  for (int c = 0; c < cols - FooterColumns; ++c) {
    // Leaves Changed set, so a cancelled pagination is not mistaken for a finished one and the
    // next count starts again.
    if (Terminated) return Changed = true, 0;
    const int e = colRight(c);
    // A column without width shares the edge before it and adds none; at the start such columns
    // have edge 0 and are skipped too. Each edge kept is therefore greater than the one before.
    if (split_.ColEdges.empty() ? e > 0 : e != split_.ColEdges.back()) split_.ColEdges.push_back(e);
  }
  split_.RowEdges.clear();
  split_.RowEdges.reserve(static_cast<size_t>(rows));
  split_.RowBreaks.clear();
  const bool asksBreaks = static_cast<bool>(grid_->OnGetPageBreak);
  for (int r = 0; r < rows - FooterRows; ++r) {
    if (Terminated) return Changed = true, 0;
    bool toBreak = false;
    // Row 0 is not asked about, since the first page starts there anyway.
    if (r > 0 && asksBreaks) grid_->OnGetPageBreak(grid_, r, toBreak);
    const int e = rowBottom(r);
    if (!split_.RowEdges.empty() && e == split_.RowEdges.back()) {
      const int last = static_cast<int>(split_.RowEdges.size()) - 1;
      // A row that adds no height has no edge of its own, so a break asked on it goes before the
      // line of the edge it shares. The test keeps an index from being listed twice when several
      // such rows ask.
      if (toBreak && (split_.RowBreaks.empty() || split_.RowBreaks.back() != last)) split_.RowBreaks.push_back(last);
      continue;
    }
    if (split_.RowEdges.empty() && e == 0) continue;
    // Breaks name positions in RowEdges, not grid rows, because rows without height are left out.
    // The index is taken before the edge is added, so it is this row's own.
    if (toBreak) split_.RowBreaks.push_back(static_cast<int>(split_.RowEdges.size()));
    split_.RowEdges.push_back(e);
  }
  // Columns have no forced breaks, and no band across the page is ever given back to them, so the
  // rule needs only its first three values.
  SplitAxis(split_.ColEdges, {}, {pw, HorzSpaceToBreak, tw}, split_.Across);
  // PageArea reserved the report title on each page. With one page column the title leaves after
  // the first band, so the page grows at two boundaries (0 and the first end); with two columns
  // the first sheet shows two bands, and it grows at three.
  SplitAxis(split_.RowEdges, split_.RowBreaks,
            {ph, VertSpaceToBreak, th, std::max(1, PageColumns) + 1, ReportTitleHeight()}, split_.Down);
  const std::vector<int>& across = split_.Across;
  const std::vector<int>& down = split_.Down;
  // Each axis holds its first bound 0 and at most MaxPrintPages more.
  if ((across.size() - 1) * (down.size() - 1) > size_t{TQelPrint::MaxPrintPages}) RaiseTooManyPages();
  List.clear();
  List.reserve((across.size() - 1) * (down.size() - 1));
  // The body ends before the footer lines, which are placed from their own rectangles. The last
  // bounds are trimmed to this.
  const int right = totalW - fw, bottom = totalH - fh;
  // Pages are listed row by row. DrawPage and BuildRepeatedRects depend on this order: page k
  // stands in row band k / pagesAcross_ and column band k % pagesAcross_.
  for (size_t k = 0; k + 1 < down.size(); ++k)
    for (size_t j = 0; j + 1 < across.size(); ++j)
      List.emplace_back(across[j], down[k], std::min(across[j + 1], right), std::min(down[k + 1], bottom));
  pagesDown_ = std::max(0, static_cast<int>(down.size()) - 1);
  pagesAcross_ = std::max(0, static_cast<int>(across.size()) - 1);
  return pagesAcross_;
}

// Row rectangles are stored one for each column band and column rectangles one for each row band,
// so DrawPage can look them up by band. They come from pageList_ and must be rebuilt after each
// pagination that is to be drawn.
void TQelPrint::BuildRepeatedRects() {
  titleRowRects_.clear();
  footerRowRects_.clear();
  titleColumnRects_.clear();
  footerColumnRects_.clear();
  if (!grid_ || pageList_.empty()) return;
  const int rows = grid_->Rows(), cols = grid_->Cols();
  const int count = static_cast<int>(pageList_.size());
  const int across = std::max(1, pagesAcross_);
  if (TitleRows > 0) {
    const int h = grid_->GetCellPrintRect(TitleRows - 1, 0).Bottom - grid_->GetCellPrintRect(0, 0).Top;
    // The pages of the first row band start at the top of the grid, where the title rows are, and
    // give the left and right bounds of their column bands.
    for (int i = 0; i < across && i < count; ++i)
      titleRowRects_.emplace_back(pageList_[i].Left, pageList_[i].Top, pageList_[i].Right, pageList_[i].Top + h);
  }
  if (FooterRows > 0) {
    const int t = grid_->GetCellPrintRect(rows - FooterRows, 0).Top;
    const int h = grid_->GetCellPrintRect(rows - 1, 0).Bottom - t;
    // The last row band is enough, since its pages have the same left and right bounds as those
    // above them.
    for (int i = std::max(0, count - across); i < count; ++i)
      footerRowRects_.emplace_back(pageList_[i].Left, t, pageList_[i].Right, t + h);
  }
  // One a row band.
  const size_t bands = static_cast<size_t>((count + across - 1) / across);
  if (TitleColumns > 0) {
    const int w = grid_->GetCellPrintRect(0, TitleColumns - 1).Right - grid_->GetCellPrintRect(0, 0).Left;
    titleColumnRects_.reserve(bands);
    // The first page of each row band starts at the grid's left edge, where the title columns
    // stand.
    for (int i = 0; i < count; i += across)
      titleColumnRects_.emplace_back(pageList_[i].Left, pageList_[i].Top, pageList_[i].Left + w, pageList_[i].Bottom);
  }
  if (FooterColumns > 0) {
    const int l = grid_->GetCellPrintRect(0, cols - FooterColumns).Left;
    const int w = grid_->GetCellPrintRect(0, cols - 1).Right - l;
    footerColumnRects_.reserve(bands);
    for (int i = across - 1; i < count; i += across)
      footerColumnRects_.emplace_back(l, pageList_[i].Top, l + w, pageList_[i].Bottom);
  }
}

void TQelPrint::ClampCounts() {
  // A count larger than the grid would reach for cells that do not exist: 5 title rows on a grid
  // of 3 become 3. Needs a grid.
  TitleRows = std::clamp(TitleRows, 0, grid_->Rows());
  FooterRows = std::clamp(FooterRows, 0, grid_->Rows());
  TitleColumns = std::clamp(TitleColumns, 0, grid_->Cols());
  FooterColumns = std::clamp(FooterColumns, 0, grid_->Cols());
}

void TQelPrint::Paginate() {
  // Cleared first, so that an error in the measuring below leaves no pages of the previous layout
  // behind.
  pageList_.clear();
  // The grid's print sizes are taken at the print zoom; the grid may have changed since. A
  // bound grid prints every record.
  if (grid_) {
    grid_->ShowAllRecords();
    grid_->SetPrintZoom(printZoom_);
  }
  GetQelGridPages(pageList_, PageArea());
}

// The pagination is taken from the grid as it is: a grid changed since (other rows, sizes or
// content) is paginated again, as a report that Changed is.
int TQelPrint::GetPageCount() {
  if (!Changed && !(grid_ && grid_->ChangeCount() != paginatedGrid_)) return pageCount_;
  PageColumns = std::clamp(PageColumns, 1, PageColumnsRange.Last);
  // Cleared before the handlers run, so that a setting changed by one of them marks the report
  // stale again.
  Changed = false;
  // The preview keeps this number with its drawings and can tell that a drawing belongs to an
  // earlier pagination.
  ++paginations_;
  SettingPrinter();
  if (grid_) ClampCounts();
  int total = 0;
  pageMap_.clear();
  currentRecord_ = -1;
  // Both handlers are needed to print record by record; otherwise the grid is paginated once as it
  // stands.
  const bool recordMode = OnGetRecordCount && OnPrintRecord;
  int records = 1;
  if (recordMode) OnGetRecordCount(this, records);
  for (int r = 0; r < records; ++r) {
    if (recordMode) OnPrintRecord(this, r);
    Paginate();
    // Several grid pages share a sheet when PageColumns is above 1, and a started sheet counts
    // whole: 5 grid pages in 2 columns make 3 sheets.
    const int n = (static_cast<int>(pageList_.size()) + PageColumns - 1) / PageColumns;
    total += n;
    if (total > MaxPrintPages) RaiseTooManyPages();
    // Each sheet of the report remembers its record and its place there. With records of 3 and 2
    // sheets, page 4 maps to record 1, sheet 1 of 2.
    for (int p = 1; p <= n; ++p) pageMap_.push_back({r, p, n});
    // Tells InitRecord which record the grid now holds, so that drawing one of its pages does not
    // load it again.
    if (recordMode) currentRecord_ = r;
  }
  // Built once after the loop: pageList_ and the grid both hold the last record now, and
  // InitRecord rebuilds them for any other.
  BuildRepeatedRects();
  if (Terminated) Changed = true;
  pageCount_ = total;
  // Taken after the record handlers have filled the grid, so their changes do not count as a
  // reason to paginate again.
  NotePaginatedGrid();
  return total;
}

void TQelPrint::NotePaginatedGrid() { paginatedGrid_ = grid_ ? grid_->ChangeCount() : 0; }

// Turns a page of the whole report into a page of its record, and PageCount into that record's
// count. Without record handlers, or with a page outside the map, both stay as they are.
void TQelPrint::InitRecord(int& Page, int& PageCount) {
  if (!(OnGetRecordCount && OnPrintRecord) || Page < 1 || Page > static_cast<int>(pageMap_.size())) return;
  const TPageMapEntry entry = pageMap_[Page - 1];
  // Loading a record runs the handler and a pagination, so it is done only when the wanted page
  // belongs to another record than the one in the grid.
  if (entry.Record != currentRecord_) {
    currentRecord_ = entry.Record;
    OnPrintRecord(this, entry.Record);
    Paginate();
    BuildRepeatedRects();
    // The grid holds another record: that is no change of the report's pages.
    NotePaginatedGrid();
  }
  Page = entry.Page;
  PageCount = entry.Pages;
}

int TQelPrint::GetPageScreenWidth() {
  // The device is asked for its sheet, so this report's paper has to be in the printer first.
  SettingPrinter();
  return RoundHalfAwayToInt(PrinterWidth() / ScalX());
}

int TQelPrint::GetPageScreenHeight() {
  SettingPrinter();
  return RoundHalfAwayToInt(PrinterHeight() / ScalY());
}

bool TQelPrint::GetPagesRect(std::vector<TRect>& Pages) {
  Pages.clear();
  if (!grid_) return false;
  // The grid asks while it changes (a document loading has no rows for a moment): the counts
  // are clamped for this answer only, so that the settings survive.
  const int counts[] = {TitleRows, FooterRows, TitleColumns, FooterColumns};
  ClampCounts();
  // Puts the counts back from its destructor, so they return on each way out, an exception
  // included.
  struct Restore {
    TQelPrint& print;
    const int* counts;
    ~Restore() {
      print.TitleRows = counts[0];
      print.FooterRows = counts[1];
      print.TitleColumns = counts[2];
      print.FooterColumns = counts[3];
    }
  } restore{*this, counts};
  SettingPrinter();
  grid_->SetPrintZoom(printZoom_);
  TRect area = PageArea();
  // PageArea took the printed column titles off the body; the grid's own TitleHeight is added to
  // the area here.
  if (grid_->GridType() == gtGrid) area.Bottom += grid_->TitleHeight();
  // Settings that cannot be paginated show no page lines; printing reports them.
  try {
    GetQelGridPages(Pages, area);
  } catch (const EQelError&) {
    Pages.clear();
  }
  return !Pages.empty();
}

// ---------------------------------------------------------------------------------------------
// Page composition

WideString TQelPrint::ReplaceText(const WideString& Text, int Page, int Pages, int RecordPage, int RecordPages) {
  if (Text.isEmpty()) return Text;
  WideString result = Text;
  // The opening bracket is part of each mark, so [PAGE#] does not match inside [OWNERPAGE#]. For
  // page 4 of 5, the first of 2 in its record, "[PAGE#]/[TOTALPAGES]" gives 4/5 and
  // "[OWNERPAGE#]/[OWNERTOTALPAGES]" gives 1/2.
  result.replace(QStringLiteral("[PAGE#]"), QString::number(Page));
  result.replace(QStringLiteral("[TOTALPAGES]"), QString::number(Pages));
  result.replace(QStringLiteral("[OWNERPAGE#]"), QString::number(RecordPage));
  result.replace(QStringLiteral("[OWNERTOTALPAGES]"), QString::number(RecordPages));
  return result;
}

// Converts a measured band to printer dots, 56 pixels at a scale of 6.25 giving 350. Off the
// printer the measured height is used as it is.
int TQelPrint::BandHeight(int Height) const { return printerPage_ ? RoundHalfAwayToInt(Height * ScaleY) : Height; }

void TQelPrint::FillBand(TCanvas* Canvas, TColor Color, const TRect& Rect) {
  Canvas->Brush().SetStyle(bsSolid);
  Canvas->Brush().SetColor(Color);
  // A monochrome print leaves the band unfilled. The brush ends up clear either way, so that the
  // text drawn next has no box behind it.
  if (ColorPrinter) Canvas->FillRect(Rect);
  Canvas->Brush().SetStyle(bsClear);
}

int TQelPrint::DrawBandText(TCanvas* Canvas, TBandType Type, WideString Text, TFont& Font, TRect Rect,
                            unsigned Format, int PageNo, int Page, int Pages) {
  if (Text.isEmpty()) return 0;
  // The handler sees the text before the page marks are replaced, so it may put marks of its own
  // into it. Text is a copy, and the band's setting is not altered.
  if (OnPrintText) OnPrintText(this, PageNo, Text);
  Text = ReplaceText(Text, PageNo, GetPageCount(), Page, Pages);
  bool handled = false;
  // This handler gets the finished text. When it reports the band as handled, nothing more is
  // drawn.
  if (OnDrawTextBand) OnDrawTextBand(this, Type, Canvas, Text, Rect, handled);
  if (handled) return 0;
  AssignFont(Canvas, Font, nullptr);
  // Without colour, text is printed black, but white text stays white.
  if (!ColorPrinter && Canvas->Font().Color() != clWhite) Canvas->Font().SetColor(clBlack);
  // DT_NOPREFIX prints an ampersand as it is instead of underlining the letter after it.
  return QelDrawText(Canvas, Text, -1, Rect, Format | DT_NOPREFIX);
}

void TQelPrint::DrawFooterBand(TCanvas* Canvas, TFooterParams& Band, TBandType First, const TRect& Rect,
                               unsigned FirstFormat, int PageNo, int Page, int Pages) {
  FillBand(Canvas, Band.Color, Rect);
  const WideString* texts[] = {&Band.LeftText, &Band.MiddleText, &Band.RightText};
  // The band types follow one another, and so do DT_LEFT, DT_CENTER and DT_RIGHT (0, 1, 2), so
  // adding i picks both. FirstFormat must leave the two lowest bits clear, as DT_VCENTER does.
  for (int i = 0; i < 3; ++i)
    DrawBandText(Canvas, static_cast<TBandType>(First + i), *texts[i], Band.Font(), Rect, FirstFormat + i,
                 PageNo, Page, Pages);
}

void TQelPrint::CopyRect(TCanvas* Canvas, const TRect& Dest, const TRect& Src, int PageIndex, bool ExtendBottom) {
  if (Src.Width() <= 0 || Src.Height() <= 0) return;
  // The clip is widened by about one scaled pixel, 6 dots at a scale of 6.25, so that border lines
  // on the edge of the region are not cut off.
  const int d = ScaleX <= 1 ? 1 : RoundHalfAwayToInt(ScaleX);
  const int across = std::max(1, pagesAcross_);
  // The last page column gets one more dot on the right, and with ExtendBottom the last row one
  // more at the bottom, where no neighbouring page draws the closing line.
  const bool lastColumn = PageIndex % across == across - 1;
  const bool lastRow = PageIndex / across == pagesDown_ - 1;
  TRect clip(Dest.Left - d, Dest.Top - d, Dest.Right + d + (lastColumn ? 1 : 0), Dest.Bottom + d);
  if (ExtendBottom) clip.Bottom += d + (lastRow ? 1 : 0);
  TClipKeeper keeper(Canvas);
  Canvas->IntersectClipRect(clip);
  TPrintRegion region;
  region.Size = {Src.Width(), Src.Height()};
  // Origin is in the grid's print coordinates and Dest in the canvas's. The renderer joins them by
  // ScaleX and ScaleY and works on this component, whose grid DrawFiller swaps before it comes
  // here.
  region.Origin = {Src.Left, Src.Top};
  region.Dest = {Dest.Left, Dest.Top};
  region.ScaleX = ScaleX;
  region.ScaleY = ScaleY;
  region.Monochrome = !ColorPrinter;
  RegionRenderer()(*this, Canvas, region);
}

// Loads the record, lays out the sheet's grid pages, then draws from top to bottom: report title,
// page header, column titles, bodies with their repeated lines, footer, summary and page footer.
// ScaleX and ScaleY must be set by the caller.
void TQelPrint::DrawPage(int PageNo, TCanvas* Canvas, const TRect& Rect) {
  if (PageNo < 1 || !grid_ || PageNo > GetPageCount()) return;
  const TPageDrawing drawing(*this);
  int page = PageNo, pages = GetPageCount();
  // From here on page and pages count within the record, while PageNo stays the number in the
  // whole report, which the handlers receive.
  InitRecord(page, pages);
  if (OnBeforePrintPage) OnBeforePrintPage(this, PageNo, GetPageCount());
  const int across = std::max(1, pagesAcross_);
  const int count = static_cast<int>(pageList_.size());
  // Index of the sheet's first grid page: sheet 3 with two page columns starts at index 4.
  const int first = (page - 1) * PageColumns;
  // The same 5 mm PageArea left between page columns, in printer dots on paper and in scaled
  // screen pixels elsewhere.
  const int gap = printerPage_ ? PrinterXmm(5) : RoundHalfAwayToInt(ScreenXmm(5) * ScaleX);
  const auto sx = [&](int v) { return RoundHalfAwayToInt(v * ScaleX); };
  const auto sy = [&](int v) { return RoundHalfAwayToInt(v * ScaleY); };
  const auto width = [](const std::vector<TRect>& l, size_t i) { return i < l.size() ? l[i].Width() : 0; };
  const auto height = [](const std::vector<TRect>& l, size_t i) { return i < l.size() ? l[i].Height() : 0; };

  // The sheet's grid pages, left to right, and the image they make.
  struct Placed {
    int index, x, w, h, tw, th;
  };
  std::vector<Placed> placed;
  int imageWidth = 0, imageHeight = 0;
  for (int k = first; k < first + PageColumns && k < count; ++k) {
    const TRect& p = pageList_[k];
    const size_t rowBand = k / across, colBand = k % across;
    // Only later column bands repeat the title columns, since the first one shows them as part of
    // its body. The same holds for title rows and the first row band.
    const int tw = colBand > 0 ? width(titleColumnRects_, rowBand) : 0;
    const int th = rowBand > 0 ? height(titleRowRects_, colBand) : 0;
    const int fw = width(footerColumnRects_, rowBand), fh = height(footerRowRects_, colBand);
    const int w = sx(p.Width() + tw) + sx(fw), h = sy(p.Height() + th) + sy(fh);
    if (!placed.empty()) imageWidth += gap;
    placed.push_back({k, imageWidth, w, h, tw, th});
    imageWidth += w;
    imageHeight = std::max(imageHeight, h);
  }
  // Pages in the first row band leave room for the report title. This matches the pagination,
  // which gives that height back only to the bands after it.
  const bool firstBand = page <= across;
  const int titleH = firstBand ? BandHeight(ReportTitleHeight()) : 0;
  const int headerH = BandHeight(PageHeaderHeight());
  const int footerH = BandHeight(FooterHeight()), summaryH = BandHeight(SummaryHeight());
  const int pageFooterH = BandHeight(PageFooterHeight());
  const int columnTitlesH = grid_->GridType() == gtGrid ? BandHeight(grid_->GetPrintTitleHeight()) : 0;
  // Empty rows fill the record's last sheet down to its footer.
  std::unique_ptr<TQelGrid> filler;
  // The space left over after all bands and the image goes to the filler, and only on the record's
  // last sheet.
  if (AutoFillPageFooter && first >= count - PageColumns)
    filler = MakeFiller(Rect.Height() -
                        (titleH + headerH + columnTitlesH + imageHeight + footerH + summaryH + pageFooterH));
  const int fillerH = filler ? sy(filler->GetInnerPrintHeight()) : 0;
  imageHeight += fillerH;
  PrepareBackground();
  int top = Rect.Top;
  const int block = titleH + headerH + columnTitlesH + imageHeight;
  // Centred only when the record is one page high and space is left. A part page of a longer
  // report stays at the top, so that its pages join up.
  if (VertAutoCenter && pagesDown_ == 1 && Rect.Height() - block - footerH - summaryH - pageFooterH > 0)
    top += (Rect.Height() - block - footerH - summaryH - pageFooterH) / 2;
  int left = Rect.Left;
  if (HorzAutoCenter && pagesAcross_ == 1 && Rect.Width() > imageWidth) left += (Rect.Width() - imageWidth) / 2;
  const int bandRight = left + imageWidth;

  if (titleH >= 1) {
    const TRect band(left, top, bandRight, top + titleH);
    FillBand(Canvas, title_.Color, band);
    // The table follows the alignment setting, where 1 is right and 2 is centre, the reverse of
    // the DT_ values.
    static const unsigned alignFormats[] = {DT_LEFT, DT_RIGHT, DT_CENTER};
    // Sheets beside the first keep the band, filled but without text, so that their bodies start
    // at the same height.
    if (page == 1)
      DrawBandText(Canvas, btReportTitle, title_.Text, title_.Font(), band, alignFormats[title_.Align], PageNo, page, pages);
    top += titleH;
  }
  if (headerH > 0) {
    static const unsigned alignFormats[] = {DT_LEFT, DT_RIGHT, DT_CENTER};
    TRect band(left, top, bandRight, top + headerH);
    FillBand(Canvas, pageHeader_.Color, band);
    if (!pageHeader_.Text.isEmpty()) {
      DrawBandText(Canvas, btPageHeader, pageHeader_.Text, pageHeader_.Font(), band,
                   alignFormats[pageHeader_.Align], PageNo, page, pages);
      // Moves past the main text and its 10 pixels of padding, the share PageHeaderHeight counted
      // for it, so the detail texts come below.
      band.Top += BandHeight(GetTextHeight(pageHeader_.Text, pageHeader_.Font()) + 10);
    }
    const WideString* texts[] = {&pageHeader_.LeftText, &pageHeader_.MiddleText, &pageHeader_.RightText};
    for (int i = 0; i < 3; ++i)
      DrawBandText(Canvas, static_cast<TBandType>(btPageHeaderLeft + i), *texts[i], pageHeader_.DetailFont(), band,
                   static_cast<unsigned>(i), PageNo, page, pages);
    top += headerH;
  }
  const int titlesTop = top;
  top += columnTitlesH;
  // Each title stands above its own printed column, in the strip of the page part it heads.
  const auto columnTitles = [&](int dx, int extent, int offset) {
    if (columnTitlesH <= 0 || extent <= 0) return;
    const TRect strip(dx, titlesTop, dx + extent, titlesTop + columnTitlesH);
    TClipKeeper keeper(Canvas);
    // One dot more to the right and below lets the closing border line of the titles show.
    Canvas->IntersectClipRect(TRect(strip.Left, strip.Top, strip.Right + 1, strip.Bottom + 1));
    DrawColumnTitles(*this, Canvas, strip, offset);
  };

  for (const Placed& p : placed) {
    const TRect& src = pageList_[p.index];
    const size_t rowBand = p.index / across, colBand = p.index % across;
    const int x = left + p.x;
    // The body starts to the right of the repeated title columns and below the repeated title
    // rows. Where none are repeated, tw and th are 0 and it starts at the corner.
    const int bodyX = x + sx(p.tw), bodyY = top + sy(p.th);
    const auto place = [&](const TRect& s, int dx, int dy) {
      CopyRect(Canvas, TRect(dx, dy, dx + sx(s.Width()), dy + sy(s.Height())), s, p.index, false);
    };
    // The closing line at the bottom belongs to the lowest part: the body extends its clip only
    // when no filler follows, and otherwise the filler does.
    CopyRect(Canvas, TRect(bodyX, bodyY, bodyX + sx(src.Width()), bodyY + sy(src.Height())), src, p.index, !filler);
    if (filler) DrawFiller(Canvas, *filler, src, TPoint(bodyX, bodyY + sy(src.Height())), p.index);
    const bool titleCols = p.tw > 0, titleRows = p.th > 0;
    // The filler's height counts as body, so footer rows come below the empty rows.
    const int bodyBottom = bodyY + sy(src.Height()) + fillerH, bodyRight = bodyX + sx(src.Width());
    // A null pointer means that this kind of line is not repeated, and the blocks that need it are
    // skipped.
    const TRect* tc = rowBand < titleColumnRects_.size() ? &titleColumnRects_[rowBand] : nullptr;
    const TRect* tr = colBand < titleRowRects_.size() ? &titleRowRects_[colBand] : nullptr;
    const TRect* fr = colBand < footerRowRects_.size() ? &footerRowRects_[colBand] : nullptr;
    const TRect* fc = rowBand < footerColumnRects_.size() ? &footerColumnRects_[rowBand] : nullptr;
    if (titleCols && tc) columnTitles(x, sx(p.tw), tc->Left);
    columnTitles(bodyX, sx(src.Width()), src.Left);
    if (fc) columnTitles(bodyRight, sx(fc->Width()), fc->Left);
    // The blocks form up to three columns (x, bodyX, bodyRight) by three rows (top, bodyY,
    // bodyBottom) around the body. A corner takes its columns from one rectangle and its rows from
    // the other, here title columns by title rows.
    if (titleCols && titleRows && tc && tr) place(TRect(tc->Left, tr->Top, tc->Right, tr->Bottom), x, top);
    if (titleRows && tr) place(TRect(src.Left, tr->Top, src.Right, tr->Bottom), bodyX, top);
    if (titleCols && tc) place(TRect(tc->Left, src.Top, tc->Right, src.Bottom), x, bodyY);
    if (fr) {
      place(TRect(src.Left, fr->Top, src.Right, fr->Bottom), bodyX, bodyBottom);
      if (titleCols && tc) place(TRect(tc->Left, fr->Top, tc->Right, fr->Bottom), x, bodyBottom);
    }
    if (fc) {
      place(TRect(fc->Left, src.Top, fc->Right, src.Bottom), bodyRight, bodyY);
      if (titleRows && tr) place(TRect(fc->Left, tr->Top, fc->Right, tr->Bottom), bodyRight, top);
      if (fr) place(TRect(fc->Left, fr->Top, fc->Right, fr->Bottom), bodyRight, bodyBottom);
    }
  }
  const int imageBottom = top + imageHeight;
  if (footerH > 0) {
    const int y = imageBottom + BandHeight(10);
    DrawFooterBand(Canvas, footer_, btFooterLeft, TRect(left, y, bandRight, y + footerH), DT_LEFT | DT_VCENTER,
                   PageNo, page, pages);
  }
  // Summary and page footer hang from the bottom of the sheet, the summary just above the page
  // footer, while the footer follows the end of the grid.
  if (summaryH > 0)
    DrawFooterBand(Canvas, summary_, btSummaryLeft,
                   TRect(left, Rect.Bottom - pageFooterH - summaryH, bandRight, Rect.Bottom - pageFooterH), 0, PageNo,
                   page, pages);
  if (pageFooterH > 0)
    DrawFooterBand(Canvas, pageFooter_, btPageFooterLeft, TRect(left, Rect.Bottom - pageFooterH + 1, bandRight, Rect.Bottom),
                   0, PageNo, page, pages);
  if (OnAfterPrintPage) OnAfterPrintPage(this, PageNo, GetPageCount());
}

std::unique_ptr<TQelGrid> TQelPrint::MakeFiller(int FreeHeight) {
  // The grid's default row height at the print zoom: 24 pixels at 150 % are 36.
  const int rowHeight = RoundHalfAwayToInt(grid_->DefaultRowHeight() * printZoom_ / 100.0);
  // A small view scale draws a row in less than a pixel: the rows are counted unrounded.
  const double outputRow = rowHeight * ScaleY;
  // No filler when there is not more than one row of space. With rows of 36 pixels at a scale of
  // 6.25, a row takes 225 dots, so 1000 free dots hold 4 rows and leave 100 blank.
  if (rowHeight < 1 || outputRow <= 0 || FreeHeight <= RoundHalfAwayToInt(outputRow)) return nullptr;
  // The rows reserve exactly the height they are drawn with.
  int rows = static_cast<int>(FreeHeight / outputRow);
  while (rows > 0 && RoundHalfAwayToInt(rows * rowHeight * ScaleY) > FreeHeight) --rows;
  if (rows < 1) return nullptr;
  const int cols = grid_->Cols();
  auto filler = std::make_unique<TQelGrid>(nullptr);
  filler->SetCols(cols);
  // The filler takes the grid's column widths, because DrawFiller cuts it with the same Left and
  // Right as the page above it.
  for (int c = 0; c < cols; ++c) filler->SetColWidth(c, grid_->GetColWidth(c));
  filler->SetDefaultRowHeight(grid_->DefaultRowHeight());
  filler->SetRows(rows);
  filler->SetPrintZoom(printZoom_);
  // Each row takes the look of the last body row, without its texts, colours or controls.
  const int last = grid_->Rows() - FooterRows - 1;
  if (last < 0) return filler;
  TMemoryStream block;
  grid_->SaveCellsToStream(last, 0, 1, cols, &block);
  for (int r = 0; r < rows; ++r) {
    // One saved row is loaded again for each filler row, so the stream has to be rewound each
    // time.
    block.SetPosition(0);
    filler->LoadCellsFromStream(&block, r, 0, false, false);
    for (int c = 0; c < cols; ++c) {
      // Cells the saved row did not bring are skipped; the others keep their borders but become
      // white, empty edit cells.
      if (!filler->PeekCell(r, c)) continue;
      TCellInfo* cell = filler->Cells(r, c);
      cell->SetBackColor(clWhite);
      cell->SetText(WideString());
      cell->SetCellType(ctEdit);
    }
  }
  return filler;
}

void TQelPrint::DrawFiller(TCanvas* Canvas, TQelGrid& Filler, const TRect& Src, const TPoint& Dest, int PageIndex) {
  const int height = Filler.GetInnerPrintHeight();
  const TRect dest(Dest.X, Dest.Y, Dest.X + RoundHalfAwayToInt(Src.Width() * ScaleX), Dest.Y + RoundHalfAwayToInt(height * ScaleY));
  // The filler is drawn as the component's grid for a moment.
  TCustomQelGrid* own = grid_;
  grid_ = &Filler;
  try {
    // The filler's rows start at 0 in its own coordinates, while the columns are those of the page
    // part above.
    CopyRect(Canvas, dest, TRect(Src.Left, 0, Src.Right, height), PageIndex, true);
  } catch (...) {
    // The filler is freed once the page is drawn; without this an error would leave grid_ pointing
    // at it.
    grid_ = own;
    throw;
  }
  grid_ = own;
}

void TQelPrint::PrepareBackground() {
  TGraphic* graphic = grid_->BackGround() ? grid_->BackGround()->Graphic() : nullptr;
  if (!graphic || graphic->Width() == 0 || graphic->Height() == 0) {
    // A width of 0 marks that there is no background, and also drops the picture of an earlier
    // grid.
    backgroundBitmap_->SetWidth(0);
    return;
  }
  // Sized by the print zoom only, like the grid's print coordinates: 200 by 100 at 150 % gives 300
  // by 150. The output scale does not enter here.
  const int w = RoundHalfAwayToInt(graphic->Width() * printZoom_ / 100.0), h = RoundHalfAwayToInt(graphic->Height() * printZoom_ / 100.0);
  backgroundBitmap_->SetSize(w, h);
  if (printZoom_ != 100)
    backgroundBitmap_->Canvas()->StretchDraw(TRect(0, 0, w, h), graphic);
  else
    backgroundBitmap_->Canvas()->Draw(0, 0, graphic);
}

// ---------------------------------------------------------------------------------------------
// The print job

std::vector<int> TQelPrint::PageRangeParser(const WideString& Range, int PageCount) {
  // Reads lists such as "2-4, 7" into 2, 3, 4, 7. An empty range gives an empty list, which
  // InternalPrint takes as all pages.
  QString text = Range;
  text.remove(QLatin1Char(' '));
  std::vector<int> pages;
  if (text.isEmpty()) return pages;
  // An open range runs to the last page: "5-" becomes "5-9" in a report of 9 pages.
  if (text.endsWith(QLatin1Char('-'))) text += QString::number(PageCount);
  // The added comma closes the last number, so the loop needs no step after its end.
  text += QLatin1Char(',');
  QString number;
  int rangeStart = -1;
  for (const QChar c : text) {
    if (c == QLatin1Char(',')) {
      const int value = StrToInt(number);
      if (rangeStart < 0) {
        pages.push_back(value);
      } else if (rangeStart <= value) {
        // Only the report's pages are listed; a range past them keeps its start, which
        // selects nothing but keeps the list from meaning every page.
        const int last = std::max(rangeStart, std::min(value, PageCount));
        // With 5 pages, "3-100" lists 3, 4, 5, and "8-9" lists only 8. The loop stops at last
        // before stepping on, so it cannot overflow at the largest integer.
        pages.push_back(rangeStart);
        for (int p = rangeStart; p < last;) pages.push_back(++p);
      }
      rangeStart = -1;
      number.clear();
    } else if (c == QLatin1Char('-')) {
      // The number before the dash waits here until the comma brings the end; -1 means no range is
      // open.
      rangeStart = StrToInt(number);
      number.clear();
    } else {
      number += c;
    }
  }
  return pages;
}

void TQelPrint::PrintPage(int PageNo, bool NewPage) {
  if (PageNo < 1 || PageNo > GetPageCount()) return;
  ScaleX = ScalX();
  ScaleY = ScalY();
  // A margin smaller than the strip the printer cannot reach is widened to it: 118 dots of margin
  // against an offset of 150 give 150.
  const TRect rect(std::max(PrinterXmm(margins_.Left), PrinterOffsetX()), std::max(PrinterYmm(margins_.Top), PrinterOffsetY()),
                   PrinterWidth() - std::max(PrinterXmm(margins_.Right), PrinterOffsetX()),
                   PrinterHeight() - std::max(PrinterYmm(margins_.Bottom), PrinterOffsetY()));
  // BeginDoc has opened the first page already, so only later pages ask for a new one.
  if (NewPage) Printer()->NewPage();
  // Switches fonts, band heights and gaps to printer measures for this call. The flag and the
  // scales are put back after an error too, or a later preview would be drawn as if on paper.
  printerPage_ = true;
  try {
    DrawPage(PageNo, Printer()->Canvas(), rect);
  } catch (...) {
    printerPage_ = false;
    ScaleX = ScaleY = 1.0;
    throw;
  }
  printerPage_ = false;
  ScaleX = ScaleY = 1.0;
}

// Prints into a document the caller has opened, and leaves ending or aborting it to the caller.
// Errors do not leave this method: they go to lastError_, with false as the answer.
bool TQelPrint::InternalPrint(bool Recalc) {
  // Recalc can only ask for a new pagination; with false, a change made since the last count still
  // counts.
  Changed = Changed || Recalc;
  Printing = true;
  bool result = true;
  try {
    const int pageCount = GetPageCount();
    Copies = std::max(1, Copies);
    const std::vector<int> range = PageRangeParser(PageRange, pageCount);
    const auto passes = [&](int page) {
      // The page range and the odd or even choice must both let a page through.
      if (!range.empty() && std::find(range.begin(), range.end(), page) == range.end()) return false;
      if (PrintPages == pgOdd) return page % 2 == 1;
      if (PrintPages == pgEven) return page % 2 == 0;
      return true;
    };
    bool firstPage = true;
    const auto print = [&](int page) {
      if (!passes(page)) return;
      // Only pages that are really printed start a new sheet, so skipped pages leave no blank
      // ones. The flag runs on through the copies.
      PrintPage(page, !firstPage);
      firstPage = false;
    };
    // Two copies of three pages come out as 1, 2, 3, 1, 2, 3 when collated, and as 1, 1, 2, 2, 3,
    // 3 otherwise.
    if (Collate) {
      for (int copy = 1; copy <= Copies && !Terminated; ++copy)
        for (int page = 1; page <= pageCount && !Terminated; ++page) {
          AdvanceProgress();
          print(page);
        }
    } else {
      for (int page = 1; page <= pageCount && !Terminated; ++page) {
        AdvanceProgress();
        for (int copy = 1; copy <= Copies && !Terminated; ++copy) print(page);
      }
    }
  } catch (const EQelError& e) {
    lastError_ = e.Message();
    result = false;
  } catch (const std::exception& e) {
    lastError_ = QString::fromUtf8(e.what());
    result = false;
  }
  Printing = false;
  // Both events also fire after an error or a cancel, with Printing already cleared.
  if (OnPrintFinish) OnPrintFinish(this);
  if (OnPrintReport) OnPrintReport(this);
  return result;
}

void TQelPrint::PrintReport() {
  // The progress window handles messages while a job runs, so a second print command can arrive in
  // the middle of one. It is refused here before it touches any state.
  if (Printing || Printer()->Printing() || PrnProgress())
    throw EPrinter(QStringLiteral("A print job is running already; wait for it to end"));
  if (grid_) grid_->SetPrintZoom(printZoom_);
  Changed = true;
  Copies = std::max(1, Copies);
  // Has to come before BeginDoc, since WritePaper does nothing once a document is open.
  SettingPrinter();
  TitleJob(DocumentName);
  Terminated = false;
  lastError_.clear();
  try {
    Printer()->BeginDoc();
  } catch (const EQelError& e) {
    lastError_ = e.Message();
    throw;
  }
  // With the window the job runs inside its modal loop, through BeforeModal; without it, directly.
  // Both end or abort the document before they return.
  if (ShowProgress)
    PrintInProgressWindow();
  else
    EndDocument(InternalPrint(true));
  // Cleared after a cancel as well, or the next pagination would stop at its first column.
  Terminated = false;
  // Raised only now, when the document is closed and the flags are reset, so the caller can print
  // again after catching it.
  if (!lastError_.isEmpty()) throw EPrinter(lastError_);
}

void TQelPrint::EndDocument(bool Printed) {
  // A failed or cancelled job is aborted, not ended, so that no part of it is sent on as a
  // finished document.
  if (!Printed || Terminated) {
    Printer()->Abort();
    return;
  }
  // The file is written whole only now: a full disk shows here.
  try {
    Printer()->EndDoc();
  } catch (const EQelError& e) {
    lastError_ = e.Message();
  }
}

void TQelPrint::PrintInProgressWindow() {
  // The page count is taken before the window opens; a pagination error aborts the document
  // (and leaves no run flag set) before it reaches the caller.
  int pageCount = 0;
  Printing = true;
  try {
    // Gives the window its total, and lets BeforeModal print without counting again.
    pageCount = GetPageCount();
  } catch (const EQelError& e) {
    Printing = false;
    Printer()->Abort();
    lastError_ = e.Message();
    throw;
  }
  RunProgressWindow(this, nullptr, pageCount, [this] { BeforeModal(); });
  Printing = false;
  // A window closed before its job ran leaves the document open: nothing was printed.
  if (Printer()->Printing()) Printer()->Abort();
}

void TQelPrint::BeforeModal() {
  // The pages were counted before the window opened, so no new pagination is forced.
  EndDocument(InternalPrint(false));
  // The window may be gone by now, or belong to another component; only this component's own is
  // closed.
  if (PrnProgress() && PrnProgress()->Owner() == this) PrnProgress()->SetModalResult(Terminated ? mrCancel : mrOk);
}

void TQelPrint::AdvanceProgress() {
  TfrmPrnProgress* progress = PrnProgress();
  if (!progress) return;
  progress->SetPosition(progress->Position() + 1);
  // The job runs inside the window's modal loop: a Cancel pressed meanwhile lands here.
  Application()->ProcessMessages();
}

// Returns at once. WndProc runs the job when the message arrives, after the current handler has
// finished.
void TQelPrint::AsyncPrintReport() { PostMessage(window_, WM_USER + 1, 0, 0); }

void TQelPrint::ShowReport() { ShowPreview(this, nullptr); }

void TQelPrint::PrintPdf(const WideString&) {}

void TQelPrint::WndProc(TMessage& Message) {
  if (Message.Msg == WM_USER + 1)
    RunPrintCommand(nullptr, [this] { PrintReport(); });
  else if (Message.Msg == WM_USER + 2)
    ShowReport();
}

// ---------------------------------------------------------------------------------------------
// The "PrnD" block

void TQelPrint::SaveToStream(TStream* Stream) {
  // Writes the tag and then the fields without names or lengths, so the order and widths must
  // match ReadBlock exactly. The version is not part of the block; the reader has to know it.
  Stream->WriteBuffer("PrnD", 4);
  WriteInt32LE(Stream, pageSize_);
  WriteInt32LE(Stream, pageWidth_);
  WriteInt32LE(Stream, pageHeight_);
  WriteInt32LE(Stream, margins_.Left);
  WriteInt32LE(Stream, margins_.Top);
  WriteInt32LE(Stream, margins_.Right);
  WriteInt32LE(Stream, margins_.Bottom);
  WriteU8(Stream, orientation_);
  title_.SaveToStream(Stream);
  pageHeader_.SaveToStream(Stream);
  pageFooter_.SaveToStream(Stream);
  footer_.SaveToStream(Stream);
  summary_.SaveToStream(Stream);
  WriteInt32LE(Stream, TitleRows);
  WriteInt32LE(Stream, FooterRows);
  WriteU8(Stream, HorzAutoCenter);
  WriteU8(Stream, VertAutoCenter);
  WriteU8(Stream, ColorPrinter);
  SaveTextToStream(Stream, DocumentName);
  WriteU8(Stream, ShowProgress);
  WriteU8(Stream, ModalPreview);
  WriteU8(Stream, disablePrint_);
  WriteInt32LE(Stream, HorzSpaceToBreak);
  WriteInt32LE(Stream, VertSpaceToBreak);
  WriteInt32LE(Stream, PageColumns);
  WriteInt32LE(Stream, TitleColumns);
  WriteInt32LE(Stream, FooterColumns);
  WriteU8(Stream, directToPrinter_);
  WriteInt32LE(Stream, printZoom_);
  WriteU8(Stream, PrintGridLine);
  WriteU8(Stream, AutoFillPageFooter);
}

namespace {

// A whole-number setting of the block, refused when it lies outside Range.
int ReadSetting(TStream* Stream, TSettingRange Range, const char* What) {
  // A value out of range becomes a read error, so callers of a load meet one kind of error for a
  // damaged block.
  const int value = ReadInt32LE(Stream);
  try {
    return Range.Checked(value, What);
  } catch (const EConvertError& e) {
    throw EReadError(e.Message());
  }
}

}  // namespace

// Reads the fields after the tag straight into this component.
void TQelPrint::ReadBlock(TStream* Stream) {
  // Fields are stored directly, without the setters, so a named paper does not overwrite the size
  // read with it. An error can leave the component half filled, which is why ReadSettings only
  // calls this on a scratch component.
  const int version = documentVersion_;
  pageSize_ = ReadSetting(Stream, PaperCodeRange, "Paper code");
  pageWidth_ = ReadSetting(Stream, PaperExtentRange, "Paper width");
  pageHeight_ = ReadSetting(Stream, PaperExtentRange, "Paper height");
  for (int* margin : {&margins_.Left, &margins_.Top, &margins_.Right, &margins_.Bottom})
    *margin = ReadSetting(Stream, MarginRange, "Page margin");
  const std::uint8_t orientation = ReadU8(Stream);
  // Checked as a number before the cast, so that no value outside the enumeration gets in.
  if (orientation > poPrintLandscape) throw EReadError(QStringLiteral("Print orientation %1 out of range").arg(orientation));
  orientation_ = static_cast<TPrintOrientation>(orientation);
  // A component never told a version reads band texts as UTF-16.
  const int bandVersion = version > 0 ? version : QelUnicodeTextVersion;
  title_.LoadFromStream(Stream, bandVersion);
  pageHeader_.LoadFromStream(Stream, bandVersion);
  pageFooter_.LoadFromStream(Stream, bandVersion);
  footer_.LoadFromStream(Stream, bandVersion);
  summary_.LoadFromStream(Stream, bandVersion);
  // Only the general range is tested here. Whether the grid has that many rows is settled by
  // ClampCounts at pagination.
  TitleRows = ReadSetting(Stream, RepeatedLinesRange, "Title rows");
  FooterRows = ReadSetting(Stream, RepeatedLinesRange, "Footer rows");
  HorzAutoCenter = ReadBool(Stream);
  VertAutoCenter = ReadBool(Stream);
  ColorPrinter = ReadBool(Stream);
  DocumentName = LoadTextFromStream(Stream);
  ShowProgress = ReadBool(Stream);
  ModalPreview = ReadBool(Stream);
  disablePrint_ = ReadBool(Stream);
  HorzSpaceToBreak = ReadSetting(Stream, SpaceToBreakRange, "Horizontal space to break");
  VertSpaceToBreak = ReadSetting(Stream, SpaceToBreakRange, "Vertical space to break");
  PageColumns = ReadSetting(Stream, PageColumnsRange, "Page columns");
  TitleColumns = ReadSetting(Stream, RepeatedLinesRange, "Title columns");
  FooterColumns = ReadSetting(Stream, RepeatedLinesRange, "Footer columns");
  // The byte has to be read before the version is looked at. With the operands swapped, an older
  // block would skip the read and shift each field after it.
  directToPrinter_ = ReadBool(Stream) && version >= DirectToPrinterVersion;
  printZoom_ = ReadSetting(Stream, PrintZoomRange, "Print zoom");
  PrintGridLine = ReadBool(Stream);
  AutoFillPageFooter = ReadBool(Stream);
}

// Copies the settings that make up the saved block, and not the grid, the handlers or the state of
// the pagination.
void TQelPrint::AssignSettings(const TQelPrint& Source) {
  pageSize_ = Source.pageSize_;
  pageWidth_ = Source.pageWidth_;
  pageHeight_ = Source.pageHeight_;
  margins_.Assign(&Source.margins_);
  orientation_ = Source.orientation_;
  title_.Assign(&Source.title_);
  pageHeader_.Assign(&Source.pageHeader_);
  pageFooter_.Assign(&Source.pageFooter_);
  footer_.Assign(&Source.footer_);
  summary_.Assign(&Source.summary_);
  TitleRows = Source.TitleRows;
  FooterRows = Source.FooterRows;
  HorzAutoCenter = Source.HorzAutoCenter;
  VertAutoCenter = Source.VertAutoCenter;
  ColorPrinter = Source.ColorPrinter;
  DocumentName = Source.DocumentName;
  ShowProgress = Source.ShowProgress;
  ModalPreview = Source.ModalPreview;
  disablePrint_ = Source.disablePrint_;
  HorzSpaceToBreak = Source.HorzSpaceToBreak;
  VertSpaceToBreak = Source.VertSpaceToBreak;
  PageColumns = Source.PageColumns;
  TitleColumns = Source.TitleColumns;
  FooterColumns = Source.FooterColumns;
  directToPrinter_ = Source.directToPrinter_;
  PrintGridLine = Source.PrintGridLine;
  AutoFillPageFooter = Source.AutoFillPageFooter;
  // Set through the setter, last, because the grid has to hear of the zoom; this also marks the
  // report as changed.
  SetPrintZoom(Source.printZoom_);
}

// Here the block may be followed by other data in the same stream, so bytes after it are accepted.
void TQelPrint::LoadFromStream(TStream* Stream) { ReadSettings(Stream, false); }

void TQelPrint::ReadSettings(TStream* Stream, bool Whole) {
  char tag[4];
  Stream->ReadBuffer(tag, 4);
  // Another tag leaves the settings untouched, though its four bytes have been read from the
  // stream.
  if (std::memcmp(tag, "PrnD", 4) != 0) return;
  // The block goes into a scratch component (no grid, so no printer is asked) and is taken
  // over only when it is whole. The scratch starts from these settings, so that what the block
  // leaves out (a font record without a name) stays as it is.
  TQelPrint scratch(nullptr, false);
  scratch.AssignSettings(*this);
  scratch.SetVersion(documentVersion_);
  scratch.ReadBlock(Stream);
  // Tested before the settings are taken over, so a block with extra bytes is refused without
  // changing anything.
  if (Whole && Stream->Position() != Stream->Size())
    throw EReadError(QStringLiteral("%1 bytes follow the print settings").arg(Stream->Size() - Stream->Position()));
  const bool changed = Changed;
  AssignSettings(scratch);
  // AssignSettings sets Changed through the print zoom; the flag goes back to what it was before
  // the load.
  Changed = changed;
}

void TQelPrint::LoadPrintSettings(QByteArrayView Block, int Version) {
  TMemoryStream stream;
  stream.WriteBuffer(Block.data(), Block.size());
  stream.SetPosition(0);
  // The version stays set after this call, while LoadFromFile puts the old one back.
  SetVersion(Version);
  ReadSettings(&stream, true);
}

void TQelPrint::SaveToFile(const WideString& FileName) {
  AtomicReplaceFile(FileName, [this](TStream& Stream) { SaveToStream(&Stream); });
}

void TQelPrint::LoadFromFile(const WideString& FileName) {
  // A file that does not exist is no error: the settings stay as they are.
  if (!QFile::exists(FileName)) return;
  TFileStream stream(FileName, fmOpenRead | fmShareDenyNone);
  const int version = documentVersion_;
  // The file holds no version of its own, so the block is read as this one. The component's
  // version returns afterwards, on success and on error.
  documentVersion_ = DocumentVersionOfFiles;
  try {
    ReadSettings(&stream, true);
  } catch (...) {
    documentVersion_ = version;
    throw;
  }
  documentVersion_ = version;
}

}  // namespace qel

namespace qel {

// ---------------------------------------------------------------------------------------------
// Composite print

namespace {

// What a report prints on: the documents of a composite change where this changes.
struct TPaper {
  int Code, Width, Height, Bin, Orientation;
  bool operator==(const TPaper&) const = default;
};

TPaper PaperOf(const TQelPrint& Report) {
  // Width and height matter only for a custom paper. For a named one they are set to 0, so
  // leftover sizes do not make equal papers look different and split a document.
  const bool custom = Report.PageSize() == DMPAPER_USER;
  return {Report.PageSize(), custom ? Report.PageWidth() : 0, custom ? Report.PageHeight() : 0, Report.PaperBin(),
          Report.Orientation()};
}

}  // namespace

TQelCompositePrint::TQelCompositePrint(TComponent* AOwner) : TComponent(AOwner) {
  window_ = AllocateHWnd([this](TMessage& Message) { WndProc(Message); });
}

TQelCompositePrint::~TQelCompositePrint() {
  // The preview it owns hears of the composite's end while the composite is still whole.
  Destroying();
  DestroyComponents();
  ClearReport();
  DeallocateHWnd(window_);
}

int TQelCompositePrint::AddReport(TQelPrint* Report) {
  const auto it = std::find(reports_.begin(), reports_.end(), Report);
  // A report is listed once; adding it again answers its existing place.
  if (it != reports_.end()) return static_cast<int>(it - reports_.begin());
  reports_.push_back(Report);
  // The composite does not own its reports. The notification lets it drop one that is destroyed
  // elsewhere.
  Report->FreeNotification(this);
  return GetReportCount() - 1;
}

void TQelCompositePrint::RemoveReport(TQelPrint* Report) {
  const auto it = std::find(reports_.begin(), reports_.end(), Report);
  if (it == reports_.end()) return;
  reports_.erase(it);
  Report->RemoveFreeNotification(this);
}

void TQelCompositePrint::ClearReport() {
  while (!reports_.empty()) RemoveReport(reports_.back());
}

void TQelCompositePrint::Notification(TComponent* AComponent, TOperation Operation) {
  TComponent::Notification(AComponent, Operation);
  if (Operation != opRemove) return;
  // The report is being destroyed, so only its pointer is compared. Clearing currentReport_ too
  // keeps SetTerminated and RunReports from reaching a dead report.
  std::erase(reports_, AComponent);
  if (currentReport_ == AComponent) currentReport_ = nullptr;
}

TQelPrint* TQelCompositePrint::GetPrint(int Index) const {
  return Index >= 0 && Index < GetReportCount() ? reports_[Index] : nullptr;
}

int TQelCompositePrint::GetPageCount() {
  int total = 0;
  for (TQelPrint* report : reports_) {
    // Each report is paginated right after its own paper is written, since all of them measure the
    // one printer.
    report->PrepareReport();
    total += report->GetPageCount();
  }
  return total;
}

TQelPrint* TQelCompositePrint::GetQelPrints(int Page, int* ReportPage) {
  for (TQelPrint* report : reports_) {
    const int pages = report->GetPageCount();
    // Page is counted down by each report passed. With reports of 3 and 2 pages, page 4 becomes
    // page 1 of the second, and page 6 finds none.
    if (Page <= pages) {
      if (ReportPage) *ReportPage = Page;
      return Page >= 1 ? report : nullptr;
    }
    Page -= pages;
  }
  return nullptr;
}

void TQelCompositePrint::DrawPage(int Page, TCanvas* Canvas, const TRect& Rect, double Scale) {
  int page = 0;
  TQelPrint* report = GetQelPrints(Page, &page);
  if (!report) return;
  // DrawPage works at the scales stored in the report, so they have to be set before it is called.
  report->ScaleX = report->ScaleY = Scale;
  report->DrawPage(page, Canvas, Rect);
}

void TQelCompositePrint::SetTerminated(bool Value) {
  if (Value == terminated_) return;
  terminated_ = Value;
  // Only the report now printing has to stop at once; PrintReports looks at terminated_ itself
  // before it starts the next.
  if (currentReport_) currentReport_->Terminated = Value;
}

void TQelCompositePrint::CloseDocument() {
  // Does nothing when no document is open, so PrintReports can call it before the first report
  // too.
  if (!Printer()->Printing()) return;
  if (terminated_)
    Printer()->Abort();
  else
    Printer()->EndDoc();
}

bool TQelCompositePrint::PrintReports(bool Recalc) {
  bool open = false;
  TPaper document{};
  // Runs over a copy of the list, because handlers and messages handled during the job may change
  // the original.
  for (TQelPrint* report : std::vector<TQelPrint*>(reports_)) {
    if (terminated_) break;
    report->Terminated = terminated_;
    // Setting the zoom to its own value passes it to the grid again and marks the report for a new
    // pagination.
    if (Recalc) report->SetPrintZoom(report->PrintZoom());
    currentReport_ = report;
    // A report is compared with the paper of the document that is open, so a report that
    // changes the paper back gets a document of its own paper too.
    const TPaper paper = PaperOf(*report);
    if (open && paper == document) {
      // InternalPrint starts no sheet for its first page, so a report that joins an open document
      // needs one here. Reports on papers A, A, B, A make three documents.
      Printer()->NewPage();
    } else {
      // The open document must end before PrepareReport, because the paper cannot be written while
      // one prints.
      CloseDocument();
      if (terminated_) break;
      report->PrepareReport();
      Printer()->BeginDoc();
      open = true;
      document = paper;
    }
    if (!report->InternalPrint(Recalc)) {
      // Aborts the document now open; documents closed earlier for other papers have already been
      // ended.
      Printer()->Abort();
      return false;
    }
  }
  return true;
}

// Answers the error as text, empty for success, so that it can be carried out of the progress
// window's callback and raised after the window has closed.
WideString TQelCompositePrint::RunReports(bool Recalc) {
  try {
    if (!PrintReports(Recalc)) return currentReport_ ? currentReport_->LastError() : WideString();
    CloseDocument();
  } catch (const EQelError& e) {
    if (Printer()->Printing()) Printer()->Abort();
    return e.Message();
  }
  return {};
}

void TQelCompositePrint::PrintReport() {
  if (reports_.empty()) return;
  // A report of the list may be printing on its own account, which the composite's other state
  // would not show.
  const bool busy = std::any_of(reports_.begin(), reports_.end(), [](TQelPrint* r) { return r->Printing; });
  if (busy || Printer()->Printing() || PrnProgress())
    throw EPrinter(QStringLiteral("A print job is running already; wait for it to end"));
  TitleJob(DocumentName);
  terminated_ = false;
  WideString error;
  try {
    if (ShowProgress) {
      // Counting the pages for the window's total also paginates the reports, so the run inside
      // passes false and does not force it again.
      RunProgressWindow(this, this, GetPageCount(), [this, &error] {
        error = RunReports(false);
        if (PrnProgress()) PrnProgress()->SetModalResult(terminated_ ? mrCancel : mrOk);
      });
    } else {
      error = RunReports(true);
    }
  } catch (...) {
    // Reached when counting the pages or the window itself throws. The state is reset before the
    // error goes on, so the composite can print again.
    if (Printer()->Printing()) Printer()->Abort();
    currentReport_ = nullptr;
    terminated_ = false;
    throw;
  }
  currentReport_ = nullptr;
  terminated_ = false;
  // Raised last, after currentReport_ and terminated_ are reset, for the same reason.
  if (!error.isEmpty()) throw EPrinter(error);
}

void TQelCompositePrint::ShowReport() { ShowPreview(nullptr, this); }

// Answers the same two messages as a single report: the first prints, with errors shown in a
// message box, and the second opens the preview.
void TQelCompositePrint::WndProc(TMessage& Message) {
  if (Message.Msg == WM_USER + 1)
    RunPrintCommand(nullptr, [this] { PrintReport(); });
  else if (Message.Msg == WM_USER + 2)
    ShowReport();
}

}  // namespace qel
