/*
 * Checks that reading and saving a record settles after one pass. The leading input bytes build a
 * CellSituation or ColumnSituation, and the RoundTripFault template drives either one through the
 * same five methods: Version, NewGrid, Save, Read and ExpectedResave. The outcome travels back as
 * text, where an empty string means that no fault was found.
 */
#include "RecordRoundTrip.h"

#include <QApplication>
#include <memory>

#include "ColumnTestGrid.h"
#include "grid/model/CellInfo.h"
#include "grid/model/QelColumn.h"
#include "platform/core/Exceptions.h"
#include "platform/core/Streams.h"

namespace qel::testing {
namespace {

// Rows and columns are picked with two bits, 0 to 3, so with a size of 4 every input names a cell
// inside the grid.
constexpr int kGridSize = 4;
// Indexed by two bits of the mode byte. The order is part of the input format: reordering it would
// change what stored inputs mean.
constexpr int kVersions[4] = {8, 11, 15, 719};
constexpr int kCurrentVersion = 15;

// The mode's low two bits are cast straight to this type, so the order is fixed by the input
// format: 2 is CopyTexts.
enum class TCellReader { Paste, Document, CopyTexts, PasteKeepingTexts };

QByteArray Saved(auto& item) {
  TMemoryStream stream;
  item.SaveToStream(&stream);
  return stream.ToByteArray();
}

// The offset counts from 0. If one record is a prefix of the other, the scan stops at the shorter
// one's end: 10 and 12 bytes with the same first 10 give byte 10.
QString FirstDifference(const QByteArray& first, const QByteArray& second) {
  int at = 0;
  while (at < first.size() && at < second.size() && first[at] == second[at]) ++at;
  return QStringLiteral("the saved record (%1 bytes) is saved as %2 bytes after reading it "
                        "again, first difference at byte %3")
      .arg(first.size())
      .arg(second.size())
      .arg(at);
}

// Reads a record, saves it, reads the saved record into a fresh grid and saves that: the two
// saves must agree. The situation makes the grids, and reads and saves the cell or column; what
// was saved is in the current version's form, so it is read again as the current version.
// Rich-text cells lay out text, which needs fonts and so an application; a test program has
// one already.
void EnsureApplication() {
  if (QApplication::instance()) return;
  // Must come before the application is constructed, since Qt picks its platform plugin then. A
  // platform already set in the environment is kept.
  if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  // QApplication keeps referring to argc and argv, so they are static and last as long as it does.
  static int argc = 1;
  static char name[] = "records";
  static char* argv[] = {name, nullptr};
  static QApplication application(argc, argv);
}

template <typename Situation>
QString RoundTripFault(const Situation& situation, const QByteArray& record) {
  EnsureApplication();
  auto grid = situation.NewGrid(situation.Version());
  // Taken before reading, so that a refused record can be shown to have left the cell or column
  // unchanged.
  const QByteArray before = situation.Save(*grid);
  try {
    situation.Read(*grid, record);
  } catch (const EReadError&) {
    return situation.Save(*grid) == before ? QString()
                                           : QStringLiteral("a refused record changed what it was read into");
  }
  QByteArray saved;
  try {
    saved = situation.Save(*grid);
  } catch (const EQelError& e) {
    return QStringLiteral("what was read cannot be saved: ") + e.Message();
  }
  auto again = situation.NewGrid(kCurrentVersion);
  try {
    situation.Read(*again, saved);
  } catch (const EQelError& e) {
    return QStringLiteral("the saved record cannot be read again: ") + e.Message();
  }
  const QByteArray resaved = situation.Save(*again);
  // Usually the saved bytes themselves; the situation may allow for a known change of form.
  const QByteArray expected = situation.ExpectedResave(saved);
  return resaved == expected ? QString() : FirstDifference(expected, resaved);
}

class CellSituation {
 public:
  // Example: mode 0x61 selects the document reader, no sizes, version 15 (index 2), millimetres
  // and not loading; position 0x0B selects row 2, column 3.
  explicit CellSituation(std::uint8_t mode, std::uint8_t position)
      : reader_(static_cast<TCellReader>(mode & 3)),
        applySizes_(mode & 0x04),
        version_(kVersions[(mode >> 4) & 3]),
        millimetres_(mode & 0x40),
        loading_(mode & 0x80),
        row_((position >> 2) & 3),
        col_(position & 3) {}

  int Version() const { return version_; }
  std::unique_ptr<ColumnTestGrid> NewGrid(int version) const {
    auto grid = std::make_unique<ColumnTestGrid>(kGridSize, kGridSize);
    grid->Recording = false;
    grid->VersionValue = version;
    grid->UnitTypeValue = millimetres_ ? utMillimeter : utPixel;
    grid->LoadingFlag = loading_;
    // Both paste modes call the same LoadFromStream, so this flag is what sets them apart.
    grid->KeepTextsFlag = reader_ == TCellReader::PasteKeepingTexts;
    return grid;
  }
  QByteArray Save(ColumnTestGrid& grid) const { return Saved(*grid.Cells(row_, col_)); }
  // The paste readers give the cell its attribute record: a cell saved without one ("Cel_")
  // comes back with one, at the same values.
  QByteArray ExpectedResave(const QByteArray& saved) const {
    const bool paste = reader_ == TCellReader::Paste || reader_ == TCellReader::PasteKeepingTexts;
    return paste && saved.startsWith("Cel_") ? "Cell" + saved.mid(4) : saved;
  }
  void Read(ColumnTestGrid& grid, const QByteArray& record) const {
    TStringStream stream(record);
    TCellInfo& cell = *grid.Cells(row_, col_);
    switch (reader_) {
      case TCellReader::Document:
        cell.InternalLoadFromStream2(&stream, applySizes_);
        break;
      // The one reader that takes no size argument, so bit 2 of the mode has no effect here.
      case TCellReader::CopyTexts:
        cell.CopyTextFromStream(&stream);
        break;
      case TCellReader::Paste:
      case TCellReader::PasteKeepingTexts:
        cell.LoadFromStream(&stream, applySizes_);
        break;
    }
  }

 private:
  TCellReader reader_;
  bool applySizes_;
  int version_;
  bool millimetres_;
  bool loading_;
  int row_, col_;
};

class ColumnSituation {
 public:
  // Example: mode 0x52 selects version 15, pixels, not loading, an existing cell and column 2.
  explicit ColumnSituation(std::uint8_t mode)
      : version_(kVersions[mode & 3]),
        loading_(mode & 0x04),
        millimetres_(mode & 0x08),
        withCell_(mode & 0x10),
        col_((mode >> 5) & 3) {}

  int Version() const { return version_; }
  std::unique_ptr<ColumnTestGrid> NewGrid(int version) const {
    auto grid = std::make_unique<ColumnTestGrid>(kGridSize, kGridSize);
    grid->Recording = false;
    grid->VersionValue = version;
    grid->UnitTypeValue = millimetres_ ? utMillimeter : utPixel;
    grid->LoadingFlag = loading_;
    // Called only for its effect of making the cell exist; the result is not needed.
    if (withCell_) grid->Cells(1, col_);
    return grid;
  }
  QByteArray Save(ColumnTestGrid& grid) const { return Saved(*grid.Columns(col_)); }
  // Columns have no permitted change of form: the second save must match byte for byte.
  QByteArray ExpectedResave(const QByteArray& saved) const { return saved; }
  void Read(ColumnTestGrid& grid, const QByteArray& record) const {
    TStringStream stream(record);
    grid.Columns(col_)->LoadFromStream(&stream);
  }

 private:
  int version_;
  bool loading_;
  bool millimetres_;
  bool withCell_;
  int col_;
};

}  // namespace

QString CellRoundTripFault(const QByteArray& input) {
  // Too short to hold both leading bytes, so there is nothing to check and no fault. An input of
  // exactly two bytes still runs, with an empty record.
  if (input.size() < 2) return {};
  const CellSituation situation(static_cast<std::uint8_t>(input[0]),
                                static_cast<std::uint8_t>(input[1]));
  return RoundTripFault(situation, input.mid(2));
}

QString ColumnRoundTripFault(const QByteArray& input) {
  if (input.isEmpty()) return {};
  return RoundTripFault(ColumnSituation(static_cast<std::uint8_t>(input[0])), input.mid(1));
}

}  // namespace qel::testing
