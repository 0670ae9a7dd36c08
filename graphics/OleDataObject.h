#pragma once
// Data objects: what holders of objects put on the clipboard (a data object over one embedded
// object that answers for two formats, "Embedded Object" (the storage) and "Object Descriptor"
// (class, aspect, size and type name), and the enumerator of those formats), the clipboard's
// content seen as one, and the record that says how a new object is made from a file or from
// a data object.
#include <QByteArray>
#include <QString>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/drawing/Graphics.h"
#include "platform/ole/CompoundFile.h"
#include "platform/windows/Messages.h"

namespace qel {

class TBitmap;
class TOleObject;

constexpr HRESULT DV_E_FORMATETC = static_cast<HRESULT>(0x80040064u);
constexpr HRESULT OLE_E_ADVISENOTSUPPORTED = static_cast<HRESULT>(0x80040003u);

constexpr std::uint32_t TYMED_HGLOBAL = 1, TYMED_ISTREAM = 4, TYMED_ISTORAGE = 8;
constexpr std::uint32_t DATADIR_GET = 1, DATADIR_SET = 2;

struct FORMATETC {
  TClipboardFormat cfFormat = 0;
  const void* ptd = nullptr;  // target device: none
  std::uint32_t dwAspect = 0;
  std::int32_t lindex = -1;
  std::uint32_t tymed = 0;
  friend bool operator==(const FORMATETC&, const FORMATETC&) = default;
};

// The registered formats "Embedded Object", "Object Descriptor" and "Link Source".
TClipboardFormat CF_EMBEDDEDOBJECT();
TClipboardFormat CF_OBJECTDESCRIPTOR();
TClipboardFormat CF_LINKSOURCE();
// The two entries a data object offers: the storage, then the descriptor, content aspect.
const std::vector<FORMATETC>& OleFormatTable();

// The object descriptor: 52 bytes of class, aspect (content), extent, position and status,
// then the full user type name and the source (a link's source as it stores it, empty for an
// embedded object), each as NUL-terminated UTF-16.
QByteArray ObjectDescriptor(const TOleObject& Object);
// The draw aspect a descriptor names; content when it is too short to name one.
std::uint32_t DescriptorAspect(const QByteArray& Descriptor);

class TNewEnumFormatEtc {
 public:
  explicit TNewEnumFormatEtc(std::shared_ptr<const std::vector<FORMATETC>> List, std::size_t Index = 0)
      : list_(std::move(List)), index_(Index) {}
  // Copies up to Count entries into Out; S_OK when all Count were fetched, else S_FALSE.
  HRESULT Next(std::uint32_t Count, FORMATETC* Out, std::uint32_t* Fetched);
  // Past the end: to the end, S_FALSE.
  HRESULT Skip(std::uint32_t Count);
  HRESULT Reset();
  HRESULT Clone(std::unique_ptr<TNewEnumFormatEtc>& Out) const;

 private:
  std::shared_ptr<const std::vector<FORMATETC>> list_;
  std::size_t index_;
};

// What a data object is asked for the data it offers: GetData hands over data of its own
// (global memory, a stream), GetDataHere data kept in the caller's medium (a storage).
class IDataObject {
 public:
  virtual ~IDataObject() = default;
  virtual HRESULT GetData(const FORMATETC& Format, QByteArray& Medium) const = 0;
  virtual HRESULT GetDataHere(const FORMATETC& Format, QByteArray& Medium) const = 0;
  virtual HRESULT QueryGetData(const FORMATETC& Format) const = 0;
  virtual HRESULT EnumFormatEtc(std::uint32_t Direction, std::unique_ptr<TNewEnumFormatEtc>& Out) const = 0;
};

class TNewDataObject : public IDataObject {
 public:
  explicit TNewDataObject(std::shared_ptr<const TOleObject> Object) : object_(std::move(Object)) {}
  // "Object Descriptor", content aspect, global memory: the descriptor.
  HRESULT GetData(const FORMATETC& Format, QByteArray& Medium) const override;
  // "Embedded Object", content aspect, storage: the object's storage.
  HRESULT GetDataHere(const FORMATETC& Format, QByteArray& Medium) const override;
  HRESULT QueryGetData(const FORMATETC& Format) const override;
  HRESULT GetCanonicalFormatEtc(const FORMATETC&, FORMATETC&) const { return E_NOTIMPL; }
  HRESULT SetData(const FORMATETC&, const QByteArray&) { return E_NOTIMPL; }
  HRESULT EnumFormatEtc(std::uint32_t Direction, std::unique_ptr<TNewEnumFormatEtc>& Out) const override;
  HRESULT DAdvise() const { return OLE_E_ADVISENOTSUPPORTED; }
  HRESULT DUnadvise() const { return OLE_E_ADVISENOTSUPPORTED; }
  HRESULT EnumDAdvise() const { return OLE_E_ADVISENOTSUPPORTED; }

 private:
  std::shared_ptr<const TOleObject> object_;
};

// Puts the data object's formats on the clipboard, joining what else is put there between one
// Open and Close of the clipboard.
void OleSetClipboard(const TNewDataObject& Data);

// The clipboard's content as a data object, as it was when this was made: the embedded object
// and its descriptor that a holder of objects copied, and a link source (the "Link Source"
// format, as LinkSourceData writes it) where the clipboard names one file or holds a copied
// linked object.
class TClipboardDataObject : public IDataObject {
 public:
  TClipboardDataObject();
  HRESULT GetData(const FORMATETC& Format, QByteArray& Medium) const override;
  HRESULT GetDataHere(const FORMATETC& Format, QByteArray& Medium) const override;
  HRESULT QueryGetData(const FORMATETC& Format) const override;
  HRESULT EnumFormatEtc(std::uint32_t Direction, std::unique_ptr<TNewEnumFormatEtc>& Out) const override;
  // The file the link source names; empty when there is none.
  const QString& LinkSource() const { return linkSource_; }

 private:
  // The medium of an offered format; nullptr for one not offered.
  const QByteArray* Medium(const FORMATETC& Format) const;
  std::shared_ptr<std::vector<FORMATETC>> formats_ = std::make_shared<std::vector<FORMATETC>>();
  std::vector<QByteArray> media_;
  QString linkSource_;
};

// How a new object is made: a new object of a class (which needs an object server), a file
// embedded as a package or linked, or the embedded object or the link source of a data object.
enum TCreateType { ctNewObject, ctFromFile, ctLinkToFile, ctFromData, ctLinkFromData };

struct TCreateInfo {
  TCreateType CreateType = ctNewObject;
  // Shown as its icon: IconMetaPict, or without one the icon the object has.
  bool ShowAsIcon = false;
  TBitmap* IconMetaPict = nullptr;
  TClassId ClassID{};  // ctNewObject
  QString FileName;     // ctFromFile, ctLinkToFile
  const IDataObject* DataObject = nullptr;  // ctFromData, ctLinkFromData
};

// The record of an object made from a file (FileName) or from a data object (Data), shown as
// its own icon or content.
TCreateInfo CreateInfoFor(TCreateType Type, bool ShowAsIcon, const QString& FileName,
                          const IDataObject* Data = nullptr);

// What new objects of a class raise: they need an object server.
extern const QString SNoObjectServer;
// The object Info describes, holding IconMetaPict as its icon when it is shown as an icon. A
// file that cannot be embedded or linked to, a data object that offers nothing of the kind
// asked, and ctNewObject raise EOleError.
std::unique_ptr<TOleObject> CreateOleObject(const TCreateInfo& Info);

}  // namespace qel
