#include "graphics/OleObject.h"

#include <QFileInfo>
#include <QMimeDatabase>
#include <QtEndian>
#include <algorithm>
#include <limits>

#include "graphics/QelMetafile.h"
#include "platform/core/AnsiText.h"
#include "platform/core/Streams.h"
#include "platform/core/Exceptions.h"
#include "platform/core/Types.h"
#include "platform/drawing/Bitmap.h"
#include "platform/drawing/Canvas.h"
#include "platform/metafile/WinMetafile.h"

namespace qel {

const TClassId CLSID_Package = {0x0C, 0x00, 0x03, 0x00, 0x00, 0x00, 0x00, 0x00,
                                0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46};
const TClassId CLSID_StaticDib = {0x16, 0x03, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
                                  0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46};

namespace {

constexpr TClipboardFormat CF_METAFILEPICT = 3;
constexpr std::uint32_t UnicodeMarker = 0x71B239F4;
constexpr int IconWidth = 72, IconHeight = 56, GlyphSize = 32;
const QString CompObjName = QStringLiteral("\1CompObj");
const QString NativeName = QStringLiteral("\1Ole10Native");
const QString PresentationPrefix = QStringLiteral("\2OlePres");
const QString OleName = QStringLiteral("\1Ole");
constexpr std::uint32_t OleStreamVersion = 0x02000001, LinkedObjectFlag = 1;
// The class of file monikers, {00000303-0000-0000-C000-000000000046}.
const TClassId CLSID_FileMoniker = {0x03, 0x03, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
                                    0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46};

// Reads little-endian fields, each checked against the bytes left; a failed read leaves the
// reader stopped, so that a parse can read on and test once.
class TFieldReader {
 public:
  explicit TFieldReader(const QByteArray& Bytes) : bytes_(Bytes) {}
  bool Ok() const { return ok_; }
  qsizetype Left() const { return bytes_.size() - pos_; }
  QByteArray Bytes(std::uint64_t Count) {
    if (!ok_ || Count > static_cast<std::uint64_t>(Left())) {
      ok_ = false;
      return {};
    }
    const QByteArray out = bytes_.mid(pos_, static_cast<qsizetype>(Count));
    pos_ += static_cast<qsizetype>(Count);
    return out;
  }
  std::uint32_t UInt32() {
    const QByteArray b = Bytes(4);
    return ok_ ? qFromLittleEndian<std::uint32_t>(b.constData()) : 0;
  }
  std::uint16_t UInt16() {
    const QByteArray b = Bytes(2);
    return ok_ ? qFromLittleEndian<std::uint16_t>(b.constData()) : 0;
  }
  // Text up to its NUL, which is passed over.
  QByteArray CString() {
    const qsizetype end = ok_ ? bytes_.indexOf('\0', pos_) : -1;
    if (end < 0) {
      ok_ = false;
      return {};
    }
    return Bytes(static_cast<std::uint64_t>(end - pos_ + 1)).chopped(1);
  }
  // A count of bytes, then that many bytes of ANSI text ending in a NUL.
  QString AnsiText() { return AnsiToWide(Trimmed(Bytes(UInt32()))); }
  // A count of UTF-16 code units, then those units ending in a NUL.
  QString WideText() { return Utf16LeToWide(Bytes(std::uint64_t{UInt32()} * 2)); }

 private:
  static QByteArray Trimmed(const QByteArray& Text) {
    const qsizetype nul = Text.indexOf('\0');
    return nul < 0 ? Text : Text.left(nul);
  }
  const QByteArray& bytes_;
  qsizetype pos_ = 0;
  bool ok_ = true;
};

// A clipboard format as stored: none, a standard number, or a registered name.
std::uint32_t ReadClipboardFormat(TFieldReader& Reader) {
  const std::uint32_t marker = Reader.UInt32();
  if (marker == 0xFFFFFFFF || marker == 0xFFFFFFFE) return Reader.UInt32();
  Reader.Bytes(marker);
  return 0;
}

class TFieldWriter {
 public:
  void UInt32(std::uint32_t Value) {
    char b[4];
    qToLittleEndian(Value, b);
    bytes_.append(b, 4);
  }
  void UInt16(std::uint16_t Value) {
    char b[2];
    qToLittleEndian(Value, b);
    bytes_.append(b, 2);
  }
  void CString(const QByteArray& Text) { bytes_.append(Text).append('\0'); }
  void AnsiText(const QString& Text) {
    const QByteArray ansi = WideToAnsi(Text);
    UInt32(static_cast<std::uint32_t>(ansi.size() + 1));
    CString(ansi);
  }
  void WideText(const QString& Text) {
    UInt32(static_cast<std::uint32_t>(Text.size() + 1));
    bytes_.append(WideToUtf16Le(Text)).append(2, '\0');
  }
  void Raw(const QByteArray& Bytes) { bytes_.append(Bytes); }
  const QByteArray& Bytes() const { return bytes_; }

 private:
  QByteArray bytes_;
};

// The description of a class: its id, user type, the name of its clipboard format and its
// ProgID, the type again as wide text.
QByteArray CompObjStream(const TClassId& ClassId, const QString& UserType, const QString& Format,
                         const QString& ProgId) {
  TFieldWriter w;
  for (std::uint32_t v : {0xFFFE0001u, 0x00000A03u, 0xFFFFFFFFu}) w.UInt32(v);
  w.Raw(QByteArray(reinterpret_cast<const char*>(ClassId.data()), 16));
  w.AnsiText(UserType);
  w.AnsiText(Format);
  w.AnsiText(ProgId);
  w.UInt32(UnicodeMarker);
  w.WideText(UserType);
  w.UInt32(0);
  w.UInt32(0);
  return w.Bytes();
}

// A presentation of an aspect as a device-independent bitmap with no target device.
QByteArray PresentationStream(std::uint32_t Aspect, TSize Extent, TBitmap& Picture) {
  TClipboardFormat format = 0;
  QByteArray dib;
  Picture.SaveToClipboardFormat(format, dib);
  TFieldWriter w;
  w.UInt32(0xFFFFFFFF);
  w.UInt32(format);
  w.UInt32(4);  // the size of the (absent) target device
  w.UInt32(Aspect);
  w.UInt32(0xFFFFFFFF);  // index
  w.UInt32(0);           // advise flags
  w.UInt32(0);           // reserved
  w.UInt32(static_cast<std::uint32_t>(Extent.cx));
  w.UInt32(static_cast<std::uint32_t>(Extent.cy));
  w.UInt32(static_cast<std::uint32_t>(dib.size()));
  w.Raw(dib);
  return w.Bytes();
}

// The aspect a presentation stream is for; 0 when it cannot be read.
std::uint32_t PresentationAspect(const QByteArray& Stream) {
  TFieldReader r(Stream);
  ReadClipboardFormat(r);
  r.Bytes(std::max<std::uint32_t>(r.UInt32(), 4) - 4);
  const std::uint32_t aspect = r.UInt32();
  return r.Ok() ? aspect : 0;
}

// The first presentation stream name ("\2OlePres000" on) that Streams do not use.
QString FreePresentationName(const std::vector<TStorageStream>& Streams) {
  for (int i = 0;; ++i) {
    const QString name = PresentationPrefix + QStringLiteral("%1").arg(i, 3, 10, QLatin1Char('0'));
    if (std::none_of(Streams.begin(), Streams.end(), [&](const TStorageStream& s) { return s.Name == name; }))
      return name;
  }
}

TSize PixelExtent(const TGraphic& Picture) {
  return TSize{PixelsToHimetric(Picture.Width(), 96), PixelsToHimetric(Picture.Height(), 96)};
}

// The native data of a packaged file: its name as label, path and temporary path (ANSI and
// then wide), and its bytes.
QByteArray PackageNative(const QString& Name, const QByteArray& Data) {
  TFieldWriter w;
  w.UInt16(2);
  w.CString(WideToAnsi(Name));
  w.CString(WideToAnsi(Name));
  w.UInt32(0x00030000);
  w.AnsiText(Name);
  w.UInt32(static_cast<std::uint32_t>(Data.size()));
  w.Raw(Data);
  for (int i = 0; i < 3; ++i) {
    w.UInt32(static_cast<std::uint32_t>(Name.size()));
    w.Raw(WideToUtf16Le(Name));
  }
  TFieldWriter whole;
  whole.UInt32(static_cast<std::uint32_t>(w.Bytes().size()));
  whole.Raw(w.Bytes());
  return whole.Bytes();
}

// The "\1Ole" stream of an embedded (not linked) object.
QByteArray EmbeddingStream() {
  TFieldWriter w;
  w.UInt32(OleStreamVersion);
  for (int i = 0; i < 4; ++i) w.UInt32(0);
  return w.Bytes();
}

QByteArray ClassIdBytes(const TClassId& ClassId) {
  return QByteArray(reinterpret_cast<const char*>(ClassId.data()), 16);
}

// A file moniker: no steps up, the path as ANSI text, and again as UTF-16.
QByteArray FileMoniker(const QString& Path) {
  TFieldWriter w;
  w.Raw(ClassIdBytes(CLSID_FileMoniker));
  w.UInt16(0);
  w.AnsiText(Path);
  w.UInt16(0xFFFF);  // end of the server part
  w.UInt16(0xDEAD);  // version
  w.Raw(QByteArray(20, '\0'));
  const QByteArray wide = WideToUtf16Le(Path);
  w.UInt32(static_cast<std::uint32_t>(wide.size() + 6));
  w.UInt32(static_cast<std::uint32_t>(wide.size()));
  w.UInt16(3);  // key value
  w.Raw(wide);
  return w.Bytes();
}

// The path a file moniker names: its wide form when it has one, else its ANSI form; empty for
// bytes that are no file moniker.
QString FileMonikerPath(const QByteArray& Moniker) {
  TFieldReader m(Moniker);
  if (m.Bytes(16) != ClassIdBytes(CLSID_FileMoniker)) return {};
  m.UInt16();
  QString path = m.AnsiText();
  m.Bytes(24);  // end of the server part, version, reserved
  if (!m.Ok()) return {};
  if (m.UInt32() != 0) {
    const std::uint32_t size = m.UInt32();
    m.UInt16();
    const QByteArray wide = m.Bytes(size);
    if (m.Ok() && size % 2 == 0) path = Utf16LeToWide(wide);
  }
  return path;
}

// The "\1Ole" stream of a link: updated automatically, its source an absolute file moniker,
// the source's class unknown, no display name, no update times.
QByteArray LinkStream(const QString& Path) {
  TFieldWriter w;
  w.UInt32(OleStreamVersion);
  w.UInt32(LinkedObjectFlag);
  w.UInt32(OLEUPDATE_ALWAYS);
  w.UInt32(0);
  w.UInt32(0);  // no reserved moniker
  w.UInt32(0);  // no relative moniker
  const QByteArray moniker = FileMoniker(Path);
  w.UInt32(static_cast<std::uint32_t>(moniker.size()));
  w.Raw(moniker);
  w.UInt32(0xFFFFFFFF);
  w.Raw(QByteArray(16, '\0'));
  w.UInt32(0);
  w.UInt32(0);
  w.Raw(QByteArray(24, '\0'));
  return w.Bytes();
}

std::shared_ptr<TGraphic> PresentationPicture(std::uint32_t Format, TSize Extent,
                                              const QByteArray& Data) {
  if (Format == CF_ENHMETAFILE || Format == CF_METAFILEPICT) {
    auto metafile = std::make_shared<TMetafileEn>();
    metafile->SetHandle(Format == CF_ENHMETAFILE
                            ? TEnhMetafile::FromBytes(Data)
                            : SetWinMetaFileBits(Data, TRect(0, 0, Extent.cx, Extent.cy),
                                                 HimetricPerInch));
    return metafile;
  }
  if (Format == CF_DIB) {
    auto bitmap = std::make_shared<TBitmap>();
    bitmap->LoadFromClipboardFormat(CF_DIB, Data);
    return bitmap;
  }
  return nullptr;
}

// What a link to a file stores: its source and the file's type, told by its name.
std::vector<TStorageStream> LinkStreams(const QString& FileName) {
  const QString path = QFileInfo(FileName).absoluteFilePath();
  const QString type = QMimeDatabase().mimeTypeForFile(path, QMimeDatabase::MatchExtension).comment();
  return {{OleName, LinkStream(path)}, {CompObjName, CompObjStream(TClassId{}, type, QString(), QString())}};
}

}  // namespace

int HimetricToPixels(int Himetric, int PixelsPerInch) {
  return MulDiv(Himetric, PixelsPerInch, HimetricPerInch);
}

int PixelsToHimetric(int Pixels, int PixelsPerInch) {
  return MulDiv(Pixels, HimetricPerInch, PixelsPerInch);
}

TSize ObjectIconExtent() {
  return TSize{PixelsToHimetric(IconWidth, 96), PixelsToHimetric(IconHeight, 96)};
}

void DrawObjectIcon(TCanvas& Canvas, const TRect& Rect, const QString& Label, TGraphic* Glyph) {
  const int textHeight = Canvas.TextHeight(QStringLiteral("Ag"));
  const int size = std::max(0, std::min({GlyphSize, Rect.Width(), Rect.Height() - textHeight - 2}));
  const int x = Rect.Left + (Rect.Width() - size) / 2, y = Rect.Top;
  const int fold = size / 4;
  Canvas.Pen().SetColor(clBlack);
  Canvas.Brush().SetColor(clWhite);
  Canvas.Brush().SetStyle(bsSolid);
  if (Glyph) {
    Canvas.StretchDraw(TRect(x, y, x + size, y + size), Glyph);
  } else {
    Canvas.Polygon({{x + size / 8, y}, {x + size - size / 8 - fold, y}, {x + size - size / 8, y + fold},
                    {x + size - size / 8, y + size - 1}, {x + size / 8, y + size - 1}});
    Canvas.Polyline({{x + size - size / 8 - fold, y}, {x + size - size / 8 - fold, y + fold},
                     {x + size - size / 8, y + fold}});
  }
  TRect text(Rect.Left, y + size + 2, Rect.Right, Rect.Bottom);
  Canvas.Brush().SetStyle(bsClear);
  DrawText(&Canvas, Label, text, DT_CENTER | DT_SINGLELINE | DT_NOPREFIX);
}

std::unique_ptr<TBitmap> ObjectIconPicture(TGraphic* Glyph, const QString& Label) {
  auto picture = std::make_unique<TBitmap>();
  picture->SetPixelFormat(pf24bit);
  picture->SetSize(IconWidth, IconHeight);
  TCanvas& canvas = *picture->Canvas();
  canvas.Brush().SetColor(clWhite);
  canvas.FillRect(TRect(0, 0, IconWidth, IconHeight));
  DrawObjectIcon(canvas, TRect(0, 0, IconWidth, IconHeight), Label, Glyph);
  return picture;
}

QByteArray LinkSourceData(const QString& Path) {
  return ClassIdBytes(TClassId{}) + FileMoniker(QFileInfo(Path).absoluteFilePath());
}

QString LinkSourcePath(const QByteArray& Data) { return FileMonikerPath(Data.mid(16)); }

TOleObject::TOleObject(QByteArray Storage)
    : storage_(std::move(Storage)), contents_(ReadCompoundFile(storage_)) {
  ReadDescription();
  for (const TStorageStream& stream : contents_.Streams) {
    if (stream.Name.startsWith(PresentationPrefix)) ReadPresentation(stream.Data);
  }
  if (const QByteArray* native = contents_.Find(NativeName); native && ClassId() == CLSID_Package) {
    ReadPackage(*native);
  }
  if (const QByteArray* ole = contents_.Find(OleName)) ReadLink(*ole);
}

TOleObject::~TOleObject() = default;

std::unique_ptr<TOleObject> TOleObject::Package(const QString& FileName, const QByteArray& Data) {
  const QString name = QFileInfo(FileName).fileName();
  const QString package = QStringLiteral("Package");
  return std::make_unique<TOleObject>(WriteCompoundFile(
      CLSID_Package, {{OleName, EmbeddingStream()},
                      {CompObjName, CompObjStream(CLSID_Package, package, package, package)},
                      {NativeName, PackageNative(name, Data)}}));
}

std::unique_ptr<TOleObject> TOleObject::PackageFile(const QString& FileName) {
  // The largest file that embeds: its storage must fit the stream's 32-bit size.
  constexpr qint64 MaxPackagedFile = std::numeric_limits<std::int32_t>::max() - (1 << 20);
  // A pipe would hold the program up until someone writes to it, and a device has no end.
  if (const QFileInfo info(FileName); info.exists() && !info.isFile())
    throw EOleError(QStringLiteral("\"%1\" is not a plain file: only files embed").arg(FileName));
  TFileStream file(FileName, fmOpenRead);
  if (file.Size() > MaxPackagedFile)
    throw EOleError(QStringLiteral("The file \"%1\" is too large to embed").arg(FileName));
  QByteArray data(static_cast<qsizetype>(file.Size()), Qt::Uninitialized);
  file.ReadBuffer(data.data(), data.size());
  return Package(FileName, data);
}

std::unique_ptr<TOleObject> TOleObject::Link(const QString& FileName) {
  return std::make_unique<TOleObject>(WriteCompoundFile(TClassId{}, LinkStreams(FileName)));
}

std::unique_ptr<TOleObject> TOleObject::LinkFile(const QString& FileName) {
  if (!QFileInfo(FileName).isFile())
    throw EOleError(QStringLiteral("Cannot link to \"%1\": there is no such file").arg(FileName));
  return Link(FileName);
}

std::unique_ptr<TOleObject> TOleObject::StaticPicture(TGraphic& Picture) {
  if (Picture.Empty() || Picture.Width() <= 0 || Picture.Height() <= 0)
    throw EOleError(QStringLiteral("The picture is empty: there is nothing to embed"));
  TBitmap bitmap;
  bitmap.SetPixelFormat(pf24bit);
  bitmap.SetSize(Picture.Width(), Picture.Height());
  bitmap.Canvas()->Brush().SetColor(clWhite);
  bitmap.Canvas()->FillRect(TRect(0, 0, Picture.Width(), Picture.Height()));
  bitmap.Canvas()->Draw(0, 0, &Picture);
  return std::make_unique<TOleObject>(WriteCompoundFile(
      CLSID_StaticDib,
      {{OleName, EmbeddingStream()},
       {CompObjName, CompObjStream(CLSID_StaticDib, QStringLiteral("Picture (Device Independent Bitmap)"),
                                   QString(), QString())},
       {PresentationPrefix + QStringLiteral("000"),
        PresentationStream(DVASPECT_CONTENT, PixelExtent(bitmap), bitmap)}}));
}

std::unique_ptr<TOleObject> TOleObject::WithIcon(TBitmap& Icon) const {
  std::vector<TStorageStream> streams;
  for (const TStorageStream& stream : contents_.Streams) {
    if (!stream.Name.startsWith(PresentationPrefix) || PresentationAspect(stream.Data) != DVASPECT_ICON)
      streams.push_back(stream);
  }
  const QString name = FreePresentationName(streams);
  streams.push_back({name, PresentationStream(DVASPECT_ICON, PixelExtent(Icon), Icon)});
  return WithStreams(streams, ClassId());
}

std::unique_ptr<TOleObject> TOleObject::WithLinkSource(const QString& FileName) const {
  const std::unique_ptr<TOleObject> source = LinkFile(FileName);
  std::unique_ptr<TOleObject> linked = WithStreams(StreamsWith(source->contents_.Streams), source->ClassId());
  if (linkUpdate_ != OLEUPDATE_ALWAYS) linked = linked->WithLinkUpdateOptions(linkUpdate_);
  return linked;
}

std::unique_ptr<TOleObject> TOleObject::WithLinkUpdateOptions(std::uint32_t Options) const {
  const QByteArray* stored = contents_.Find(OleName);
  if (!IsLink() || !stored) throw EOleError(QStringLiteral("The object is not linked"));
  QByteArray ole = *stored;
  qToLittleEndian<std::uint32_t>(Options, ole.data() + 8);
  return WithStreams(StreamsWith({{OleName, ole}}), ClassId());
}

std::unique_ptr<TOleObject> TOleObject::WithStreams(const std::vector<TStorageStream>& Streams,
                                                    const TClassId& Class) const {
  if (contents_.HasStorages)
    throw EOleError(QStringLiteral("This object cannot be changed here: its storage holds storages that would "
                                   "not be written back"));
  auto object = std::make_unique<TOleObject>(WriteCompoundFile(Class, Streams));
  object->extent_ = extent_;
  return object;
}

std::vector<TStorageStream> TOleObject::StreamsWith(const std::vector<TStorageStream>& Replacements) const {
  std::vector<TStorageStream> streams = contents_.Streams;
  for (const TStorageStream& replacement : Replacements) {
    const auto it = std::find_if(streams.begin(), streams.end(),
                                 [&](const TStorageStream& stream) { return stream.Name == replacement.Name; });
    if (it == streams.end()) streams.push_back(replacement);
    else it->Data = replacement.Data;
  }
  return streams;
}

QString TOleObject::IconLabel() const { return isPackage_ ? packageName_ : userType_; }

void TOleObject::ReadDescription() {
  const QByteArray* compObj = contents_.Find(CompObjName);
  if (!compObj) return;
  TFieldReader r(*compObj);
  r.Bytes(28);
  const QString ansiType = r.AnsiText();
  ReadClipboardFormat(r);
  const QString progId = r.AnsiText();
  if (!r.Ok()) return;
  userType_ = ansiType;
  progId_ = progId;
  if (r.UInt32() != UnicodeMarker) return;
  const QString wideType = r.WideText();
  if (r.Ok() && !wideType.isEmpty()) userType_ = wideType;
}

// A presentation stream: its format, target device, aspect, extent and picture. One that
// cannot be read or drawn is passed over.
void TOleObject::ReadPresentation(const QByteArray& Stream) {
  TFieldReader r(Stream);
  const std::uint32_t format = ReadClipboardFormat(r);
  const std::uint32_t deviceSize = r.UInt32();
  r.Bytes(std::max<std::uint32_t>(deviceSize, 4) - 4);
  TPresentation presentation;
  presentation.Aspect = r.UInt32();
  r.Bytes(12);  // index, advise flags, reserved
  const std::uint32_t width = r.UInt32(), height = r.UInt32();
  const QByteArray data = r.Bytes(r.UInt32());
  if (!r.Ok() || width > 0x7FFFFFFF || height > 0x7FFFFFFF) return;
  presentation.Extent = TSize{static_cast<int>(width), static_cast<int>(height)};
  try {
    presentation.Picture = PresentationPicture(format, presentation.Extent, data);
  } catch (const EQelError&) {
    return;
  }
  if (presentation.Picture) presentations_.push_back(std::move(presentation));
}

void TOleObject::ReadPackage(const QByteArray& Stream) {
  TFieldReader r(Stream);
  r.UInt32();  // the size of what follows
  r.UInt16();
  const QString label = AnsiToWide(r.CString());
  r.CString();  // the path it came from
  r.UInt32();
  r.AnsiText();  // the temporary path
  const QByteArray data = r.Bytes(r.UInt32());
  if (!r.Ok()) return;
  isPackage_ = true;
  packageName_ = label;
  packageData_ = data;
  r.WideText();
  const QString wideLabel = r.WideText();
  if (r.Ok() && !wideLabel.isEmpty()) packageName_ = wideLabel;
}

// A link's source, when the stream says the object is linked and names its source by a file
// moniker; any other stream leaves the object embedded.
void TOleObject::ReadLink(const QByteArray& Stream) {
  TFieldReader r(Stream);
  if (r.UInt32() != OleStreamVersion || !(r.UInt32() & LinkedObjectFlag)) return;
  const std::uint32_t update = r.UInt32();
  r.UInt32();  // reserved
  if (const std::uint32_t reserved = r.UInt32(); reserved != 0) r.Bytes(std::max<std::uint32_t>(reserved, 4) - 4);
  r.Bytes(r.UInt32());  // the relative moniker
  const QByteArray absolute = r.Bytes(r.UInt32());
  if (!r.Ok()) return;
  const QString path = FileMonikerPath(absolute);
  if (path.isEmpty()) return;
  linkPath_ = path;
  linkUpdate_ = update == OLEUPDATE_ONCALL ? OLEUPDATE_ONCALL : OLEUPDATE_ALWAYS;
}

const TOleObject::TPresentation* TOleObject::Presentation(std::uint32_t Aspect) const {
  const auto it = std::find_if(presentations_.begin(), presentations_.end(),
                               [Aspect](const TPresentation& p) { return p.Aspect == Aspect; });
  return it == presentations_.end() ? nullptr : &*it;
}

TSize TOleObject::Extent(std::uint32_t Aspect) const {
  if (const TPresentation* presentation = Presentation(Aspect)) return presentation->Extent;
  if (Aspect == DVASPECT_CONTENT && (extent_.cx != 0 || extent_.cy != 0)) return extent_;
  return ObjectIconExtent();
}

void TOleObject::Draw(TCanvas& Canvas, const TRect& Rect, std::uint32_t Aspect) const {
  if (const TPresentation* presentation = Presentation(Aspect)) {
    presentation->Picture->Draw(Canvas, Rect);
  } else {
    DrawObjectIcon(Canvas, Rect, userType_);
  }
}

}  // namespace qel
