#include "platform/richtext/RtfReader.h"

#include <QBuffer>
#include <QColor>
#include <QHashFunctions>
#include <QImage>
#include <QImageReader>
#include <QSet>
#include <QTextCursor>
#include <QTextDocument>
#include <QUrl>
#include <algorithm>
#include <atomic>
#include <deque>
#include <map>
#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/drawing/Canvas.h"
#include "platform/metafile/EmfPlayer.h"
#include "platform/metafile/EnhMetafile.h"
#include "platform/richtext/CharEffects.h"
#include "platform/richtext/RichText.h"

namespace qel {

namespace {

constexpr int MaxControlWordLength = 32;
// Numbers of control words are held to this magnitude; none means more (the largest
// picture, binary run or Unicode unit is far below), and ten times it still is an int.
constexpr int MaxParameter = 100'000'000;
constexpr int MaxTabStops = 64;
// Lists, their overrides and levels beyond these are not read; a level's text beyond its length
// is not kept.
constexpr std::size_t MaxLists = 1024;
constexpr std::size_t MaxListLevels = 9;
constexpr int MaxLevelText = 32;
constexpr int DefaultCodePage = 936;
constexpr int DefaultHalfPoints = 24;
// Indents, spacing and tab stops beyond 22 inches are taken as 22 inches.
constexpr int MaxTwips = 31680;

int Twips(int value) { return std::clamp(value, -MaxTwips, MaxTwips); }

// A font size word's half-points: the default without a positive number, at most 1638 points.
int HalfPoints(bool hasParameter, int parameter) {
  return hasParameter && parameter > 0 ? std::min(parameter, 3276) : DefaultHalfPoints;
}

enum class Destination {
  Text, FontTable, ColorTable, Picture, FieldInstruction, Numbering, NumberText,
  ListTable, ListOverrideTable, ListLevelText, Skip
};

struct CharProps {
  int font = -1;  // font number; -1: the document's default font
  int halfPoints = DefaultHalfPoints;
  bool bold = false;
  bool italic = false;
  int underline = CFU_UNDERLINENONE;  // the kind of underline
  bool strikeOut = false;
  int offset = 0;  // twips above the base line
  bool protect = false;
  bool hidden = false;
  bool link = false;  // the result of a hyperlink field
  bool disabled = false;
  int revAuthor = 0;
  int color = 0;  // colour table index; 0: automatic
  int back = 0;
  QTextCharFormat::VerticalAlignment vertical = QTextCharFormat::AlignNormal;
  // After \dbch the text is double-byte (Chinese) text, whose size and boldness writers may
  // give as associated properties (\afs, \ab) said in that state; 0 and -1: not given.
  bool doubleByte = false;
  int doubleByteHalfPoints = 0;
  int doubleByteBold = -1;
  bool operator==(const CharProps&) const = default;
};

struct CharPropsHash {
  std::size_t operator()(const CharProps& c) const {
    return qHashMulti(0, c.font, c.halfPoints, c.bold, c.italic, c.underline, c.strikeOut, c.offset, c.protect,
                      c.hidden, c.link, c.disabled, c.revAuthor, c.color, c.back, int(c.vertical), c.doubleByte,
                      c.doubleByteHalfPoints, c.doubleByteBold);
  }
};

struct ParaProps {
  Qt::Alignment alignment = Qt::AlignLeft;
  int leftIndent = 0;  // twips
  int rightIndent = 0;
  int firstIndent = 0;
  int spaceBefore = 0;
  int spaceAfter = 0;
  int lineSpacing = 0;  // \sl: > 0 at least (or multiple with \slmult1), < 0 exactly, 0 single
  bool lineMultiple = false;
  std::vector<int> tabs;
  int numbering = 0;  // PFN_*; 0: none
  int numberingStyle = PFNS_PLAIN;
  int numberingTab = 0;  // twips
  int numberingStart = 1;
  int headingStyle = 0;
  bool inTable = false;  // \intbl: the paragraph stands in a table
  int list = 0;       // \ls: the list override the paragraph belongs to; 0: none
  int listLevel = 0;  // \ilvl
};

struct GroupState {
  qsizetype start = 0;         // where its opening brace stands
  std::size_t firstPiece = 0;  // the pieces before the group's own
  Destination destination = Destination::Text;
  CharProps chars;
  ParaProps para;
  int unicodeSkip = 1;  // \ucN: fallback characters that follow a \uN
};

struct FontEntry {
  QString name;
  int charset = 1;
  int pitch = DEFAULT_PITCH;
};

// One step of the document the reader builds: a run of text, a picture or a paragraph end.
struct Piece {
  enum Kind { Text, Image, ParagraphEnd } kind = Text;
  QString text;
  CharProps chars;
  ParaProps para;
  QImage image;
  QSizeF imageSize;
  QByteArray object;  // the object group a picture shows, as it was read
  int tableEffects = 0;  // of a paragraph end: PFE_TABLE*
};

// One level of a list of the list table: how its paragraphs are numbered.
struct ListLevel {
  int numbering = PFN_ARABIC;  // PFN_*; 0: the level shows no number
  int start = 1;
  QString text;  // \leveltext as read, its length first; characters 0 to 8 stand for numbers
};

enum class PictureKind { Unknown, Png, Jpeg, Emf };

struct Picture {
  PictureKind kind = PictureKind::Unknown;
  int depth = 0;  // the nesting depth of the group that holds it
  int width = 0, height = 0;          // \picw, \pich
  int goalWidth = 0, goalHeight = 0;  // \picwgoal, \pichgoal in twips
  int scaleX = 100, scaleY = 100;
  QByteArray data;
  int pendingNibble = -1;
  bool tooLarge = false;
};

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The underline words and the kinds of underline they give.
const std::uint8_t* UnderlineWord(const QByteArray& word) {
  static const std::pair<const char*, std::uint8_t> words[] = {
      {"ul", CFU_UNDERLINE},        {"ulw", CFU_UNDERLINEWORD},   {"uldb", CFU_UNDERLINEDOUBLE},
      {"uld", CFU_UNDERLINEDOTTED}, {"ulwave", CFU_UNDERLINEWAVE}, {"uldash", CFU_UNDERLINE},
      {"ulth", CFU_UNDERLINE}};
  for (const auto& [name, type] : words)
    if (word == name) return &type;
  return nullptr;
}

bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// Destinations whose content is not document text, skipped even without \*.
bool IsSkippedDestination(const QByteArray& word) {
  static const char* const skipped[] = {
      "stylesheet", "info",     "header",      "headerl",   "headerr",  "headerf",  "footer",
      "footerl",    "footerr",  "footerf",     "footnote",  "annotation", "fldinst", "xe",
      "tc",         "rxe",      "revtbl",      "rsidtbl",
      "generator",  "pntext",   "pntxta",      "pntxtb",    "pn",       "listtext", "themedata",
      "colorschememapping", "latentstyles", "datastore", "xmlnstbl", "nonshppict", "objdata",
      "template",   "filetbl",  "private",     "userprops", "docvar",   "bkmkstart", "bkmkend",
  };
  // Asked for every control word of a document: a hash lookup, not a walk over the names.
  static const QSet<QByteArray> names(std::begin(skipped), std::end(skipped));
  return names.contains(word);
}

class Reader {
 public:
  Reader(const QByteArray& bytes, const TRtfReadLimits& limits)
      : in_(bytes), limits_(limits), picturePixelsLeft_(limits.MaxPicturePixels) {}

  void Parse();
  void Apply(QTextDocument& document) const;

 private:
  GroupState& State() { return groups_.back(); }
  void PushGroup();
  void PopGroup();
  void ControlSequence();
  void ControlWord(const QByteArray& word, bool hasParameter, int parameter);
  void ControlSymbol(char symbol);
  bool CharacterWord(const QByteArray& word, bool hasParameter, int parameter);
  bool ParagraphWord(const QByteArray& word, bool hasParameter, int parameter);
  bool PictureWord(const QByteArray& word, int parameter);
  bool SpecialCharacter(const QByteArray& word);
  void TextByte(char byte);
  void SkipBinary(int count);
  void AppendText(const QString& text);
  void FlushBytes();
  void Flush();
  // Ends the paragraph; TableEffects (PFE_*) tell how it ends within a table.
  void EndParagraph(int TableEffects = 0);
  void FinishFontEntry();
  ParaProps& NumberedParagraph() { return groups_[std::max(numberingDepth_ - 2, 0)].para; }
  void NumberingWord(const QByteArray& word, int parameter);
  void NumberText(char byte);
  bool ListWord(const QByteArray& word, int parameter, bool ignorable);
  void ListTableWord(const QByteArray& word, int parameter, bool ignorable);
  void ListOverrideWord(const QByteArray& word, int parameter);
  ListLevel* ReadLevel();
  void LevelTextByte(char byte);
  void ApplyList(ParaProps& para) const;
  void FinishPicture();
  void FinishObject();
  // A field that puts in a picture from a file (INCLUDEPICTURE): watched from its start, and
  // kept with the picture it shows when it closes.
  void WatchPictureField(const GroupState& State);
  void NotePictureField();
  void FinishPictureField();
  bool SpendPixels(QSize pixels);
  int CodePageOf(const CharProps& chars) const;
  // The format of runs with these properties; a document's runs share a few formats, each made
  // once.
  const QTextCharFormat& CharFormat(const CharProps& chars) const;
  QTextCharFormat MakeCharFormat(const CharProps& chars) const;
  static QTextBlockFormat BlockFormat(const ParaProps& para, int TableEffects);

  const QByteArray& in_;
  const TRtfReadLimits& limits_;
  qsizetype pos_ = 0;
  std::vector<GroupState> groups_;
  GroupState lastState_;  // the state of the last text run: it shapes a last paragraph without mark
  bool ignorableNext_ = false;
  int fallbackToSkip_ = 0;
  int codePage_ = DefaultCodePage;
  int defaultFont_ = 0;

  std::map<int, FontEntry> fonts_;
  int fontNumber_ = -1;
  QByteArray fontName_;
  std::vector<std::optional<QColor>> colors_;
  int red_ = 0, green_ = 0, blue_ = 0;
  bool colorSet_ = false;
  std::optional<Picture> picture_;
  qint64 picturePixelsLeft_;
  QByteArray fieldInstruction_;  // its start: enough to know a hyperlink
  int objectDepth_ = 0;          // the depth of the \object group being read, 0: none
  std::size_t objectFirstPiece_ = 0;
  int fieldDepth_ = 0;           // the depth of the field group watched, 0: none
  std::size_t fieldFirstPiece_ = 0;
  bool fieldLinksPicture_ = false;
  bool unbalanced_ = false;      // closing the groups the input left open
  int numberingDepth_ = 0;       // the depth of the \\pn group being read
  bool numberTextBefore_ = false;
  // The list table: the lists in the order read, their \listid, and the \ls numbers of the
  // override table that paragraphs name, each with its list.
  std::vector<std::vector<ListLevel>> lists_;
  std::map<int, std::size_t> listIds_;
  std::map<int, std::size_t> listOverrides_;
  bool readingList_ = false;   // a \list is read, whose levels go to the last of lists_
  bool readingLevel_ = false;  // a \listlevel is read: the last level of that list
  std::optional<int> overrideList_, overrideNumber_;  // of the \listoverride being read

  QByteArray pendingBytes_;
  QString pendingText_;
  // A deque: a large document holds tens of thousands of pieces, which a vector would move
  // again each time it grew.
  std::deque<Piece> pieces_;
  mutable std::unordered_map<CharProps, QTextCharFormat, CharPropsHash> charFormats_;
};

void Reader::Parse() {
  while (pos_ < in_.size()) {
    const char c = in_[pos_];
    if (c == '{') {
      ++pos_;
      PushGroup();
    } else if (c == '}') {
      ++pos_;
      PopGroup();
      if (groups_.empty()) break;
    } else if (c == '\\') {
      ControlSequence();
    } else {
      ++pos_;
      if (c != '\r' && c != '\n' && !groups_.empty()) TextByte(c);
    }
  }
  unbalanced_ = true;
  while (groups_.size() > 1) PopGroup();
  Flush();
}

void Reader::PushGroup() {
  if (int(groups_.size()) >= limits_.MaxDepth)
    throw ERichTextError(QStringLiteral("Rich text nests groups deeper than %1 levels").arg(limits_.MaxDepth));
  Flush();
  groups_.push_back(groups_.empty() ? GroupState{} : groups_.back());
  groups_.back().start = pos_ - 1;
  groups_.back().firstPiece = pieces_.size();
  ignorableNext_ = false;
}

void Reader::PopGroup() {
  if (groups_.empty()) return;
  Flush();
  const Destination closing = groups_.back().destination;
  if (closing == Destination::FontTable && fontNumber_ >= 0) FinishFontEntry();
  if (picture_ && int(groups_.size()) == picture_->depth) FinishPicture();
  if (objectDepth_ == int(groups_.size())) FinishObject();
  if (fieldDepth_ == int(groups_.size())) FinishPictureField();
  groups_.pop_back();
  fallbackToSkip_ = 0;
}

void Reader::ControlSequence() {
  ++pos_;  // the backslash
  if (pos_ >= in_.size()) return;
  const char first = in_[pos_];
  if (!IsLetter(first)) {
    ++pos_;
    ControlSymbol(first);
    return;
  }
  QByteArray word;
  while (pos_ < in_.size() && IsLetter(in_[pos_])) {
    if (word.size() < MaxControlWordLength) word.append(in_[pos_]);
    ++pos_;
  }
  bool negative = false;
  if (pos_ < in_.size() && in_[pos_] == '-') {
    negative = true;
    ++pos_;
  }
  // The number is held to MaxParameter while its digits are read, so no control word's
  // arithmetic on it (half-points to twips and the like) can leave the range of int.
  int value = 0;
  bool hasDigits = false;
  while (pos_ < in_.size() && in_[pos_] >= '0' && in_[pos_] <= '9') {
    const int digit = in_[pos_] - '0';
    value = value > (MaxParameter - digit) / 10 ? MaxParameter : value * 10 + digit;
    hasDigits = true;
    ++pos_;
  }
  if (pos_ < in_.size() && in_[pos_] == ' ') ++pos_;
  if (!groups_.empty()) ControlWord(word, hasDigits, negative ? -value : value);
}

void Reader::ControlSymbol(char symbol) {
  if (groups_.empty()) return;
  switch (symbol) {
    case '\'': {
      const int high = pos_ < in_.size() ? HexValue(in_[pos_]) : -1;
      const int low = pos_ + 1 < in_.size() ? HexValue(in_[pos_ + 1]) : -1;
      if (high < 0 || low < 0) return;
      pos_ += 2;
      TextByte(char(high * 16 + low));
      return;
    }
    case '\\':
    case '{':
    case '}':
      TextByte(symbol);
      return;
    case '*':
      ignorableNext_ = true;
      return;
    case '~':
      if (State().destination == Destination::Text) AppendText(QString(QChar(0x00A0)));
      return;
    case '_':
      if (State().destination == Destination::Text) AppendText(QString(QChar(0x2011)));
      return;
    case '\r':
    case '\n':
      EndParagraph();
      return;
    default:
      return;  // optional hyphens, index marks and the like show nothing
  }
}

void Reader::ControlWord(const QByteArray& word, bool hasParameter, int parameter) {
  GroupState& state = State();
  const bool ignorable = std::exchange(ignorableNext_, false);
  if (word == "bin") {
    SkipBinary(parameter);
    return;
  }
  if (state.destination == Destination::Skip) return;
  if (ListWord(word, parameter, ignorable)) return;

  if (word == "rtf" || word == "ansi") return;
  if (word == "ansicpg") {
    if (hasParameter && parameter > 0) codePage_ = parameter;
    return;
  }
  if (word == "deff") {
    defaultFont_ = parameter;
    return;
  }
  if (word == "fonttbl") {
    state.destination = Destination::FontTable;
    return;
  }
  if (word == "colortbl") {
    state.destination = Destination::ColorTable;
    colors_.clear();
    colorSet_ = false;
    return;
  }
  if (word == "pict") {
    // Pictures do not nest: a picture inside a picture is skipped, keeping the outer one.
    if (picture_) {
      state.destination = Destination::Skip;
      return;
    }
    Flush();
    state.destination = Destination::Picture;
    picture_ = Picture{};
    picture_->depth = int(groups_.size());
    return;
  }
  if (word == "shppict") return;  // its content is what the document shows
  if (word == "object") {
    // Objects do not nest: an object inside an object is read as the outer one's content. Only
    // an object of the text whose group shows nothing before it is kept: elsewhere its group
    // would read otherwise when written.
    Flush();
    if (objectDepth_ != 0 || state.destination != Destination::Text || pieces_.size() != state.firstPiece) return;
    objectDepth_ = int(groups_.size());
    objectFirstPiece_ = pieces_.size();
    return;
  }
  if (word == "pn") {
    // The numbering of the paragraph the group stands in.
    state.destination = Destination::Numbering;
    numberingDepth_ = int(groups_.size());
    NumberedParagraph().numbering = PFN_BULLET;
    NumberedParagraph().numberingStyle = PFNS_PLAIN;
    return;
  }
  if (state.destination == Destination::Numbering || state.destination == Destination::NumberText) {
    NumberingWord(word, parameter);
    return;
  }
  if (word == "field") {
    fieldInstruction_.clear();
    WatchPictureField(state);
    return;
  }
  if (word == "fldinst") {
    state.destination = Destination::FieldInstruction;
    fieldInstruction_.clear();
    return;
  }
  if (word == "fldrslt") {
    NotePictureField();
    // What a field shows; a hyperlink field's result is a link.
    if (fieldInstruction_.trimmed().startsWith("HYPERLINK")) {
      Flush();
      state.chars.link = true;
    }
    return;
  }
  if (IsSkippedDestination(word)) {
    state.destination = Destination::Skip;
    return;
  }

  switch (state.destination) {
    case Destination::FontTable:
      if (word == "f") {
        if (fontNumber_ >= 0) FinishFontEntry();
        fontNumber_ = parameter;
      } else if (word == "fcharset" && fontNumber_ >= 0) {
        fonts_[fontNumber_].charset = parameter;
      } else if (word == "fprq" && fontNumber_ >= 0) {
        fonts_[fontNumber_].pitch = std::clamp(parameter, 0, 2);
      } else if (ignorable) {
        state.destination = Destination::Skip;
      }
      return;
    case Destination::ColorTable:
      if (word == "red") red_ = std::clamp(parameter, 0, 255);
      else if (word == "green") green_ = std::clamp(parameter, 0, 255);
      else if (word == "blue") blue_ = std::clamp(parameter, 0, 255);
      else return;
      colorSet_ = true;
      return;
    case Destination::Picture:
      if (!PictureWord(word, parameter) && ignorable) state.destination = Destination::Skip;
      return;
    default:
      break;
  }

  // Characters belong to the text only: a field's instruction or a number's text keeps none
  // (nor are the text's first bytes after it taken for the character's fallback).
  if (word == "u") {
    if (state.destination != Destination::Text) return;
    FlushBytes();
    const int unit = parameter < 0 ? parameter + 65536 : parameter;
    if (unit >= 0 && unit <= 0xFFFF) pendingText_.append(QChar(char16_t(unit)));
    fallbackToSkip_ = state.unicodeSkip;
    return;
  }
  if (word == "uc") {
    state.unicodeSkip = std::clamp(parameter, 0, 16);
    return;
  }
  if (CharacterWord(word, hasParameter, parameter) || ParagraphWord(word, hasParameter, parameter) ||
      SpecialCharacter(word))
    return;
  if (ignorable) state.destination = Destination::Skip;
}

bool Reader::CharacterWord(const QByteArray& word, bool hasParameter, int parameter) {
  CharProps& chars = State().chars;
  const bool on = !hasParameter || parameter != 0;
  CharProps changed = chars;
  // \plain resets the format; being a field's result is no format and stays.
  if (word == "plain") changed = CharProps{.link = chars.link};
  else if (word == "f") changed.font = parameter;
  else if (word == "fs") changed.halfPoints = HalfPoints(hasParameter, parameter);
  else if (word == "b") changed.bold = on;
  else if (word == "loch" || word == "hich") changed.doubleByte = false;
  else if (word == "dbch") changed.doubleByte = true;
  else if (word == "afs") {
    if (chars.doubleByte) changed.doubleByteHalfPoints = HalfPoints(hasParameter, parameter);
  } else if (word == "ab") {
    if (chars.doubleByte) changed.doubleByteBold = on;
  }
  else if (word == "i") changed.italic = on;
  else if (const std::uint8_t* type = UnderlineWord(word)) changed.underline = on ? *type : CFU_UNDERLINENONE;
  else if (word == "ulnone") changed.underline = CFU_UNDERLINENONE;
  else if (word == "up") changed.offset = Twips((hasParameter ? parameter : 6) * 10);  // half-points
  else if (word == "dn") changed.offset = -Twips((hasParameter ? parameter : 6) * 10);
  else if (word == "protect") changed.protect = on;
  else if (word == "v") changed.hidden = on;
  else if (word == "disabled") changed.disabled = on;
  else if (word == "revauth") changed.revAuthor = std::clamp(parameter, 0, 255);
  else if (word == "strike" || word == "striked") changed.strikeOut = on;
  else if (word == "cf") changed.color = parameter;
  else if (word == "highlight" || word == "cb" || word == "chcbpat") changed.back = parameter;
  else if (word == "super") changed.vertical = QTextCharFormat::AlignSuperScript;
  else if (word == "sub") changed.vertical = QTextCharFormat::AlignSubScript;
  else if (word == "nosupersub") changed.vertical = QTextCharFormat::AlignNormal;
  else return false;
  if (!(changed == chars)) {
    Flush();
    chars = changed;
  }
  return true;
}

bool Reader::ParagraphWord(const QByteArray& word, bool hasParameter, int parameter) {
  ParaProps& para = State().para;
  if (word == "pard") para = ParaProps{};
  else if (word == "ql") para.alignment = Qt::AlignLeft;
  else if (word == "qr") para.alignment = Qt::AlignRight;
  else if (word == "qc") para.alignment = Qt::AlignHCenter;
  else if (word == "qj") para.alignment = Qt::AlignJustify;
  else if (word == "li") para.leftIndent = Twips(parameter);
  else if (word == "ri") para.rightIndent = Twips(parameter);
  else if (word == "fi") para.firstIndent = Twips(parameter);
  else if (word == "sb") para.spaceBefore = Twips(parameter);
  else if (word == "sa") para.spaceAfter = Twips(parameter);
  else if (word == "sl") para.lineSpacing = hasParameter ? Twips(parameter) : 0;
  else if (word == "slmult") para.lineMultiple = parameter != 0;
  else if (word == "s") para.headingStyle = std::clamp(parameter, -32768, 32767);
  else if (word == "tx") {
    if (int(para.tabs.size()) < MaxTabStops) para.tabs.push_back(Twips(parameter));
  } else if (word == "intbl") {
    para.inTable = true;
  } else if (word == "trowd") {
    // A row's definition; its cell borders (\cellx) are not kept, as the cells are paragraphs.
  } else if (word == "cell" && para.inTable) {
    EndParagraph(PFE_TABLECELLEND);
  } else if (word == "row" && para.inTable) {
    EndParagraph(PFE_TABLEROW);
  } else if (word == "par" || word == "row" || word == "page" || word == "sect") {
    EndParagraph(para.inTable ? PFE_TABLECELL : 0);
  } else {
    return false;
  }
  return true;
}

bool Reader::SpecialCharacter(const QByteArray& word) {
  static const std::pair<const char*, char16_t> characters[] = {
      {"line", 0x2028},   {"tab", '\t'},        {"cell", '\t'},       {"emdash", 0x2014},
      {"endash", 0x2013}, {"bullet", 0x2022},   {"lquote", 0x2018},   {"rquote", 0x2019},
      {"ldblquote", 0x201C}, {"rdblquote", 0x201D}, {"emspace", 0x2003}, {"enspace", 0x2002},
  };
  for (const auto& [name, character] : characters) {
    if (word != name) continue;
    if (State().destination == Destination::Text) {
      FlushBytes();
      pendingText_.append(QChar(character));
    }
    return true;
  }
  return false;
}

bool Reader::PictureWord(const QByteArray& word, int parameter) {
  Picture& picture = *picture_;
  if (word == "pngblip") picture.kind = PictureKind::Png;
  else if (word == "jpegblip") picture.kind = PictureKind::Jpeg;
  else if (word == "emfblip") picture.kind = PictureKind::Emf;
  else if (word == "picw") picture.width = parameter;
  else if (word == "pich") picture.height = parameter;
  else if (word == "picwgoal") picture.goalWidth = parameter;
  else if (word == "pichgoal") picture.goalHeight = parameter;
  else if (word == "picscalex") picture.scaleX = parameter;
  else if (word == "picscaley") picture.scaleY = parameter;
  else return false;
  return true;
}

void Reader::SkipBinary(int count) {
  // Raw bytes follow \binN; inside a picture they are its data.
  const qsizetype available = std::min<qsizetype>(std::max(count, 0), in_.size() - pos_);
  if (picture_ && !groups_.empty() && State().destination == Destination::Picture) {
    if (picture_->data.size() + available > limits_.MaxPictureBytes) picture_->tooLarge = true;
    else picture_->data.append(in_.constData() + pos_, available);
  }
  pos_ += available;
}

void Reader::NumberingWord(const QByteArray& word, int parameter) {
  static const std::pair<const char*, int> kinds[] = {{"pnlvlblt", PFN_BULLET}, {"pndec", PFN_ARABIC},
                                                      {"pnlcltr", PFN_LCLETTER}, {"pnucltr", PFN_UCLETTER},
                                                      {"pnlcrm", PFN_LCROMAN},  {"pnucrm", PFN_UCROMAN}};
  ParaProps& para = NumberedParagraph();
  for (const auto& [name, kind] : kinds)
    if (word == name) para.numbering = kind;
  if (word == "pnstart") para.numberingStart = std::clamp(parameter, 0, 65535);
  else if (word == "pnindent") para.numberingTab = Twips(parameter);
  else if (word == "pntxta" || word == "pntxtb") {
    State().destination = Destination::NumberText;
    numberTextBefore_ = word == "pntxtb";
  }
}

// The text around a number gives its style: "(1)", "1)", "1." or the bare number.
void Reader::NumberText(char byte) {
  ParaProps& para = NumberedParagraph();
  if (numberTextBefore_ && byte == '(') para.numberingStyle = PFNS_PARENS;
  else if (!numberTextBefore_ && byte == '.' && para.numberingStyle != PFNS_PARENS) para.numberingStyle = PFNS_PERIOD;
  else if (!numberTextBefore_ && byte == ')' && para.numberingStyle != PFNS_PARENS) para.numberingStyle = PFNS_PAREN;
}

// The kind of number of a list level's \levelnfc: the kinds the paragraphs number with, any
// other number as Arabic numbers.
int LevelNumbering(int nfc) {
  switch (nfc) {
    case 1: return PFN_UCROMAN;
    case 2: return PFN_LCROMAN;
    case 3: return PFN_UCLETTER;
    case 4: return PFN_LCLETTER;
    case 23: return PFN_BULLET;
    case 255: return 0;  // no number
    default: return PFN_ARABIC;
  }
}

// The text around the level's own number gives its style, as for the older numbering.
int LevelStyle(const ListLevel& level, int index) {
  const QString text = level.text.mid(1, level.text.isEmpty() ? 0 : level.text[0].unicode());
  const qsizetype at = text.indexOf(QChar(index));
  if (at < 0) return PFNS_PLAIN;
  if (at > 0 && text[at - 1] == u'(') return PFNS_PARENS;
  if (at + 1 < text.size() && text[at + 1] == u')') return PFNS_PAREN;
  if (at + 1 < text.size() && text[at + 1] == u'.') return PFNS_PERIOD;
  return PFNS_PLAIN;
}

// The list table and its overrides, read wherever they stand (with \* or without); a paragraph
// of a list (\ls, \ilvl) is numbered as its list's level says.
bool Reader::ListWord(const QByteArray& word, int parameter, bool ignorable) {
  ParaProps& para = State().para;
  switch (State().destination) {
    case Destination::ListTable:
    case Destination::ListLevelText:
      ListTableWord(word, parameter, ignorable);
      return true;
    case Destination::ListOverrideTable:
      ListOverrideWord(word, parameter);
      return true;
    case Destination::Text:
      break;
    default:
      return false;
  }
  if (word == "listtable" || word == "listoverridetable") {
    State().destination = word == "listtable" ? Destination::ListTable : Destination::ListOverrideTable;
    return true;
  }
  if (word == "ls") para.list = parameter;
  else if (word == "ilvl") para.listLevel = std::clamp(parameter, 0, int(MaxListLevels) - 1);
  else return false;
  ApplyList(para);
  return true;
}

void Reader::ListTableWord(const QByteArray& word, int parameter, bool ignorable) {
  ListLevel* level = ReadLevel();
  if (word == "list") {
    readingList_ = lists_.size() < MaxLists;
    readingLevel_ = false;
    if (readingList_) lists_.emplace_back();
  } else if (word == "listid") {
    if (readingList_) listIds_[parameter] = lists_.size() - 1;
  } else if (word == "listlevel") {
    readingLevel_ = readingList_ && lists_.back().size() < MaxListLevels;
    if (readingLevel_) lists_.back().emplace_back();
  } else if (word == "levelnfc" || word == "levelnfcn") {
    if (level) level->numbering = LevelNumbering(parameter);
  } else if (word == "levelstartat") {
    if (level) level->start = std::clamp(parameter, 0, 65535);
  } else if (word == "leveltext") {
    State().destination = Destination::ListLevelText;
    if (level) level->text.clear();
  } else if (word == "u" && State().destination == Destination::ListLevelText) {
    if (level && level->text.size() < MaxLevelText) level->text.append(QChar(char16_t(parameter)));
    fallbackToSkip_ = State().unicodeSkip;
  } else if (ignorable) {
    State().destination = Destination::Skip;  // a list's picture bullets and the like
  }
}

void Reader::ListOverrideWord(const QByteArray& word, int parameter) {
  if (word == "listoverride") {
    overrideList_.reset();
    overrideNumber_.reset();
    return;
  }
  if (word == "listid") overrideList_ = parameter;
  else if (word == "ls") overrideNumber_ = parameter;
  else return;
  if (!overrideList_ || !overrideNumber_) return;
  const auto list = listIds_.find(*overrideList_);
  if (list == listIds_.end()) return;
  if (listOverrides_.size() < MaxLists || listOverrides_.contains(*overrideNumber_))
    listOverrides_[*overrideNumber_] = list->second;
}

ListLevel* Reader::ReadLevel() { return readingList_ && readingLevel_ ? &lists_.back().back() : nullptr; }

// A level's text as its characters: the numbers it shows are the characters 0 to 8.
void Reader::LevelTextByte(char byte) {
  if (fallbackToSkip_ > 0) {
    --fallbackToSkip_;
    return;
  }
  ListLevel* level = ReadLevel();
  if (level && level->text.size() < MaxLevelText) level->text.append(QChar(uchar(byte)));
}

void Reader::ApplyList(ParaProps& para) const {
  const auto list = listOverrides_.find(para.list);
  if (list == listOverrides_.end()) return;
  const std::vector<ListLevel>& levels = lists_[list->second];
  if (std::size_t(para.listLevel) >= levels.size()) return;
  const ListLevel& level = levels[std::size_t(para.listLevel)];
  para.numbering = level.numbering;
  para.numberingStyle = LevelStyle(level, para.listLevel);
  para.numberingStart = level.start;
}

void Reader::TextByte(char byte) {
  switch (State().destination) {
    case Destination::Text:
      if (fallbackToSkip_ > 0) {
        --fallbackToSkip_;
        return;
      }
      pendingBytes_.append(byte);
      return;
    case Destination::NumberText:
      NumberText(byte);
      return;
    case Destination::Numbering:
    case Destination::ListTable:
    case Destination::ListOverrideTable:
      return;
    case Destination::ListLevelText:
      LevelTextByte(byte);
      return;
    case Destination::FieldInstruction:
      if (fieldInstruction_.size() < MaxControlWordLength) fieldInstruction_.append(byte);
      return;
    case Destination::FontTable:
      if (byte == ';') FinishFontEntry();
      else fontName_.append(byte);
      return;
    case Destination::ColorTable:
      if (byte != ';') return;
      colors_.push_back(colorSet_ ? std::optional<QColor>(QColor(red_, green_, blue_)) : std::nullopt);
      red_ = green_ = blue_ = 0;
      colorSet_ = false;
      return;
    case Destination::Picture: {
      Picture& picture = *picture_;
      const int nibble = HexValue(byte);
      if (nibble < 0 || picture.tooLarge) return;
      if (picture.pendingNibble < 0) {
        picture.pendingNibble = nibble;
        return;
      }
      if (picture.data.size() >= limits_.MaxPictureBytes) {
        picture.tooLarge = true;
        return;
      }
      picture.data.append(char(picture.pendingNibble * 16 + nibble));
      picture.pendingNibble = -1;
      return;
    }
    case Destination::Skip:
      return;
  }
}

int Reader::CodePageOf(const CharProps& chars) const {
  const auto font = fonts_.find(chars.font < 0 ? defaultFont_ : chars.font);
  const int fontCodePage = font == fonts_.end() ? 0 : CharsetCodePage(font->second.charset);
  return fontCodePage != 0 ? fontCodePage : codePage_;
}

void Reader::AppendText(const QString& text) {
  FlushBytes();
  pendingText_.append(text);
}

void Reader::FlushBytes() {
  if (pendingBytes_.isEmpty()) return;
  pendingText_.append(DecodeCodePage(pendingBytes_, CodePageOf(State().chars)));
  pendingBytes_.clear();
}

void Reader::Flush() {
  if (groups_.empty()) return;
  FlushBytes();
  if (pendingText_.isEmpty()) return;
  const CharProps& chars = State().chars;
  // Text joins a run of its own group only, so that what a group shows (an object's group
  // above all) is told by the pieces made in it.
  const bool joins = pieces_.size() > State().firstPiece;
  if (joins && !pieces_.empty() && pieces_.back().kind == Piece::Text && pieces_.back().chars == chars)
    pieces_.back().text.append(pendingText_);
  else
    pieces_.push_back(Piece{Piece::Text, pendingText_, chars, {}, {}, {}, {}});
  pendingText_.clear();
  lastState_ = State();
}

void Reader::EndParagraph(int TableEffects) {
  if (State().destination != Destination::Text) return;
  Flush();
  pieces_.push_back(Piece{Piece::ParagraphEnd, {}, State().chars, State().para, {}, {}, {}, TableEffects});
}

void Reader::FinishFontEntry() {
  if (fontNumber_ >= 0) {
    FontEntry& font = fonts_[fontNumber_];
    int codePage = CharsetCodePage(font.charset);
    font.name = DecodeCodePage(fontName_, codePage != 0 ? codePage : codePage_).trimmed();
    RegisterRichFontName(font.name);
  }
  fontName_.clear();
  fontNumber_ = -1;
}

void Reader::FinishPicture() {
  Picture picture = std::move(*picture_);
  picture_.reset();
  if (picture.tooLarge || picture.data.isEmpty()) return;
  const int side = limits_.MaxPictureSide;
  QImage image;
  QSizeF size;
  if (picture.kind == PictureKind::Png || picture.kind == PictureKind::Jpeg) {
    QBuffer buffer(&picture.data);
    QImageReader reader(&buffer, picture.kind == PictureKind::Png ? "PNG" : "JPEG");
    const QSize pixels = reader.size();
    if (!pixels.isValid() || !SpendPixels(pixels)) return;
    image = reader.read();
    size = image.size();
  } else if (picture.kind == PictureKind::Emf) {
    try {
      const HENHMETAFILE metafile = TEnhMetafile::FromBytes(picture.data);
      // \picw and \pich of a metafile are in hundredths of a millimetre.
      size = QSizeF(picture.width * 96.0 / 2540, picture.height * 96.0 / 2540);
      if (size.isEmpty()) {
        const TRect frame = FramePixels(metafile->Header());
        size = QSizeF(frame.Width(), frame.Height());
      }
      const QSize pixels = size.toSize().boundedTo(QSize(side, side));
      if (pixels.isEmpty() || !SpendPixels(pixels)) return;
      image = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
      image.fill(Qt::white);
      TCanvas canvas;
      canvas.SetSurface(&image);
      PlayEnhMetaFile(canvas, *metafile, TRect{0, 0, pixels.width(), pixels.height()});
      canvas.SetSurface(nullptr);
    } catch (const EQelError&) {
      return;  // a damaged metafile is left out like an unknown picture
    }
  }
  if (image.isNull()) return;
  if (picture.goalWidth > 0 && picture.goalHeight > 0)
    size = QSizeF(TwipsToPixels(picture.goalWidth), TwipsToPixels(picture.goalHeight));
  size = QSizeF(std::clamp(size.width() * picture.scaleX / 100, 1.0, double(side)),
                std::clamp(size.height() * picture.scaleY / 100, 1.0, double(side)));
  Flush();
  pieces_.push_back(Piece{Piece::Image, {}, State().chars, {}, image, size, {}});
}

// An object that shows one picture keeps its group, as read, with the picture, so that it is
// written back unchanged; one that shows nothing gets an empty frame to keep it. One that shows
// text (with a picture or not) shows what it shows and is not kept, nor is one the input
// leaves open.
void Reader::FinishObject() {
  objectDepth_ = 0;
  const qsizetype start = groups_.back().start;
  const std::size_t shown = pieces_.size() - objectFirstPiece_;
  if (unbalanced_ || pos_ - start > limits_.MaxObjectBytes || shown > 1) return;
  QByteArray group = in_.mid(start, pos_ - start);
  if (shown == 1) {
    if (pieces_.back().kind == Piece::Image) pieces_.back().object = std::move(group);
    return;
  }
  constexpr int kFrameSide = 32;
  QImage frame(kFrameSide, kFrameSide, QImage::Format_RGB32);
  frame.fill(qRgb(128, 128, 128));
  for (int y = 1; y < kFrameSide - 1; ++y)
    for (int x = 1; x < kFrameSide - 1; ++x) frame.setPixel(x, y, qRgb(255, 255, 255));
  if (!SpendPixels(frame.size())) return;
  pieces_.push_back(Piece{Piece::Image, {}, State().chars, {}, frame, QSizeF(frame.size()), std::move(group)});
}

// Only a field of the text whose group shows nothing before it is watched, as objects are.
void Reader::WatchPictureField(const GroupState& State) {
  if (fieldDepth_ != 0 || State.destination != Destination::Text || pieces_.size() != State.firstPiece) return;
  fieldDepth_ = int(groups_.size());
  fieldFirstPiece_ = pieces_.size();
  fieldLinksPicture_ = false;
}

// The watched field's result begins: its instruction is whole.
void Reader::NotePictureField() {
  if (fieldDepth_ == int(groups_.size()) - 1) fieldLinksPicture_ = fieldInstruction_.trimmed().startsWith("INCLUDEPICTURE");
}

// A field that shows one picture from a file keeps its group, as read, with the picture, as an
// object does, so that it is written back as the link it is.
void Reader::FinishPictureField() {
  fieldDepth_ = 0;
  const qsizetype start = groups_.back().start;
  const bool shownAlone = pieces_.size() == fieldFirstPiece_ + 1 && pieces_.back().kind == Piece::Image;
  if (!fieldLinksPicture_ || unbalanced_ || pos_ - start > limits_.MaxObjectBytes || !shownAlone) return;
  pieces_.back().object = in_.mid(start, pos_ - start);
}

bool Reader::SpendPixels(QSize pixels) {
  const qint64 count = qint64(pixels.width()) * pixels.height();
  if (count > picturePixelsLeft_) return false;
  picturePixelsLeft_ -= count;
  return true;
}

const QTextCharFormat& Reader::CharFormat(const CharProps& chars) const {
  auto known = charFormats_.find(chars);
  if (known == charFormats_.end()) known = charFormats_.emplace(chars, MakeCharFormat(chars)).first;
  return known->second;
}

QTextCharFormat Reader::MakeCharFormat(const CharProps& chars) const {
  QTextCharFormat format;
  const auto font = fonts_.find(chars.font < 0 ? defaultFont_ : chars.font);
  if (font != fonts_.end()) {
    if (!font->second.name.isEmpty()) format.setFontFamilies({font->second.name});
    format.setProperty(CharsetProperty, font->second.charset);
    if (font->second.pitch != DEFAULT_PITCH) SetPitch(format, std::uint8_t(font->second.pitch));
  }
  const bool doubleByteSize = chars.doubleByte && chars.doubleByteHalfPoints > 0;
  const bool doubleByteBold = chars.doubleByte && chars.doubleByteBold >= 0;
  format.setFontPointSize((doubleByteSize ? chars.doubleByteHalfPoints : chars.halfPoints) / 2.0);
  format.setFontWeight((doubleByteBold ? chars.doubleByteBold == 1 : chars.bold) ? QFont::Bold : QFont::Normal);
  format.setFontItalic(chars.italic);
  if (chars.underline != CFU_UNDERLINENONE) SetUnderlineType(format, std::uint8_t(chars.underline));
  if (chars.offset != 0) format.setProperty(OffsetProperty, chars.offset);
  PlaceOffset(format);
  if (chars.protect) SetExtraEffects(format, CFE_PROTECTED, true);
  if (chars.hidden) SetExtraEffects(format, CFE_HIDDEN, true);
  if (chars.link) SetExtraEffects(format, CFE_LINK, true);
  if (chars.disabled) SetExtraEffects(format, CFE_DISABLED, true);
  if (chars.revAuthor != 0) format.setProperty(RevAuthorProperty, chars.revAuthor);
  format.setFontStrikeOut(chars.strikeOut);
  format.setVerticalAlignment(chars.vertical);
  auto tableColor = [&](int index) -> std::optional<QColor> {
    return index > 0 && index < int(colors_.size()) ? colors_[index] : std::nullopt;
  };
  if (auto color = tableColor(chars.color)) format.setForeground(*color);
  if (auto color = tableColor(chars.back)) format.setBackground(*color);
  return format;
}

QTextBlockFormat Reader::BlockFormat(const ParaProps& para, int TableEffects) {
  QTextBlockFormat format;
  format.setAlignment(para.alignment);
  format.setLeftMargin(TwipsToPixels(para.leftIndent));
  format.setRightMargin(TwipsToPixels(para.rightIndent));
  format.setTextIndent(TwipsToPixels(para.firstIndent));
  format.setTopMargin(TwipsToPixels(para.spaceBefore));
  format.setBottomMargin(TwipsToPixels(para.spaceAfter));
  if (para.lineSpacing > 0 && para.lineMultiple)
    format.setLineHeight(para.lineSpacing * 100.0 / 240, QTextBlockFormat::ProportionalHeight);
  else if (para.lineSpacing > 0)
    format.setLineHeight(TwipsToPixels(para.lineSpacing), QTextBlockFormat::MinimumHeight);
  else if (para.lineSpacing < 0)
    format.setLineHeight(TwipsToPixels(-para.lineSpacing), QTextBlockFormat::FixedHeight);
  QList<QTextOption::Tab> tabs;
  for (int tab : para.tabs) tabs.append(QTextOption::Tab(TwipsToPixels(tab), QTextOption::LeftTab));
  format.setTabPositions(tabs);
  if (para.headingStyle != 0) format.setProperty(HeadingStyleProperty, para.headingStyle);
  if (TableEffects != 0) format.setProperty(TableEffectsProperty, TableEffects);
  if (para.numbering != 0) {
    format.setProperty(NumberingProperty, para.numbering);
    PlaceIndents(format, para.leftIndent + para.firstIndent, -para.firstIndent);
    format.setProperty(NumberingStyleProperty, para.numberingStyle);
    format.setProperty(NumberingTabProperty, para.numberingTab);
    format.setProperty(NumberingStartProperty, para.numberingStart);
  }
  return format;
}

void Reader::Apply(QTextDocument& document) const {
  // The layout rests while the pieces go in (a document of no page size is not laid out); given
  // its size back, the whole document is laid out from its start only as far as it is asked
  // (painting asks for what shows), as a document that changed whole is.
  const QSizeF pageSize = document.pageSize();
  document.setPageSize(QSizeF(0, 0));
  document.clear();
  PrepareRichDocument(document);
  QTextCursor cursor(&document);
  cursor.beginEditBlock();  // one layout at the end, not one per paragraph
  // The last paragraph mark closes the last paragraph; text after it forms one more.
  const bool textAfterLastMark = !pieces_.empty() && pieces_.back().kind != Piece::ParagraphEnd;
  // Picture names are unique in the process, so pictures can move between documents.
  static std::atomic<int> imageNumber = 0;
  for (std::size_t i = 0; i < pieces_.size(); ++i) {
    const Piece& piece = pieces_[i];
    switch (piece.kind) {
      case Piece::Text:
        cursor.insertText(piece.text, CharFormat(piece.chars));
        break;
      case Piece::Image: {
        const QString name = QStringLiteral("rtfimage:%1").arg(++imageNumber);
        document.addResource(QTextDocument::ImageResource, QUrl(name), piece.image);
        QTextImageFormat format;
        format.merge(CharFormat(piece.chars));
        format.setName(name);
        format.setWidth(piece.imageSize.width());
        format.setHeight(piece.imageSize.height());
        if (!piece.object.isEmpty()) format.setProperty(ObjectProperty, piece.object);
        cursor.insertImage(format);
        break;
      }
      case Piece::ParagraphEnd:
        cursor.setBlockFormat(BlockFormat(piece.para, piece.tableEffects));
        cursor.setBlockCharFormat(CharFormat(piece.chars));
        if (i + 1 < pieces_.size()) cursor.insertBlock();
        break;
    }
  }
  if (textAfterLastMark || pieces_.empty()) {
    cursor.setBlockFormat(BlockFormat(lastState_.para, lastState_.para.inTable ? PFE_TABLECELL : 0));
    cursor.setBlockCharFormat(CharFormat(lastState_.chars));
  }
  cursor.endEditBlock();
  UpdateNumberingLists(document);
  document.setPageSize(pageSize);
}

}  // namespace

bool IsRichText(const QByteArray& bytes) {
  qsizetype i = 0;
  while (i < bytes.size() && QChar::isSpace(uchar(bytes[i]))) ++i;
  return bytes.mid(i, 5) == "{\\rtf";
}

void ReadRichText(const QByteArray& bytes, QTextDocument& document, const TRtfReadLimits& limits) {
  if (!IsRichText(bytes)) throw ERichTextError(QStringLiteral("The data is not in rich text format"));
  Reader reader(bytes, limits);
  reader.Parse();
  reader.Apply(document);
}

// The instruction's group is read as the text of a document of its own.
QString FieldInstruction(const QByteArray& Group) {
  const qsizetype word = Group.indexOf("\\fldinst");
  if (word < 0 || !Group.startsWith("{\\field")) return {};
  int depth = 1;
  qsizetype end = word;
  for (; end < Group.size() && depth > 0; ++end) {
    if (Group[end] == '\\') ++end;  // an escaped brace or backslash
    else if (Group[end] == '{') ++depth;
    else if (Group[end] == '}') --depth;
  }
  QTextDocument instruction;
  try {
    ReadRichText("{\\rtf1 " + Group.mid(word + 8, end - (depth == 0 ? 1 : 0) - word - 8) + "}", instruction);
  } catch (const ERichTextError&) {
    return {};  // nested beyond the reader's limit
  }
  return instruction.toPlainText();
}

}  // namespace qel
