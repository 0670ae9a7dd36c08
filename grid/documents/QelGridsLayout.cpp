// Column layouts kept in INI files or the user's settings, and files holding one cell block.
#include <memory>

#include "grid/documents/CellBlock.h"
#include "grid/view/QelGrids.h"
#include "platform/core/Exceptions.h"
#include "platform/core/Files.h"
#include "platform/core/IniFiles.h"
#include "platform/core/Streams.h"

namespace qel {
namespace {

// Any location other than slRegistry means an INI file; Name is handed on unchanged as the key or
// the file name.
std::unique_ptr<TCustomIniFile> OpenLayoutStore(const WideString& Name, TLocation Location) {
  if (Location == slRegistry) return std::make_unique<TRegistryIniFile>(Name);
  return std::make_unique<TIniFile>(Name);
}

// Column 0 is stored as "Col0". Saving and loading share this key, so a change here makes stored
// layouts go unfound and the current widths stay.
QString ColumnEntry(int Col) { return QStringLiteral("Col%1").arg(Col); }

}  // namespace

void TCustomQelGrid::SaveLayout(const WideString& Name, const WideString& Section, TLocation Location) {
  const std::unique_ptr<TCustomIniFile> store = OpenLayoutStore(Name, Location);
  // Without this, a layout saved with five columns and then with three would keep the old Col3 and
  // Col4, and a wider grid would read them back.
  store->EraseSection(Section);
  for (int col = 0; col < cols_; ++col) store->WriteInteger(Section, ColumnEntry(col), GetColWidth(col));
  store->UpdateFile();
}

void TCustomQelGrid::LoadLayout(const WideString& Name, const WideString& Section, TLocation Location) {
  HideCustomCopyPanel();
  if (editing_) HideEditor();
  const std::unique_ptr<TCustomIniFile> store = OpenLayoutStore(Name, Location);
  TUpdateLock lock(*this);
  // A column without an entry gets its present width as the default, so columns added since the
  // save stay as they are.
  for (int col = 0; col < cols_; ++col)
    SetColWidth(col, store->ReadInteger(Section, ColumnEntry(col), GetColWidth(col)));
  lock.End();
}

void TCustomQelGrid::SaveCellsToFile(int Row, int Col, int RowCount, int ColCount,
                                     const WideString& FileName) {
  // The counts are tested first and then subtracted from the table size, which avoids the overflow
  // that Row + RowCount could run into. With 10 rows and a RowCount of 3, Row may be 0 to 7.
  if (RowCount < 1 || ColCount < 1 || Row < 0 || Col < 0 || Row > rows_ - RowCount ||
      Col > cols_ - ColCount)
    throw EInvalidOperation(QStringLiteral("Cells %1 x %2 from row %3, column %4 lie outside the table")
                                .arg(RowCount).arg(ColCount).arg(Row).arg(Col));
  AtomicReplaceFile(FileName, [&](TStream& File) { SaveCellsToStream(Row, Col, RowCount, ColCount, &File); });
}

void TCustomQelGrid::SaveSelectionToFile(const WideString& FileName) {
  AtomicReplaceFile(FileName, [&](TStream& File) { SaveSelectionToStream(&File); });
}

void TCustomQelGrid::LoadCellsFromFile(const WideString& FileName, int Row, int Col, bool VisibleOnly) {
  HideCustomCopyPanel();
  if (editing_) HideEditor();
  TFileStream file(FileName, fmOpenRead | fmShareDenyNone);
  // The test comes before the load, so a file of another kind is refused by name with the cells
  // unchanged; the editor is closed by then all the same.
  if (!TCellBlock::StartsAt(&file)) throw EReadError(QStringLiteral("\"%1\" holds no cells").arg(FileName));
  LoadCellsFromStream(&file, Row, Col, VisibleOnly, false);
}

}  // namespace qel
