#pragma once
// The readers of the workbook's parts, called by XlsxReader in the order the parts depend on
// each other: theme, styles and shared strings first, then each sheet with its comments and
// drawing.
#include <QStringList>
#include <vector>

#include "grid/documents/XlsxParts.h"
#include "grid/documents/XlsxWorkbook.h"

namespace qel::xlsx {

// The theme's colour scheme (dk1, lt1, dk2, lt2, accent1-6, hlink, folHlink) as RGB.
std::vector<std::uint32_t> ReadThemeColors(const QByteArray& bytes, const QString& part);
std::vector<std::uint32_t> DefaultThemeColors();

// The cell styles (cellXfs), every colour resolved through the theme colours; names in
// unsupported what the styles hold beyond what they carry over.
std::vector<TXlsxStyle> ReadStyles(const QByteArray& bytes, const QString& part,
                                   const std::vector<std::uint32_t>& themeColors,
                                   QStringList& unsupported);

// The shared strings, rich runs joined; notes rich text in unsupported.
QStringList ReadSharedStrings(const QByteArray& bytes, const QString& part,
                              QStringList& unsupported, TItemBudget& budget);

// What a sheet part needs from the workbook around it.
struct TSheetContext {
  TArchive& Archive;
  const QStringList& SharedStrings;
  std::size_t StyleCount;
  QStringList& Unsupported;
  TItemBudget& Budget;
};

// Fills the sheet (its Name already set) from its part and the parts it refers to.
void ReadSheet(TSheetContext& context, const QString& part, TXlsxSheet& sheet);

// The comments and pictures of a sheet, through the sheet's relationships.
void ReadSheetRelations(TSheetContext& context, const QString& part, TXlsxSheet& sheet);

// The formula of a shared-formula master moved by (rows, cols): relative references follow,
// absolute ones ($) stay; a reference pushed off the sheet becomes #REF!.
QString ShiftFormula(const QString& formula, int rows, int cols);

}  // namespace qel::xlsx
