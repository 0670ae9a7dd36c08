#pragma once
// The stored column record of grid documents: an int32 length, then a block holding the
// column's title, defaults, widths, filter and group state, field name, tag, name and barcode
// settings. The length frames the block, so a reader always ends right behind it, whatever
// version wrote it.
namespace qel {

class TQelColumn;
class TRecordReader;
class TStream;

class TColumnRecord {
 public:
  static void Save(const TQelColumn& column, TStream* stream);
  static void Load(TQelColumn& column, TStream* stream);

 private:
  static bool TryReadPicture(TQelColumn& column, TRecordReader& in);
  static void ApplyPhysicalWidth(TQelColumn& column, double phyWidth);
  static void ReadBarcode(TQelColumn& column, TRecordReader& in);
};

}  // namespace qel
