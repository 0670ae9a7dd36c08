/*
 * Keeps clipboard content in a QMimeData and translates numbered formats to MIME types and back. A
 * put runs through Open, Writable and Close: nested sessions are counted, Writable hands out the
 * pending content, and the outermost Close publishes it to the system clipboard, or to a local one
 * without a GUI application. Reads go through Current, which prefers pending content, so a session
 * reads back its own puts. Both text formats share text/plain and are converted on the way in and
 * out.
 */
#include "platform/services/Clipboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QStringList>
#include <QUrl>
#include <algorithm>
#include <utility>

#include "platform/core/AnsiText.h"
#include "platform/core/Exceptions.h"
#include "platform/drawing/Picture.h"

namespace qel {

namespace {

// A registered number is this base plus the name's index in RegisteredNames, so the third name
// gets 0xC002.
constexpr TClipboardFormat FirstRegisteredFormat = 0xC000;

// Names are only appended: moving or removing one would change the meaning of numbers already
// handed out.
QStringList& RegisteredNames() {
  static QStringList names;
  return names;
}

const char* TextMime = "text/plain";

// The MIME type under which a format travels on the system clipboard.
QString MimeType(TClipboardFormat format) {
  if (format == CF_TEXT || format == CF_UNICODETEXT) return QString::fromLatin1(TextMime);
  const QString name = ClipboardFormatName(format);
  // The name is percent-encoded to fit a MIME type: "GIF Image" travels as
  // application/x-qel-GIF%20Image, and FormatOfMime decodes it.
  if (!name.isEmpty()) {
    return QStringLiteral("application/x-qel-") +
           QString::fromLatin1(QUrl::toPercentEncoding(name));
  }
  // A format without a registered name travels by its number: 8 becomes
  // application/x-qel-format-8.
  return QStringLiteral("application/x-qel-format-%1").arg(format);
}

// Formats that desktop programs exchange under a MIME type of their own: such a format is put
// under both types and read from either.
constexpr std::pair<const char*, const char*> DesktopFormats[] = {{"Rich Text Format", "text/rtf"}};

QString DesktopMimeType(TClipboardFormat format) {
  const QString name = ClipboardFormatName(format);
  for (const auto& [formatName, mime] : DesktopFormats)
    if (!name.isEmpty() && name.compare(QLatin1String(formatName), Qt::CaseInsensitive) == 0) return QString::fromLatin1(mime);
  return {};
}

// The MIME type the clipboard holds the format under: its own, else its desktop one; empty when
// it holds neither.
QString HeldMimeType(const QMimeData& data, TClipboardFormat format) {
  for (const QString& mime : {MimeType(format), DesktopMimeType(format)})
    if (!mime.isEmpty() && data.hasFormat(mime)) return mime;
  return {};
}

// The way back from MimeType and DesktopMimeType; 0 means the type has no format here. A private
// name not met before is registered on the spot, so listing the clipboard can add names.
TClipboardFormat FormatOfMime(const QString& mime) {
  if (mime == QLatin1String(TextMime)) return CF_UNICODETEXT;
  for (const auto& [formatName, desktopMime] : DesktopFormats)
    if (mime == QLatin1String(desktopMime)) return RegisterClipboardFormat(QString::fromLatin1(formatName));
  const QString prefix = QStringLiteral("application/x-qel-");
  if (!mime.startsWith(prefix)) return 0;
  const QString rest = mime.mid(prefix.size());
  if (rest.startsWith(QStringLiteral("format-"))) return rest.mid(7).toUInt();
  return RegisterClipboardFormat(QUrl::fromPercentEncoding(rest.toLatin1()));
}

bool IsTextFormat(TClipboardFormat format) { return format == CF_TEXT || format == CF_UNICODETEXT; }

// The text formats hold what programs of the other system put there: UTF-16LE text
// (CF_UNICODETEXT) or code-page text (CF_TEXT), each ending in a NUL. On the system clipboard
// both travel as text/plain, so other programs here read and offer them as ordinary text.
QByteArray TextFormatBytes(TClipboardFormat format, const QString& text) {
  // The NUL is one byte in code-page text and two in UTF-16: "A" becomes 41 00 as CF_TEXT and 41
  // 00 00 00 as CF_UNICODETEXT.
  return format == CF_TEXT ? WideToAnsi(text).append('\0') : WideToUtf16Le(text).append(2, '\0');
}

QString TextOfFormatBytes(TClipboardFormat format, const QByteArray& bytes) {
  return format == CF_TEXT ? AnsiToWide(bytes.left(bytes.indexOf('\0'))) : Utf16LeToWide(bytes);
}

QClipboard* SystemClipboard() {
  // QGuiApplication's clipboard needs a GUI application object; under a plain QCoreApplication, or
  // none, the cast gives null and callers use local_.
  return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) ? QGuiApplication::clipboard()
                                                                       : nullptr;
}

}  // namespace

TClipboardFormat RegisterClipboardFormat(const QString& name) {
  if (name.trimmed().isEmpty()) {
    throw EInvalidOperation(QStringLiteral("A clipboard format needs a name"));
  }
  QStringList& names = RegisteredNames();
  for (int i = 0; i < names.size(); ++i) {
    // The first spelling is kept: after "CSV", registering "csv" returns the same number and the
    // name still reads "CSV".
    if (names[i].compare(name, Qt::CaseInsensitive) == 0) return FirstRegisteredFormat + i;
  }
  names << name;
  return FirstRegisteredFormat + TClipboardFormat(names.size() - 1);
}

QString ClipboardFormatName(TClipboardFormat format) {
  const QStringList& names = RegisteredNames();
  // The lower bound is tested first, so the subtraction is never done for a standard number.
  if (format < FirstRegisteredFormat || format - FirstRegisteredFormat >= TClipboardFormat(names.size())) {
    return {};
  }
  return names[int(format - FirstRegisteredFormat)];
}

TClipboard::TClipboard() = default;
TClipboard::~TClipboard() = default;

// The result is borrowed, and null without a GUI application until something is published or
// pending. A later put may replace the object, so use it at once.
const QMimeData* TClipboard::Current() const {
  if (pending_) return pending_.get();
  if (QClipboard* system = SystemClipboard()) return system->mimeData();
  return local_.get();
}

void TClipboard::Open() {
  // Only the outermost Open resets emptied_; the Open inside each put would otherwise make it
  // discard the puts before it.
  if (openCount_++ == 0) emptied_ = false;
}

void TClipboard::Close() {
  // A Close without an Open is ignored, which keeps the count from going negative.
  if (openCount_ == 0) return;
  if (--openCount_ == 0) Publish();
}

void TClipboard::Publish() {
  // A session that put nothing leaves the clipboard as it was.
  if (!pending_) return;
  if (QClipboard* system = SystemClipboard()) {
    // The system clipboard takes ownership, hence release(); pending_ is null afterwards and
    // Current reads the published content.
    system->setMimeData(pending_.release());
  } else {
    local_ = std::move(pending_);
  }
}

QMimeData* TClipboard::Writable() {
  // The first put of an Open session starts a fresh content; the puts that follow join it.
  // Each put opens a session of its own when none is open.
  if (!emptied_ || !pending_) {
    pending_ = std::make_unique<QMimeData>();
    emptied_ = true;
  }
  return pending_.get();
}

void TClipboard::Clear() {
  Open();
  Writable();
  Close();
}

bool TClipboard::HasFormat(TClipboardFormat format) const {
  const QMimeData* data = Current();
  if (data && IsTextFormat(format)) return data->hasFormat(MimeType(format));
  return data && !HeldMimeType(*data, format).isEmpty();
}

std::vector<TClipboardFormat> TClipboard::Formats() const {
  std::vector<TClipboardFormat> formats;
  if (const QMimeData* data = Current()) {
    for (const QString& mime : data->formats()) {
      const TClipboardFormat f = FormatOfMime(mime);
      // Two MIME types can name one format: text/rtf and the private type of "Rich Text Format"
      // give the same number, listed once.
      if (f && std::find(formats.begin(), formats.end(), f) == formats.end()) formats.push_back(f);
    }
  }
  // FormatOfMime reports text/plain as CF_UNICODETEXT alone, so its code-page twin is added here.
  if (HasFormat(CF_UNICODETEXT)) formats.push_back(CF_TEXT);
  return formats;
}

QString TClipboard::AsText() const {
  const QMimeData* data = Current();
  return data ? data->text() : QString();
}

void TClipboard::SetAsText(const QString& text) {
  Open();
  Writable()->setText(text);
  Close();
}

QByteArray TClipboard::GetBuffer(TClipboardFormat format) const {
  const QMimeData* data = Current();
  if (!data) return {};
  if (IsTextFormat(format)) return data->hasText() ? TextFormatBytes(format, data->text()) : QByteArray();
  const QString mime = HeldMimeType(*data, format);
  return mime.isEmpty() ? QByteArray() : data->data(mime);
}

void TClipboard::SetBuffer(TClipboardFormat format, const QByteArray& data) {
  if (IsTextFormat(format)) return SetAsText(TextOfFormatBytes(format, data));
  Open();
  Writable()->setData(MimeType(format), data);
  // The desktop type gets the same bytes in the same session, so this second put joins the first.
  if (const QString desktop = DesktopMimeType(format); !desktop.isEmpty()) Writable()->setData(desktop, data);
  Close();
}

QStringList TClipboard::Files() const {
  QStringList files;
  if (const QMimeData* data = Current()) {
    for (const QUrl& url : data->urls()) {
      if (url.isLocalFile()) files << url.toLocalFile();
    }
  }
  return files;
}

void TClipboard::SetFiles(const QStringList& files) {
  QList<QUrl> urls;
  for (const QString& file : files) urls << QUrl::fromLocalFile(file);
  Open();
  Writable()->setUrls(urls);
  Close();
}

void TClipboard::Assign(const TPersistent* source) {
  TGraphic* graphic = nullptr;
  if (const auto* picture = dynamic_cast<const TPicture*>(source)) {
    graphic = picture->Graphic();
  } else if (const auto* g = dynamic_cast<const TGraphic*>(source)) {
    graphic = const_cast<TGraphic*>(g);
  }
  // A null source, or a picture whose Graphic() is null, also ends here, as both casts leave
  // graphic null.
  if (!graphic) return TPersistent::Assign(source);
  TClipboardFormat format = 0;
  QByteArray data;
  graphic->SaveToClipboardFormat(format, data);
  SetBuffer(format, data);
}

bool TClipboard::GetPicture(TPicture& picture) const {
  // Formats are tried in the order Formats() lists them; the first one supported decides, and the
  // rest are not looked at.
  for (TClipboardFormat format : Formats()) {
    if (TPicture::SupportsClipboardFormat(format)) {
      picture.LoadFromClipboardFormat(format, GetBuffer(format));
      return true;
    }
  }
  return false;
}

TClipboard* Clipboard() {
  static TClipboard clipboard;
  return &clipboard;
}

}  // namespace qel
