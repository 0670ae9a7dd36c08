/*
 * Carries embedded objects to and from the clipboard as data objects, and creates objects from
 * files or from such data. TNewDataObject renders a live object as a storage and a descriptor,
 * which OleSetClipboard writes; TClipboardDataObject takes the clipboard's content back in when
 * constructed and adds a link source if one can be found. In both classes GetDataHere hands out
 * storages and GetData the other media. CreateOleObject picks the source by creation type and then
 * applies an icon if one was given.
 */
#include "graphics/OleDataObject.h"

#include <QDir>
#include <QtEndian>
#include <algorithm>

#include "graphics/OleObject.h"
#include "platform/core/AnsiText.h"
#include "platform/core/Exceptions.h"
#include "platform/services/Clipboard.h"

namespace qel {

namespace {

// The fixed part that ObjectDescriptor writes: size (4), class id (16), aspect (4), extent (8),
// twelve bytes left zero, and two string offsets (4 each), 52 in all.
constexpr int DescriptorHeader = 52;

void PutInt32(char* At, std::int32_t Value) { qToLittleEndian(Value, At); }

}  // namespace

// Registered on first use and then kept in the static, as in the two functions below, so repeated
// calls do not register again.
TClipboardFormat CF_EMBEDDEDOBJECT() {
  static const TClipboardFormat format = RegisterClipboardFormat(QStringLiteral("Embedded Object"));
  return format;
}

TClipboardFormat CF_OBJECTDESCRIPTOR() {
  static const TClipboardFormat format = RegisterClipboardFormat(QStringLiteral("Object Descriptor"));
  return format;
}

TClipboardFormat CF_LINKSOURCE() {
  static const TClipboardFormat format = RegisterClipboardFormat(QStringLiteral("Link Source"));
  return format;
}

// The order is relied on by index: entry 0 is the storage and entry 1 the descriptor, in
// OleSetClipboard, TClipboardDataObject and ObjectFromData. The table lives as long as the
// program, which TNewDataObject::EnumFormatEtc needs.
const std::vector<FORMATETC>& OleFormatTable() {
  static const std::vector<FORMATETC> table = {
      {CF_EMBEDDEDOBJECT(), nullptr, DVASPECT_CONTENT, -1, TYMED_ISTORAGE},
      {CF_OBJECTDESCRIPTOR(), nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL}};
  return table;
}

// Lays out the header, then the type name, then the link source, both UTF-16 with a two-byte
// terminator. For the type "Package" and no link, the name takes 14 + 2 bytes at offset 52, the
// source is a bare terminator at 68, and the size field holds 70.
QByteArray ObjectDescriptor(const TOleObject& Object) {
  const QByteArray type = WideToUtf16Le(Object.UserType()) + QByteArray(2, '\0');
  // A link names its source; an embedded object has none.
  const QByteArray source = WideToUtf16Le(Object.LinkPath()) + QByteArray(2, '\0');
  // Zero-filled, so bytes 32 to 43, which are not written below, read as zero.
  QByteArray bytes(DescriptorHeader, '\0');
  char* d = bytes.data();
  PutInt32(d, static_cast<std::int32_t>(DescriptorHeader + type.size() + source.size()));
  // The class id must be exactly 16 bytes to fill offsets 4 to 19; a longer one would run into the
  // aspect at 20.
  std::copy(Object.ClassId().begin(), Object.ClassId().end(), d + 4);
  PutInt32(d + 20, DVASPECT_CONTENT);
  const TSize extent = Object.Extent(DVASPECT_CONTENT);
  PutInt32(d + 24, extent.cx);
  PutInt32(d + 28, extent.cy);
  // Both string offsets count from the start of the descriptor, not from the end of the header.
  PutInt32(d + 44, DescriptorHeader);
  PutInt32(d + 48, static_cast<std::int32_t>(DescriptorHeader + type.size()));
  return bytes + type + source;
}

std::uint32_t DescriptorAspect(const QByteArray& Descriptor) {
  // Keeps the read at offset 20 within the data; an empty or cut-off descriptor counts as content.
  // So does an aspect other than icon.
  if (Descriptor.size() < DescriptorHeader) return DVASPECT_CONTENT;
  return qFromLittleEndian<std::uint32_t>(Descriptor.constData() + 20) == DVASPECT_ICON ? DVASPECT_ICON
                                                                                         : DVASPECT_CONTENT;
}

// Copies what is left, up to Count, into Out, which must have room for that many. With two
// formats, Next(5) gives both, sets Fetched to 2 and returns S_FALSE. The subtraction relies on
// index_ not passing the list's size, which Next and Skip both keep to.
HRESULT TNewEnumFormatEtc::Next(std::uint32_t Count, FORMATETC* Out, std::uint32_t* Fetched) {
  const std::size_t n = std::min<std::size_t>(Count, list_->size() - index_);
  std::copy_n(list_->begin() + static_cast<std::ptrdiff_t>(index_), n, Out);
  index_ += n;
  if (Fetched) *Fetched = static_cast<std::uint32_t>(n);
  return n == Count ? S_OK : S_FALSE;
}

HRESULT TNewEnumFormatEtc::Skip(std::uint32_t Count) {
  // Comparing with the remainder avoids an overflow of index_ + Count. Skipping exactly to the end
  // is still S_OK; going beyond it stops at the end with S_FALSE.
  if (Count > list_->size() - index_) {
    index_ = list_->size();
    return S_FALSE;
  }
  index_ += Count;
  return S_OK;
}

HRESULT TNewEnumFormatEtc::Reset() {
  index_ = 0;
  return S_OK;
}

HRESULT TNewEnumFormatEtc::Clone(std::unique_ptr<TNewEnumFormatEtc>& Out) const {
  // The copy shares the list but moves on its own from the current position.
  Out = std::make_unique<TNewEnumFormatEtc>(list_, index_);
  return S_OK;
}

HRESULT TNewDataObject::GetData(const FORMATETC& Format, QByteArray& Medium) const {
  // The storage format is refused here although QueryGetData accepts it: it is fetched through
  // GetDataHere, which in turn refuses the descriptor.
  if (Format.cfFormat != CF_OBJECTDESCRIPTOR() || QueryGetData(Format) != S_OK) return DV_E_FORMATETC;
  Medium = ObjectDescriptor(*object_);
  return S_OK;
}

HRESULT TNewDataObject::GetDataHere(const FORMATETC& Format, QByteArray& Medium) const {
  if (Format.cfFormat != CF_EMBEDDEDOBJECT() || QueryGetData(Format) != S_OK) return DV_E_FORMATETC;
  Medium = object_->Storage();
  return S_OK;
}

HRESULT TNewDataObject::QueryGetData(const FORMATETC& Format) const {
  const std::vector<FORMATETC>& table = OleFormatTable();
  const bool offered = std::any_of(table.begin(), table.end(), [&Format](const FORMATETC& entry) {
    // Format and aspect must be equal, while one common bit in tymed is enough, so a caller may
    // ask for several media at once. The lindex field is not compared.
    return entry.cfFormat == Format.cfFormat && entry.dwAspect == Format.dwAspect &&
           (entry.tymed & Format.tymed) != 0;
  });
  return offered ? S_OK : DV_E_FORMATETC;
}

HRESULT TNewDataObject::EnumFormatEtc(std::uint32_t Direction, std::unique_ptr<TNewEnumFormatEtc>& Out) const {
  if (Direction != DATADIR_GET) return E_NOTIMPL;
  // The deleter does nothing because the table is static and must not be freed by the enumerator
  // that shares it.
  Out = std::make_unique<TNewEnumFormatEtc>(
      std::shared_ptr<const std::vector<FORMATETC>>(&OleFormatTable(), [](const std::vector<FORMATETC>*) {}));
  return S_OK;
}

void OleSetClipboard(const TNewDataObject& Data) {
  // Both forms are rendered before Open, so the clipboard is not held open while the object is
  // being written out.
  QByteArray storage, descriptor;
  Data.GetDataHere(OleFormatTable()[0], storage);
  Data.GetData(OleFormatTable()[1], descriptor);
  Clipboard()->Open();
  Clipboard()->SetBuffer(CF_EMBEDDEDOBJECT(), storage);
  Clipboard()->SetBuffer(CF_OBJECTDESCRIPTOR(), descriptor);
  Clipboard()->Close();
}

namespace {

// The link source of the clipboard: the one file it names, else the source of the linked
// object it holds, when that names its file by a whole path (one named relative to a document
// has nothing to be taken relative to here); empty when there is none.
QString ClipboardLinkSource(const QByteArray& Storage) {
  // Files on the clipboard decide alone: with two or more the answer is empty, even if a linked
  // object is there as well.
  if (const QStringList files = Clipboard()->Files(); !files.isEmpty()) return files.size() == 1 ? files.first() : QString();
  if (Storage.isEmpty()) return {};
  try {
    const TOleObject object(Storage);
    return object.IsLink() && QDir::isAbsolutePath(object.LinkPath()) ? object.LinkPath() : QString();
  } catch (const EOleError&) {
    return {};  // no object to link to
  }
}

}  // namespace

// Reads the clipboard once, so later changes to it do not show in this object. formats_ and media_
// run in parallel: each format pushed needs its data pushed at the same index, or Medium returns
// the wrong bytes.
TClipboardDataObject::TClipboardDataObject() {
  const QByteArray storage = Clipboard()->GetBuffer(CF_EMBEDDEDOBJECT());
  const QByteArray descriptor = Clipboard()->GetBuffer(CF_OBJECTDESCRIPTOR());
  if (!storage.isEmpty()) {
    formats_->push_back(OleFormatTable()[0]);
    media_.push_back(storage);
  }
  if (!descriptor.isEmpty()) {
    formats_->push_back(OleFormatTable()[1]);
    media_.push_back(descriptor);
  }
  linkSource_ = ClipboardLinkSource(storage);
  // The link source data is built here from the path found, not read from the clipboard under that
  // format.
  if (!linkSource_.isEmpty()) {
    formats_->push_back({CF_LINKSOURCE(), nullptr, DVASPECT_CONTENT, -1, TYMED_ISTREAM});
    media_.push_back(LinkSourceData(linkSource_));
  }
}

// Returns the data of the first matching format, or nullptr. The pointer leads into media_, so it
// must not be used after this object is gone.
const QByteArray* TClipboardDataObject::Medium(const FORMATETC& Format) const {
  for (std::size_t i = 0; i < formats_->size(); ++i) {
    const FORMATETC& offered = (*formats_)[i];
    if (offered.cfFormat == Format.cfFormat && offered.dwAspect == Format.dwAspect && (offered.tymed & Format.tymed))
      return &media_[i];
  }
  return nullptr;
}

HRESULT TClipboardDataObject::GetData(const FORMATETC& Format, QByteArray& Medium) const {
  // A request for exactly TYMED_ISTORAGE is turned away here and served by GetDataHere. The this->
  // is needed because the parameter Medium hides the method of that name.
  const QByteArray* offered = Format.tymed == TYMED_ISTORAGE ? nullptr : this->Medium(Format);
  if (!offered) return DV_E_FORMATETC;
  Medium = *offered;
  return S_OK;
}

HRESULT TClipboardDataObject::GetDataHere(const FORMATETC& Format, QByteArray& Medium) const {
  const QByteArray* offered = Format.tymed == TYMED_ISTORAGE ? this->Medium(Format) : nullptr;
  if (!offered) return DV_E_FORMATETC;
  Medium = *offered;
  return S_OK;
}

HRESULT TClipboardDataObject::QueryGetData(const FORMATETC& Format) const {
  return Medium(Format) ? S_OK : DV_E_FORMATETC;
}

HRESULT TClipboardDataObject::EnumFormatEtc(std::uint32_t Direction, std::unique_ptr<TNewEnumFormatEtc>& Out) const {
  if (Direction != DATADIR_GET) return E_NOTIMPL;
  // The enumerator shares ownership of the list, so it stays usable after this data object is
  // destroyed.
  Out = std::make_unique<TNewEnumFormatEtc>(formats_);
  return S_OK;
}

const QString SNoObjectServer =
    QStringLiteral("Objects can only be embedded from files here: there is no object server");

namespace {

std::unique_ptr<TOleObject> ObjectFromData(const IDataObject* Data) {
  QByteArray storage;
  // A null Data and a refused request end in the same error; what GetDataHere returned is then
  // parsed by the TOleObject constructor.
  if (!Data || Data->GetDataHere(OleFormatTable()[0], storage) != S_OK)
    throw EOleError(QStringLiteral("The data holds no embedded object"));
  return std::make_unique<TOleObject>(storage);
}

std::unique_ptr<TOleObject> LinkFromData(const IDataObject* Data) {
  QByteArray source;
  // Must match the entry TClipboardDataObject adds for a link source, or the request finds
  // nothing. A null Data, a refusal and an unreadable path all leave path empty and give one
  // error.
  const FORMATETC format{CF_LINKSOURCE(), nullptr, DVASPECT_CONTENT, -1, TYMED_ISTREAM};
  const QString path = Data && Data->GetData(format, source) == S_OK ? LinkSourcePath(source) : QString();
  if (path.isEmpty()) throw EOleError(QStringLiteral("The data names no file to link to"));
  return TOleObject::LinkFile(path);
}

std::unique_ptr<TOleObject> NewObject(const TCreateInfo& Info) {
  switch (Info.CreateType) {
    case ctFromFile: return TOleObject::PackageFile(Info.FileName);
    case ctLinkToFile: return TOleObject::LinkFile(Info.FileName);
    case ctFromData: return ObjectFromData(Info.DataObject);
    case ctLinkFromData: return LinkFromData(Info.DataObject);
    // Leaves the switch for the throw below, which also catches a value outside the cases.
    case ctNewObject: break;
  }
  throw EOleError(SNoObjectServer);
}

}  // namespace

TCreateInfo CreateInfoFor(TCreateType Type, bool ShowAsIcon, const QString& FileName, const IDataObject* Data) {
  TCreateInfo info;
  info.CreateType = Type;
  info.ShowAsIcon = ShowAsIcon;
  info.FileName = FileName;
  // Only the pointer is stored, so Data must stay alive until CreateOleObject has used the result.
  // IconMetaPict is not set here; a caller with an icon adds it afterwards.
  info.DataObject = Data;
  return info;
}

std::unique_ptr<TOleObject> CreateOleObject(const TCreateInfo& Info) {
  std::unique_ptr<TOleObject> object = NewObject(Info);
  // The icon is applied when it is both asked for and supplied; ShowAsIcon without IconMetaPict
  // returns the object as created. The result of WithIcon is returned in its place, and the first
  // object is destroyed on return.
  if (Info.ShowAsIcon && Info.IconMetaPict) return object->WithIcon(*Info.IconMetaPict);
  return object;
}

}  // namespace qel
