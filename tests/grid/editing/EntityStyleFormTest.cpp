// The cell and column format dialog as the grid opens it: its layout, what it loads from a cell
// or a column, what OK writes to the selection, the pages' behaviour, and the checks OK makes
// before it writes anything.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "EditorFixture.h"
#include "grid/editing/EntityStyleForm.h"
#include "grid/editing/EntityStyleTables.h"
#include "grid/model/QelColumn.h"
#include "platform/controls/ComCtrls.h"
#include "platform/controls/CommonDialogs.h"
#include "platform/controls/LineSample.h"
#include "platform/controls/PageControls.h"
#include "platform/controls/SpeedButtons.h"
#include "platform/drawing/Bitmap.h"
#include "platform/services/Links.h"
#include "platform/testing/Images.h"
#include "platform/windows/ExtCtrls.h"

namespace qel::testing {
namespace {

// Works the format dialog the way a user does and checks what reaches the grid. StyleDialogFixture
// puts a handler into ModalFormService; the grid opens the dialog, the handler passes it to the
// test's own function, which clicks and looks, and once the dialog has closed the test reads the
// cells or columns. The services are shared between tests and are therefore reset around each
// fixture. Colours are packed with red in the low byte, so Rgb(255, 102, 0) is 0x0066FF.
constexpr TColor Rgb(int r, int g, int b) { return TColor(r | (g << 8) | (b << 16)); }

// The values are the tab positions: they index Sheets and TabRect and are compared with
// ActivePageIndex, so their order has to follow the tabs.
enum Page { NumberPage, AlignPage, FontPage, BorderPage, PatternPage, CellTypePage, ProtectPage };

// The grid of the editor fixture (5 x 5) with the services the dialog talks to reset.
struct StyleDialogFixture : EditorFixture {
  // Reset on the way in and on the way out: logs, scripted answers and the handler would otherwise
  // reach the next test, and the handler refers to this fixture and to arguments of run.
  StyleDialogFixture() { Reset(); }
  ~StyleDialogFixture() { Reset(); }
  static void Reset() {
    ModalFormService().Reset();
    MessageBoxService().Reset();
    CommonDialogService().Reset();
    LinkService().Reset();
  }
  // Opens the dialog (Open calls CellSetting or ColumnSetting), lets Act work it, and answers
  // how it closed.
  int run(const std::function<void()>& open, const std::function<void(TfrmEntityStyle&)>& act) {
    // Runs while the grid is still inside its call to show the dialog, so act sees it open and
    // loaded. The handler holds act by reference and is good just for the duration of this run.
    ModalFormService().Handler = [&](TCustomForm* shown) {
      auto* dialog = dynamic_cast<TfrmEntityStyle*>(shown);
      // A failed assertion leaves this handler alone; run itself carries on and still reads the
      // result.
      ASSERT_NE(dialog, nullptr);
      driver.pump();
      if (act) act(*dialog);
    };
    open();
    // The open function must really have shown a dialog, as back() needs an entry in the log. When
    // act returns without closing the dialog, the result is mrCancel.
    return ModalFormService().Log().back().Result;
  }
  int cell(int row, int col, const std::function<void(TfrmEntityStyle&)>& act) {
    return run([&] { grid->CellSetting(row, col); }, act);
  }
  int column(int col, const std::function<void(TfrmEntityStyle&)>& act) {
    return run([&] { grid->ColumnSetting(col); }, act);
  }
  // Switches pages by a click in the middle of the tab, so that the controls of that page can then
  // be clicked.
  void page(TfrmEntityStyle& d, Page p) {
    const TRect tab = d.PageControl1->TabRect(p);
    driver.click(d.PageControl1, (tab.Left + tab.Right) / 2, (tab.Top + tab.Bottom) / 2);
    driver.pump();
  }
  // Selects by a mouse click on the row instead of setting ItemIndex, so the list's own reaction
  // to a user's choice runs too.
  void pick(TCustomListBox* list, int index) {
    const TRect item = list->ItemRect(index);
    driver.click(list, item.Left + 5, (item.Top + item.Bottom) / 2);
  }
  void ok(TfrmEntityStyle& d) { driver.click(d.btnOK, 10, 10); }
};

TEST(FormatDialog, LayoutTextsAndLists) {
  StyleDialogFixture f;
  // Built directly, without a grid or a cell, so the values checked below are the ones the dialog
  // starts with.
  TfrmEntityStyle d(nullptr);
  EXPECT_EQ(d.ClientWidth(), 474);
  EXPECT_EQ(d.ClientHeight(), 352);
  EXPECT_EQ(d.BorderStyle(), bsDialog);
  EXPECT_EQ(d.Font().Name(), QStringLiteral("宋体"));
  EXPECT_EQ(d.Font().Size(), 9);
  EXPECT_EQ(d.Font().Charset(), GB2312_CHARSET);
  QStringList tabs;
  for (TTabSheet* sheet : d.Sheets) tabs << sheet->Caption();
  // The same order as the Page values above; moving a tab means changing both.
  EXPECT_EQ(tabs, QStringList({"数字", "对齐", "字体", "边框", "图案", "输入格式", "保护"}));
  EXPECT_EQ(d.PageControl1->PageCount(), 7);
  EXPECT_EQ(d.btnOK->Caption(), QStringLiteral("确定"));
  EXPECT_EQ(d.btnCancel->Caption(), QStringLiteral("取消"));
  // The border page as laid out, on the page.
  struct Placed {
    TControl* control;
    TRect bounds;
  };
  // The samples form a closed box set 10 pixels into its image: the image at (57, 21) puts the top
  // line at (67, 31). The left line starts one pixel lower and is 69 long, so it ends at 32 + 69 =
  // 101, where the bottom line lies, and the right line stands at 67 + 130 = 197. The frame half
  // repeats all this 114 pixels further down.
  const std::vector<Placed> border = {
      {d.imgLine, Bounds(57, 21, 150, 90)},          {d.LineSamples[csTop], Bounds(67, 31, 130, 1)},
      {d.LineSamples[csLeft], Bounds(67, 32, 1, 69)},  {d.LineSamples[csRight], Bounds(197, 32, 1, 69)},
      {d.LineSamples[csBottom], Bounds(67, 101, 130, 1)}, {d.imgFrame, Bounds(57, 135, 150, 90)},
      {d.FrameSamples[csTop], Bounds(67, 145, 130, 1)}, {d.FrameSamples[csLeft], Bounds(67, 146, 1, 69)},
      {d.FrameSamples[csBottom], Bounds(67, 215, 130, 1)}, {d.FrameSamples[csRight], Bounds(197, 146, 1, 69)},
      {d.LineButtons[0], Bounds(24, 20, 28, 28)},      {d.LineButtons[1], Bounds(24, 52, 28, 28)},
      {d.LineButtons[2], Bounds(24, 84, 28, 28)},      {d.LineButtons[3], Bounds(210, 20, 28, 28)},
      {d.LineButtons[4], Bounds(210, 52, 28, 28)},     {d.LineButtons[5], Bounds(210, 84, 28, 28)},
      {d.FrameButtons[0], Bounds(24, 134, 28, 28)},    {d.FrameButtons[1], Bounds(24, 166, 28, 28)},
      {d.FrameButtons[2], Bounds(24, 198, 28, 28)},    {d.FrameButtons[3], Bounds(210, 134, 28, 28)},
      {d.FrameButtons[4], Bounds(210, 166, 28, 28)},   {d.FrameButtons[5], Bounds(210, 198, 28, 28)}};
  for (const Placed& p : border) {
    // The parent is checked along with the bounds because the bounds are relative to it; the pixel
    // counts of the frame test use the same page coordinates.
    EXPECT_EQ(p.control->Parent(), d.Sheets[BorderPage]);
    EXPECT_EQ(p.control->BoundsRect(), p.bounds) << p.bounds.Left << "," << p.bounds.Top;
  }
  // The colour boxes start at black, the pattern box at solid.
  EXPECT_EQ(d.cbbFontColor->Items()->Count(), 42);
  EXPECT_EQ(d.cbbFontColor->Items()->Strings(41), QStringLiteral("clInfoBk"));
  EXPECT_EQ(d.cbbFontColor->ItemIndex(), 1);
  EXPECT_EQ(d.cbbFontColor->ItemHeight(), 18);
  EXPECT_EQ(d.cbbFrameColor->ItemIndex(), 1);
  EXPECT_EQ(d.cbbBrushStyle->ItemIndex(), 0);
  EXPECT_EQ(d.cbbBrushStyle->Items()->Strings(7), QStringLiteral("bsDiagCross"));
  EXPECT_EQ(d.cbbFrameStyle->Items()->Strings(6), QStringLiteral("psInsideFrame"));
  EXPECT_EQ(d.udFrameWidth->Position(), 1);
  // The presets row by row, 18 x 18, each glyph 14 x 14 of its colour.
  EXPECT_EQ(d.ColorButtons[9]->BoundsRect(), Bounds(16 + 18, 46 + 18, 18, 18));
  EXPECT_EQ(d.ColorButtons[9]->Glyph()->Width(), 14);
  // Pixel (2, 2) is the one the dialog takes a button's colour from, so it has to lie inside the
  // coloured area.
  EXPECT_EQ(d.ColorButtons[9]->Glyph()->Canvas()->Pixel(2, 2), Rgb(255, 102, 0));
  EXPECT_EQ(d.ColorButtons[39]->Glyph()->Canvas()->Pixel(2, 2), Rgb(255, 255, 255));
  EXPECT_EQ(d.btnCustom->Glyph()->Width(), 32);
  EXPECT_EQ(d.btnCustom->Hint(), QStringLiteral("自定义"));
  // Each font family once, in order.
  const TStrings* fonts = d.lstFontName->Items();
  // Without this check an empty list would pass the loop below unseen.
  ASSERT_GT(fonts->Count(), 0);
  // Strictly smaller proves both things at once: a family listed twice would stand next to itself
  // and compare equal.
  for (int i = 1; i < fonts->Count(); ++i) EXPECT_LT(fonts->Strings(i - 1), fonts->Strings(i));
}

TEST(FormatDialog, ValueTypesLoadAsTheirClassAndAValueTypeWithoutClassIsKept) {
  struct Case {
    TValueType type;
    // The row of lstClass that is selected, or -1 when the value type has no row there.
    int numberClass;
  };
  // The first eight entries stand at the index of their own class, because the second half of the
  // test looks up cases[numberClass]. New types without a class belong at the end.
  const std::vector<Case> cases = {{vtString, 0},  {vtCurrency, 1}, {vtInteger, 2},    {vtWord, 3},
                                   {vtNegInt, 4},  {vtFloat, 5},    {vtPosFloat, 6},   {vtNegFloat, 7},
                                   {vtPercent, -1}, {vtChineseDate, -1}, {vtBarCode, -1}};
  for (const Case& c : cases) {
    StyleDialogFixture f;
    f.grid->Cells(1, 1)->SetValueType(c.type);
    EXPECT_EQ(f.cell(1, 1,
                     [&](TfrmEntityStyle& d) {
                       // With -1 nothing is selected, and OK must then leave the type alone: a
                       // vtPercent cell is still vtPercent afterwards.
                       EXPECT_EQ(d.lstClass->ItemIndex(), c.numberClass) << int(c.type);
                       f.ok(d);
                     }),
              mrOk);
    EXPECT_EQ(f.grid->Cells(1, 1)->ValueType(), c.type) << int(c.type);
  }
  // A class chosen by the user writes its value type.
  for (int numberClass = 0; numberClass < 8; ++numberClass) {
    StyleDialogFixture f;
    f.cell(1, 1, [&](TfrmEntityStyle& d) {
      f.pick(d.lstClass, numberClass);
      f.ok(d);
    });
    EXPECT_EQ(f.grid->Cells(1, 1)->ValueType(), cases[numberClass].type) << numberClass;
  }
}

TEST(FormatDialog, CellTypesLoadAsTheirListIndexAndAMemoCellKeepsItsType) {
  // The number of a cell type doubles as its row in lstCellType and as the index of its example,
  // so the types have to stay consecutive. Memo comes last and has no row.
  for (int type = ctEdit; type <= ctMemo; ++type) {
    StyleDialogFixture f;
    f.grid->Cells(1, 1)->SetCellType(TCellType(type));
    f.cell(1, 1, [&](TfrmEntityStyle& d) {
      const int index = type == ctMemo ? -1 : type;
      EXPECT_EQ(d.lstCellType->ItemIndex(), index) << type;
      // Exactly the example of the selected row is visible; for a memo cell the index is -1, which
      // matches none of the nine, so all stay hidden.
      for (int example = 0; example < 9; ++example)
        EXPECT_EQ(d.CellTypeExamples[example]->Visible(), example == index) << type << " " << example;
      EXPECT_EQ(d.edtStep->Visible(), type == ctSpinEdit);
      f.ok(d);
    });
    EXPECT_EQ(f.grid->Cells(1, 1)->CellType(), TCellType(type));
  }
}

// Every attribute the dialog shows, as text, to compare a cell before and after.
QStringList Attributes(TCellInfo& c) {
  // One entry for each attribute in a fixed order, so two lists differ at the place of the
  // attribute that changed. An attribute that is not listed here is not compared by the tests that
  // use this.
  QStringList a;
  a << QString::number(c.ValueType()) << QString::number(c.ThousandSeparators()) << QString::number(c.Digits())
    << QString::number(c.TrimZero()) << QString::number(c.Alignment()) << QString::number(c.GraphicHorAlignment())
    << QString::number(c.VerAlignment()) << QString::number(c.GraphicVerAlignment())
    << QString::number(c.TextLMargin()) << QString::number(c.TextRMargin()) << QString::number(c.TextTMargin())
    << QString::number(c.TextBMargin()) << QString::number(c.GraphicLMargin()) << QString::number(c.GraphicRMargin())
    << QString::number(c.GraphicTMargin()) << QString::number(c.GraphicBMargin()) << QString::number(c.WordWrap())
    << QString::number(c.VerticalText()) << QString::number(c.ShrinkToFit()) << c.Font()->Name()
    << QString::number(c.Font()->Style()) << QString::number(c.Font()->Color()) << QString::number(c.Font()->Size())
    << QString::number(c.BackColor()) << QString::number(c.BrushStyle()) << QString::number(c.CellType())
    << QString::number(c.Increment()) << QString::number(c.FixCell()) << QString::number(c.ReadOnly())
    << QString::number(c.DirectInput()) << QString::number(c.Printable());
  // Lines and frames are kept per side, so each side is listed with its own line, frame, width,
  // style and colour; a value that lands on the wrong side shows up.
  for (int side = csLeft; side <= csBottom; ++side) {
    const TCellSide s = TCellSide(side);
    a << QString::number(c.Line(s)) << QString::number(c.Frame(s)) << QString::number(c.FrameWidth(s))
      << QString::number(c.FrameStyle(s)) << QString::number(c.FrameColor(s));
  }
  return a;
}

TEST(FormatDialog, EveryAttributeOfACellComesBackAsItWasAfterOk) {
  StyleDialogFixture f;
  TCellInfo* c = f.grid->Cells(1, 1);
  c->SetValueType(vtFloat);
  c->SetThousandSeparators(true);
  c->SetDigits(20);  // a cell holds up to 255 digits; the box must not clamp them
  c->SetTrimZero(true);
  c->SetAlignment(taRightJustify);
  c->SetGraphicHorAlignment(taCenter);
  c->SetVerAlignment(vtaBottom);
  c->SetGraphicVerAlignment(vtaCenter);
  c->SetTextLMargin(3);
  // A negative margin in an unsigned 16-bit field: -2 is stored as 65534, and the dialog has to
  // bring back the same value.
  c->SetTextRMargin(std::uint16_t(-2));
  c->SetTextTMargin(5);
  c->SetGraphicBMargin(7);
  c->SetVerticalText(true);
  TFont font;
  font.SetName(QStringLiteral("Arial"));
  font.SetSize(14);
  font.SetColor(clRed);
  font.SetCharset(ANSI_CHARSET);
  // The style is a set of bits, and Attributes compares it as one number, so losing any of the
  // three shows.
  font.SetStyle(FontStyleBit(fsBold) | FontStyleBit(fsItalic) | FontStyleBit(fsUnderline));
  c->SetFont(&font);
  c->SetLeftLine(true);
  c->SetBottomLine(true);
  c->SetTopFrame(true);
  c->SetTopFrameWidth(2);
  c->SetTopFrameStyle(psDash);
  c->SetTopFrameColor(clBlue);
  // The right frame differs from the top one in width and keeps its default style and colour, so
  // the sides cannot be confused without being noticed.
  c->SetRightFrame(true);
  c->SetRightFrameWidth(3);
  c->SetBackColor(Rgb(255, 153, 0));
  c->SetBrushStyle(bsCross);
  c->SetCellType(ctSpinEdit);
  c->SetIncrement(2.5);
  c->SetFixCell(true);
  c->SetPrintable(false);
  // Taken after the last setter and before the dialog opens. The dialog is then closed by OK with
  // nothing touched, which tests loading and writing back and nothing else.
  const QStringList before = Attributes(*c);
  EXPECT_EQ(f.cell(1, 1, [&](TfrmEntityStyle& d) { f.ok(d); }), mrOk);
  EXPECT_EQ(Attributes(*f.grid->Cells(1, 1)), before);
  // A plain cell keeps its column's background, a system colour that no button holds as such.
  f.grid->Columns(3)->SetBackColor(clWindow);
  TCellInfo* plain = f.grid->Cells(3, 3);
  // The check after OK means something just when the cell really shows the column's system colour
  // beforehand.
  ASSERT_EQ(plain->BackColor(), clWindow);
  const QStringList plainBefore = Attributes(*plain);
  f.cell(3, 3, [&](TfrmEntityStyle& d) { f.ok(d); });
  EXPECT_EQ(Attributes(*f.grid->Cells(3, 3)), plainBefore);
}

TEST(FormatDialog, APositionWithoutCellShowsItsColumnAndOnlyOkMakesTheCell) {
  StyleDialogFixture f;
  // The settings go on the column, not on a cell, so whatever the dialog shows for (3, 2) must
  // come from there.
  f.grid->Columns(2)->SetAlignment(taCenter);
  f.grid->Columns(2)->SetCellType(ctCheckBox);
  EXPECT_EQ(f.cell(3, 2,
                   [&](TfrmEntityStyle& d) {
                     EXPECT_EQ(d.Caption(), QStringLiteral("单元格格式"));
                     EXPECT_EQ(d.cbbTextHorzAlign->ItemIndex(), int(taCenter));
                     EXPECT_EQ(d.lstCellType->ItemIndex(), int(ctCheckBox));
                     // Showing the dialog must not create the cell. PeekCell looks without making
                     // one.
                     EXPECT_FALSE(f.grid->PeekCell(3, 2));
                   }),
            mrCancel);
  EXPECT_FALSE(f.grid->PeekCell(3, 2));
  f.cell(3, 2, [&](TfrmEntityStyle& d) { f.ok(d); });
  // PeekCell is asked before Cells, to prove that OK made the cell and not the access in the test.
  ASSERT_TRUE(f.grid->PeekCell(3, 2));
  EXPECT_EQ(f.grid->Cells(3, 2)->CellType(), ctCheckBox);
}

TEST(FormatDialog, ASelectionOfTwoByThreeCellsIsWrittenAlike) {
  StyleDialogFixture f;
  // First row and column, then last: rows 1 to 2 and columns 1 to 3, six cells, although the
  // dialog is opened for (1, 1) alone.
  f.grid->SelectCells(1, 1, 2, 3);
  f.cell(1, 1, [&](TfrmEntityStyle& d) {
    f.page(d, FontPage);
    d.edtFontSize->SetText(QStringLiteral("16"));
    f.page(d, BorderPage);
    f.driver.click(d.LineButtons[bbAll], 10, 10);
    // The width is set before the frame button is clicked, so all the frames it switches on are
    // expected to be 2 wide.
    d.udFrameWidth->SetPosition(2);
    f.driver.click(d.FrameButtons[bbAll], 10, 10);
    f.page(d, PatternPage);
    f.driver.click(d.ColorButtons[13], 5, 5);
    f.ok(d);
  });
  for (int row = 1; row <= 2; ++row) {
    for (int col = 1; col <= 3; ++col) {
      TCellInfo* c = f.grid->Cells(row, col);
      EXPECT_EQ(c->Font()->Size(), 16) << row << "," << col;
      EXPECT_EQ(c->BackColor(), Rgb(0, 0, 255));
      for (int side = csLeft; side <= csBottom; ++side) {
        EXPECT_TRUE(c->Line(TCellSide(side)));
        EXPECT_TRUE(c->Frame(TCellSide(side)));
        EXPECT_EQ(c->FrameWidth(TCellSide(side)), 2);
      }
    }
  }
  // Outside the selection nothing may happen: no cell appears at (4, 4), and the row just below
  // the selection keeps its background.
  EXPECT_FALSE(f.grid->PeekCell(4, 4));
  EXPECT_NE(f.grid->Cells(3, 2)->BackColor(), Rgb(0, 0, 255));
}

TEST(FormatDialog, ColumnModeWritesEveryColumnTheSelectionTouches) {
  StyleDialogFixture f;
  f.grid->SelectCells(1, 2, 2, 4);
  // Gives the check box a known start: it loads as unchecked, and the one click below turns it on.
  for (int col = 0; col < 5; ++col) f.grid->Columns(col)->SetThousandSeparators(false);
  EXPECT_EQ(f.column(2,
                     [&](TfrmEntityStyle& d) {
                       EXPECT_EQ(d.Caption(), QStringLiteral("表格列格式"));
                       EXPECT_EQ(d.Column(), f.grid->Columns(2));
                       // In column mode there is no row, and -1 says so.
                       EXPECT_EQ(d.Row(), -1);
                       f.pick(d.lstClass, 2);
                       f.driver.click(d.chkThousandSept, 5, 8);
                       f.ok(d);
                     }),
            mrOk);
  for (int col = 0; col < 5; ++col) {
    // The selection covers columns 2 to 4, so these three change together; columns 0 and 1 keep
    // vtString and no separators. The selected rows play no part.
    const bool touched = col >= 2 && col <= 4;
    EXPECT_EQ(f.grid->Columns(col)->ValueType(), touched ? vtInteger : vtString) << col;
    EXPECT_EQ(f.grid->Columns(col)->ThousandSeparators(), touched) << col;
  }
  // Without a selection, the column alone.
  f.grid->ClearSelection();
  f.column(0, [&](TfrmEntityStyle& d) {
    f.page(d, ProtectPage);
    f.driver.click(d.chkReadOnly, 5, 8);
    f.ok(d);
  });
  EXPECT_TRUE(f.grid->Columns(0)->ReadOnly());
  EXPECT_FALSE(f.grid->Columns(1)->ReadOnly());
}

TEST(FormatDialog, AFrameOfWidthThreeIsDrawnThreePixelsThickAndStored) {
  StyleDialogFixture f;
  f.cell(1, 1, [&](TfrmEntityStyle& d) {
    f.page(d, BorderPage);
    // A click near the top of the up-down control raises it by one: from 1, two clicks give 3.
    f.driver.click(d.udFrameWidth, 8, 3);
    f.driver.click(d.udFrameWidth, 8, 3);
    EXPECT_EQ(d.udFrameWidth->Position(), 3);
    f.driver.click(d.FrameButtons[bbTop], 10, 10);
    f.driver.pump();
    TLine* top = d.FrameSamples[csTop];
    EXPECT_TRUE(top->Visible());
    EXPECT_EQ(top->Height(), 3);
    const QImage& surface = f.driver.surface(d.Sheets[BorderPage]);
    // The sample grows downwards from y 145 and fills rows 145 to 147: 130 * 3 = 390 black pixels.
    // Row 148 must still be free. This is counted before the left frame is shown, because that one
    // would cross row 148.
    EXPECT_EQ(CountColor(surface, Bounds(67, 145, 130, 3), ColorToRGB(clBlack)), 130 * 3);
    EXPECT_EQ(CountColor(surface, Bounds(67, 148, 130, 1), ColorToRGB(clBlack)), 0);
    // A click near the left side of the frame preview shows that frame; a click on a line
    // sample hides it.
    f.driver.click(d.imgFrame, 12, 40);
    // The image starts at (57, 135), so the click at (12, 40) in it is (69, 175) on the page, two
    // pixels right of the left edge at 67: near it is enough.
    EXPECT_TRUE(d.FrameSamples[csLeft]->Visible());
    EXPECT_EQ(d.FrameSamples[csLeft]->Width(), 3);
    // Switches the top line on first, so that the next click has something to hide. That click is
    // at (127, 33) on the page, two pixels below the line at y 31.
    f.driver.click(d.LineButtons[bbTop], 10, 10);
    EXPECT_TRUE(d.LineSamples[csTop]->Visible());
    f.driver.click(d.imgLine, 70, 12);
    EXPECT_FALSE(d.LineSamples[csTop]->Visible());
    f.ok(d);
  });
  TCellInfo* c = f.grid->Cells(1, 1);
  EXPECT_TRUE(c->TopFrame());
  EXPECT_EQ(c->TopFrameWidth(), 3);
  EXPECT_TRUE(c->LeftFrame());
  EXPECT_FALSE(c->RightFrame());
  // The line was shown and hidden again before OK, so just the final state is written.
  EXPECT_FALSE(c->TopLine());
}

TEST(FormatDialog, TheNumberExamples) {
  struct Case {
    int numberClass, digits;
    bool separators, trimZero;
    const char* example;
  };
  // The examples come from the number 12345.2. Classes 0 and 1 have no text, and the whole-number
  // classes 2 to 4 ignore the digits. For the float classes digits set the decimals: 5 digits give
  // "12345.20000", which trimming cuts to "12345.2", and 0 digits drop the decimal point too.
  // Classes 4 and 7 show the negative number.
  const std::vector<Case> cases = {
      {0, 2, true, false, ""},           {1, 2, true, false, ""},
      {2, 2, false, false, "12345"},     {3, 2, true, false, "12,345"},
      {4, 2, true, false, "-12,345"},    {5, 2, false, false, "12345.20"},
      {5, 2, true, false, "12,345.20"},  {5, 2, true, true, "12,345.2"},
      {6, 5, false, false, "12345.20000"}, {6, 5, false, true, "12345.2"},
      {7, 3, true, false, "-12,345.200"}, {5, 0, true, false, "12,345"},
      {7, 1, false, true, "-12345.2"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ClassExample(c.numberClass, c.digits, c.separators, c.trimZero), QString::fromLatin1(c.example))
        << c.numberClass << " " << c.digits;
  // On the page: the currency class shows its picture, a float class the float page.
  StyleDialogFixture f;
  f.cell(1, 1, [&](TfrmEntityStyle& d) {
    f.pick(d.lstClass, 1);
    EXPECT_TRUE(d.imgCurrency->Visible());
    EXPECT_FALSE(d.nbNumber->Visible());
    f.pick(d.lstClass, 6);
    EXPECT_FALSE(d.imgCurrency->Visible());
    EXPECT_EQ(d.nbNumber->PageIndex(), 1);
    // Sets the digits explicitly, so the caption expected below rests just on this value and the
    // click on the separators.
    d.udDigits->SetPosition(2);
    f.driver.click(d.chkFloatThousand, 5, 8);
    EXPECT_EQ(d.lblClassExample->Caption(), QStringLiteral("12,345.20"));
  });
}

TEST(FormatDialog, TheBackgroundIsThePressedButtonsColourAtItsPixelTwoTwo) {
  StyleDialogFixture f;
  f.grid->Cells(1, 1)->SetBackColor(Rgb(51, 153, 102));
  f.cell(1, 1, [&](TfrmEntityStyle& d) {
    // The cell's colour equals that of preset 19, so this button loads as pressed. Pressing
    // another one must release it.
    EXPECT_TRUE(d.ColorButtons[19]->Down());
    f.page(d, PatternPage);
    f.driver.click(d.ColorButtons[9], 5, 5);
    EXPECT_FALSE(d.ColorButtons[19]->Down());
    // The glyph shows on the button: what OK takes is what the user sees.
    const TRect b = d.ColorButtons[9]->BoundsRect();
    // All 14 * 14 = 196 pixels of the glyph have to show, none covered by the button's edges.
    EXPECT_EQ(CountColor(f.driver.surface(d.Sheets[PatternPage]), b, Rgb(255, 102, 0)), 14 * 14);
    f.ok(d);
  });
  EXPECT_EQ(f.grid->Cells(1, 1)->BackColor(), Rgb(255, 102, 0));
}

TEST(FormatDialog, TheCustomColourConfirmedOrCancelled) {
  struct Case {
    const char* what;
    TDialogAnswer answer;
    TColor stored;
    // The preset button expected to be pressed at the end.
    int presetDown;  // -1: the custom button
  };
  TDialogAnswer custom;
  custom.Ok = true;
  custom.Color = Rgb(10, 20, 30);
  TDialogAnswer preset;
  preset.Ok = true;
  preset.Color = Rgb(0, 128, 0);
  // A default answer is a cancelled one. The cell's own colour is then still stored and its
  // preset, number 2, is still pressed. In the second case the confirmed colour matches preset 11,
  // so that button is pressed in place of the custom one.
  const std::vector<Case> cases = {{"a colour of its own", custom, Rgb(10, 20, 30), -1},
                                   {"a preset's colour", preset, Rgb(0, 128, 0), 11},
                                   {"cancelled", TDialogAnswer{}, Rgb(51, 51, 0), 2}};
  for (const Case& c : cases) {
    StyleDialogFixture f;
    f.grid->Cells(1, 1)->SetBackColor(Rgb(51, 51, 0));
    // The answer has to be in place before the dialog opens, since the click on the custom button
    // uses it at once.
    CommonDialogService().ScriptAnswers({c.answer});
    f.cell(1, 1, [&](TfrmEntityStyle& d) {
      f.page(d, PatternPage);
      f.driver.click(d.btnCustom, 5, 5);
      EXPECT_EQ(CommonDialogService().Log().size(), 1u) << c.what;
      EXPECT_EQ(d.btnCustom->Down(), c.presetDown < 0) << c.what;
      if (c.presetDown >= 0) {
        EXPECT_TRUE(d.ColorButtons[c.presetDown]->Down()) << c.what;
      }
      if (c.answer.Ok) {
        // The custom button shows the confirmed colour even when a preset has the same one and
        // takes over as the pressed button.
        EXPECT_EQ(d.btnCustom->Glyph()->Canvas()->Pixel(2, 2), c.answer.Color) << c.what;
      }
      f.ok(d);
    });
    EXPECT_EQ(f.grid->Cells(1, 1)->BackColor(), c.stored) << c.what;
  }
}

TEST(FormatDialog, ABadFontSizeWritesNothingAndKeepsTheDialogOpenOnIt) {
  struct Case {
    const char* size;
    const char* message;
  };
  // Two kinds of refusal: text that is no whole number, the empty text included, and numbers that
  // are but lie below 1.
  const std::vector<Case> cases = {{"abc", "'abc' is not a valid integer value"},
                                   {"", "'' is not a valid integer value"},
                                   {"0", "'0' is not a valid font size"},
                                   {"-3", "'-3' is not a valid font size"}};
  for (const Case& c : cases) {
    StyleDialogFixture f;
    f.grid->SelectCells(1, 1, 2, 3);
    const int result = f.cell(1, 1, [&](TfrmEntityStyle& d) {
      f.page(d, ProtectPage);
      // A valid change on another page goes along with the bad size, to show that OK does not
      // write that part either. It also leaves the font page hidden, so the jump back to it can be
      // seen.
      f.driver.click(d.chkReadOnly, 5, 8);
      d.edtFontSize->SetText(QString::fromLatin1(c.size));
      f.ok(d);
      // Stops here when there is no message, as the next two lines read the first one.
      ASSERT_EQ(MessageBoxService().Log().size(), 1u) << c.size;
      EXPECT_EQ(MessageBoxService().Log()[0].Caption, QStringLiteral("提示"));
      EXPECT_EQ(MessageBoxService().Log()[0].Text, QString::fromLatin1(c.message));
      // mrNone means that OK did not close the dialog.
      EXPECT_EQ(d.ModalResult(), mrNone);
      EXPECT_EQ(d.PageControl1->ActivePageIndex(), int(FontPage));
      EXPECT_EQ(d.ActiveControl(), d.edtFontSize);
    });
    // The dialog was still open when the test's function returned, hence cancelled.
    EXPECT_EQ(result, mrCancel);
    // None of the six selected cells existed before, so a single attribute written to one would
    // have created it.
    for (int row = 1; row <= 2; ++row)
      for (int col = 1; col <= 3; ++col) EXPECT_FALSE(f.grid->PeekCell(row, col)) << c.size;
  }
}

TEST(FormatDialog, TextControlsExcludeEachOtherAndTheLinkExampleOpensItsAddress) {
  StyleDialogFixture f;
  f.cell(1, 1, [&](TfrmEntityStyle& d) {
    f.page(d, AlignPage);
    f.driver.click(d.chkWordWrap, 5, 8);
    // The second box is clicked while the first is checked; it must come on and clear the other.
    f.driver.click(d.chkScaleFont, 5, 8);
    EXPECT_FALSE(d.chkWordWrap->Checked());
    EXPECT_TRUE(d.chkScaleFont->Checked());
    f.page(d, CellTypePage);
    f.pick(d.lstCellType, ctHyperLink);
    ASSERT_TRUE(d.lnkExample->Visible());
    f.driver.click(d.lnkExample, 3, 3);
    // The whole list is compared, so the click must open this address once and no other.
    EXPECT_EQ(LinkService().Opened(), std::vector<QString>({QString::fromLatin1(SampleLinkAddress)}));
  });
}

}  // namespace
}  // namespace qel::testing
