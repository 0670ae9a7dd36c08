// The grid designer as DesignCells opens it on a calling grid: the copy in and back, the ways
// out and their questions, the commands, the Cell page both ways, the editors, the borders and
// the formatting panel. Modal windows go to the modal-form service; message boxes and common
// dialogs answer from their scripts.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <functional>
#include <memory>

#include "DesignerRun.h"
#include "designer/BarCodeEdit.h"
#include "designer/DesignGrid.h"
#include "foundation/QelConsts.h"
#include "tests/designer/DesignerRun.h"
#include "designer/DropDownButton.h"
#include "designer/InspForm.h"
#include "designer/PropertyList.h"
#include "designer/SmallDialogs.h"
#include "graphics/ObjectDialogs.h"
#include "graphics/QelDialogs.h"
#include "graphics/QelFlatEdit.h"
#include "grid/documents/QelOleContainer.h"
#include "grid/model/CellInfo.h"
#include "grid/model/CellRichText.h"
#include "grid/model/QelColumn.h"
#include "grid/view/QelGrids.h"
#include "platform/controls/CommonDialogs.h"
#include "platform/controls/ComCtrls.h"
#include "platform/controls/SpeedButtons.h"
#include "platform/controls/StdCtrls.h"
#include "platform/controls/ToolBar.h"
#include "platform/core/Colors.h"
#include "platform/core/Files.h"
#include "platform/printing/PrintDialogs.h"
#include "platform/printing/Printers.h"
#include "platform/services/MessageBoxes.h"
#include "platform/testing/Harness.h"
#include "platform/windows/Menus.h"
#include "print/QelPreview.h"
#include "print/QelPrint.h"
#include "tests/grid/documents/WorkbookFacts.h"

namespace qel::testing {
namespace {

TEST_F(DesignerRun, OkWritesTheCellsAndThePrintSettingsBack) {
  const bool ok = Open([&](TfrmDesign& d) {
    EXPECT_TRUE(d.btnOK->Visible());
    EXPECT_TRUE(d.menOK->Visible());
    EXPECT_EQ(d.QelGrid1->Cells(0, 0)->Text(), QStringLiteral("first"));
    EXPECT_FALSE(d.Modified);
    EXPECT_EQ(d.CellPage()->GetCount(), 68);
    EXPECT_EQ(d.ColumnPage()->GetCount(), 57);
    EXPECT_EQ(d.GridPage()->GetCount(), 56);
    EXPECT_EQ(d.ReportPage()->GetCount(), 27);
    // The window shows maximised over the screen's work area.
    EXPECT_EQ(d.WindowState(), wsMaximized);
    EXPECT_EQ(d.BoundsRect(), Screen()->WorkAreaRect());
    d.QelGrid1->SetFocusCell(1, 1);
    d.QelGrid1->SelectCells(1, 1, 4, 3);
    SetRow(d, "BackColor", "clRed");
    EXPECT_TRUE(d.Modified);
    d.DesignPrint->TitleRows = 1;
    d.btnOKClick();
  });
  EXPECT_TRUE(ok);
  for (int r = 1; r <= 4; ++r)
    for (int c = 1; c <= 3; ++c) EXPECT_EQ(caller->Cells(r, c)->BackColor(), clRed) << r << "," << c;
  EXPECT_NE(caller->Cells(5, 1)->BackColor(), clRed);
  EXPECT_EQ(print->TitleRows, 1);
  EXPECT_TRUE(MessageBoxService().Log().empty());
}

TEST_F(DesignerRun, CancelAsksToApplyNoWritesNothingCancelStays) {
  bool stayed = false;
  const bool ok = Open([&](TfrmDesign& d) {
    d.QelGrid1->SetFocusCell(0, 0);
    SetRow(d, "Text", "changed");
    MessageBoxService().ScriptAnswers({IDCANCEL, IDNO});
    d.btnCancelClick();
    stayed = d.ModalResult() == mrNone && !d.CloseConfirmed;
    d.btnCancelClick();
  });
  EXPECT_FALSE(ok);
  EXPECT_TRUE(stayed);
  ASSERT_EQ(MessageBoxService().Log().size(), 2u);
  EXPECT_EQ(MessageBoxService().Log()[0].Text, QStringLiteral("是否应用所做的修改？"));
  EXPECT_EQ(MessageBoxService().Log()[0].Caption, QStringLiteral("提示"));
  EXPECT_EQ(MessageBoxService().Log()[0].Flags, unsigned(MB_YESNOCANCEL | MB_ICONINFORMATION));
  EXPECT_EQ(caller->Cells(0, 0)->Text(), QStringLiteral("first"));
}

TEST_F(DesignerRun, UnchangedCancelAsksNothingAndYesApplies) {
  EXPECT_FALSE(Open([&](TfrmDesign& d) { d.btnCancelClick(); }));
  EXPECT_TRUE(MessageBoxService().Log().empty());
  EXPECT_TRUE(Open([&](TfrmDesign& d) {
    d.QelGrid1->SetFocusCell(0, 0);
    SetRow(d, "Text", "kept");
    MessageBoxService().ScriptAnswers({IDYES});
    d.btnCancelClick();
  }));
  EXPECT_EQ(caller->Cells(0, 0)->Text(), QStringLiteral("kept"));
}

// The caller bound to the goods with a title row and a footer row: three records between them.
void BindGoods(TQelGrid& Grid, TwoTables& Tables) {
  Grid.SetCols(2);
  Grid.SetTitleRows(1);
  Grid.SetFooterRows(1);
  Grid.Columns(0)->SetFieldName(QStringLiteral("code"));
  Grid.Columns(1)->SetFieldName(QStringLiteral("qty"));
  Grid.SetDataSource(&Tables.goodsSource);
}

// A grid bound to a table goes to the designer with its title and footer rows only; the copy is
// bound to the same records again, and OK brings the design back under the records.
TEST_F(DesignerRun, BoundGridIsDesignedWithoutItsRecordsAndBoundAgainAfter) {
  TwoTables tables;
  BindGoods(*caller, tables);
  ASSERT_EQ(caller->Rows(), 1 + 3 + 1);
  caller->Cells(0, 0)->SetText(QStringLiteral("编号"));
  caller->Cells(4, 0)->SetText(QStringLiteral("合计"));
  caller->Cells(4, 1)->SetText(QStringLiteral("=SUM(B2:B4)"));
  caller->UpdateFormula(false);
  const bool ok = Open([&](TfrmDesign& d) {
    TQelGrid& copy = *d.QelGrid1;
    EXPECT_EQ(copy.DataSource(), &tables.goodsSource);
    ASSERT_EQ(copy.Rows(), 5);
    EXPECT_FALSE(copy.PeekCell(2, 0)) << "the records are not copied as cells";
    EXPECT_EQ(copy.GetCellText(2, 0), QStringLiteral("B2"));
    EXPECT_EQ(copy.Cells(4, 1)->GetDisplayText(), QStringLiteral("18"));
    copy.SetFocusCell(4, 0);
    copy.SelectCells(4, 0, 4, 1);
    SetRow(d, "BackColor", "clRed");
    d.btnOKClick();
  });
  EXPECT_TRUE(ok);
  ASSERT_EQ(caller->Rows(), 5);
  EXPECT_EQ(caller->DataSource(), &tables.goodsSource);
  const std::vector<QString> shown{caller->GetCellText(0, 0), caller->GetCellText(1, 0), caller->GetCellText(3, 1),
                                   caller->GetCellText(4, 0), caller->Cells(4, 1)->GetDisplayText()};
  EXPECT_EQ(shown, (std::vector<QString>{u"编号"_qs, u"A1"_qs, u"7"_qs, u"合计"_qs, u"18"_qs}));
  EXPECT_EQ(caller->Cells(4, 0)->BackColor(), clRed);
  EXPECT_EQ(caller->Cells(4, 1)->BackColor(), clRed);
  EXPECT_NE(caller->Cells(3, 0)->BackColor(), clRed);
}

// A colour set on a cell of a record's row would not come back with the design: OK asks first.
// No stays in the designer with the colour; Yes applies the rest, and the record's row shows
// the column's colour again.
TEST_F(DesignerRun, AFormatOnARecordsRowIsNotDroppedWithoutAWord) {
  TwoTables tables;
  BindGoods(*caller, tables);
  ASSERT_EQ(caller->Rows(), 1 + 3 + 1);
  const bool ok = Open([&](TfrmDesign& d) {
    d.QelGrid1->SetFocusCell(2, 0);
    SetRow(d, "BackColor", "clRed");
    d.QelGrid1->SetFocusCell(0, 0);
    SetRow(d, "Text", "编号");
    MessageBoxService().ScriptAnswers({IDNO});
    d.btnOKClick();
    ASSERT_EQ(MessageBoxService().Log().size(), 1u);
    EXPECT_EQ(MessageBoxService().Log()[0].Text, LoadResString(SRecordRowFormats));
    EXPECT_EQ(d.ModalResult(), mrNone) << "No leaves the designer open";
    EXPECT_EQ(d.QelGrid1->Cells(2, 0)->BackColor(), clRed);
    MessageBoxService().ScriptAnswers({IDYES});
    d.btnOKClick();
  });
  EXPECT_TRUE(ok);
  EXPECT_EQ(MessageBoxService().Log().size(), 2u);
  EXPECT_EQ(caller->GetCellText(0, 0), QStringLiteral("编号"));
  EXPECT_NE(caller->Cells(2, 0)->BackColor(), clRed);
  EXPECT_EQ(caller->GetCellText(2, 0), QStringLiteral("B2"));
}

// A bound grid's per-row formulas live in the designed body row, the row each record's row is
// laid from: the designer's copy shows them on every record, OK brings the edited row back onto
// every record, and a record added later gets them too.
TEST_F(DesignerRun, BoundGridKeepsItsPerRowFormulasThroughTheDesigner) {
  TwoTables tables;
  tables.connection.ExecuteDirect(QStringLiteral("CREATE TABLE lines (id INTEGER PRIMARY KEY, code TEXT, qty INTEGER, price REAL)"));
  tables.connection.ExecuteDirect(QStringLiteral("INSERT INTO lines VALUES (1, 'A', 2, 1.5), (2, 'B', 3, 2), (3, 'C', 4, 2.5)"));
  TSqlDataSet lines(nullptr);
  TDataSource linesSource(nullptr);
  tables.Bind(lines, linesSource, QStringLiteral("lines"));
  caller->SetCols(5);
  caller->SetTitleRows(2);
  caller->SetFooterRows(1);
  const char* fields[] = {"id", "code", "qty", "price"};
  for (int c = 0; c < 4; ++c) caller->Columns(c)->SetFieldName(QString::fromLatin1(fields[c]));
  caller->SetDataSource(&linesSource);
  ASSERT_EQ(caller->Rows(), 2 + 3 + 1);
  for (int r = 2; r <= 4; ++r) caller->Cells(r, 4)->SetText(QStringLiteral("=C%1*D%1").arg(r + 1));
  caller->Cells(5, 4)->SetText(QStringLiteral("=SUM(E3:E5)"));
  caller->UpdateFormula(false);
  const auto column = [](TQelGrid& Grid) {
    std::vector<QString> shown;
    for (int r = 2; r < Grid.Rows(); ++r) shown.push_back(Grid.Cells(r, 4)->GetDisplayText());
    return shown;
  };
  ASSERT_EQ(column(*caller), (std::vector<QString>{u"3"_qs, u"6"_qs, u"10"_qs, u"19"_qs}));

  const bool ok = Open([&](TfrmDesign& d) {
    TQelGrid& copy = *d.QelGrid1;
    EXPECT_EQ(column(copy), (std::vector<QString>{u"3"_qs, u"6"_qs, u"10"_qs, u"19"_qs}));
    copy.Cells(2, 4)->SetText(QStringLiteral("=C3*D3*2"));
    d.btnOKClick();
  });
  ASSERT_TRUE(ok);
  ASSERT_EQ(caller->Rows(), 6);
  EXPECT_EQ(caller->Cells(4, 4)->Text(), QStringLiteral("=C5*D5*2"));
  EXPECT_EQ(column(*caller), (std::vector<QString>{u"6"_qs, u"12"_qs, u"20"_qs, u"38"_qs}));

  lines.Append();
  lines.FieldByName(QStringLiteral("id"))->SetAsString(QStringLiteral("4"));
  lines.FieldByName(QStringLiteral("qty"))->SetAsString(QStringLiteral("1"));
  lines.FieldByName(QStringLiteral("price"))->SetAsString(QStringLiteral("5"));
  lines.Post();
  ASSERT_EQ(caller->Rows(), 7);
  EXPECT_EQ(caller->Cells(5, 4)->Text(), QStringLiteral("=C6*D6*2"));
  EXPECT_EQ(caller->Cells(5, 4)->GetDisplayText(), QStringLiteral("10"));
}

// File mode with a file that is not there designs a copy but never writes it back; Yes to the
// save question with Save As cancelled keeps the window open with its edits.
TEST_F(DesignerRun, FileModeSavesItselfAndAFailedSaveKeepsTheWindow) {
  const QString missing = folder.filePath("missing.qld");
  int results[2] = {};
  const bool ok = Open(
      [&](TfrmDesign& d) {
        EXPECT_FALSE(d.btnOK->Visible());
        EXPECT_EQ(d.QelGrid1->Cells(0, 0)->Text(), QStringLiteral("first"));
        d.QelGrid1->SetFocusCell(0, 0);
        SetRow(d, "Text", "file");
        d.FileName.clear();
        MessageBoxService().ScriptAnswers({IDYES, IDYES});
        CommonDialogService().ScriptAnswers({TDialogAnswer(), FileAnswer(folder.filePath("saved"))});
        d.btnCancelClick();
        results[0] = d.ModalResult();
        EXPECT_TRUE(d.Modified);
        d.btnCancelClick();
        results[1] = d.ModalResult();
        EXPECT_FALSE(d.Modified);
      },
      false, missing);
  EXPECT_TRUE(ok);
  EXPECT_EQ(results[0], mrNone);
  EXPECT_EQ(results[1], mrOk);
  EXPECT_TRUE(FileExists(folder.filePath("saved.qld")));
  EXPECT_FALSE(FileExists(missing));
  EXPECT_EQ(caller->Cells(0, 0)->Text(), QStringLiteral("first"));
}

// The window's close box, File New and Open ask about unsaved edits first; when the save that
// Yes asked for does not happen (Save As cancelled, or an overwrite refused), the window stays
// with its edits and the command does nothing more. No on the close box closes it unsaved.
TEST_F(DesignerRun, ASaveThatDoesNotHappenStopsWhatAskedForIt) {
  const QString existing = folder.filePath("existing.qld");
  caller->SaveToFile(existing, true);
  const qint64 size = QFileInfo(existing).size();
  int tableDialogs = 0;
  Dialogs = [&](TCustomForm*) { ++tableDialogs; };
  int closed = mrNone;
  const bool ok = Open(
      [&](TfrmDesign& d) {
        d.QelGrid1->SetFocusCell(0, 0);
        SetRow(d, "Text", "unsaved");
        d.FileName.clear();
        const std::pair<const char*, std::function<void()>> ways[] = {
            {"close box", [&] { d.Perform(WM_CLOSE, 0, 0); }},
            {"File New", [&] { d.menFileNewClick(); }},
            {"Open", [&] { d.btnOpenClick(); }}};
        for (const auto& [way, go] : ways) {
          for (const bool overwrite : {false, true}) {
            const size_t dialogs = CommonDialogService().Log().size();
            if (overwrite)
              MessageBoxService().ScriptAnswers({IDYES, IDNO});
            else
              MessageBoxService().ScriptAnswers({IDYES});
            CommonDialogService().ScriptAnswers({overwrite ? FileAnswer(existing) : TDialogAnswer()});
            go();
            EXPECT_EQ(CommonDialogService().Log().size(), dialogs + 1) << way << ": only the Save As dialog";
            EXPECT_EQ(d.ModalResult(), mrNone) << way;
            EXPECT_TRUE(d.Modified) << way;
            EXPECT_EQ(d.QelGrid1->Cells(0, 0)->Text(), QStringLiteral("unsaved")) << way;
          }
        }
        MessageBoxService().ScriptAnswers({IDNO});
        d.Perform(WM_CLOSE, 0, 0);
        closed = d.ModalResult();
      },
      false, folder.filePath("missing.qld"));
  EXPECT_FALSE(ok);
  EXPECT_EQ(closed, mrCancel);
  EXPECT_EQ(tableDialogs, 0);
  EXPECT_EQ(QFileInfo(existing).size(), size);
  EXPECT_EQ(caller->Cells(0, 0)->Text(), QStringLiteral("first"));
}

// Save As tests the file's own name: no dot or a trailing dot takes ".qld"; a dot in a folder
// name does not count. An existing file asks first, and No writes nothing.
TEST_F(DesignerRun, SaveAsNamesAndOverwriteQuestion) {
  QDir(folder.path()).mkdir("dir.x");
  const struct {
    QString Typed, Saved;
  } names[] = {{folder.filePath("plain"), folder.filePath("plain.qld")},
               {folder.filePath("dot."), folder.filePath("dot.qld")},
               {folder.filePath("dir.x/a"), folder.filePath("dir.x/a.qld")},
               {folder.filePath("own.grid"), folder.filePath("own.grid")}};
  Open([&](TfrmDesign& d) {
    for (const auto& n : names) {
      CommonDialogService().ScriptAnswers({FileAnswer(n.Typed)});
      EXPECT_TRUE(d.menSaveASClick()) << n.Typed.toStdString();
      EXPECT_TRUE(FileExists(n.Saved)) << n.Saved.toStdString();
      EXPECT_EQ(d.FileName, n.Saved);
    }
    QFile::resize(names[0].Saved, 0);
    CommonDialogService().ScriptAnswers({FileAnswer(names[0].Typed)});
    MessageBoxService().ScriptAnswers({IDNO});
    EXPECT_FALSE(d.menSaveASClick());
    EXPECT_EQ(QFileInfo(names[0].Saved).size(), 0);
    EXPECT_EQ(MessageBoxService().Log().back().Flags, unsigned(MB_YESNO | MB_ICONWARNING));
    EXPECT_TRUE(MessageBoxService().Log().back().Text.contains(names[0].Saved));
  });
}

TEST_F(DesignerRun, FileNewAndOpenAskFirstAndRefuseBadCounts) {
  const QString document = folder.filePath("doc.qld");
  caller->SaveToFile(document, true);
  Open([&](TfrmDesign& d) {
    d.QelGrid1->SetFocusCell(0, 0);
    SetRow(d, "Text", "unsaved");
    // Cancel stops File New before its dialog.
    MessageBoxService().ScriptAnswers({IDCANCEL});
    d.menFileNewClick();
    EXPECT_EQ(d.QelGrid1->Rows(), 6);
    // Counts that are not numbers change nothing.
    MessageBoxService().ScriptAnswers({IDNO, IDOK});
    Dialogs = [](TCustomForm* f) {
      auto* rc = dynamic_cast<TfrmTableRC*>(f);
      rc->edtRows->SetText("x");
      rc->SetModalResult(mrOk);
    };
    d.menFileNewClick();
    EXPECT_EQ(d.QelGrid1->Rows(), 6);
    EXPECT_EQ(d.QelGrid1->Cells(0, 0)->Text(), QStringLiteral("unsaved"));
    // Open asks too: Cancel keeps everything.
    MessageBoxService().ScriptAnswers({IDCANCEL});
    d.btnOpenClick();
    EXPECT_EQ(d.QelGrid1->Cells(0, 0)->Text(), QStringLiteral("unsaved"));
    MessageBoxService().ScriptAnswers({IDNO});
    CommonDialogService().ScriptAnswers({FileAnswer(document)});
    d.btnOpenClick();
    EXPECT_EQ(d.QelGrid1->Cells(0, 0)->Text(), QStringLiteral("first"));
    EXPECT_TRUE(d.Modified);  // internal design: what was opened is a change to apply
    Dialogs = [](TCustomForm* f) { f->SetModalResult(mrOk); };
    MessageBoxService().ScriptAnswers({IDNO});
    d.menFileNewClick();
    EXPECT_EQ(d.QelGrid1->Rows(), 8);
    EXPECT_EQ(d.QelGrid1->Cols(), 5);
    EXPECT_TRUE(d.FileName.isEmpty());
    EXPECT_EQ(d.QelGrid1->UpdateCount(), 0);
    d.btnOKClick();
  });
}

TEST_F(DesignerRun, RowsColumnsMergeAndPageLines) {
  Open([&](TfrmDesign& d) {
    TQelGrid& g = *d.QelGrid1;
    d.btnAppendRowClick();
    EXPECT_EQ(g.Rows(), 7);
    EXPECT_EQ(d.GridPage()->GetPropValueByName("Rows"), Variant(7));
    g.SetFocusCell(2, 1);
    driver.pump();  // the grid posts its enter event
    d.btnInsertColClick();
    EXPECT_EQ(g.Cols(), 6);
    // A block of three columns goes whole.
    g.SelectCells(0, 1, 2, 3);
    d.btnDelColClick();
    EXPECT_EQ(g.Cols(), 3);
    g.SelectCells(1, 0, 2, 0);
    d.btnDelRowClick();
    EXPECT_EQ(g.Rows(), 5);
    // Merge a 3 x 1 block, then unmerge: only Rows goes back to 1.
    g.SetFocusCell(0, 0);
    driver.pump();  // the grid posts its enter event
    g.SelectCells(0, 0, 2, 0);
    d.btnMergeClick();
    EXPECT_EQ(g.Cells(0, 0)->Rows(), 3);
    g.SetFocusCell(0, 0);
    driver.pump();  // the grid posts its enter event
    d.menUnMergeClick();
    EXPECT_EQ(g.Cells(0, 0)->Rows(), 1);
    EXPECT_EQ(g.Cells(0, 0)->Cols(), 1);
    // Page lines from the menu and from the button agree.
    d.menPageLineClick();
    EXPECT_TRUE(g.ShowPagesLine());
    EXPECT_TRUE(d.btnPageLine->Down());
    EXPECT_EQ(d.GridPage()->GetPropValueByName("ShowPagesLine"), Variant(true));
    driver.click(d.btnPageLine, 5, 5);
    driver.pump();
    EXPECT_FALSE(g.ShowPagesLine());
    EXPECT_FALSE(d.menPageLine->Checked());
    EXPECT_FALSE(d.btnPageLine->Down());
  });
}

// Deleting every row or every column leaves no current cell, and is a change all the same: the
// close box asks before the deletion is lost.
TEST_F(DesignerRun, DeletingEveryLineIsAChangeTheCloseBoxAsksAbout) {
  for (const bool rows : {true, false}) {
    SCOPED_TRACE(rows ? "rows" : "columns");
    MessageBoxService().Reset();
    Open([&](TfrmDesign& d) {
      TQelGrid& g = *d.QelGrid1;
      g.SetFocusCell(0, 0);
      driver.pump();  // the grid posts its enter event
      if (rows) {
        g.SelectCells(0, 0, g.Rows() - 1, 0);
        d.btnDelRowClick();
      } else {
        g.SelectCells(0, 0, 0, g.Cols() - 1);
        d.btnDelColClick();
      }
      EXPECT_EQ(rows ? g.Rows() : g.Cols(), 0);
      EXPECT_TRUE(d.Modified);
      MessageBoxService().ScriptAnswers({IDCANCEL, IDNO});
      d.Perform(WM_CLOSE, 0, 0);
      EXPECT_EQ(MessageBoxService().Log().size(), 1u) << "the close box asked nothing";
      EXPECT_EQ(d.ModalResult(), mrNone);
      d.btnCancelClick();
    });
    EXPECT_EQ(caller->Rows(), 6);
    EXPECT_EQ(caller->Cols(), 5);
  }
}

// Without a block the row and column commands act on the current cell's line: a marked cell
// moves on when a line is inserted before it and goes with its deleted line. The commands for
// several lines take the count typed into their dialog.
TEST_F(DesignerRun, RowAndColumnCommandsOnTheCurrentLine) {
  Dialogs = [](TCustomForm* f) {
    auto* count = dynamic_cast<TdlgInsertCount*>(f);
    ASSERT_NE(count, nullptr);
    count->edtCount->SetText("3");
    count->SetModalResult(mrOk);
  };
  const struct {
    const char* Name;
    void (TfrmDesign::*Command)();
    int Rows, Cols;  // added (negative: removed)
    int MarkRow, MarkCol;  // where the marked cell at (2, 1) ends up, -1 when gone
  } commands[] = {
      {"insert row", &TfrmDesign::btnInsertRowClick, 1, 0, 3, 1},
      {"insert rows", &TfrmDesign::menInsertRowsClick, 3, 0, 5, 1},
      {"insert column", &TfrmDesign::btnInsertColClick, 0, 1, 2, 2},
      {"insert columns", &TfrmDesign::menInsertColsClick, 0, 3, 2, 4},
      {"append column", &TfrmDesign::btnAppendColClick, 0, 1, 2, 1},
      {"add rows", &TfrmDesign::menAddRowsClick, 3, 0, 2, 1},
      {"add columns", &TfrmDesign::menAddColsClick, 0, 3, 2, 1},
      {"delete row", &TfrmDesign::btnDelRowClick, -1, 0, -1, -1},
      {"delete column", &TfrmDesign::btnDelColClick, 0, -1, -1, -1},
  };
  Open([&](TfrmDesign& d) {
    TQelGrid& g = *d.QelGrid1;
    for (const auto& c : commands) {
      g.Cells(2, 1)->SetText("mark");
      g.SetFocusCell(2, 1);
      driver.pump();  // the grid posts its enter event
      const int rows = g.Rows(), cols = g.Cols();
      d.Modified = false;
      (d.*c.Command)();
      EXPECT_EQ(g.Rows() - rows, c.Rows) << c.Name;
      EXPECT_EQ(g.Cols() - cols, c.Cols) << c.Name;
      EXPECT_TRUE(d.Modified) << c.Name;
      if (c.MarkRow >= 0) {
        EXPECT_EQ(g.Cells(c.MarkRow, c.MarkCol)->Text(), QStringLiteral("mark")) << c.Name;
      } else {
        EXPECT_NE(g.Cells(2, 1)->Text(), QStringLiteral("mark")) << c.Name;
      }
      if (c.MarkRow >= 0) g.Cells(c.MarkRow, c.MarkCol)->SetText(QString());
    }
  });
}

TEST_F(DesignerRun, PreviewShowsTheDesignedGridAndRedrawsThePageLines) {
  QString previewed;
  Dialogs = [&](TCustomForm* f) {
    if (auto* preview = dynamic_cast<TfrmQelPreview*>(f)) {
      previewed = preview->Report() ? preview->Report()->QelGrid()->Cells(0, 0)->Text() : QString();
      preview->Close();
    }
  };
  Open([&](TfrmDesign& d) {
    d.QelGrid1->Cells(0, 0)->SetText("designed");
    d.menPageLineClick();
    d.menPreview->Click();
    EXPECT_EQ(previewed, "designed");
    EXPECT_TRUE(d.QelGrid1->ShowPagesLine());
  });
}

TEST_F(DesignerRun, FitToPrinterNeedsAnInvoiceAndNeverGoesBelowOnePixel) {
  Open([&](TfrmDesign& d) {
    TQelGrid& g = *d.QelGrid1;
    g.SetGridType(gtExcel);
    d.menGetSizeFromPrinterClick();
    EXPECT_EQ(MessageBoxService().Log().back().Text, QStringLiteral("The GridType property must be gtInvoice."));
    g.SetGridType(gtInvoice);
    // Wider than any page even at 1 pixel a column: refused, sizes kept.
    g.SetCols(2000);
    const int width = g.GetColWidth(0);
    d.menGetSizeFromPrinterClick();
    EXPECT_EQ(MessageBoxService().Log().back().Text, QStringLiteral("可打印区域太小"));
    EXPECT_EQ(g.GetColWidth(0), width);
    EXPECT_EQ(g.GetColWidth(1999), width);
    // Ten wide columns: narrowed from the last until the page takes them, none below 1.
    g.SetCols(10);
    for (int c = 0; c < 10; ++c) g.SetColWidth(c, 200);
    d.menGetSizeFromPrinterClick();
    const int page = d.DesignPrint->GetPageScreenWidth();
    EXPECT_LE(g.GetInnerWidth() + g.LeftMargin() + g.RightMargin(), page);
    EXPECT_EQ(g.GetColWidth(0), 200);
    for (int c = 0; c < 10; ++c) EXPECT_GE(g.GetColWidth(c), 1);
  });
}

// Too tall as well as too wide: after the columns the rows are narrowed from the last up, none
// below 1 pixel, until the page takes them.
TEST_F(DesignerRun, FitToPrinterFitsTheHeightAfterTheWidth) {
  Open([&](TfrmDesign& d) {
    TQelGrid& g = *d.QelGrid1;
    g.SetGridType(gtInvoice);
    g.SetCols(10);
    g.SetRows(40);
    for (int c = 0; c < 10; ++c) g.SetColWidth(c, 200);
    for (int r = 0; r < 40; ++r) g.SetRowHeight(r, 100);
    d.menGetSizeFromPrinterClick();
    EXPECT_LE(g.GetInnerWidth() + g.LeftMargin() + g.RightMargin(), d.DesignPrint->GetPageScreenWidth());
    EXPECT_LE(g.GetInnerHeight() + g.TopMargin() + g.BottomMargin(), d.DesignPrint->GetPageScreenHeight());
    EXPECT_EQ(g.GetRowHeight(0), 100);
    for (int r = 0; r < 40; ++r) EXPECT_GE(g.GetRowHeight(r), 1) << r;
  });
}

TEST_F(DesignerRun, PageSetupGoesToTheDesignersReportAndBackOnOk) {
  TDialogAnswer a3;
  a3.Ok = true;
  a3.Printer = CurrentPrinterChoice();
  a3.Printer.PaperSize = DMPAPER_A3;
  a3.Printer.PaperWidth = 2970;
  a3.Printer.PaperLength = 4200;
  a3.Printer.Orientation = DMORIENT_LANDSCAPE;
  a3.Printer.Margins = TRect(2000, 1549, 2050, 2000);  // hundredths: 20.5 mm rounds to 21
  const bool ok = Open([&](TfrmDesign& d) {
    TQelPrint& p = *d.DesignPrint;
    const int paper = p.PageSize();
    d.menPageLineClick();
    // Cancelled: nothing changes.
    CommonDialogService().ScriptAnswers({TDialogAnswer()});
    d.menPrintSetting->Click();
    const TDialogRequest& request = CommonDialogService().Log().back().Request;
    EXPECT_EQ(request.Kind, cdkPageSetup);
    EXPECT_EQ(request.Flags, PSD_MARGINS | PSD_INHUNDREDTHSOFMILLIMETERS);
    EXPECT_EQ(request.Printer.Margins, TRect(p.PageMargins().Left * 100, p.PageMargins().Top * 100,
                                             p.PageMargins().Right * 100, p.PageMargins().Bottom * 100));
    EXPECT_EQ(p.PageSize(), paper);
    EXPECT_FALSE(d.Modified);
    // A3 landscape with its margins reaches the designer's print component and the printer.
    p.ScaleX = p.ScaleY = 2.0;
    CommonDialogService().ScriptAnswers({a3});
    d.menPrintSetting->Click();
    EXPECT_EQ(p.PageSize(), DMPAPER_A3);
    EXPECT_EQ(p.Orientation(), poPrintLandscape);
    EXPECT_EQ(p.PageMargins().Left, 20);
    EXPECT_EQ(p.PageMargins().Top, 15);
    EXPECT_EQ(p.PageMargins().Right, 21);
    EXPECT_EQ(Printer()->DeviceMode()->dmPaperSize, DMPAPER_A3);
    EXPECT_EQ(p.ScaleX, 1.0);
    EXPECT_EQ(p.ScaleY, 1.0);
    EXPECT_TRUE(d.Modified);
    EXPECT_TRUE(d.QelGrid1->ShowPagesLine());
    // The Report page shows the new page.
    EXPECT_EQ(RowText(d.ReportPage(), "Orientation"), QStringLiteral("poLandscape"));
    EXPECT_EQ(RowText(d.ReportPage(), "PageWidth"), QString::number(p.PageWidth()));
    EXPECT_EQ(RowText(d.ReportPage(), "PageHeight"), QString::number(p.PageHeight()));
    // No printer: said so, no dialog.
    Printer()->SetPrinterList({});
    const size_t dialogs = CommonDialogService().Log().size();
    d.menPrintSetting->Click();
    EXPECT_EQ(CommonDialogService().Log().size(), dialogs);
    EXPECT_EQ(MessageBoxService().Log().back().Text, QStringLiteral("目前没有安装打印机"));
    Printer()->SetPrinterList({PdfPrinterInfo(QStringLiteral("QelLib PDF"))});
    d.btnOKClick();
  });
  EXPECT_TRUE(ok);
  EXPECT_EQ(print->PageSize(), DMPAPER_A3);
  EXPECT_EQ(print->Orientation(), poPrintLandscape);
  EXPECT_EQ(print->PageMargins().Right, 21);
}

// Export names (".xlsx" in any case kept, anything else gets it), the overwrite question, and
// the workbook as another program reads it.
TEST_F(DesignerRun, ExportNamesAndTheWorkbookReadBack) {
  SKIP_WITHOUT_WORKBOOK_FACTS();
  caller->Cells(1, 0)->SetText("apples");
  caller->Cells(1, 1)->SetText("12.5");
  caller->Cells(2, 1)->SetText("=B2*2");
  const struct {
    QString Typed, Written;
  } names[] = {{folder.filePath("book"), folder.filePath("book.xlsx")},
               {folder.filePath("Upper.XLSX"), folder.filePath("Upper.XLSX")},
               {folder.filePath("old.xls"), folder.filePath("old.xls.xlsx")}};
  Open([&](TfrmDesign& d) {
    for (const auto& n : names) {
      CommonDialogService().ScriptAnswers({FileAnswer(n.Typed)});
      d.btnExportClick();
      EXPECT_TRUE(FileExists(n.Written)) << n.Written.toStdString();
      EXPECT_FALSE(d.ProgressBar->Visible());
    }
    // The file exists: No leaves it alone and says nothing more.
    QFile::resize(names[0].Written, 0);
    CommonDialogService().ScriptAnswers({FileAnswer(names[0].Typed)});
    MessageBoxService().ScriptAnswers({IDNO});
    d.btnExportClick();
    EXPECT_EQ(QFileInfo(names[0].Written).size(), 0);
    EXPECT_EQ(MessageBoxService().Log().size(), 1u);
  });
  const QJsonObject facts = WorkbookFacts(names[1].Written);
  const QJsonObject sheet = SheetFacts(facts, facts[u"sheets"].toArray()[0].toString());
  EXPECT_EQ(CellFacts(sheet, "A1")[u"value"].toString(), QStringLiteral("first"));
  EXPECT_EQ(CellFacts(sheet, "A2")[u"value"].toString(), QStringLiteral("apples"));
  EXPECT_EQ(CellFacts(sheet, "B2")[u"value"].toDouble(), 12.5);
  EXPECT_EQ(CellFacts(sheet, "B3")[u"cached"].toDouble(), 25.0) << Json(sheet);
}

// Import: a file that is no workbook is refused with a word and leaves the grid as it was; a
// workbook fills it, without a word.
TEST_F(DesignerRun, AnImportSaysWhenTheFileIsNoWorkbook) {
  const QString broken = folder.filePath("broken.xlsx");
  QFile file(broken);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write("no workbook");
  file.close();
  Open([&](TfrmDesign& d) {
    TQelGrid& g = *d.QelGrid1;
    g.Cells(1, 3)->SetText("kept");
    CommonDialogService().ScriptAnswers({FileAnswer(broken)});
    d.btnImportClick();
    ASSERT_EQ(MessageBoxService().Log().size(), 1u);
    EXPECT_EQ(MessageBoxService().Log().back().Text, "Cannot import " + broken);
    EXPECT_EQ(g.Cells(1, 3)->Text(), QStringLiteral("kept"));
    EXPECT_FALSE(d.ProgressBar->Visible());
    CommonDialogService().ScriptAnswers({FileAnswer(QStringLiteral(QEL_TEST_DATA "/xlsx/prices-libreoffice.xlsx"))});
    d.btnImportClick();
    EXPECT_EQ(MessageBoxService().Log().size(), 1u);
    EXPECT_EQ(g.Cells(1, 3)->ValueType(), vtPercent);
  });
}

TEST_F(DesignerRun, AnObjectIsInsertedFromAFileAndDeletedWhenFocused) {
  const QString file = folder.filePath("note.txt");
  QFile note(file);
  ASSERT_TRUE(note.open(QIODevice::WriteOnly));
  note.write("a note");
  note.close();
  Open([&](TfrmDesign& d) {
    TQelGrid& g = *d.QelGrid1;
    // No current cell: refused with its message.
    g.SetRow(-1);
    d.menInsertOleClick();
    EXPECT_EQ(MessageBoxService().Log().back().Text, QStringLiteral("必须选择一个或多个单元格"));
    EXPECT_EQ(g.GetOleObjectCount(), 0);
    // The insert dialog cancelled: no object.
    g.SetFocusCell(1, 1);
    driver.pump();  // the grid posts its enter event
    d.menInsertOle->Click();
    EXPECT_EQ(g.GetOleObjectCount(), 0);
    // A file chosen in it: embedded at the current cell, the design modified.
    CommonDialogService().ScriptAnswers({FileAnswer(file)});
    Dialogs = [](TCustomForm* Shown) {
      auto* dialog = dynamic_cast<TfrmInsertObject*>(Shown);
      ASSERT_NE(dialog, nullptr);
      dialog->btnBrowse()->Click();
      dialog->btnOK()->Click();
    };
    d.menInsertOle->Click();
    Dialogs = nullptr;
    ASSERT_EQ(g.GetOleObjectCount(), 1);
    EXPECT_EQ(g.GetOleObject(0)->Anchor.Row, 1);
    EXPECT_EQ(g.GetOleObject(0)->Anchor.Col, 1);
    EXPECT_TRUE(d.Modified);
    // Delete takes only the object that has the focus.
    d.menDeleteOle->Click();
    EXPECT_EQ(g.GetOleObjectCount(), 1);
    driver.focus(g.GetOleObject(0));
    d.menDeleteOle->Click();
    EXPECT_EQ(g.GetOleObjectCount(), 0);
  });
}

// ---------------------------------------------------------------------------------------------
// The Cell page

TEST_F(DesignerRun, PushShowsTheCellWithoutMakingOne) {
  caller->Cells(2, 2)->SetRows(2);
  caller->Cells(2, 2)->SetText("master");
  caller->Cells(2, 2)->SetPasswordChar('*');
  Open([&](TfrmDesign& d) {
    TQelGrid& g = *d.QelGrid1;
    g.SetFocusCell(4, 4);
    driver.pump();  // the grid posts its enter event
    EXPECT_FALSE(g.PeekCell(4, 4));
    EXPECT_EQ(RowText(d, "PasswordChar"), QStringLiteral("#0"));
    EXPECT_EQ(RowText(d, "Text"), QString());
    // The Column page shows the current column's defaults.
    EXPECT_EQ(d.ColumnPage()->GetPropValueByName("Width"), Variant(g.Columns(4)->Width()));
    EXPECT_EQ(d.ColumnPage()->GetPropValueByName("PasswordChar"), Variant(QStringLiteral("#0")));
    g.SetFocusCell(3, 2);
    driver.pump();  // the grid posts its enter event  // covered by the merge
    EXPECT_EQ(RowText(d, "Text"), QStringLiteral("master"));
    EXPECT_EQ(RowText(d, "Rows"), QStringLiteral("2"));
    EXPECT_EQ(RowText(d, "PasswordChar"), QStringLiteral("*"));
    EXPECT_EQ(d.edtColWidth->Text(), QString::number(g.GetColWidth(2)));
    g.SetUnitType(utMillimeter);
    g.SetPhyColWidth(1, 12.7);
    g.SetFocusCell(0, 1);
    driver.pump();  // the grid posts its enter event
    EXPECT_EQ(d.edtColWidth->Text(), QStringLiteral("12.70"));
  });
}

// Every Cell page row with a handler, set on a 2 x 2 block, shows again on another cell of the
// block: the handler reached every cell (the selected-cell-only rows on the selected cell).
TEST_F(DesignerRun, EveryCellKeyReachesItsAttributeOnTheBlock) {
  const struct {
    const char* Row;
    const char* Typed;
    const char* Shown;  // nullptr: as typed
    bool BlockWide;
  } rows[] = {
      {"Text", "abc", nullptr, true},               {"AutoHeight", "True", nullptr, true},        {"BackColor", "clBlue", nullptr, true},
      {"BiasColor", "clRed", nullptr, true},        {"BiasDirection", "bdUp", nullptr, true},
      {"BiasStyle", "psDot", nullptr, true},        {"BiasWidth", "2", nullptr, true},
      {"BrushStyle", "bsCross", nullptr, true},     {"Checked", "True", nullptr, true},
      {"ComboItemHeight", "20", nullptr, true},     {"Ctl3D", "True", nullptr, true},
      {"Cursor", "crCross", nullptr, true},         {"Digits", "4", nullptr, true},
      {"DirectInput", "False", nullptr, true},      {"DropDownCount", "9", nullptr, true},
      {"FixCell", "True", nullptr, true},           {"FontAngle", "90", nullptr, true},
      {"GraphicHorAlign", "taRightJustify", nullptr, true}, {"GraphicVerAlign", "vtaTop", nullptr, true},
      {"Hint", "tip", nullptr, true},               {"HorAlignment", "taCenter", nullptr, true},
      {"ImageIndex", "3", nullptr, true},           {"Increment", "2.5", "2.50", true},
      {"LeftText", "L", nullptr, true},
      {"MaxLength", "5", nullptr, true},            {"PasswordChar", "*", nullptr, true},
      {"Printable", "False", nullptr, true},        {"PrintCurrencyLine", "False", nullptr, true},
      {"ReadOnly", "True", nullptr, true},          {"RightText", "R", nullptr, true},
      {"ShowCurrencyLine", "False", nullptr, true}, {"ShrinkToFit", "True", nullptr, true},
      {"Stretch", "True", nullptr, true},           {"StretchFine", "True", nullptr, true},
      {"TabNextCol", "2", nullptr, true},           {"TabNextRow", "3", nullptr, true},
      {"Tag", "t", nullptr, true},
      {"ThousandSept", "False", nullptr, true},     {"TileGraphic", "True", nullptr, true},
      {"Transparent", "True", nullptr, true},       {"TransparentColor", "clLime", nullptr, true},
      {"TrimZero", "True", nullptr, true},          {"ValueChecked", "yes", nullptr, true},
      {"ValueUnChecked", "no", nullptr, true},      {"VerAlignment", "vtaBottom", nullptr, true},
      {"VerticalText", "True", nullptr, true},      {"VerticalTextSpace", "5", nullptr, true},
      {"WordWrap", "True", nullptr, true},          {"Name", "total", nullptr, false},
      {"FieldName", "price", nullptr, false},       {"ValueType", "vtInteger", nullptr, true},
      {"CharCase", "ecUpperCase", nullptr, true},   {"CellType", "ctCheckBox", nullptr, true},
  };
  Open([&](TfrmDesign& d) {
    TQelGrid& g = *d.QelGrid1;
    for (const auto& row : rows) {
      g.SetFocusCell(1, 1);
      driver.pump();  // the grid posts its enter event
      g.SelectCells(1, 1, 2, 2);
      SetRow(d, row.Row, row.Typed);
      g.SetFocusCell(row.BlockWide ? 2 : 1, row.BlockWide ? 2 : 1);
      driver.pump();  // the grid posts its enter event
      EXPECT_EQ(RowText(d, row.Row), QString::fromUtf8(row.Shown ? row.Shown : row.Typed)) << row.Row;
    }
    // The frame and line rows of every side (sub-rows of the compound rows).
    for (TCellSide side : {csLeft, csTop, csRight, csBottom}) {
      const QString name = QStringList{"left", "top", "right", "bottom"}[side];
      g.SetFocusCell(1, 1);
      driver.pump();
      g.SelectCells(1, 1, 2, 2);
      EXPECT_TRUE(d.DispatchCellKey(name + "frame", Variant(true)));
      EXPECT_TRUE(d.DispatchCellKey(name + "framewidth", Variant(7)));
      EXPECT_TRUE(d.DispatchCellKey(name + "framecolor", Variant(int(clRed))));
      EXPECT_TRUE(d.DispatchCellKey(name + "framestyle", Variant(int(psDash))));
      EXPECT_TRUE(d.DispatchCellKey(name + "line", Variant(false)));
      EXPECT_TRUE(g.Cells(2, 2)->Frame(side)) << side;
      EXPECT_EQ(g.Cells(2, 2)->FrameWidth(side), 3) << side;  // clamped
      EXPECT_EQ(g.Cells(2, 2)->FrameColor(side), clRed) << side;
      EXPECT_EQ(g.Cells(2, 2)->FrameStyle(side), psDash) << side;
    }
  });
}

TEST_F(DesignerRun, DispatchRulesBlockRepaintAndRefusals) {
  Open([&](TfrmDesign& d) {
    TQelGrid& g = *d.QelGrid1;
    g.SetFocusCell(1, 1);
    driver.pump();  // the grid posts its enter event
    g.SelectCells(1, 1, 3, 4);
    // Names in other case or with blanks still reach their handler; others do nothing.
    d.CellPage()->AddProperty("  BACKCOLOR ", Variant(0), {dtColor});
    d.CellPage()->SetItemIndex(d.CellPage()->GetCount() - 1);
    d.CellPage()->SetItemValue("clYellow");
    EXPECT_FALSE(d.DispatchCellKey("nosuchrow", Variant(1)));
    int cells = 0;
    for (int r = 1; r <= 3; ++r)
      for (int c = 1; c <= 4; ++c) cells += g.Cells(r, c)->BackColor() == clYellow;
    EXPECT_EQ(cells, 12);
    // "rows" with a block merges from the selected cell only.
    SetRow(d, "Rows", "2");
    EXPECT_EQ(g.Cells(1, 1)->Rows(), 2);
    EXPECT_EQ(g.Cells(1, 3)->Rows(), 1);
    // An empty password entry reads back as "#0" and clears the character.
    SetRow(d, "PasswordChar", "*");
    SetRow(d, "PasswordChar", "");
    EXPECT_EQ(RowText(d, "PasswordChar"), QStringLiteral("#0"));
    EXPECT_EQ(g.Cells(2, 2)->PasswordChar(), 0);
    // The alignment row moves the toolbar's buttons.
    SetRow(d, "HorAlignment", "taRightJustify");
    EXPECT_TRUE(d.btnRightJustify->Down());
    EXPECT_FALSE(d.btnLeftJustify->Down());
    // Without a current cell: the message, nothing changes.
    g.SetRow(-1);
    const auto before = MessageBoxService().Log().size();
    d.OnModify(0);
    ASSERT_EQ(MessageBoxService().Log().size(), before + 1);
    EXPECT_EQ(MessageBoxService().Log().back().Text, QStringLiteral("必须选择一个或多个单元格"));
  });
}

// ---------------------------------------------------------------------------------------------
// Editors, borders and the formatting panel

TEST_F(DesignerRun, BarCodeEditorFillsFromTheCellAndMakesBarCodeCells) {
  caller->Cells(1, 1)->SetBarCode_Angle(45);
  caller->Cells(1, 1)->SetBarCode_Ratio(2.5);
  Open([&](TfrmDesign& d) {
    TQelGrid& g = *d.QelGrid1;
    g.SetFocusCell(1, 1);
    driver.pump();  // the grid posts its enter event
    g.SelectCells(1, 1, 1, 2);
    bool angle0 = false;
    int ratio = 0;
    Dialogs = [&](TCustomForm* f) {
      auto* b = dynamic_cast<TBarCodeEditorDlg*>(f);
      angle0 = b->rdbAngle0->Checked();
      ratio = b->udRatio->Position();
      b->edtCode->SetText("12345670");
      b->SetModalResult(mrOk);
    };
    d.SelBarCode();
    EXPECT_TRUE(angle0);
    EXPECT_EQ(ratio, 2);
    for (int c : {1, 2}) {
      EXPECT_EQ(g.Cells(1, c)->ValueType(), vtBarCode) << c;
      EXPECT_EQ(g.Cells(1, c)->BarCode_Angle(), 0.0);
      EXPECT_EQ(g.Cells(1, c)->BarCode_Ratio(), 2.0);
      EXPECT_EQ(g.Cells(1, c)->Text(), QStringLiteral("12345670"));
    }
  });
}

TEST_F(DesignerRun, FontDialogCancelRefocusesTheGridAndNoCellRefuses) {
  Open([&](TfrmDesign& d) {
    TQelGrid& g = *d.QelGrid1;
    g.SetFocusCell(0, 0);
    driver.pump();  // the grid posts its enter event
    driver.focus(d.edtColWidth);
    CommonDialogService().ScriptAnswers({TDialogAnswer()});
    d.SelFont();
    EXPECT_TRUE(g.Focused());
    EXPECT_FALSE(g.PeekCell(0, 1));
    g.SetRow(-1);
    d.SelItems();
    EXPECT_EQ(MessageBoxService().Log().back().Text, QStringLiteral("必须选择一个或多个单元格"));
  });
}

TEST_F(DesignerRun, BordersOutsideAllAndNone) {
  Open([&](TfrmDesign& d) {
    TQelGrid& g = *d.QelGrid1;
    g.SetFocusCell(1, 1);
    driver.pump();  // the grid posts its enter event
    g.SelectCells(1, 1, 3, 3);
    d.btnFrameClick();
    EXPECT_TRUE(g.Cells(1, 1)->LeftFrame());
    EXPECT_TRUE(g.Cells(1, 1)->TopFrame());
    EXPECT_TRUE(g.Cells(3, 3)->RightFrame());
    EXPECT_FALSE(g.Cells(2, 2)->LeftFrame());  // the centre keeps its frames
    EXPECT_FALSE(g.Cells(2, 2)->TopFrame());
    // All borders frame the outer neighbours' facing sides; none takes them away again.
    g.SelectCells(1, 1, 2, 2);
    d.btnAllFrameClick();
    EXPECT_TRUE(g.Cells(2, 2)->LeftFrame());
    EXPECT_TRUE(g.Cells(1, 3)->LeftFrame());
    g.Cells(2, 2)->SetLine(csBottom, false);
    d.btnNoFrameClick();
    EXPECT_FALSE(g.Cells(1, 3)->LeftFrame());
    EXPECT_FALSE(g.Cells(2, 2)->LeftFrame());
    EXPECT_FALSE(g.Cells(2, 2)->BottomLine());  // lines keep their state
  });
}

TEST_F(DesignerRun, SizeBoxesAlignmentAndColours) {
  Open([&](TfrmDesign& d) {
    TQelGrid& g = *d.QelGrid1;
    g.SetFocusCell(1, 1);
    driver.pump();  // the grid posts its enter event
    g.SelectCells(1, 1, 2, 3);
    // Typing applies on every change: 1, 12, 120.
    driver.focus(d.edtColWidth);
    d.edtColWidth->SelectAll();
    driver.type("1");
    EXPECT_EQ(g.GetColWidth(1), 1);
    driver.type("2");
    EXPECT_EQ(g.GetColWidth(2), 12);
    driver.type("0");
    for (int c : {1, 2, 3}) EXPECT_EQ(g.GetColWidth(c), 120) << c;
    // Letters do not get in.
    driver.type("a");
    EXPECT_EQ(d.edtColWidth->Text(), QStringLiteral("120"));
    driver.click(d.btnCenter, 5, 5);
    EXPECT_EQ(g.Cells(2, 3)->Alignment(), taCenter);
    EXPECT_TRUE(d.btnCenter->Down());
    d.BackColorButton->SetSelected(clAqua);
    EXPECT_EQ(g.Cells(2, 2)->BackColor(), clAqua);
    d.FontColorButton->SetSelected(clNavy);
    EXPECT_EQ(g.Cells(1, 3)->Font()->Color(), clNavy);
    // In millimetres: 25.4 is taken; a fourth decimal is refused.
    g.SetUnitType(utMillimeter);
    d.edtColWidth->SetText("25.4");
    EXPECT_NEAR(g.GetPhyColWidth(2), 25.4, 0.05);
    d.edtColWidth->SetText("25.125");
    driver.focus(d.edtColWidth);
    d.edtColWidth->SetSelStart(6);
    driver.type("1");
    EXPECT_EQ(d.edtColWidth->Text(), QStringLiteral("25.125"));
    // Without a current cell SetModifiedTrue leaves Modified alone.
    d.Modified = false;
    g.SetRow(-1);
    d.SetModifiedTrue();
    EXPECT_FALSE(d.Modified);
  });
}

// A colour button opened while the cell's rich-text editor is open takes the editor's selection:
// the fill colour then leaves the cells alone, the font colour reaches the selection and the
// cells as well.
TEST_F(DesignerRun, ColourButtonsWithTheRichTextEditorOpen) {
  caller->Cells(1, 1)->SetCellType(ctRichEdit);
  caller->Cells(1, 1)->SetText("rich");
  Open([&](TfrmDesign& d) {
    TQelGrid& g = *d.QelGrid1;
    driver.focus(&g);
    g.SetFocusCell(1, 1);
    driver.pump();  // the grid posts its enter event
    driver.key(VK_F2);
    driver.pump();
    TBaseRichEdit* editor = g.GetRichEdit();
    ASSERT_NE(editor, nullptr);
    editor->SelectAll();
    const TColor back = g.Cells(1, 1)->BackColor();
    d.Modified = false;
    for (TColorButton* button : {d.BackColorButton, d.FontColorButton}) button->OnInitData(button);
    d.BackColorButton->SetSelected(clAqua);
    EXPECT_EQ(g.Cells(1, 1)->BackColor(), back);
    EXPECT_TRUE(d.Modified);
    d.FontColorButton->SetSelected(clNavy);
    EXPECT_EQ(editor->SelAttributes()->Color(), clNavy);
    EXPECT_EQ(g.Cells(1, 1)->Font()->Color(), clNavy);
  });
}

TEST_F(DesignerRun, ShortcutsAndThePopupCopyOfTheEditMenu) {
  Open([&](TfrmDesign& d) {
    TQelGrid& g = *d.QelGrid1;
    EXPECT_EQ(d.GridPopupMenu->Items()->Count(), d.menEdit->Count());
    EXPECT_EQ(d.GridPopupMenu->Items()->Items(8)->Count(), 2);  // insert rows: one, several
    driver.focus(&g);
    g.SetFocusCell(0, 0);
    driver.pump();  // the grid posts its enter event
    g.SelectCells(0, 0, 1, 1);
    driver.key('M', {ssCtrl});
    EXPECT_EQ(g.Cells(0, 0)->Rows(), 2);
    EXPECT_TRUE(d.frmInspForm->Visible());
    driver.key(VK_F11);
    EXPECT_FALSE(d.frmInspForm->Visible());
    EXPECT_FALSE(d.menInspector->Checked());
    d.btnShowProClick();
    EXPECT_TRUE(d.frmInspForm->Visible());
  });
}

}  // namespace
}  // namespace qel::testing
