#pragma once
// Writes the sheets of a workbook read by XlsxReader back through the writer, so that an
// export into an existing workbook keeps the sheets it does not replace: values, formulas
// with their values, formats, merges, sizes, hidden rows and columns, comments and pictures.
#include "grid/documents/XlsxWorkbook.h"
#include "grid/documents/XlsxWriter.h"

namespace qel {

// Raises EWriteError naming what the workbook holds that cannot be written back (charts,
// macros, conditional formats, the 1904 date system, ...), so that it is left untouched.
void CheckWorkbookCarriesOver(const TXlsxWorkbook& Book);
// Writes Sheet of Book into Out.
void WriteWorkbookSheet(TXlsxSheetWriter& Out, const TXlsxWorkbook& Book, const TXlsxSheet& Sheet);

}  // namespace qel
