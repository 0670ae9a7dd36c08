#include "platform/richtext/RtfWriter.h"

#include <QBuffer>
#include <QImage>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextList>
#include <QUrl>
#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "platform/core/AnsiText.h"
#include "platform/drawing/Bitmap.h"
#include "platform/richtext/CharEffects.h"
#include "platform/richtext/RichText.h"

namespace qel {

namespace {

constexpr int DefaultCharset = 1;
constexpr int DocumentCodePage = 936;  // \ansicpg of what is written

// A table row's paragraphs: those within a cell, those that end one, the one that ends the row.
int TableEffectsOf(const QTextBlockFormat& format) { return format.intProperty(TableEffectsProperty) & PFE_TABLEROW; }

struct FontKey {
  QString name;
  int charset;
  int pitch = DEFAULT_PITCH;
  bool operator==(const FontKey&) const = default;
};

class Writer {
 public:
  Writer(const QTextDocument& document, bool withObjects) : document_(document), withObjects_(withObjects) {}
  QByteArray Write();

 private:
  void CollectTables();
  void CollectLists();
  FontKey FontOf(const QTextCharFormat& format) const;
  int FontIndex(const FontKey& font);
  int ColorIndex(const QColor& color);
  void WriteHeader();
  void WriteRowDefinition(const QTextBlock& first);
  void WriteParagraph(const QTextBlock& block);
  void WriteParagraphEnd(const QTextBlockFormat& format);
  void WriteCharacter(const QTextCharFormat& format);
  void WriteListTables();
  void WriteNumbering(const QTextBlock& block);
  void WriteText(const QString& text, int charset);
  void WriteFallback(QChar unit, int charset);
  void WritePicture(const QTextImageFormat& format);
  void Word(const char* word, long long value) { out_ += '\\' + QByteArray(word) + QByteArray::number(value); }
  void Word(const char* word) { out_ += '\\' + QByteArray(word); }

  const QTextDocument& document_;
  bool withObjects_;
  QByteArray out_;
  std::vector<FontKey> fonts_;
  std::vector<QColor> colors_;
  // The lists of numbered paragraphs: neighbours numbered alike are one list, as the control
  // draws them (their numbers count on); a list is known by the paragraph that starts it.
  std::vector<QTextBlock> lists_;
  std::vector<int> listOfBlock_;  // by block number: the list's number (from 1), 0: none
  int unicodeSkip_ = 1;
};

QByteArray Writer::Write() {
  CollectTables();
  CollectLists();
  WriteHeader();
  bool rowOpen = false;
  for (QTextBlock block = document_.begin(); block.isValid(); block = block.next()) {
    const int table = TableEffectsOf(block.blockFormat());
    if (table != 0 && !rowOpen) WriteRowDefinition(block);
    rowOpen = table != 0 && table != PFE_TABLEROW;
    WriteParagraph(block);
    WriteCharacter(block.charFormat());
    out_ += ' ';
    for (auto it = block.begin(); !it.atEnd(); ++it) {
      const QTextFragment fragment = it.fragment();
      const QTextCharFormat format = fragment.charFormat();
      if (format.isImageFormat()) {
        // An object goes out as it came in; without objects a space stands in its place.
        const QByteArray object = format.property(ObjectProperty).toByteArray();
        if (!withObjects_) out_ += "{ }";
        else if (!object.isEmpty()) out_ += object;
        else WritePicture(format.toImageFormat());
        continue;
      }
      // A link is a hyperlink field whose result is the link's text.
      const bool link = ExtraEffectsOf(format) & CFE_LINK;
      if (link) {
        out_ += "{\\field{\\*\\fldinst HYPERLINK \"";
        WriteText(QString(fragment.text()).remove(u'"'), FontOf(format).charset);
        out_ += "\"}{\\fldrslt ";
      }
      // A run starts from the plain format: it writes what it has, and what it has not must not
      // come from the paragraph's own format written before the runs.
      out_ += "{\\plain";
      WriteCharacter(format);
      out_ += ' ';
      WriteText(fragment.text(), FontOf(format).charset);
      out_ += '}';
      if (link) out_ += "}}";
    }
    WriteParagraphEnd(block.blockFormat());
  }
  out_ += "}\r\n";
  return out_;
}

FontKey Writer::FontOf(const QTextCharFormat& format) const {
  const QStringList families = format.fontFamilies().toStringList();
  const QString name = families.isEmpty() ? document_.defaultFont().family() : families.first();
  const QVariant charset = format.property(CharsetProperty);
  return {name, charset.isValid() ? charset.toInt() : DefaultCharset, format.intProperty(PitchProperty)};
}

int Writer::FontIndex(const FontKey& font) {
  for (std::size_t i = 0; i < fonts_.size(); ++i)
    if (fonts_[i] == font) return int(i);
  fonts_.push_back(font);
  return int(fonts_.size()) - 1;
}

int Writer::ColorIndex(const QColor& color) {
  const QRgb rgb = color.rgb();
  for (std::size_t i = 0; i < colors_.size(); ++i)
    if (colors_[i].rgb() == rgb) return int(i) + 1;
  colors_.push_back(color);
  return int(colors_.size());
}

void Writer::CollectTables() {
  FontIndex({document_.defaultFont().family(), DefaultCharset});
  auto collect = [this](const QTextCharFormat& format) {
    FontIndex(FontOf(format));
    if (format.foreground().style() != Qt::NoBrush) ColorIndex(format.foreground().color());
    if (format.background().style() != Qt::NoBrush) ColorIndex(format.background().color());
  };
  for (QTextBlock block = document_.begin(); block.isValid(); block = block.next()) {
    collect(block.charFormat());
    for (auto it = block.begin(); !it.atEnd(); ++it) collect(it.fragment().charFormat());
  }
}

void Writer::CollectLists() {
  listOfBlock_.assign(std::size_t(document_.blockCount()), 0);
  QTextBlockFormat previous;
  for (QTextBlock block = document_.begin(); block.isValid(); block = block.next()) {
    const QTextBlockFormat format = block.blockFormat();
    if (format.intProperty(NumberingProperty) == 0) {
      previous = {};
      continue;
    }
    const bool numberedAlike = previous.intProperty(NumberingProperty) == format.intProperty(NumberingProperty) &&
                               previous.intProperty(NumberingStyleProperty) == format.intProperty(NumberingStyleProperty);
    if (!numberedAlike) lists_.push_back(block);
    listOfBlock_[std::size_t(block.blockNumber())] = int(lists_.size());
    previous = format;
  }
}

void Writer::WriteHeader() {
  out_ += "{\\rtf1\\ansi\\ansicpg" + QByteArray::number(DocumentCodePage) + "\\deff0{\\fonttbl";
  for (std::size_t i = 0; i < fonts_.size(); ++i) {
    out_ += "{";
    Word("f", qsizetype(i));
    Word("fcharset", fonts_[i].charset);
    if (fonts_[i].pitch != DEFAULT_PITCH) Word("fprq", fonts_[i].pitch);
    out_ += ' ';
    // The name in the code page of its character set, as readers decode it.
    const int codePage = CharsetCodePage(fonts_[i].charset);
    for (char byte : EncodeCodePage(fonts_[i].name, codePage != 0 ? codePage : DocumentCodePage)) {
      if (uchar(byte) >= 0x80 || byte == '\\' || byte == '{' || byte == '}' || byte == ';')
        out_ += "\\'" + QByteArray::number(uchar(byte), 16).rightJustified(2, '0');
      else
        out_ += byte;
    }
    out_ += ";}";
  }
  out_ += "}\r\n{\\colortbl ;";
  for (const QColor& color : colors_) {
    Word("red", color.red());
    Word("green", color.green());
    Word("blue", color.blue());
    out_ += ';';
  }
  out_ += "}\r\n\\uc1";
  WriteListTables();
}

// The lists as word processors keep them: one list of one level per list of the document, with
// its kind of number, first number and the text around the number, and an override (\ls) per
// list that the paragraphs name.
void Writer::WriteListTables() {
  if (lists_.empty()) return;
  static const std::pair<int, int> kinds[] = {{PFN_ARABIC, 0},   {PFN_UCROMAN, 1},  {PFN_LCROMAN, 2},
                                              {PFN_UCLETTER, 3}, {PFN_LCLETTER, 4}};
  out_ += "\r\n{\\*\\listtable";
  for (std::size_t i = 0; i < lists_.size(); ++i) {
    const QTextBlockFormat format = lists_[i].blockFormat();
    const int numbering = format.intProperty(NumberingProperty);
    const auto* kind = std::find_if(std::begin(kinds), std::end(kinds), [&](const auto& k) { return k.first == numbering; });
    const int id = int(i) + 1;
    out_ += "{\\list";
    Word("listtemplateid", id);
    Word("listsimple");
    out_ += "{\\listlevel";
    const int nfc = kind == std::end(kinds) ? 23 : kind->second;  // 23: a bullet
    Word("levelnfc", nfc);
    Word("levelnfcn", nfc);
    Word("leveljc", 0);
    Word("leveljcn", 0);
    Word("levelfollow", 0);  // a tab after the number
    Word("levelstartat", format.hasProperty(NumberingStartProperty) ? format.intProperty(NumberingStartProperty) : 1);
    // The level's text is its length, then its characters; \'00 stands for the number.
    if (kind == std::end(kinds)) {
      out_ += "{\\leveltext\\'01\\u8226 ?;}{\\levelnumbers;}";
    } else {
      switch (format.intProperty(NumberingStyleProperty)) {
        case PFNS_PARENS: out_ += "{\\leveltext\\'03(\\'00);}{\\levelnumbers\\'02;}"; break;
        case PFNS_PERIOD: out_ += "{\\leveltext\\'02\\'00.;}{\\levelnumbers\\'01;}"; break;
        case PFNS_PLAIN: out_ += "{\\leveltext\\'01\\'00;}{\\levelnumbers\\'01;}"; break;
        default: out_ += "{\\leveltext\\'02\\'00);}{\\levelnumbers\\'01;}"; break;
      }
    }
    // The paragraphs carry their own indents.
    Word("fi", 0);
    Word("li", 0);
    out_ += '}';
    Word("listid", id);
    out_ += '}';
  }
  out_ += "}\r\n{\\*\\listoverridetable";
  for (std::size_t i = 1; i <= lists_.size(); ++i) {
    out_ += "{\\listoverride";
    Word("listid", qsizetype(i));
    Word("listoverridecount", 0);
    Word("ls", qsizetype(i));
    out_ += '}';
  }
  out_ += '}';
}

// Before a row's first paragraph: its definition, one cell border for each paragraph that ends a
// cell, the cells sharing six inches alike, so that other programs show the row as a table.
void Writer::WriteRowDefinition(const QTextBlock& first) {
  int cells = 0;
  for (QTextBlock block = first; block.isValid(); block = block.next()) {
    const int table = TableEffectsOf(block.blockFormat());
    if (table == PFE_TABLECELLEND) ++cells;
    if (table == 0 || table == PFE_TABLEROW) break;
  }
  constexpr int RowWidth = 8640;
  Word("trowd");
  Word("trgaph", 108);
  for (int cell = 1; cell <= std::max(cells, 1); ++cell) Word("cellx", RowWidth * cell / std::max(cells, 1));
  out_ += "\r\n";
}

void Writer::WriteParagraphEnd(const QTextBlockFormat& format) {
  switch (TableEffectsOf(format)) {
    case PFE_TABLECELLEND: out_ += "\\cell\r\n"; break;
    case PFE_TABLEROW: out_ += "\\row\r\n"; break;
    default: out_ += "\\par\r\n"; break;
  }
}

void Writer::WriteParagraph(const QTextBlock& block) {
  const QTextBlockFormat format = block.blockFormat();
  out_ += "\\pard\\plain";
  if (TableEffectsOf(format) != 0) Word("intbl");
  const Qt::Alignment alignment = format.alignment() & Qt::AlignHorizontal_Mask;
  if (alignment & Qt::AlignJustify) Word("qj");
  else if (alignment & Qt::AlignHCenter) Word("qc");
  else if (alignment & Qt::AlignRight) Word("qr");
  auto twips = [](double pixels) { return PixelsToTwips(pixels); };
  if (int value = twips(format.leftMargin())) Word("li", value);
  if (int value = twips(format.rightMargin())) Word("ri", value);
  if (int value = -IndentOffset(format)) Word("fi", value);
  if (int value = twips(format.topMargin())) Word("sb", value);
  if (int value = twips(format.bottomMargin())) Word("sa", value);
  switch (format.lineHeightType()) {
    case QTextBlockFormat::MinimumHeight:
      Word("sl", twips(format.lineHeight()));
      Word("slmult", 0);
      break;
    case QTextBlockFormat::FixedHeight:
      Word("sl", -twips(format.lineHeight()));
      Word("slmult", 0);
      break;
    case QTextBlockFormat::ProportionalHeight:
      if (format.lineHeight() != 100) {
        Word("sl", std::lround(format.lineHeight() * 240 / 100));
        Word("slmult", 1);
      }
      break;
    default:
      break;
  }
  for (const QTextOption::Tab& tab : format.tabPositions()) Word("tx", twips(tab.position));
  if (const int style = format.intProperty(HeadingStyleProperty)) Word("s", style);
  WriteNumbering(block);
  // The list after the \pn group: a reader of both takes the one it reads last.
  if (const int list = listOfBlock_[std::size_t(block.blockNumber())]) {
    Word("ls", list);
    Word("ilvl", 0);
  }
}

// A numbered paragraph's numbering, besides its list: the bullet or number as the control shows
// it, with the tab after it, in a \listtext group (what readers that do not number show), then
// the \pn group that readers of the older numbering follow: the kind, the bullet's character and
// font, the first number, the tab after the number and the text around it.
void Writer::WriteNumbering(const QTextBlock& block) {
  const QTextBlockFormat format = block.blockFormat();
  const int numbering = format.intProperty(NumberingProperty);
  if (numbering == 0) return;
  static const std::pair<int, const char*> kinds[] = {{PFN_ARABIC, "pndec"},   {PFN_LCLETTER, "pnlcltr"},
                                                      {PFN_UCLETTER, "pnucltr"}, {PFN_LCROMAN, "pnlcrm"},
                                                      {PFN_UCROMAN, "pnucrm"}};
  const auto* kind = std::find_if(std::begin(kinds), std::end(kinds), [&](const auto& k) { return k.first == numbering; });
  const bool bullet = kind == std::end(kinds);
  const FontKey font = FontOf(block.charFormat());
  const int fontIndex = FontIndex(font);
  const QString bulletText(QChar(0x2022));
  const QString label = bullet ? bulletText : block.textList() ? block.textList()->itemText(block) : QString();
  out_ += "{\\listtext";
  Word("f", fontIndex);
  out_ += ' ';
  WriteText(label, font.charset);
  out_ += "\\tab}{\\*\\pn";
  if (bullet) {
    Word("pnlvlblt");
    Word("pnf", fontIndex);
  } else {
    Word("pnlvlbody");
    Word(kind->second);
    Word("pnstart", format.hasProperty(NumberingStartProperty) ? format.intProperty(NumberingStartProperty) : 1);
  }
  if (const int tab = format.intProperty(NumberingTabProperty)) Word("pnindent", tab);
  if (bullet) {
    out_ += "{\\pntxtb ";
    WriteText(bulletText, font.charset);
    out_ += '}';
  } else {
    switch (format.intProperty(NumberingStyleProperty)) {
      case PFNS_PARENS: out_ += "{\\pntxtb (}{\\pntxta )}"; break;
      case PFNS_PERIOD: out_ += "{\\pntxta .}"; break;
      case PFNS_PLAIN: break;
      default: out_ += "{\\pntxta )}"; break;
    }
  }
  out_ += '}';
}

void Writer::WriteCharacter(const QTextCharFormat& format) {
  Word("f", FontIndex(FontOf(format)));
  const double points = format.fontPointSize() > 0 ? format.fontPointSize() : document_.defaultFont().pointSizeF();
  Word("fs", points > 0 ? std::lround(points * 2) : 24);
  if (format.fontWeight() >= QFont::Bold) Word("b");
  if (format.fontItalic()) Word("i");
  switch (UnderlineTypeOf(format)) {
    case CFU_UNDERLINENONE: break;
    case CFU_UNDERLINEWORD: Word("ulw"); break;
    case CFU_UNDERLINEDOUBLE: Word("uldb"); break;
    case CFU_UNDERLINEDOTTED: Word("uld"); break;
    case CFU_UNDERLINEWAVE: Word("ulwave"); break;
    default: Word("ul"); break;
  }
  if (format.fontStrikeOut()) Word("strike");
  if (format.foreground().style() != Qt::NoBrush) Word("cf", ColorIndex(format.foreground().color()));
  if (format.background().style() != Qt::NoBrush) Word("highlight", ColorIndex(format.background().color()));
  if (format.verticalAlignment() == QTextCharFormat::AlignSuperScript) Word("super");
  else if (format.verticalAlignment() == QTextCharFormat::AlignSubScript) Word("sub");
  // Offsets are written in half-points, as the format counts them.
  if (const int offset = format.intProperty(OffsetProperty); offset > 0) Word("up", offset / 10);
  else if (offset < 0) Word("dn", -offset / 10);
  const DWORD effects = ExtraEffectsOf(format);
  if (effects & CFE_PROTECTED) Word("protect");
  if (effects & CFE_HIDDEN) Word("v");
  if (effects & CFE_DISABLED) Word("disabled");
  if (const int author = format.intProperty(RevAuthorProperty)) Word("revauth", author);
}

void Writer::WriteText(const QString& text, int charset) {
  for (QChar unit : text) {
    const char16_t c = unit.unicode();
    if (c == '\\' || c == '{' || c == '}') {
      out_ += '\\';
      out_ += char(c);
    } else if (c == '\t') {
      out_ += "\\tab ";
    } else if (c == 0x2028 || c == '\n' || c == '\r') {
      out_ += "\\line ";
    } else if (c == 0x00A0) {
      out_ += "\\~";
    } else if (c >= 0x20 && c < 0x80) {
      out_ += char(c);
    } else if (c >= 0x20 || unit.isSurrogate()) {
      WriteFallback(unit, charset);
    }
  }
  unicodeSkip_ = 1;  // a run is a group: its \uc ends with it
}

void Writer::WriteFallback(QChar unit, int charset) {
  // The fallback is written in GBK when the run's font reads its bytes that way.
  const int codePage = CharsetCodePage(charset);
  bool lossless = false;
  QByteArray fallback;
  if (!unit.isSurrogate() && (codePage == 0 || codePage == 936)) fallback = WideToAnsi(QString(unit), &lossless);
  if (!lossless) fallback = "?";
  if (int(fallback.size()) != unicodeSkip_) {
    unicodeSkip_ = int(fallback.size());
    Word("uc", unicodeSkip_);
  }
  Word("u", qint16(unit.unicode()));
  for (char byte : fallback) {
    if (uchar(byte) >= 0x80) out_ += "\\'" + QByteArray::number(uchar(byte), 16).rightJustified(2, '0');
    else if (byte == '\\' || byte == '{' || byte == '}') out_ += QByteArray("\\") + byte;
    else out_ += byte;
  }
}

void Writer::WritePicture(const QTextImageFormat& format) {
  const QImage image = document_.resource(QTextDocument::ImageResource, QUrl(format.name())).value<QImage>();
  if (image.isNull()) return;
  const double width = format.width() > 0 ? format.width() : image.width();
  const double height = format.height() > 0 ? format.height() : image.height();
  out_ += PictureGroup(image, width, height);
}

// Bytes as hexadecimal digits, 64 bytes to a line.
QByteArray HexLines(const QByteArray& bytes) {
  QByteArray lines;
  const QByteArray hex = bytes.toHex();
  for (qsizetype i = 0; i < hex.size(); i += 128) lines += hex.mid(i, 128) + "\r\n";
  return lines;
}

}  // namespace

QByteArray PictureGroup(const QImage& image, double width, double height) {
  QByteArray png;
  QBuffer buffer(&png);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return "{\\pict\\pngblip\\picw" + QByteArray::number(image.width()) + "\\pich" + QByteArray::number(image.height()) +
         "\\picwgoal" + QByteArray::number(PixelsToTwips(width)) + "\\pichgoal" +
         QByteArray::number(PixelsToTwips(height)) + "\r\n" + HexLines(png) + '}';
}

namespace {

// An object's group of the kind the control words Kind name.
QByteArray ObjectGroupOf(const QByteArray& Kind, const QString& ClassName, const QByteArray& ObjectData,
                         const QImage& Picture) {
  const QByteArray width = QByteArray::number(PixelsToTwips(Picture.width()));
  const QByteArray height = QByteArray::number(PixelsToTwips(Picture.height()));
  return "{\\object" + Kind + "{\\*\\objclass " + WideToAnsi(ClassName) + "}\\objw" + width + "\\objh" + height +
         "{\\*\\objdata\r\n" + HexLines(ObjectData) + "}{\\result " + PictureGroup(Picture, Picture.width(), Picture.height()) +
         "}}";
}

}  // namespace

QByteArray ObjectGroup(const QString& ClassName, const QByteArray& ObjectData, const QImage& Picture) {
  return ObjectGroupOf("\\objemb", ClassName, ObjectData, Picture);
}

QByteArray LinkedObjectGroup(const QString& ClassName, const QByteArray& ObjectData, TBitmap& Picture,
                             bool Automatic, bool ShowsContent) {
  return ObjectGroupOf(QByteArray(Automatic ? "\\objautlink" : "\\objlink") + (ShowsContent ? "\\objupdate" : ""),
                       ClassName, ObjectData, Picture.ToImage());
}

QByteArray WriteRichText(const QTextDocument& document, bool withObjects) { return Writer(document, withObjects).Write(); }

}  // namespace qel
