#pragma once
// The tests' own writer of grid documents of every version, laid down field by field as each
// version stores them, apart from the grid's writer: shorter row images, the 16 bytes of
// sizes that rows and columns had before version 5, the two-byte option set before version 7
// and texts in the system code page before version 9.
#include <vector>

#include "DocumentTestSupport.h"
#include "platform/core/Colors.h"

namespace qel::testing {

struct OldRow {
  int index = 0, height = 18, baseHeight = 18;
  bool visible = true;
  int kind = 0, level = 0;
  double phyHeight = 0, savedPhyHeight = 0;
};

struct OldColumn {
  int width = 64, baseWidth = 64;
  bool visible = true;
};

// The grid settings closing the header; fields not named here are written as plain defaults.
struct OldSettings {
  int fields = 71;  // how many of them, from the first, the header holds
  int gridType = 0;
  int margins[4] = {30, 30, 30, 30};  // left, top, right, bottom
  std::uint32_t options = 0;
  int optionCount = 4;  // the byte count written before the set, from version 7 on
  QString columnTitles;
  int columnTitleAlign = 2;
  QString columnTitleFont = QStringLiteral("Tahoma");
  QString font = QStringLiteral("Tahoma");
  int footerRows = 0, titleRows = 0;
  int defaultRowHeight = 18;
  QByteArray currencySymbol;  // the stored bytes, whatever the version
  std::int32_t focusColor = static_cast<std::int32_t>(clHighlight);
  int unitType = 0;
  double phyMargins[4] = {30, 30, 30, 30};  // left, right, top, bottom
  int viewScale = 100;
};

struct OldDocument {
  int version = 15;
  int rows = 3, cols = 2;
  // Before version 5 every row is stored: list them all, in order.
  std::vector<OldRow> rowRecords;
  // The sizes of each column before version 5; later versions get empty column records.
  std::vector<OldColumn> columns;
  OldSettings settings;
  std::vector<QByteArray> blocks;  // payloads, each with its index
  std::vector<int> blockIndexes;

  void AddBlock(int index, const QByteArray& payload) {
    blockIndexes.push_back(index);
    blocks.push_back(payload);
  }

  Bytes Text(const QString& text) const {
    return version < 9 ? Bytes().ansi(text.toLatin1()) : Bytes().text(text);
  }

  // A cell record that ends after its font: a text, the other texts empty, no items, no
  // picture, then the font group.
  QByteArray CellRecord(const QString& text, const QString& fontName) const {
    Bytes record;
    record.raw("Cell").raw(Text(text).b);
    for (int i = 0; i < 6; ++i) record.raw(Text({}).b);
    record.i32(0).raw(Text(fontName).b).i32(9).u8(134).i32(0).u8(0).u8(0).u8(0).u8(0);
    return record.b;
  }

  // The plain document, without trailer.
  QByteArray Plain() const {
    Bytes shape;
    shape.i32(rows).i32(cols);
    for (const OldRow& row : rowRecords) {
      if (version >= 5) shape.i32(row.index).raw("RowD");
      shape.raw(RowImage(row));
    }
    for (int col = 0; col < cols; ++col) {
      if (version >= 5) {
        shape.i32(4).raw("_Col");
      } else {
        const OldColumn c = col < int(columns.size()) ? columns[size_t(col)] : OldColumn{};
        shape.i32(c.width).i32(0).i32(c.baseWidth).u8(c.visible).u8(0).u8(0).u8(0);
      }
    }
    Bytes doc;
    doc.i32(version).raw("QELG");
    if (version >= 4) {
      shape.raw(SettingsBytes());
      doc.i32(static_cast<std::int32_t>(shape.b.size()));
    }
    doc.raw(shape.b);
    for (size_t i = 0; i < blocks.size(); ++i)
      doc.i32(blockIndexes[i]).i32(static_cast<std::int32_t>(blocks[i].size())).raw(blocks[i]);
    return doc.b;
  }

 private:
  QByteArray RowImage(const OldRow& row) const {
    Bytes image;
    image.i32(row.height).i32(0).i32(row.baseHeight).u8(row.visible).u8(0).u8(0).u8(0);
    image.i32(0).i32(row.kind).i32(row.level).i32(0).i32(0).i32(0);
    image.f64(row.phyHeight).f64(row.savedPhyHeight).i32(0).i32(0);
    const int stored = version < 6 ? 16 : version < 12 ? 36 : version < 15 ? 56 : 64;
    return image.b.left(stored);
  }

  Bytes Font(const QString& name) const {
    return Text(name).i32(9).u8(134).i32(0).u8(0).u8(0).u8(0).u8(0);
  }

  QByteArray SettingsBytes() const {
    const OldSettings& s = settings;
    std::vector<Bytes> f;
    auto i32s = [&f](std::initializer_list<std::int32_t> values) {
      for (std::int32_t v : values) f.push_back(Bytes().i32(v));
    };
    auto u8s = [&f](std::initializer_list<int> values) {
      for (int v : values) f.push_back(Bytes().u8(v));
    };
    u8s({s.gridType});
    i32s({0xFFFFFF});
    u8s({0});
    i32s({0, 0, s.margins[0], s.margins[1], s.margins[2], s.margins[3], 0xFFFFFF, 0xC0C0C0});
    u8s({1});
    i32s({10, 10, 10, 10, 0, 0, 0});
    f.push_back(version < 7 ? Bytes().i16(static_cast<std::int16_t>(s.options))
                            : Bytes().i32(s.optionCount).i32(static_cast<std::int32_t>(s.options)));
    f.push_back(Text(s.columnTitles));
    u8s({s.columnTitleAlign});
    f.push_back(Font(s.columnTitleFont));
    i32s({0, -1});
    u8s({0});
    f.push_back(Font(s.font));
    i32s({s.footerRows, s.titleRows, -1});
    u8s({1});
    f.push_back(Text({}));
    f.push_back(Text({}));
    u8s({0});
    i32s({s.defaultRowHeight, 64});
    f.push_back(Bytes().f64(0));
    u8s({0, 0, 0});
    i32s({0});  // no background picture
    f.push_back(Text({}));
    f.push_back(Text({}));
    u8s({0, 0, 0, 0});
    i32s({0, 0});
    f.push_back(Bytes().ansi(s.currencySymbol));
    i32s({12, 2, 0xFF, 0x8000, 0xC0C0C0, 20, 40, 0xC0C0C0});
    u8s({0});
    i32s({s.focusColor});
    u8s({0, 0, 0, 4});
    i32s({0});
    u8s({s.unitType});
    for (double margin : s.phyMargins) f.push_back(Bytes().f64(margin));
    i32s({s.viewScale});
    QByteArray bytes;
    for (int i = 0; i < s.fields && i < int(f.size()); ++i) bytes += f[size_t(i)].b;
    return bytes;
  }
};

}  // namespace qel::testing
