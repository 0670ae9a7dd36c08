#include "platform/richtext/RtfWriter.h"

#include <QBuffer>
#include <QImage>
#include <QTextBlock>
#include <QTextDocument>
#include <QUrl>
#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "platform/core/AnsiText.h"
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
  FontKey FontOf(const QTextCharFormat& format) const;
  int FontIndex(const FontKey& font);
  int ColorIndex(const QColor& color);
  void WriteHeader();
  void WriteRowDefinition(const QTextBlock& first);
  void WriteParagraph(const QTextBlockFormat& format);
  void WriteParagraphEnd(const QTextBlockFormat& format);
  void WriteCharacter(const QTextCharFormat& format);
  void WriteNumbering(const QTextBlockFormat& format);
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
  int unicodeSkip_ = 1;
};

QByteArray Writer::Write() {
  CollectTables();
  WriteHeader();
  bool rowOpen = false;
  for (QTextBlock block = document_.begin(); block.isValid(); block = block.next()) {
    const int table = TableEffectsOf(block.blockFormat());
    if (table != 0 && !rowOpen) WriteRowDefinition(block);
    rowOpen = table != 0 && table != PFE_TABLEROW;
    WriteParagraph(block.blockFormat());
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

void Writer::WriteParagraph(const QTextBlockFormat& format) {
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
  WriteNumbering(format);
}

// A numbered paragraph's numbering, as a \pn group: the kind, the first number, the tab after
// the number and the text around it.
void Writer::WriteNumbering(const QTextBlockFormat& format) {
  const int numbering = format.intProperty(NumberingProperty);
  if (numbering == 0) return;
  static const std::pair<int, const char*> kinds[] = {{PFN_ARABIC, "pndec"},   {PFN_LCLETTER, "pnlcltr"},
                                                      {PFN_UCLETTER, "pnucltr"}, {PFN_LCROMAN, "pnlcrm"},
                                                      {PFN_UCROMAN, "pnucrm"}};
  const auto* kind = std::find_if(std::begin(kinds), std::end(kinds), [&](const auto& k) { return k.first == numbering; });
  out_ += "{\\*\\pn";
  if (kind == std::end(kinds)) {
    Word("pnlvlblt");
  } else {
    Word("pnlvlbody");
    Word(kind->second);
    Word("pnstart", format.hasProperty(NumberingStartProperty) ? format.intProperty(NumberingStartProperty) : 1);
  }
  if (const int tab = format.intProperty(NumberingTabProperty)) Word("pnindent", tab);
  if (kind != std::end(kinds)) {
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

QByteArray ObjectGroup(const QString& ClassName, const QByteArray& ObjectData, const QImage& Picture) {
  const QByteArray width = QByteArray::number(PixelsToTwips(Picture.width()));
  const QByteArray height = QByteArray::number(PixelsToTwips(Picture.height()));
  return "{\\object\\objemb{\\*\\objclass " + WideToAnsi(ClassName) + "}\\objw" + width + "\\objh" + height +
         "{\\*\\objdata\r\n" + HexLines(ObjectData) + "}{\\result " + PictureGroup(Picture, Picture.width(), Picture.height()) +
         "}}";
}

QByteArray WriteRichText(const QTextDocument& document, bool withObjects) { return Writer(document, withObjects).Write(); }

}  // namespace qel
