#pragma once
// What the container puts on the clipboard: a data object over one embedded object that
// answers for two formats, "Embedded Object" (the storage) and "Object Descriptor" (class,
// aspect, size and type name), and the enumerator of those formats.
#include <QByteArray>
#include <QString>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/drawing/Graphics.h"
#include "platform/windows/Messages.h"

namespace qel {

class TOleObject;

constexpr HRESULT DV_E_FORMATETC = static_cast<HRESULT>(0x80040064u);
constexpr HRESULT OLE_E_ADVISENOTSUPPORTED = static_cast<HRESULT>(0x80040003u);

constexpr std::uint32_t TYMED_HGLOBAL = 1, TYMED_ISTORAGE = 8;
constexpr std::uint32_t DATADIR_GET = 1, DATADIR_SET = 2;

struct FORMATETC {
  TClipboardFormat cfFormat = 0;
  const void* ptd = nullptr;  // target device: none
  std::uint32_t dwAspect = 0;
  std::int32_t lindex = -1;
  std::uint32_t tymed = 0;
  friend bool operator==(const FORMATETC&, const FORMATETC&) = default;
};

// The registered formats "Embedded Object" and "Object Descriptor".
TClipboardFormat CF_EMBEDDEDOBJECT();
TClipboardFormat CF_OBJECTDESCRIPTOR();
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

class TNewDataObject {
 public:
  explicit TNewDataObject(std::shared_ptr<const TOleObject> Object) : object_(std::move(Object)) {}
  // "Object Descriptor", content aspect, global memory: the descriptor.
  HRESULT GetData(const FORMATETC& Format, QByteArray& Medium) const;
  // "Embedded Object", content aspect, storage: the object's storage.
  HRESULT GetDataHere(const FORMATETC& Format, QByteArray& Medium) const;
  HRESULT QueryGetData(const FORMATETC& Format) const;
  HRESULT GetCanonicalFormatEtc(const FORMATETC&, FORMATETC&) const { return E_NOTIMPL; }
  HRESULT SetData(const FORMATETC&, const QByteArray&) { return E_NOTIMPL; }
  HRESULT EnumFormatEtc(std::uint32_t Direction, std::unique_ptr<TNewEnumFormatEtc>& Out) const;
  HRESULT DAdvise() const { return OLE_E_ADVISENOTSUPPORTED; }
  HRESULT DUnadvise() const { return OLE_E_ADVISENOTSUPPORTED; }
  HRESULT EnumDAdvise() const { return OLE_E_ADVISENOTSUPPORTED; }

 private:
  std::shared_ptr<const TOleObject> object_;
};

}  // namespace qel
