// The parts a sheet refers to: its comments and its drawing's pictures anchored at cells.
#include "grid/documents/XlsxReader.h"
#include "grid/documents/XlsxReading.h"

namespace qel::xlsx {

namespace {

// At 96 pixels to the inch, with 914400 EMU in an inch, one pixel is 914400 / 96 = 9525 EMU.
constexpr qint64 EmuPerPixel = 9525;
// Larger than any picture a sheet can show.
constexpr qint64 MaxPictureEmu = 100000LL * EmuPerPixel;

// Authors are collected in document order because a comment names its author by position in that
// list, so the authors have to stand before the comments, as the format orders them.
void ReadComments(TSheetContext& context, const QString& part, TXlsxSheet& sheet) {
  TXmlPart xml(context.Archive.Read(part), part);
  QStringList authors;
  while (xml.Next()) {
    if (xml.Is("author")) {
      authors << UnescapedXlsxText(xml.Text());
    } else if (xml.Is("comment")) {
      context.Budget.Take(part);
      TXlsxComment& comment = sheet.Comments.emplace_back();
      if (!ParseCellRef(xml.Attr("ref"), comment.Row, comment.Col))
        xml.Malformed(QStringLiteral("comment at \"%1\"").arg(xml.Attr("ref")));
      // A position outside the list gives an empty author, not an error.
      comment.Author = authors.value(xml.Int("authorId", 0));
      int depth = xml.Depth();
      while (xml.NextIn(depth)) {
        // Reading the phonetic run here uses up the t elements inside it, which would otherwise be
        // added to the comment. The remaining t elements, one per formatted run, are joined in
        // order.
        if (xml.Is("rPh")) xml.Text();
        else if (xml.Is("t")) comment.Text += UnescapedXlsxText(xml.Text());
      }
    }
  }
}

class TDrawingReader {
 public:
  TDrawingReader(TSheetContext& context, const QString& part, TXlsxSheet& sheet)
      : context_(context), xml_(context.Archive.Read(part), part),
        relations_(ReadRelations(context.Archive, part)), sheet_(sheet) {}

  void Read();

 private:
  void Anchor();
  void From(TXlsxPicture& picture);
  int Pixels(const QString& emu) const;
  void Unsupported(const char* what) {
    context_.Unsupported << QStringLiteral("%1 in sheet %2").arg(what, sheet_.Name);
  }

  TSheetContext& context_;
  TXmlPart xml_;
  TRelations relations_;
  TXlsxSheet& sheet_;
};

void TDrawingReader::Read() {
  while (xml_.Next()) {
    if (xml_.Is("oneCellAnchor") || xml_.Is("twoCellAnchor")) Anchor();
    else if (xml_.Is("absoluteAnchor")) Unsupported("a drawing not anchored at a cell");
  }
}

// An anchor gives at most one picture: place, size and picture id are gathered first, and the
// picture is stored once the whole anchor has been read. The second cell of a two-cell anchor is
// not used; the size comes from the last ext that has a cx.
void TDrawingReader::Anchor() {
  TXlsxPicture picture;
  QString embed;
  int depth = xml_.Depth();
  while (xml_.NextIn(depth)) {
    if (xml_.Is("from")) {
      From(picture);
    } else if (xml_.Is("ext") && xml_.Has("cx")) {
      picture.Width = Pixels(xml_.Attr("cx"));
      picture.Height = Pixels(xml_.Attr("cy"));
    } else if (xml_.Is("blip")) {
      embed = xml_.Attr("embed");
    } else if (xml_.Is("graphicFrame")) {
      Unsupported("a chart");
    } else if (xml_.Is("sp") || xml_.Is("cxnSp") || xml_.Is("grpSp")) {
      Unsupported("a shape");
    }
  }
  // An anchor holding just a chart or a shape ends here, already named in the loop above.
  if (embed.isEmpty()) return;
  auto relation = relations_.constFind(embed);
  if (relation == relations_.constEnd() || relation->External) {
    Unsupported("a linked picture");
    return;
  }
  // The last part after a dot, in lower case: a target ending in "image1.PNG" gives "png".
  picture.Extension = relation->Target.section(u'.', -1).toLower();
  context_.Budget.Take(relation->Target);
  picture.Data = context_.Archive.Read(relation->Target);
  sheet_.Pictures.push_back(std::move(picture));
}

// An anchor counts rows and columns from 0, unlike a cell reference, so nothing is subtracted: row
// 4 and col 1 mean cell B5.
void TDrawingReader::From(TXlsxPicture& picture) {
  int depth = xml_.Depth();
  while (xml_.NextIn(depth)) {
    bool isRow = xml_.Is("row"), isCol = xml_.Is("col");
    bool isRowOff = xml_.Is("rowOff"), isColOff = xml_.Is("colOff");
    if (!isRow && !isCol && !isRowOff && !isColOff) continue;
    QString text = xml_.Text();
    if (isRowOff || isColOff) {
      (isRowOff ? picture.OffsetY : picture.OffsetX) = Pixels(text);
      continue;
    }
    bool ok = false;
    int index = text.toInt(&ok);
    if (!ok || index < 0 || index >= (isRow ? XlsxReader::MaxRows : XlsxReader::MaxCols))
      xml_.Malformed(QStringLiteral("anchor %1 \"%2\"").arg(isRow ? "row" : "column", text));
    (isRow ? picture.Row : picture.Col) = index;
  }
}

// Rounds to the nearest pixel: 14287 gives (14287 + 4762) / 9525 = 1, and 14288 gives 2. The upper
// bound keeps the result within 100000 pixels, so the cast to int cannot overflow.
int TDrawingReader::Pixels(const QString& emu) const {
  bool ok = false;
  qint64 value = emu.toLongLong(&ok);
  if (!ok || value < 0 || value > MaxPictureEmu)
    xml_.Malformed(QStringLiteral("drawing size \"%1\"").arg(emu));
  return static_cast<int>((value + EmuPerPixel / 2) / EmuPerPixel);
}

}  // namespace

// The relation's type picks the reader. VML drawings and printer settings are passed over
// silently; any other type is named as unsupported, as are comments or drawings marked external.
void ReadSheetRelations(TSheetContext& context, const QString& part, TXlsxSheet& sheet) {
  for (const TRelation& relation : ReadRelations(context.Archive, part)) {
    if (relation.Type == QStringLiteral("comments") && !relation.External)
      ReadComments(context, relation.Target, sheet);
    else if (relation.Type == QStringLiteral("drawing") && !relation.External)
      TDrawingReader(context, relation.Target, sheet).Read();
    else if (relation.Type != QStringLiteral("vmlDrawing") &&
             relation.Type != QStringLiteral("printerSettings"))
      context.Unsupported << QStringLiteral("%1 in sheet %2").arg(relation.Type, sheet.Name);
  }
}

}  // namespace qel::xlsx
