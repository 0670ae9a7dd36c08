#pragma once
// The barcode settings that cell and column records both store, last in the record, in the
// same order: their values, their fields from a first field number on, and how a test sets them.
#include <vector>

#include "CellStreamTable.h"
#include "graphics/QelBarcod.h"

namespace qel::testing {

struct BarcodeValues {
  int Modul = 1;
  double Ratio = 2.0;
  int Typ = bcCodeEAN13;
  bool Checksum = false;
  int Method = csmModulo10;
  double Angle = 0;
  TColor BarColor = clWhite, BarColorBar = clBlack;
  bool ShowText = true;
};

inline void AppendBarcodeFields(std::vector<RecordField>& fields, const BarcodeValues& v, int first) {
  fields.insert(fields.end(), {
                                  Int32(first, v.Modul),
                                  Double(first + 1, v.Ratio),
                                  Int32(first + 2, v.Typ),
                                  Bool(first + 3, v.Checksum),
                                  Int32(first + 4, v.Method),
                                  Double(first + 5, v.Angle),
                                  Int32(first + 6, v.BarColor),
                                  Int32(first + 7, v.BarColorBar),
                                  Bool(first + 8, v.ShowText),
                              });
}

// Works on cells and columns alike: both have the same barcode setters.
template <class CellOrColumn>
void ApplyBarcode(const BarcodeValues& v, CellOrColumn& c) {
  c.SetBarCode_Modul(v.Modul);
  c.SetBarCode_Ratio(v.Ratio);
  c.SetBarCode_Typ(static_cast<TzvbBarcodeType>(v.Typ));
  c.SetBarCode_Checksum(v.Checksum);
  c.SetBarCode_CheckSumMethod(static_cast<TzvbCheckSumMethod>(v.Method));
  c.SetBarCode_Angle(v.Angle);
  c.SetBarCode_Color(v.BarColor);
  c.SetBarCode_ColorBar(v.BarColorBar);
  c.SetBarCode_ShowText(v.ShowText);
}

}  // namespace qel::testing
