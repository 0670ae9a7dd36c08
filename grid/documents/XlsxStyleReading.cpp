// The cell styles of styles.xml: number formats, fonts, fills, borders and the cellXfs that
// combine them with an alignment. Colours are resolved here, once, to plain RGB.
#include <QHash>
#include <algorithm>
#include <array>
#include <cmath>

#include "grid/documents/XlsxReading.h"

namespace qel::xlsx {

namespace {

// More styles than the file format allows in one workbook.
constexpr int MaxStyleItems = 65536;

// The indexed colours 0-63; 64 and 65 are the system's text and window colours (automatic).
constexpr std::array<std::uint32_t, 64> IndexedPalette = {
    0x000000, 0xFFFFFF, 0xFF0000, 0x00FF00, 0x0000FF, 0xFFFF00, 0xFF00FF, 0x00FFFF,
    0x000000, 0xFFFFFF, 0xFF0000, 0x00FF00, 0x0000FF, 0xFFFF00, 0xFF00FF, 0x00FFFF,
    0x800000, 0x008000, 0x000080, 0x808000, 0x800080, 0x008080, 0xC0C0C0, 0x808080,
    0x9999FF, 0x993366, 0xFFFFCC, 0xCCFFFF, 0x660066, 0xFF8080, 0x0066CC, 0xCCCCFF,
    0x000080, 0xFF00FF, 0xFFFF00, 0x00FFFF, 0x800080, 0x800000, 0x008080, 0x0000FF,
    0x00CCFF, 0xCCFFFF, 0xCCFFCC, 0xFFFF99, 0x99CCFF, 0xFF99CC, 0xCC99FF, 0xFFCC99,
    0x3366FF, 0x33CCCC, 0x99CC00, 0xFFCC00, 0xFF9900, 0xFF6600, 0x666699, 0x969696,
    0x003366, 0x339966, 0x003300, 0x333300, 0x993300, 0x993366, 0x333399, 0x333333};

// The format codes of the built-in number format ids.
const QHash<int, QString>& BuiltInFormats() {
  static const QHash<int, QString> formats = {
      {0, "General"},          {1, "0"},
      {2, "0.00"},             {3, "#,##0"},
      {4, "#,##0.00"},         {9, "0%"},
      {10, "0.00%"},           {11, "0.00E+00"},
      {12, "# ?/?"},           {13, "# ?\?/?\?"},
      {14, "mm-dd-yy"},        {15, "d-mmm-yy"},
      {16, "d-mmm"},           {17, "mmm-yy"},
      {18, "h:mm AM/PM"},      {19, "h:mm:ss AM/PM"},
      {20, "h:mm"},            {21, "h:mm:ss"},
      {22, "m/d/yy h:mm"},     {37, "#,##0 ;(#,##0)"},
      {38, "#,##0 ;[Red](#,##0)"}, {39, "#,##0.00;(#,##0.00)"},
      {40, "#,##0.00;[Red](#,##0.00)"}, {45, "mm:ss"},
      {46, "[h]:mm:ss"},       {47, "mmss.0"},
      {48, "##0.0E+0"},        {49, "@"}};
  return formats;
}

// Lightness moved towards black (tint < 0) or white (tint > 0), in hue-lightness-saturation.
std::uint32_t ApplyTint(std::uint32_t rgb, double tint) {
  double r = ((rgb >> 16) & 0xFF) / 255.0, g = ((rgb >> 8) & 0xFF) / 255.0, b = (rgb & 0xFF) / 255.0;
  double high = std::max({r, g, b}), low = std::min({r, g, b});
  double l = (high + low) / 2, h = 0, s = 0;
  // A grey has no hue, and its d would be 0 as a divisor below, so h and s stay 0.
  if (high > low) {
    double d = high - low;
    s = l > 0.5 ? d / (2 - high - low) : d / (high + low);
    // The hue is counted in sixths of a turn, from 0 at red, 2 at green and 4 at blue. The 6 added
    // when blue exceeds green keeps it from turning negative.
    h = high == r ? (g - b) / d + (g < b ? 6 : 0) : high == g ? (b - r) / d + 2 : (r - g) / d + 4;
    h /= 6;
  }
  // Tint -1 ends at black and 1 at white. Color() clamps the tint to that range, which keeps l
  // between 0 and 1.
  l = tint < 0 ? l * (1 + tint) : l * (1 - tint) + tint;
  // The value of one channel at position t of the colour circle: rising from p to q, level at q,
  // falling back, level at p. The callers shift t by a third of a turn for red and blue, so it can
  // leave 0..1 by less than a turn and is wrapped once.
  auto hue = [](double p, double q, double t) {
    t = t < 0 ? t + 1 : t > 1 ? t - 1 : t;
    if (t < 1.0 / 6) return p + (q - p) * 6 * t;
    if (t < 0.5) return q;
    if (t < 2.0 / 3) return p + (q - p) * (2.0 / 3 - t) * 6;
    return p;
  };
  double q = l < 0.5 ? l * (1 + s) : l + s - l * s, p = 2 * l - q;
  auto channel = [](double v) { return static_cast<std::uint32_t>(std::lround(std::clamp(v, 0.0, 1.0) * 255)); };
  // Without saturation the three channels are equal, and the product copies one byte into all
  // three: 0x33 * 0x010101 = 0x333333.
  if (s == 0) return channel(l) * 0x010101;
  return channel(hue(p, q, h + 1.0 / 3)) << 16 | channel(hue(p, q, h)) << 8 |
         channel(hue(p, q, h - 1.0 / 3));
}

// What the writer carries over of the styles, by element, with the attributes it keeps (as the
// sheet's list says them). The sections under kSkipped style nothing a kept cell shows: named
// styles (whose looks each cell style holds itself), conditional formats' and tables' styles
// (such sheets are not carried over at all) and extensions.
const QHash<QString, QStringList>& CarriedStyleElements() {
  // These lists must be declared before the table, whose initializer copies them.
  static const QStringList colour = {"rgb", "theme", "indexed", "tint", "auto"};
  static const QStringList edge = {"style"};
  static const QStringList value = {"val"};
  static const QHash<QString, QStringList> elements = {
      {"styleSheet", {"*"}},
      {"numFmts", {"count"}},
      {"numFmt", {"numFmtId", "formatCode"}},
      {"fonts", {"count", "knownFonts"}},
      {"font", {}},
      {"name", value},
      {"sz", value},
      {"color", colour},
      {"b", value},
      {"i", value},
      {"strike", value},
      {"u", value},
      {"family", value},
      {"scheme", value},
      {"charset", value},
      {"vertAlign", value},
      {"outline", value},
      {"shadow", value},
      {"fills", {"count"}},
      {"fill", {}},
      {"patternFill", {"patternType"}},
      {"fgColor", colour},
      {"bgColor", colour},
      {"borders", {"count"}},
      {"border", {"diagonalUp", "diagonalDown"}},
      {"left", edge},
      {"start", edge},
      {"right", edge},
      {"end", edge},
      {"top", edge},
      {"bottom", edge},
      {"diagonal", edge},
      {"vertical", {}},
      {"horizontal", {}},
      {"cellXfs", {"count"}},
      {"xf", {"numFmtId", "fontId", "fillId", "borderId", "xfId", "applyNumberFormat",
              "applyFont", "applyFill", "applyBorder", "applyAlignment", "applyProtection",
              "quotePrefix=0", "quotePrefix=false", "pivotButton=0", "pivotButton=false"}},
      {"alignment", {"horizontal", "vertical", "wrapText", "shrinkToFit", "textRotation",
                     "indent", "readingOrder=0", "justifyLastLine=0", "justifyLastLine=false",
                     "relativeIndent=0"}},
      {"protection", {"locked", "hidden"}},
      {"colors", {}},
  };
  return elements;
}

// Sections passed over without being named, unlike an element missing from the table above, which
// is reported.
const QStringList kSkipped = {"cellStyleXfs", "cellStyles", "dxfs", "tableStyles", "extLst",
                              "mruColors"};

// Whether the palette of indexed colours the styles hold is the usual one, which the colours
// were resolved through (many writers write it as it is).
bool UsualPalette(TXmlPart& xml) {
  std::size_t count = 0;
  bool usual = true;
  const int depth = xml.Depth();
  while (xml.NextIn(depth)) {
    if (!xml.Is("rgbColor")) {
      // A foreign element settles the answer, but the loop runs on so that the reader has left the
      // whole palette when the caller goes on.
      usual = false;
      continue;
    }
    bool ok = false;
    // The last six digits drop a leading alpha byte: "00FF8080" is compared as FF8080.
    const std::uint32_t rgb = xml.Attr("rgb").right(6).toUInt(&ok, 16);
    // The size check comes before the array access and guards it when the palette has more than 64
    // entries.
    usual = usual && ok && count < IndexedPalette.size() && rgb == IndexedPalette[count];
    ++count;
  }
  // A shorter palette whose entries all match is still not the usual one.
  return usual && count == IndexedPalette.size();
}

// Names in Unsupported what the styles hold beyond what the writer carries over.
void CheckStylesCarried(const QByteArray& bytes, const QString& part, QStringList& unsupported) {
  TXmlPart xml(bytes, part);
  const auto skip = [&xml] {
    const int depth = xml.Depth();
    while (xml.NextIn(depth)) {
    }
  };
  while (xml.Next()) {
    const QString name = xml.Name();
    if (name == u"indexedColors") {
      if (!UsualPalette(xml)) unsupported << QStringLiteral("a palette of its own in the cell styles");
      continue;
    }
    if (kSkipped.contains(name)) {
      skip();
      continue;
    }
    const auto kept = CarriedStyleElements().constFind(name);
    if (kept == CarriedStyleElements().cend()) {
      unsupported << QStringLiteral("<%1> of the cell styles").arg(name);
      skip();
      continue;
    }
    const QXmlStreamAttributes attributes = xml.Attributes();
    for (const QXmlStreamAttribute& attribute : attributes)
      if (!CarriedAttribute(*kept, attribute))
        unsupported << QStringLiteral("%1=\"%2\" of <%3> of the cell styles")
                           .arg(attribute.qualifiedName(), attribute.value(), name);
  }
}

// Reads the shared lists first and then resolves the ids of each cell format against them, so that
// a finished TXlsxStyle holds its own font, fill and border and needs no further lookup.
class TStyleReader {
 public:
  TStyleReader(const QByteArray& bytes, const QString& part, const std::vector<std::uint32_t>& theme)
      : xml_(bytes, part), theme_(theme) {}

  std::vector<TXlsxStyle> Read();

 private:
  template <typename T, typename ReadItem>
  void ReadSection(const char* item, std::vector<T>& into, ReadItem readItem);
  TXlsxColor Color() const;
  TXlsxFont Font();
  TXlsxFill Fill();
  TXlsxBorder Border();
  void CellFormat(std::vector<TXlsxStyle>& styles);
  template <typename T>
  const T& Item(const std::vector<T>& items, const char* attribute) const;

  TXmlPart xml_;
  // Held by reference: the caller's theme colours must outlive the reader.
  const std::vector<std::uint32_t>& theme_;
  // Starts as the built-in formats; a numFmt with the same id replaces the built-in one. Inserting
  // changes this copy, not the static table.
  QHash<int, QString> numberFormats_ = BuiltInFormats();
  std::vector<TXlsxFont> fonts_;
  std::vector<TXlsxFill> fills_;
  std::vector<TXlsxBorder> borders_;
};

// Number formats, fonts, fills and borders have to come before cellXfs, as the format orders them,
// because CellFormat looks them up while reading. The place of a style in the result is the number
// by which a cell's "s" names it.
std::vector<TXlsxStyle> TStyleReader::Read() {
  std::vector<TXlsxStyle> styles;
  while (xml_.Next()) {
    if (xml_.Is("numFmt")) {
      numberFormats_.insert(xml_.Int("numFmtId", 0), xml_.Attr("formatCode"));
    } else if (xml_.Is("fonts")) {
      ReadSection("font", fonts_, [this] { return Font(); });
    } else if (xml_.Is("fills")) {
      ReadSection("fill", fills_, [this] { return Fill(); });
    } else if (xml_.Is("borders")) {
      ReadSection("border", borders_, [this] { return Border(); });
    } else if (xml_.Is("cellXfs")) {
      // The xf elements are taken just inside cellXfs, since cellStyleXfs holds elements of the
      // same name that would shift the numbering of the styles.
      int depth = xml_.Depth();
      while (xml_.NextIn(depth))
        if (xml_.Is("xf")) CellFormat(styles);
    } else if (xml_.Is("indexedColors") || xml_.Is("dxfs") || xml_.Is("cellStyleXfs")) {
      // Differential and named styles are not cell styles; their items must not be taken.
      xml_.Text();
    }
  }
  return styles;
}

// Adds one entry per item, even for an empty one, because cell formats refer to items by position.
// readItem is called with the reader on the item's start tag and reads to its end.
template <typename T, typename ReadItem>
void TStyleReader::ReadSection(const char* item, std::vector<T>& into, ReadItem readItem) {
  int depth = xml_.Depth();
  while (xml_.NextIn(depth)) {
    if (!xml_.Is(item)) continue;
    // Checked before adding, so a list holds at most MaxStyleItems entries.
    if (into.size() >= MaxStyleItems) xml_.Malformed(QStringLiteral("too many %1 items").arg(item));
    into.push_back(readItem());
  }
}

// The first of auto, rgb, theme and indexed that is present decides; a bad value in it does not
// fall through to the next. Set stays false for an automatic or unusable colour, and no tint is
// applied then.
TXlsxColor TStyleReader::Color() const {
  TXlsxColor color;
  if (xml_.Flag("auto", false)) return color;
  bool ok = false;
  if (xml_.Has("rgb")) {
    // Drops the alpha digits: "FF336699" gives 336699.
    color.Rgb = xml_.Attr("rgb").right(6).toUInt(&ok, 16);
  } else if (xml_.Has("theme")) {
    int index = xml_.Int("theme", 0);
    // Theme colour indexes name the light colours first: 0 lt1, 1 dk1, 2 lt2, 3 dk2.
    static constexpr int swapped[] = {1, 0, 3, 2};
    // Theme index 0 reads slot 1 and index 3 reads slot 2, while 4 and above are slots already. A
    // negative index stays negative and is refused by the next check.
    int slot = index >= 0 && index < 4 ? swapped[index] : index;
    ok = slot >= 0 && static_cast<std::size_t>(slot) < theme_.size();
    if (ok) color.Rgb = theme_[slot];
  } else if (xml_.Has("indexed")) {
    // A value that is not in the palette, such as 64 or 65, leaves the colour unset, which stands
    // for automatic.
    int index = xml_.Int("indexed", 64);
    ok = index >= 0 && index < static_cast<int>(IndexedPalette.size());
    if (ok) color.Rgb = IndexedPalette[index];
  }
  color.Set = ok;
  double tint = std::clamp(xml_.Number("tint").value_or(0), -1.0, 1.0);
  if (ok && tint != 0) color.Rgb = ApplyTint(color.Rgb, tint);
  return color;
}

// A bare b, i, strike, outline or shadow element switches its property on, hence the default of
// true; val="0" switches it off. A bare u means a single underline.
TXlsxFont TStyleReader::Font() {
  // The position in the list is cast to the enum, so both must keep the same order. An unknown
  // word gives -1, which max turns into 0, "none".
  static const QStringList underlines = {"none", "single", "double", "singleAccounting",
                                         "doubleAccounting"};
  static const QStringList scripts = {"baseline", "superscript", "subscript"};
  TXlsxFont font;
  int depth = xml_.Depth();
  while (xml_.NextIn(depth)) {
    if (xml_.Is("name")) font.Name = xml_.Attr("val");
    else if (xml_.Is("sz")) font.Size = xml_.Number("val").value_or(font.Size);
    else if (xml_.Is("color")) font.Color = Color();
    else if (xml_.Is("b")) font.Bold = xml_.Flag("val", true);
    else if (xml_.Is("i")) font.Italic = xml_.Flag("val", true);
    else if (xml_.Is("strike")) font.StrikeOut = xml_.Flag("val", true);
    else if (xml_.Is("u"))
      font.Underline = TXlsxUnderline(std::max<qsizetype>(0, underlines.indexOf(xml_.Has("val") ? xml_.Attr("val") : "single")));
    else if (xml_.Is("vertAlign"))
      font.Script = TXlsxScript(std::max<qsizetype>(0, scripts.indexOf(xml_.Attr("val"))));
    else if (xml_.Is("outline")) font.Outline = xml_.Flag("val", true);
    else if (xml_.Is("shadow")) font.Shadow = xml_.Flag("val", true);
  }
  return font;
}

TXlsxFill TStyleReader::Fill() {
  // Listed in the order of TXlsxPattern, as the position is cast to it; an absent or unknown
  // pattern counts as "none".
  static const QStringList patterns = {
      "none",       "solid",      "mediumGray",      "darkGray",      "lightGray",
      "darkHorizontal", "darkVertical", "darkDown", "darkUp",   "darkGrid",
      "darkTrellis", "lightHorizontal", "lightVertical", "lightDown", "lightUp",
      "lightGrid",  "lightTrellis", "gray125",        "gray0625"};
  TXlsxFill fill;
  int depth = xml_.Depth();
  while (xml_.NextIn(depth)) {
    if (xml_.Is("patternFill"))
      fill.Pattern = TXlsxPattern(std::max<qsizetype>(0, patterns.indexOf(xml_.Attr("patternType"))));
    else if (xml_.Is("fgColor")) fill.Foreground = Color();
    else if (xml_.Is("bgColor")) fill.Background = Color();
  }
  return fill;
}

TXlsxBorder TStyleReader::Border() {
  static const QStringList styles = {
      "none",   "thin",         "medium",   "dashed",        "dotted",     "thick",      "double",
      "hair",   "mediumDashed", "dashDot",  "mediumDashDot", "dashDotDot", "mediumDashDotDot",
      "slantDashDot"};
  TXlsxBorder border;
  // The flags are attributes of the border itself and must be read before NextIn moves on to its
  // children.
  border.DiagonalUp = xml_.Flag("diagonalUp", false);
  border.DiagonalDown = xml_.Flag("diagonalDown", false);
  // The edge whose element was met last. A color element comes as the child of an edge, so it is
  // given to this one.
  TXlsxBorderEdge* edge = nullptr;
  int depth = xml_.Depth();
  while (xml_.NextIn(depth)) {
    if (xml_.Is("color")) {
      if (edge) edge->Color = Color();
      continue;
    }
    // Any other element, such as vertical or horizontal, resets the edge to null, so that its
    // colour does not overwrite that of the edge before it.
    edge = xml_.Is("left") || xml_.Is("start")  ? &border.Left
           : xml_.Is("right") || xml_.Is("end") ? &border.Right
           : xml_.Is("top")                     ? &border.Top
           : xml_.Is("bottom")                  ? &border.Bottom
           : xml_.Is("diagonal")                ? &border.Diagonal
                                                : nullptr;
    if (edge) edge->Style = TXlsxBorderStyle(std::max<qsizetype>(0, styles.indexOf(xml_.Attr("style"))));
  }
  return border;
}

// Looks up the id given by the attribute, with 0 for a missing one. Id 0 with an empty list gives
// a default item; any other id outside the list is malformed.
template <typename T>
const T& TStyleReader::Item(const std::vector<T>& items, const char* attribute) const {
  // Static because it is returned by reference and must outlive the call.
  static const T none{};
  int index = xml_.Int(attribute, 0);
  if (index == 0 && items.empty()) return none;
  if (index < 0 || static_cast<std::size_t>(index) >= items.size())
    xml_.Malformed(QStringLiteral("%1 %2 names no item").arg(attribute).arg(index));
  return items[index];
}

// Takes the ids as written: the apply... attributes and xfId are not consulted here. Children that
// are absent leave the defaults of TXlsxStyle in place.
void TStyleReader::CellFormat(std::vector<TXlsxStyle>& styles) {
  // Both lists follow the order of their enums, as the position is cast; a missing or unknown word
  // becomes value 0.
  static const QStringList horizontals = {"general", "left",    "center",           "right",
                                          "fill",    "justify", "centerContinuous", "distributed"};
  static const QStringList verticals = {"", "top", "center", "bottom", "justify", "distributed"};
  if (styles.size() >= MaxStyleItems) xml_.Malformed(QStringLiteral("too many cell styles"));
  TXlsxStyle& style = styles.emplace_back();
  style.NumberFormatId = xml_.Int("numFmtId", 0);
  // An id that is neither built in nor defined in numFmts is shown as "General" and is not an
  // error, unlike an unknown font, fill or border id.
  style.NumberFormat = numberFormats_.value(style.NumberFormatId, QStringLiteral("General"));
  style.Font = Item(fonts_, "fontId");
  style.Fill = Item(fills_, "fillId");
  style.Border = Item(borders_, "borderId");
  int depth = xml_.Depth();
  while (xml_.NextIn(depth)) {
    if (xml_.Is("protection")) {
      // A protection element without "locked" still means a locked cell.
      style.Locked = xml_.Flag("locked", true);
      style.FormulaHidden = xml_.Flag("hidden", false);
    }
    if (!xml_.Is("alignment")) continue;
    TXlsxAlignment& a = style.Alignment;
    a.Horizontal = TXlsxHorizontal(std::max<qsizetype>(0, horizontals.indexOf(xml_.Attr("horizontal"))));
    a.Vertical = TXlsxVertical(std::max<qsizetype>(0, verticals.indexOf(xml_.Attr("vertical"))));
    a.WrapText = xml_.Flag("wrapText", false);
    a.ShrinkToFit = xml_.Flag("shrinkToFit", false);
    // Out-of-range rotation and indent are brought to the nearest limit, not refused: an indent of
    // 300 becomes 250.
    a.TextRotation = std::clamp(xml_.Int("textRotation", 0), 0, 255);
    a.Indent = std::clamp(xml_.Int("indent", 0), 0, 250);
  }
}

}  // namespace

// Goes over the same bytes twice: first to report what is not carried over, then to build the
// styles. What the first pass reports does not stop the second.
std::vector<TXlsxStyle> ReadStyles(const QByteArray& bytes, const QString& part,
                                   const std::vector<std::uint32_t>& themeColors,
                                   QStringList& unsupported) {
  CheckStylesCarried(bytes, part, unsupported);
  return TStyleReader(bytes, part, themeColors).Read();
}

}  // namespace qel::xlsx
