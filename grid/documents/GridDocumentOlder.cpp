// Documents written before the current version: their shorter row images, the sizes that
// stood for whole column records, and the settings whose meaning has changed since.
#include <QtEndian>

#include "grid/documents/DocumentReading.h"
#include "grid/documents/GridDocument.h"
#include "grid/model/CellInfo.h"
#include "grid/model/CellStream.h"
#include "grid/model/QelColumnTitle.h"
#include "grid/view/QelGrids.h"
#include "platform/core/Colors.h"

namespace qel {

using namespace docread;

namespace {

using F = TGridSettings::Field;

// Options that came after a version: documents before it had them on, as they behaved so.
struct TAddedOption {
  std::int32_t Since;
  TQelGridOption Option;
};
constexpr TAddedOption kAddedOptions[] = {
    {8, qgoAutoCalFormula}, {10, qgoAutoSelectRow}, {10, qgoAutoSelectCol},
    {11, qgoShowHintSymbol}, {12, qgoShowSizeInfo},  {13, qgoAutoNextRowCol},
};

// The focus colour older versions wrote for "the highlight colour", until version 14 stored
// the system colour itself.
constexpr std::int32_t kOldFocusColor = 0x00CAB2A9;
constexpr std::int32_t kSystemFocusVersion = 14;

// Row images grew: sizes only, then the grouping fields, then the physical heights.
constexpr int kRowSizeBytes = 16;
constexpr int kGroupedRowBytes = 36;
constexpr int kPhysicalRowBytes = 56;
// The sizes a row or a column began with: its size, its far edge, its size as set and whether
// it shows.
constexpr int kSizeAt = 0, kBaseSizeAt = 8, kVisibleAt = 12;
constexpr int kPhyHeightAt = 40, kSavedPhyHeightAt = 48;

std::int32_t Int32In(const QByteArray& Image, int At) {
  return qFromLittleEndian<std::int32_t>(Image.constData() + At);
}

void PutPixelsAsDouble(QByteArray& Image, int From, int To) {
  const double value = Int32In(Image, From);
  qToLittleEndian(value, Image.data() + To);
}

const WideString kOldSystemFont = QStringLiteral("MS Sans Serif");

}  // namespace

// ---------------------------------------------------------------------------------------------
// Layouts

int TGridDocument::RowImageBytes() const {
  if (Version < RowImageVersion) return kRowSizeBytes;
  if (Version < PhysicalSizeVersion) return kGroupedRowBytes;
  if (Version < CurrentVersion) return kPhysicalRowBytes;
  return TDocumentRow::ImageBytes;
}

// The whole row image a stored one stands for. Rows of versions 6 to 14 take their pixel
// heights, as numbers, for physical heights; earlier rows keep those the grid gives them.
QByteArray TGridDocument::CompleteRowImage(const QByteArray& Stored) const {
  QByteArray image = Stored.leftJustified(TDocumentRow::ImageBytes, '\0');
  if (Version >= RowImageVersion && Version < CurrentVersion) {
    PutPixelsAsDouble(image, kSizeAt, kPhyHeightAt);
    PutPixelsAsDouble(image, kBaseSizeAt, kSavedPhyHeightAt);
  }
  return image;
}

// Before version 5 every row is stored, as its sizes alone, without index or tag.
void TGridDocument::ParseRowSizes(TRecordReader& In) {
  if (Rows > In.Left() / kRowSizeBytes)
    Damaged(QStringLiteral("%1 rows in %2 bytes").arg(Rows).arg(In.Left()));
  RowImages.reserve(static_cast<size_t>(Rows));
  for (int row = 0; row < Rows; ++row)
    RowImages.push_back(
        {row, CompleteRowImage(TakeExactly(In, kRowSizeBytes, QStringLiteral("a row")))});
}

void TGridDocument::ParseColumnSizes(TRecordReader& In) {
  if (Cols > In.Left() / TDocumentColumn::ImageBytes)
    Damaged(QStringLiteral("%1 columns in %2 bytes").arg(Cols).arg(In.Left()));
  ColumnSizes.reserve(static_cast<size_t>(Cols));
  for (int col = 0; col < Cols; ++col) {
    const QByteArray image =
        TakeExactly(In, TDocumentColumn::ImageBytes, QStringLiteral("a column"));
    const TDocumentColumn column{Int32In(image, kSizeAt), Int32In(image, kBaseSizeAt),
                                 image[kVisibleAt] != 0};
    if (column.Width < 0 || column.BaseWidth < 0)
      Damaged(QStringLiteral("column %1 %2 pixels wide (%3 as set)")
                  .arg(col)
                  .arg(column.Width)
                  .arg(column.BaseWidth));
    ColumnSizes.push_back(column);
  }
}

// ---------------------------------------------------------------------------------------------
// Settings

void TGridSettings::BringUpToDate(int Version) {
  if (Has(fOptions))
    for (const TAddedOption& added : kAddedOptions)
      if (Version < added.Since) Options |= GridOptionBit(added.Option);
  if (Version < kSystemFocusVersion && Has(fFocusColor) && FocusColor == kOldFocusColor)
    FocusColor = static_cast<std::int32_t>(clHighlight);
  PhyMarginsStored = Version >= TGridDocument::PhysicalSizeVersion;
}

// ---------------------------------------------------------------------------------------------
// The grid's side

void TCustomQelGrid::ApplyColumnSizes(const TGridDocument& Doc) {
  for (int col = 0; col < Doc.Cols; ++col) {
    const TDocumentColumn& sizes = Doc.ColumnSizes[static_cast<size_t>(col)];
    Columns(col)->LoadSizes(sizes.Width, sizes.BaseWidth, sizes.Visible);
  }
}

// A version 4 document keeps its column titles in the grid's list of titles, with one font
// and one alignment for all, and no column defaults.
void TCustomQelGrid::ApplyColumnTitleList(const TGridSettings& S) {
  // The list as the settings filled it: reading ColumnTitles would gather it from the columns.
  const TQelStrings& titles = *columnTitleList_;
  for (int col = 0; S.Has(F::fColumnTitleFont) && col < cols_; ++col) {
    TQelColumnTitle& title = *Columns(col)->Title();
    title.Font()->Assign(&columnTitleFont_);
    title.SetCaption(col < titles.Count() ? titles.Strings(col) : WideString());
    title.SetAlignment(columnTitleAlign_);
  }
  if (S.Has(F::fColumnTitleFont) && !S.ColumnTitles.isEmpty()) SetGridType(gtGrid);
  for (int col = 0; col < cols_; ++col) Columns(col)->SetDefault();
}

// Cells of documents before version 6 that name the old system font show Arial.
void TCustomQelGrid::RenameOldCellFont(TCellInfo& Cell) {
  if (Cell.PeekFont() && Cell.Font()->Name() == kOldSystemFont)
    Cell.Font()->SetName(QStringLiteral("Arial"));
}

void TCustomQelGrid::PhyMarginsFromPixels() {
  phyLeftMargin_ = ToUnitX(leftMargin_);
  phyRightMargin_ = ToUnitX(rightMargin_);
  phyTopMargin_ = ToUnitY(topMargin_);
  phyBottomMargin_ = ToUnitY(bottomMargin_);
}

}  // namespace qel
