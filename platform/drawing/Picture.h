#pragma once
// Pictures: TPicture holds one graphic of any registered class and picks the class of a file
// by its extension, of a stream by its first bytes, and of clipboard data by its format.
// Bitmaps, JPEG, PNG and icons are registered from the start; other formats register
// themselves with RegisterFileFormat.
#include <QString>
#include <functional>
#include <typeinfo>
#include <memory>
#include <vector>

#include "platform/drawing/Bitmap.h"
#include "platform/drawing/Graphics.h"
#include "platform/drawing/ImageGraphic.h"

class QImage;

namespace qel {

using TGraphicFactory = std::function<std::unique_ptr<TGraphic>()>;
// Answers whether the first bytes of a stream start a file of the class.
using TGraphicSignature = std::function<bool(const QByteArray& head)>;

struct TGraphicClassInfo {
  QString Extension;    // without the dot, lower case
  QString Description;  // for file dialogs, e.g. "Bitmaps"
  TGraphicFactory Create;
  TGraphicSignature Recognise;  // may be empty: the class is then chosen by extension only
};

// A picture decoded by Qt (JPEG, PNG): the decoded image plus the file form it came from.
class TQtImageGraphic : public TImageGraphic {
 public:
  void Assign(const TPersistent* source) override;
  // A decoded picture has its own size; changing it raises EInvalidGraphicOperation.
  void SetWidth(int value) override;
  // Reads the picture from the stream's position to its end.
  void LoadFromStream(TStream* stream) override;
  void SaveToStream(TStream* stream) override;
  void SetImage(const QImage& image) { ReplaceImage(image); }

 protected:
  // The Qt format name ("JPEG", "PNG") and the message of a file that does not decode.
  virtual const char* QtFormat() const = 0;
  virtual QString InvalidMessage() const = 0;
  virtual int SaveQuality() const { return -1; }
};

class TJPEGImage : public TQtImageGraphic {
 protected:
  const char* QtFormat() const override { return "JPEG"; }
  QString InvalidMessage() const override { return QStringLiteral("JPEG error #53"); }
  // Exported grids keep fine lines and small text legible at this quality.
  int SaveQuality() const override { return 90; }
};

class TPngImage : public TQtImageGraphic {
 protected:
  const char* QtFormat() const override { return "PNG"; }
  QString InvalidMessage() const override { return QStringLiteral("PNG image is not valid"); }
};

// The file-dialog filter of the registered formats of a graphic class, or of every registered
// format for nullptr (the whole family of graphics): "All (*.a;*.b)|*.a;*.b" first when there
// are several, then one "Description (*.ext)|*.ext" entry a format.
QString GraphicFilter(const std::type_info* GraphicClass = nullptr);
// The first registered extension of a graphic class (of any class for nullptr), without the dot.
QString GraphicExtension(const std::type_info* GraphicClass = nullptr);
// The class of a graphic as GraphicFilter takes it.
const std::type_info* GraphicClassOf(const TGraphic* Graphic);

class TPicture : public TPersistent {
 public:
  TPicture();
  ~TPicture() override;

  TGraphic* Graphic() const { return graphic_.get(); }
  // Holds a copy of value (a new graphic of the same class); nullptr empties the picture.
  void SetGraphic(TGraphic* value);
  // The graphic as a bitmap; a picture holding another class gets a new empty bitmap.
  TBitmap* Bitmap();
  int Width() const { return graphic_ ? graphic_->Width() : 0; }
  int Height() const { return graphic_ ? graphic_->Height() : 0; }

  // Picks the class by the file's extension; raises EInvalidGraphic "Unknown picture file
  // extension (.xyz)" for an unregistered one. The picture keeps its graphic on failure.
  void LoadFromFile(const QString& fileName);
  void SaveToFile(const QString& fileName);
  // Picks the class by the first bytes; raises EInvalidGraphic "Unknown picture format".
  void LoadFromStream(TStream* stream);
  void SaveToStream(TStream* stream);
  void LoadFromClipboardFormat(TClipboardFormat format, const QByteArray& data);
  void SaveToClipboardFormat(TClipboardFormat& format, QByteArray& data);
  void Assign(const TPersistent* source) override;

  static void RegisterFileFormat(const TGraphicClassInfo& info);
  static void RegisterClipboardFormat(TClipboardFormat format, const TGraphicFactory& create);
  static bool SupportsClipboardFormat(TClipboardFormat format);
  // The registered class for an extension (with or without dot, any case), or nullptr.
  static const TGraphicClassInfo* FindExtension(const QString& extension);
  // The registered class whose signature matches head, or nullptr.
  static const TGraphicClassInfo* FindContent(const QByteArray& head);

  TNotifyEvent OnChange;
  TProgressEvent OnProgress;

 private:
  void Adopt(std::unique_ptr<TGraphic> graphic);
  void Changed();

  std::unique_ptr<TGraphic> graphic_;
};

}  // namespace qel
