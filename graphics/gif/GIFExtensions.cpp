/*
 * Reads and writes the extension blocks that belong to a GIF frame. The list sees an introducer
 * byte, has the registries pick a class by label (for application blocks also by identifier), then
 * steps back so that the new object reads its block from the introducer on. The loaders and savers
 * call their base version first, because it handles the introducer and label. The graphic control
 * extension also keeps its frame's transparent flag in step with its own bit. Copying a list is a
 * save followed by a load, so whatever a class fails to write is missing in the copy.
 */
#include "graphics/gif/GIFExtensions.h"

#include <algorithm>
#include <utility>

#include "graphics/gif/GIFSubImage.h"

namespace qel {

namespace {

constexpr uint8_t kExtensionIntroducer = 0x21;

// Serves as the Create function in the class records. The caller owns the new object until a list
// takes it.
template <typename T>
TGIFExtension* Make(TGIFSubImage* subImage) {
  return new T(subImage);
}

// A static inside the function is built at the first call, so a registration made during static
// initialisation elsewhere already finds the built-in entries.
std::vector<std::pair<uint8_t, const TGIFExtensionClass*>>& ExtensionRegistry() {
  static std::vector<std::pair<uint8_t, const TGIFExtensionClass*>> registry = {
      {0x01, TGIFTextExtension::Class()},
      {0xF9, TGIFGraphicControlExtension::Class()},
      {0xFE, TGIFCommentExtension::Class()},
      {0xFF, TGIFApplicationExtension::Class()},
  };
  return registry;
}

std::vector<std::pair<QByteArray, const TGIFExtensionClass*>>& AppExtensionRegistry() {
  static std::vector<std::pair<QByteArray, const TGIFExtensionClass*>> registry = {
      {QByteArrayLiteral("NETSCAPE2.0"), TGIFAppExtNSLoop::Class()},
      {QByteArrayLiteral("ANIMEXTS1.0"), TGIFAppExtNSLoop::Class()},
  };
  return registry;
}

// Later registrations of the same key win.
template <typename Registry, typename Key>
const TGIFExtensionClass* LookUp(const Registry& registry, const Key& key) {
  for (auto it = registry.rbegin(); it != registry.rend(); ++it)
    if (it->first == key) return it->second;
  return nullptr;
}

// Builds the little-endian word byte by byte, so neither the host's byte order nor alignment
// matters: 0x2C 0x01 gives 300.
uint16_t GetWord(const uint8_t* bytes) { return static_cast<uint16_t>(bytes[0] | (bytes[1] << 8)); }

void PutWord(uint8_t* bytes, uint16_t value) {
  bytes[0] = static_cast<uint8_t>(value & 0xFF);
  bytes[1] = static_cast<uint8_t>(value >> 8);
}

// Moves forward only and stops at the end of the stream, so a block that claims more bytes than
// remain does not push the position past it.
void SkipBytes(TStream& stream, int64_t count) {
  if (count > 0) stream.Seek(std::min(count, BytesLeft(stream)), soCurrent);
}

}  // namespace

// ---------------------------------------------------------------------------------------------

TGIFExtension::TGIFExtension(TGIFSubImage* subImage)
    : TGIFItem(subImage->Image()), subImage_(subImage) {}

// The frame must still be alive here. This also runs for an extension whose loading failed before
// the list took it, so Remove can be asked for an item it does not hold.
TGIFExtension::~TGIFExtension() { subImage_->Extensions().Remove(this); }

TGIFColorMap& TGIFExtension::ActiveColorMap() const { return subImage_->ActiveColorMap(); }

void TGIFExtension::SaveToStream(TStream& stream) {
  const uint8_t head[2] = {kExtensionIntroducer, GetExtensionType()};
  WriteBytes(stream, head, 2);
}

// Checks the label again although the class was chosen by it, since the object can also be loaded
// directly. Overrides call this first and then continue with the block size byte.
void TGIFExtension::LoadFromStream(TStream& stream) {
  uint8_t head[2];
  ReadCheck(stream, head, 2);
  if (head[0] != kExtensionIntroducer) GIFError(gifmsg::sBadExtensionLabel);
  if (head[1] != GetExtensionType()) GIFError(gifmsg::sBadExtensionInstance);
}

// Expects the stream at the label, just past the introducer, and puts it back there after looking
// ahead. Each class may name a more special one: 0xFF leads to TGIFApplicationExtension, and the
// identifier NETSCAPE2.0 from there to TGIFAppExtNSLoop, which has no finder and ends the search.
// The answer is null for an unknown label or when the stream ends too early.
const TGIFExtensionClass* TGIFExtension::FindExtension(TStream& stream) {
  const int64_t start = stream.Position();
  uint8_t label = 0;
  if (!TryReadByte(stream, label)) return nullptr;
  const TGIFExtensionClass* cls = LookUp(ExtensionRegistry(), label);
  while (cls != nullptr && cls->FindSubExtension != nullptr) {
    const TGIFExtensionClass* next = cls->FindSubExtension(stream);
    if (next == cls) break;
    cls = next;
  }
  stream.SetPosition(start);
  return cls;
}

// Keeps only the pointer, so the record must live as long as the registry is used.
void TGIFExtension::RegisterExtension(uint8_t label, const TGIFExtensionClass* cls) {
  ExtensionRegistry().emplace_back(label, cls);
}

// ---------------------------------------------------------------------------------------------

const TGIFExtensionClass* TGIFGraphicControlExtension::Class() {
  // One static record per class; its address serves as the identity that FindExtension compares.
  static const TGIFExtensionClass cls{"TGIFGraphicControlExtension",
                                      Make<TGIFGraphicControlExtension>, nullptr};
  return &cls;
}

TGIFGraphicControlExtension::TGIFGraphicControlExtension(TGIFSubImage* subImage)
    : TGIFExtension(subImage) {
  // The first graphic control extension of a frame stays the one in charge; a second is kept in
  // the list but does not replace it.
  if (subImage->GraphicControlExtension() == nullptr) subImage->SetGraphicControlExtension(this);
}

// Takes back what the frame learned from this object, so that the frame keeps no pointer to a
// deleted extension.
TGIFGraphicControlExtension::~TGIFGraphicControlExtension() {
  if (Transparent()) SubImage()->SetTransparentFlag(false);
  if (SubImage()->GraphicControlExtension() == this) SubImage()->SetGraphicControlExtension(nullptr);
}

// Bit 0 and the frame's own flag must agree, so change transparency through here and not in the
// packed byte alone.
void TGIFGraphicControlExtension::SetTransparent(bool value) {
  block_.packed = value ? (block_.packed | 0x01) : (block_.packed & ~0x01);
  SubImage()->SetTransparentFlag(value);
}

void TGIFGraphicControlExtension::SetTransparentColorIndex(uint8_t index) {
  const int count = ActiveColorMap().Count();
  // With 4 colours, index 7 is warned about and becomes 0. An empty table allows no check, so the
  // index is taken as it is; a new table therefore has to be in place before its index is set.
  if (count > 0 && index >= count) {
    Warning(gsWarning, QString::fromLatin1(gifmsg::sBadColorIndex));
    index = 0;
  }
  block_.transparentIndex = index;
}

TColor TGIFGraphicControlExtension::TransparentColor() const {
  return ActiveColorMap().Colors(block_.transparentIndex);
}

void TGIFGraphicControlExtension::SetTransparentColor(TColor color) {
  block_.transparentIndex = static_cast<uint8_t>(ActiveColorMap().AddUnique(color));
}

void TGIFGraphicControlExtension::SetUserInput(bool value) {
  block_.packed = value ? (block_.packed | 0x02) : (block_.packed & ~0x02);
}

TDisposalMethod TGIFGraphicControlExtension::Disposal() const {
  // Values 4 to 7 name no method; they are shown as if no disposal was asked for.
  const uint8_t value = DisposalValue();
  return value <= dmPrevious ? static_cast<TDisposalMethod>(value) : dmNone;
}

void TGIFGraphicControlExtension::SetDisposal(TDisposalMethod value) {
  // The method sits in bits 2 to 4; the mask leaves the transparency, user input and upper bits
  // alone. Value 3 on a packed byte of 0x01 gives 0x0D.
  block_.packed = static_cast<uint8_t>((block_.packed & ~0x1C) | ((value & 0x07) << 2));
}

void TGIFGraphicControlExtension::SaveToStream(TStream& stream) {
  TGIFExtension::SaveToStream(stream);
  // The final 0 is the block terminator; the delay goes into bytes 2 and 3, low byte first.
  uint8_t bytes[6] = {block_.blockSize, block_.packed, 0, 0, block_.transparentIndex, 0};
  PutWord(bytes + 2, block_.delay);
  WriteBytes(stream, bytes, 6);
}

void TGIFGraphicControlExtension::LoadFromStream(TStream& stream) {
  TGIFExtension::LoadFromStream(stream);
  uint8_t bytes[6] = {};
  // Uses Read and not ReadCheck, so a truncated block is tolerated: its missing bytes stay 0 and a
  // warning is given. The return below then leaves the frame's transparent flag untouched.
  const auto count = stream.Read(bytes, 6);
  block_ = {bytes[0], bytes[1], GetWord(bytes + 2), bytes[4]};
  if (count < 6) {
    Warning(gsWarning, QString::fromLatin1(gifmsg::sOutOfData));
    return;
  }
  if (Transparent()) SubImage()->SetTransparentFlag(true);
}

// ---------------------------------------------------------------------------------------------

const TGIFExtensionClass* TGIFTextExtension::Class() {
  static const TGIFExtensionClass cls{"TGIFTextExtension", Make<TGIFTextExtension>, nullptr};
  return &cls;
}

uint16_t TGIFTextExtension::GetBounds(int index) const {
  // Byte 0 of the block is its size, and four words follow it: index 1 is at byte 1, index 3 at
  // byte 5. An index outside 1 to 4 is moved to the nearest valid one.
  return GetWord(block_.data() + 1 + 2 * (std::clamp(index, 1, 4) - 1));
}

void TGIFTextExtension::SetBounds(int index, uint16_t value) {
  PutWord(block_.data() + 1 + 2 * (std::clamp(index, 1, 4) - 1), value);
}

uint8_t TGIFTextExtension::GetCharWidthHeight(int index) const {
  // The two character cell sizes follow the four words, at bytes 9 and 10.
  return block_[8 + std::clamp(index, 1, 2)];
}

void TGIFTextExtension::SetCharWidthHeight(int index, uint8_t value) {
  block_[8 + std::clamp(index, 1, 2)] = value;
}

uint8_t TGIFTextExtension::GetColorIndex(int index) const {
  // The last two bytes, 11 for the foreground and 12 for the background, are indices into the
  // frame's active colour table.
  return block_[10 + std::clamp(index, 1, 2)];
}

void TGIFTextExtension::SetColorIndex(int index, uint8_t value) {
  block_[10 + std::clamp(index, 1, 2)] = value;
}

TColor TGIFTextExtension::ForegroundColor() const { return ActiveColorMap().Colors(GetColorIndex(1)); }

void TGIFTextExtension::SetForegroundColor(TColor color) {
  SetColorIndex(1, static_cast<uint8_t>(ActiveColorMap().AddUnique(color)));
}

TColor TGIFTextExtension::BackgroundColor() const { return ActiveColorMap().Colors(GetColorIndex(2)); }

void TGIFTextExtension::SetBackgroundColor(TColor color) {
  SetColorIndex(2, static_cast<uint8_t>(ActiveColorMap().AddUnique(color)));
}

void TGIFTextExtension::SaveToStream(TStream& stream) {
  TGIFExtension::SaveToStream(stream);
  WriteBytes(stream, block_.data(), static_cast<int>(block_.size()));
  WriteStrings(stream, text_);
}

void TGIFTextExtension::LoadFromStream(TStream& stream) {
  TGIFExtension::LoadFromStream(stream);
  ReadCheck(stream, block_.data(), static_cast<int>(block_.size()));
  text_ = ReadStrings(stream);
}

// ---------------------------------------------------------------------------------------------

const TGIFExtensionClass* TGIFCommentExtension::Class() {
  static const TGIFExtensionClass cls{"TGIFCommentExtension", Make<TGIFCommentExtension>, nullptr};
  return &cls;
}

void TGIFCommentExtension::SaveToStream(TStream& stream) {
  TGIFExtension::SaveToStream(stream);
  WriteStrings(stream, text_);
}

void TGIFCommentExtension::LoadFromStream(TStream& stream) {
  TGIFExtension::LoadFromStream(stream);
  text_ = ReadStrings(stream);
}

// ---------------------------------------------------------------------------------------------

namespace {

// The text ends at the first zero byte or, in a completely filled field, at the field's end; there
// need not be a terminator.
QString FieldText(const uint8_t* field, int size) {
  const auto* end = std::find(field, field + size, 0);
  return QString::fromLatin1(reinterpret_cast<const char*>(field), end - field);
}

void SetFieldText(uint8_t* field, int size, const QString& value) {
  const QByteArray bytes = value.toLatin1();
  const int length = static_cast<int>(std::min<qsizetype>(bytes.size(), size));
  // Short text gets a zero right after it and spaces behind that: AB in an 8-byte field becomes A,
  // B, 0 and five spaces. Text of the full length has no zero, and longer text is cut.
  if (bytes.size() < size) std::fill(field, field + size, ' ');
  std::copy(bytes.constData(), bytes.constData() + length, field);
  if (length < size) field[length] = 0;
}

}  // namespace

const TGIFExtensionClass* TGIFApplicationExtension::Class() {
  static const TGIFExtensionClass cls{"TGIFApplicationExtension", Make<TGIFApplicationExtension>,
                                      &TGIFApplicationExtension::FindSubExtension};
  return &cls;
}

QString TGIFApplicationExtension::Identifier() const { return FieldText(appRec_.data(), 8); }

void TGIFApplicationExtension::SetIdentifier(const QString& value) {
  SetFieldText(appRec_.data(), 8, value);
}

QString TGIFApplicationExtension::Authentication() const {
  return FieldText(appRec_.data() + 8, 3);
}

void TGIFApplicationExtension::SetAuthentication(const QString& value) {
  SetFieldText(appRec_.data() + 8, 3, value);
}

// Returns the raw 11 bytes, identifier and authentication together, in the form the registry uses
// as its key; zeros and padding are included.
QByteArray TGIFApplicationExtension::AppID() const {
  return QByteArray(reinterpret_cast<const char*>(appRec_.data()), 11);
}

void TGIFApplicationExtension::RegisterExtension(const QByteArray& appId,
                                                 const TGIFExtensionClass* cls) {
  AppExtensionRegistry().emplace_back(appId, cls);
}

// Block sizes of 11 and more are told apart by their identifier (bytes beyond 11 are skipped
// when the block is read); smaller ones are left to this class, whose reader refuses them.
const TGIFExtensionClass* TGIFApplicationExtension::FindSubExtension(TStream& stream) {
  uint8_t size = 0;
  if (!TryReadByte(stream, size)) return nullptr;
  char id[11];
  // A 10-byte identifier cannot equal an 11-byte key, so the registry is not asked.
  if (size == 10) {
    if (stream.Read(id, 10) != 10) return nullptr;
    return TGIFUnknownAppExtension::Class();
  }
  if (size >= 11 && stream.Read(id, 11) == 11) {
    const TGIFExtensionClass* cls = LookUp(AppExtensionRegistry(), QByteArray(id, 11));
    return cls != nullptr ? cls : TGIFUnknownAppExtension::Class();
  }
  // Answering its own class ends the search in FindExtension. This is reached for sizes below 10
  // and for an identifier cut off by the end of the stream.
  return Class();
}

void TGIFApplicationExtension::SaveToStream(TStream& stream) {
  TGIFExtension::SaveToStream(stream);
  // The size is written as 11 whatever it was when read, since only 11 bytes of the header are
  // kept.
  WriteByte(stream, 11);
  WriteBytes(stream, appRec_.data(), 11);
  SaveData(stream);
}

void TGIFApplicationExtension::LoadFromStream(TStream& stream) {
  TGIFExtension::LoadFromStream(stream);
  uint8_t size = 0;
  ReadCheck(stream, &size, 1);
  if (size < 10) GIFError(gifmsg::sBadBlockSize);
  // Reads 11 bytes even for a size of 10; the step back then lets LoadData see the eleventh byte
  // again as the size of the first sub-block. For a size of 14, three bytes are skipped.
  ReadCheck(stream, appRec_.data(), 11);
  // A 10-byte block leaves its last authentication byte to the byte that follows it.
  if (size == 10)
    StepBack(stream);
  else
    SkipBytes(stream, size - 11);
  LoadData(stream);
}

// Hook for the part after the header. An override writes its sub-blocks and also the closing zero
// byte.
void TGIFApplicationExtension::SaveData(TStream&) {}

void TGIFApplicationExtension::LoadData(TStream&) {}

// ---------------------------------------------------------------------------------------------

const TGIFExtensionClass* TGIFUnknownAppExtension::Class() {
  static const TGIFExtensionClass cls{"TGIFUnknownAppExtension", Make<TGIFUnknownAppExtension>,
                                      nullptr};
  return &cls;
}

// Writes the sub-blocks back as they were read, so data of an unknown application survives loading
// and saving.
void TGIFUnknownAppExtension::SaveData(TStream& stream) {
  for (const TGIFBlock& block : blocks_) {
    WriteByte(stream, static_cast<uint8_t>(block.Size()));
    WriteBytes(stream, block.Data.constData(), block.Size());
  }
  WriteByte(stream, 0);
}

void TGIFUnknownAppExtension::LoadData(TStream& stream) {
  blocks_.clear();
  uint8_t size = 0;
  // A zero size or the end of the stream finishes the list quietly, but a sub-block cut off in the
  // middle goes through ReadCheck. The zero is not stored, because SaveData adds its own.
  while (TryReadByte(stream, size) && size != 0) {
    TGIFBlock block(size);
    ReadCheck(stream, block.Data.data(), size);
    blocks_.push_back(std::move(block));
  }
}

// ---------------------------------------------------------------------------------------------

const TGIFExtensionClass* TGIFAppExtNSLoop::Class() {
  static const TGIFExtensionClass cls{"TGIFAppExtNSLoop", Make<TGIFAppExtNSLoop>, nullptr};
  return &cls;
}

// Gives a newly made extension its identifier. Loading overwrites it with the bytes from the
// stream, so a block read as ANIMEXTS1.0 is saved under that name again.
TGIFAppExtNSLoop::TGIFAppExtNSLoop(TGIFSubImage* subImage) : TGIFApplicationExtension(subImage) {
  SetIdentifier(QStringLiteral("NETSCAPE"));
  SetAuthentication(QStringLiteral("2.0"));
}

void TGIFAppExtNSLoop::SaveData(TStream& stream) {
  // Sub-block of 3 bytes with id 1 and the loop count, low byte first: a count of 300 is written
  // as 3, 1, 0x2C, 0x01.
  uint8_t loop[4] = {3, 1, 0, 0};
  PutWord(loop + 2, loopCount_);
  WriteBytes(stream, loop, 4);
  // The buffer size is optional; 0 means that its sub-block is left out.
  if (bufferSize_ != 0) {
    const uint8_t buffer[6] = {5,
                               2,
                               static_cast<uint8_t>(bufferSize_ & 0xFF),
                               static_cast<uint8_t>((bufferSize_ >> 8) & 0xFF),
                               static_cast<uint8_t>((bufferSize_ >> 16) & 0xFF),
                               static_cast<uint8_t>(bufferSize_ >> 24)};
    WriteBytes(stream, buffer, 6);
  }
  WriteByte(stream, 0);
}

void TGIFAppExtNSLoop::LoadData(TStream& stream) {
  uint8_t size = ReadByte(stream);
  while (size != 0) {
    uint8_t id = 0;
    ReadCheck(stream, &id, 1);
    // Counts the bytes taken from this sub-block, the id included. The rest is skipped below, so
    // longer sub-blocks and unknown ids do not throw off the reading of the next size.
    int used = 1;
    if ((id & 7) == 1) {
      if (size < 3) GIFError(gifmsg::sInvalidData);
      uint8_t value[2];
      ReadCheck(stream, value, 2);
      loopCount_ = GetWord(value);
      used += 2;
    } else if ((id & 7) == 2) {
      if (size < 5) GIFError(gifmsg::sInvalidData);
      uint8_t value[4];
      ReadCheck(stream, value, 4);
      // The top byte is widened to unsigned before the shift, since 128 or more shifted by 24 does
      // not fit a signed 32-bit int.
      bufferSize_ = value[0] | (value[1] << 8) | (value[2] << 16) | (static_cast<uint32_t>(value[3]) << 24);
      used += 4;
    }
    SkipBytes(stream, size - used);
    size = ReadByte(stream);
  }
}

// ---------------------------------------------------------------------------------------------

TGIFExtensionList::TGIFExtensionList(TGIFSubImage* subImage)
    : TGIFList(subImage->Image()), subImage_(subImage) {}

TGIFExtension* TGIFExtensionList::GetExtension(int index) const {
  return static_cast<TGIFExtension*>(Items(index));
}

// Reads extensions until an image separator or the trailer and puts that byte back for the caller.
// Another unexpected byte brings a warning and is put back as well. At the end of the stream there
// is nothing to put back, hence the plain returns.
void TGIFExtensionList::LoadFromStream(TStream& stream, TGIFSubImage* parent) {
  uint8_t next = 0;
  if (!TryReadByte(stream, next)) return;
  while (next != ',' && next != ';') {
    if (next != kExtensionIntroducer) {
      Warning(gsWarning, QString::fromLatin1(gifmsg::sBadExtensionLabel));
      break;
    }
    const TGIFExtensionClass* cls = TGIFExtension::FindExtension(stream);
    // GIFError must not return here, since the null class is used just below.
    if (cls == nullptr) GIFError(gifmsg::sUnknownExtension);
    // FindExtension left the stream behind the introducer, but the extension's own loader begins
    // with that byte.
    StepBack(stream);
    // The pointer owns the extension until it has loaded completely, so a failure frees it and the
    // list never holds a half-read one.
    std::unique_ptr<TGIFExtension> extension(cls->Create(parent));
    extension->LoadFromStream(stream);
    Add(extension.release());
    if (!TryReadByte(stream, next)) return;
  }
  StepBack(stream);
}

// Runs the extensions through a memory stream, so each copy is created by the registry with its
// proper class and tied to the target frame. The copies are added to what the target already
// holds.
void TGIFExtensionList::CopyTo(TGIFSubImage* target) const {
  TMemoryStream buffer;
  const_cast<TGIFExtensionList*>(this)->SaveToStream(buffer);
  buffer.SetPosition(0);
  target->Extensions().LoadFromStream(buffer, target);
}

}  // namespace qel
