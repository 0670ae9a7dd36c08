#pragma once
// An embedded object as the container holds it: the bytes of its storage (a compound file),
// kept exactly as they came, and what is read from them to describe and draw the object: its
// class and user type ("\1CompObj"), its stored presentation pictures ("\2OlePres000" on),
// for a packaged file the file's name and bytes ("\1Ole10Native"), and for a link the path of
// its source ("\1Ole").
#include <QByteArray>
#include <QString>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/core/Geometry.h"
#include "platform/ole/CompoundFile.h"

namespace qel {

class TBitmap;
class TCanvas;
class TGraphic;

// Sizes of objects are kept in HIMETRIC units (0.01 mm): 2540 to the inch. Conversions
// multiply first, then divide, rounding.
constexpr int HimetricPerInch = 2540;
int HimetricToPixels(int Himetric, int PixelsPerInch);
int PixelsToHimetric(int Pixels, int PixelsPerInch);

// Draw aspects.
constexpr std::uint32_t DVASPECT_CONTENT = 1, DVASPECT_ICON = 4;
// How a link follows its source: at once, or only when it is asked to update.
constexpr std::uint32_t OLEUPDATE_ALWAYS = 1, OLEUPDATE_ONCALL = 3;

// The class of packaged files, {0003000C-0000-0000-C000-000000000046}.
extern const TClassId CLSID_Package;
// The class of static pictures held as a device-independent bitmap,
// {00000316-0000-0000-C000-000000000046}.
extern const TClassId CLSID_StaticDib;

// The icon of an object: Glyph (without one, a page with a folded corner) and Label below it,
// laid out in Rect.
void DrawObjectIcon(TCanvas& Canvas, const TRect& Rect, const QString& Label, TGraphic* Glyph = nullptr);
// The size of that icon with its label, in HIMETRIC.
TSize ObjectIconExtent();
// That icon as a picture of its size at 96 dpi, on white.
std::unique_ptr<TBitmap> ObjectIconPicture(TGraphic* Glyph, const QString& Label);

// A link source as the clipboard's "Link Source" carries it: the source's class (unknown here),
// then a file moniker naming the file by its absolute path. LinkSourcePath answers that path,
// empty for data that names no file.
QByteArray LinkSourceData(const QString& Path);
QString LinkSourcePath(const QByteArray& Data);

class TOleObject {
 public:
  // Raises EOleError when Storage is not a compound file; a description stream that cannot be
  // read leaves that part empty (the object is drawn as an icon without a picture).
  explicit TOleObject(QByteArray Storage);
  ~TOleObject();
  TOleObject(const TOleObject&) = delete;
  TOleObject& operator=(const TOleObject&) = delete;

  // A packaged file: the package class, user type "Package", the name and bytes in the native
  // stream.
  static std::unique_ptr<TOleObject> Package(const QString& FileName, const QByteArray& Data);
  // The file of that name as a packaged file. A file that cannot be read, that is not a plain
  // file (a folder, a device, a pipe) or that is too large for a stored object's 32-bit sizes,
  // raises.
  static std::unique_ptr<TOleObject> PackageFile(const QString& FileName);
  // A link to the file of that name: its absolute path in a file moniker in the object's own
  // stream, where a link keeps its source, and the file's type as the user type; it follows
  // its source at once. Nothing of the file is stored: the holder draws and opens the file
  // itself.
  static std::unique_ptr<TOleObject> Link(const QString& FileName);
  // The same for a file that must be there: anything but a plain file (missing, a folder, a
  // device, a pipe) raises EOleError "Cannot link to "<name>": there is no such file".
  static std::unique_ptr<TOleObject> LinkFile(const QString& FileName);
  // A static picture: Picture as a device-independent bitmap, which is both what the object
  // holds and how it is drawn, at its size at 96 dpi. An empty picture raises EOleError.
  static std::unique_ptr<TOleObject> StaticPicture(TGraphic& Picture);

  // The same object drawn as Icon in the icon aspect, in place of the icon stored before; the
  // rest of the storage is kept as it is. A storage that holds storages raises EOleError, as
  // it would not be written back whole.
  std::unique_ptr<TOleObject> WithIcon(TBitmap& Icon) const;
  // The same link with the file FileName (a plain file, as LinkFile takes it) as its source and
  // that file's type, or following its source as Options say; the rest of the storage is kept
  // as it is, and raises as WithIcon does.
  std::unique_ptr<TOleObject> WithLinkSource(const QString& FileName) const;
  std::unique_ptr<TOleObject> WithLinkUpdateOptions(std::uint32_t Options) const;
  // The text under the object's icon: a packaged file's name, else the user type.
  QString IconLabel() const;

  const QByteArray& Storage() const { return storage_; }
  const TClassId& ClassId() const { return contents_.ClassId; }
  // The full user type name; empty when the storage names none.
  const QString& UserType() const { return userType_; }
  // The ProgID stored with the class.
  const QString& ProgId() const { return progId_; }

  bool IsPackage() const { return isPackage_; }
  // A link: the path of its source file.
  bool IsLink() const { return !linkPath_.isEmpty(); }
  const QString& LinkPath() const { return linkPath_; }
  // OLEUPDATE_ALWAYS or OLEUPDATE_ONCALL, as the link stores it.
  std::uint32_t LinkUpdateOptions() const { return linkUpdate_; }
  // The packaged file's name (without folders) and bytes.
  const QString& PackageFileName() const { return packageName_; }
  const QByteArray& PackageData() const { return packageData_; }

  // The extent of an aspect in HIMETRIC: its stored picture's, else (or once set for the
  // content aspect) what SetExtent gave, else the icon's.
  TSize Extent(std::uint32_t Aspect) const;
  void SetExtent(TSize Himetric) { extent_ = Himetric; }

  // Whether a picture of the aspect is stored with the object.
  bool HasPicture(std::uint32_t Aspect) const { return Presentation(Aspect) != nullptr; }
  // Draws the stored picture of the aspect into Rect, else the icon with the user type name.
  void Draw(TCanvas& Canvas, const TRect& Rect, std::uint32_t Aspect) const;

 private:
  struct TPresentation {
    std::uint32_t Aspect = 0;
    TSize Extent;
    std::shared_ptr<TGraphic> Picture;
  };
  void ReadDescription();
  void ReadPresentation(const QByteArray& Stream);
  void ReadPackage(const QByteArray& Stream);
  void ReadLink(const QByteArray& Stream);
  const TPresentation* Presentation(std::uint32_t Aspect) const;
  // The object of these streams and class, of the same extent. A storage that holds storages
  // raises EOleError, as it would not be written back whole.
  std::unique_ptr<TOleObject> WithStreams(const std::vector<TStorageStream>& Streams, const TClassId& Class) const;
  // The storage's streams, each of Replacements in place of the stream of its name (or added).
  std::vector<TStorageStream> StreamsWith(const std::vector<TStorageStream>& Replacements) const;

  QByteArray storage_;
  TCompoundFileContents contents_;
  QString userType_;
  QString progId_;
  bool isPackage_ = false;
  QString packageName_;
  QByteArray packageData_;
  QString linkPath_;
  std::uint32_t linkUpdate_ = OLEUPDATE_ALWAYS;
  std::vector<TPresentation> presentations_;
  TSize extent_;
};

}  // namespace qel
