// The grid's document as the form property "GridCells", applied once the form is loaded, and
// the designer's working copy.
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "DocumentTestSupport.h"
#include "GridFixture.h"
#include "grid/documents/GridDesigner.h"
#include "grid/model/CellInfo.h"
#include "grid/view/QelGrids.h"
#include "platform/core/Exceptions.h"
#include "platform/core/Filer.h"
#include "platform/core/Streams.h"

namespace qel::testing {
namespace {

// Hands stored bytes to a property's reader only, as a form does before the form is loaded.
class TReadOnlyFiler : public TFiler {
 public:
  explicit TReadOnlyFiler(QByteArray Data) : data_(std::move(Data)) {}
  // Plays the form's part while it reads: only ReadData runs, on a stream over the stored bytes.
  // The write procedure and the flag are ignored, and Loaded is left for the test to call.
  void DefineBinaryProperty(const QString& Name, const TStreamProc& ReadData, const TStreamProc&,
                            bool) override {
    // ASSERT_EQ returns from this method on another name, so the reader never sees bytes meant for
    // a different property.
    ASSERT_EQ(Name, QStringLiteral("GridCells"));
    TStringStream stream(data_);
    ReadData(&stream);
  }

 private:
  QByteArray data_;
};

// Gives a grid of 4 rows and 3 columns: row 0 is the title, row 3 the footer, rows 1 and 2 hold
// data. The tests tell grids apart by the text at (1, 1).
void Fill(TCustomQelGrid& grid, const QString& text) {
  grid.SetRows(4);
  grid.SetCols(3);
  grid.SetTitleRows(1);
  grid.SetFooterRows(1);
  grid.Cells(0, 0)->SetText(text + QStringLiteral(" title"));
  grid.Cells(1, 1)->SetText(text);
  grid.Cells(3, 2)->SetText(text + QStringLiteral(" footer"));
}

std::vector<TBinaryProperty> FormOf(TCustomQelGrid& grid) { return WriteBinaryProperties(grid); }

TEST(GridFormProperty, RoundTripThroughTheFormKeepsTheLastData) {
  TQelGrid first(nullptr), second(nullptr);
  Fill(first, QStringLiteral("first"));
  Fill(second, QStringLiteral("第二"));
  const std::vector<TBinaryProperty> stored = FormOf(first);
  ASSERT_EQ(stored.size(), 1u);
  EXPECT_EQ(stored[0].Name, QStringLiteral("GridCells"));
  // A form stores the compressed kind of document, which closes with this trailer.
  EXPECT_TRUE(stored[0].Data.endsWith("Encrypt"));

  // An inherited form reads the property twice: the last data wins.
  TQelGrid copy(nullptr);
  ReadBinaryProperties(copy, {stored[0], FormOf(second)[0]});
  EXPECT_FALSE(copy.ComponentState().Contains(csLoading));
  EXPECT_EQ(copy.Rows(), 4);
  EXPECT_EQ(copy.Cells(1, 1)->Text(), QStringLiteral("第二"));
  // Comparing the whole uncompressed documents also catches anything left over from the first
  // data, which the row count and one text would miss.
  EXPECT_EQ(Difference(Saved(copy, false), Saved(second, false)).toStdString(), "");
}

TEST(GridFormProperty, GridBoundToRecordsStoresOnlyTitleAndFooterRows) {
  GridFixture f(false);
  Fill(*f.grid, QStringLiteral("bound"));
  // Must be set before the properties are written, since it decides which rows go into them.
  f.side.Bound = true;
  const std::vector<TBinaryProperty> stored = FormOf(*f.grid);
  TQelGrid copy(nullptr);
  ReadBinaryProperties(copy, stored);
  // Of the 4 rows the data rows 1 and 2 are left out, so the footer moves up from row 3 to row 1.
  EXPECT_EQ(copy.Rows(), 2);
  EXPECT_EQ(copy.Cells(0, 0)->Text(), QStringLiteral("bound title"));
  EXPECT_EQ(copy.Cells(1, 2)->Text(), QStringLiteral("bound footer"));
}

struct RebindRecorder : RecordingNeighbours {
  void RebindFields() override { Log << "RebindFields"; }
};

// The held document is applied by Loaded, whatever the grid is bound to, and the columns are
// bound to the data again afterwards.
TEST(GridFormProperty, LoadedAppliesTheHeldDocument) {
  TQelGrid source(nullptr);
  Fill(source, QStringLiteral("held"));
  GridFixture f(false);
  // A row count other than the document's 4, so that it shows whether the document has been
  // applied.
  f.grid->SetRows(7);
  RebindRecorder side;
  side.Bound = true;
  f.grid->SetNeighbours(&side);
  f.grid->Loading();
  TReadOnlyFiler filer(FormOf(source)[0].Data);
  f.grid->DefineProperties(&filer);
  EXPECT_EQ(f.grid->Rows(), 7);
  // PeekCell looks without making a cell, where Cells would hand out one to write to.
  EXPECT_FALSE(f.grid->PeekCell(1, 1));
  EXPECT_EQ(side.Count("RebindFields"), 0);

  f.grid->Loaded();
  EXPECT_EQ(f.grid->Rows(), 4);
  EXPECT_EQ(f.grid->Cells(1, 1)->Text(), QStringLiteral("held"));
  EXPECT_EQ(side.Count("RebindFields"), 1);
  // Applied once: a second Loaded has nothing left to apply.
  f.grid->Cells(1, 1)->SetText(QStringLiteral("edited"));
  // Were the document still held, this call would bring "held" back over the edit.
  f.grid->Loaded();
  EXPECT_EQ(f.grid->Cells(1, 1)->Text(), QStringLiteral("edited"));
}

TEST(GridFormProperty, DamagedPropertyLeavesTheGridAsDesigned) {
  TQelGrid source(nullptr);
  Fill(source, QStringLiteral("source"));
  const QByteArray good = FormOf(source)[0].Data;
  QByteArray corrupt = good;
  // Byte 12 lies behind the 4 bytes of plain length and the 2-byte zlib header, so the damage hits
  // the compressed data itself.
  corrupt[12] = static_cast<char>(corrupt[12] ^ 0x55);
  struct Case {
    const char* name;
    std::vector<TBinaryProperty> form;
  } cases[] = {
      {"cut short", {{QStringLiteral("GridCells"), good.left(good.size() / 2)}}},
      {"corrupt zlib", {{QStringLiteral("GridCells"), corrupt}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TQelGrid grid(nullptr);
    Fill(grid, QStringLiteral("designed"));
    const QByteArray before = Saved(grid, false);
    // A direct load of a damaged document raises EReadError; read as a form property, the same
    // damage must not stop the form from loading.
    EXPECT_NO_THROW(ReadBinaryProperties(grid, c.form));
    EXPECT_FALSE(grid.ComponentState().Contains(csLoading));
    EXPECT_EQ(Difference(Saved(grid, false), before).toStdString(), "");
  }
  // A property the grid does not define is refused before anything is read.
  TQelGrid grid(nullptr);
  Fill(grid, QStringLiteral("designed"));
  const QByteArray before = Saved(grid, false);
  // The good entry stands first on purpose: if entries were applied as they came, the grid would
  // already have changed when "Unknown" is met.
  EXPECT_THROW(ReadBinaryProperties(grid, {{QStringLiteral("GridCells"), good},
                                           {QStringLiteral("Unknown"), good}}),
               EReadError);
  EXPECT_EQ(Difference(Saved(grid, false), before).toStdString(), "");
}

// A designer that notes what its grid showed, types into it and closes with Result.
struct FakeDesigner : IGridDesignerForm {
  TQelGrid grid{nullptr};
  int result = 1;
  // Points into the DesignerRegistration, so the text can still be read once the designer is gone.
  // It must be set before ShowModal, which writes through it unchecked.
  WideString* seen = nullptr;
  void SetInternalDesign(bool) override {}
  void SetFileName(const WideString&) override {}
  TQelGrid* Grid() override { return &grid; }
  void SetDroppedFormulas(const WideString&) override {}
  // Notes the text before overwriting it, so that seen holds what DesignCells put into the
  // designer's grid.
  int ShowModal() override {
    EXPECT_TRUE(grid.DesignerCopy());
    *seen = grid.Cells(1, 1)->Text();
    grid.Cells(1, 1)->SetText(QStringLiteral("designed"));
    return result;
  }
};

// Registers a factory for as long as it lives. The factory keeps a pointer to this object, so the
// object must stay where it was made until its destructor takes the factory away.
struct DesignerRegistration {
  WideString seen;
  explicit DesignerRegistration(int Result) {
    SetGridDesignerFactory([this, Result] {
      auto designer = std::make_unique<FakeDesigner>();
      designer->result = Result;
      designer->seen = &seen;
      return designer;
    });
  }
  ~DesignerRegistration() { SetGridDesignerFactory({}); }
};

TEST(GridDesignCells, DesignerEditsACopyOrTheFile) {
  QTemporaryDir dir;
  const QString file = dir.filePath(QStringLiteral("design.qld"));
  TQelGrid other(nullptr);
  Fill(other, QStringLiteral("file"));
  other.SaveToFile(file, true);
  // The field seen is the text at (1, 1) when the designer opens, after is the grid's own once it
  // has closed. An internal design ignores the file and changes the grid only on result 1;
  // otherwise the designer shows the file, or the grid if the file is missing, and the grid keeps
  // its text.
  struct Case {
    const char* name;
    bool internal;
    QString fileName;
    int result;
    bool answer;
    QString seen, after;
  } cases[] = {
      {"internal, OK", true, file, 1, true, QStringLiteral("grid"), QStringLiteral("designed")},
      {"internal, cancelled", true, file, 2, false, QStringLiteral("grid"), QStringLiteral("grid")},
      {"existing file", false, file, 1, true, QStringLiteral("file"), QStringLiteral("grid")},
      {"missing file", false, dir.filePath(QStringLiteral("none.qld")), 1, true,
       QStringLiteral("grid"), QStringLiteral("grid")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TQelGrid grid(nullptr);
    Fill(grid, QStringLiteral("grid"));
    // Made anew in each pass, so every case has its own result and an empty seen.
    DesignerRegistration designer(c.result);
    EXPECT_EQ(grid.DesignCells(c.internal, c.fileName), c.answer);
    EXPECT_EQ(designer.seen, c.seen);
    EXPECT_EQ(grid.Cells(1, 1)->Text(), c.after);
  }
  TQelGrid grid(nullptr);
  Fill(grid, QStringLiteral("grid"));
  // The last registration ended with the loop: without a factory DesignCells answers false and
  // leaves the grid alone.
  EXPECT_FALSE(grid.DesignCells(true, QString()));
  EXPECT_EQ(grid.Cells(1, 1)->Text(), QStringLiteral("grid"));
}

}  // namespace
}  // namespace qel::testing
