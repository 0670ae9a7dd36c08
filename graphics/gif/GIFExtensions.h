#pragma once
// GIF89a extension blocks: graphic control, plain text, comment and application extensions,
// with the registries that map labels and application identifiers to classes.
#include <QByteArray>
#include <QStringList>
#include <array>
#include <memory>
#include <vector>

#include "graphics/gif/GIFItem.h"
#include "platform/core/Colors.h"

namespace qel {

class TGIFSubImage;
class TGIFExtension;
class TGIFColorMap;

// Stands for a class of extension: makes instances and, for labels shared by several classes,
// looks further into the stream for the class that fits.
struct TGIFExtensionClass {
  using Factory = TGIFExtension* (*)(TGIFSubImage*);
  using SubFinder = const TGIFExtensionClass* (*)(TStream&);
  const char* ClassName;
  Factory Create;
  SubFinder FindSubExtension;  // null: the class answers itself
};

class TGIFExtension : public TGIFItem {
 public:
  explicit TGIFExtension(TGIFSubImage* subImage);
  ~TGIFExtension() override;

  TGIFSubImage* SubImage() const { return subImage_; }
  TGIFVersion GetVersion() const override { return gv89a; }
  virtual uint8_t GetExtensionType() const = 0;
  virtual const TGIFExtensionClass* ClassType() const = 0;
  void SaveToStream(TStream& stream) override;
  void LoadFromStream(TStream& stream) override;

  // With the stream just after the introducer: the class for the block, or null. The stream
  // is put back to where it stood.
  static const TGIFExtensionClass* FindExtension(TStream& stream);
  static void RegisterExtension(uint8_t label, const TGIFExtensionClass* cls);

 protected:
  TGIFColorMap& ActiveColorMap() const;

 private:
  TGIFSubImage* subImage_;
};

enum TDisposalMethod : uint8_t { dmNone, dmNoDisposal, dmBackground, dmPrevious };

class TGIFGraphicControlExtension : public TGIFExtension {
 public:
  static const TGIFExtensionClass* Class();
  explicit TGIFGraphicControlExtension(TGIFSubImage* subImage);
  ~TGIFGraphicControlExtension() override;

  uint8_t GetExtensionType() const override { return 0xF9; }
  const TGIFExtensionClass* ClassType() const override { return Class(); }
  void SaveToStream(TStream& stream) override;
  void LoadFromStream(TStream& stream) override;

  bool Transparent() const { return (block_.packed & 0x01) != 0; }
  void SetTransparent(bool value);
  uint8_t TransparentColorIndex() const { return block_.transparentIndex; }
  void SetTransparentColorIndex(uint8_t index);
  TColor TransparentColor() const;
  void SetTransparentColor(TColor color);
  uint16_t Delay() const { return block_.delay; }
  void SetDelay(uint16_t value) { block_.delay = value; }
  bool UserInput() const { return (block_.packed & 0x02) != 0; }
  void SetUserInput(bool value);
  // The raw 3-bit field: values 4 to 7 name no method and are kept as read.
  uint8_t DisposalValue() const { return (block_.packed >> 2) & 0x07; }
  TDisposalMethod Disposal() const;
  void SetDisposal(TDisposalMethod value);

 private:
  struct Block {
    uint8_t blockSize = 4;
    uint8_t packed = 0;
    uint16_t delay = 0;
    uint8_t transparentIndex = 0;
  } block_;
};

class TGIFTextExtension : public TGIFExtension {
 public:
  static const TGIFExtensionClass* Class();
  explicit TGIFTextExtension(TGIFSubImage* subImage) : TGIFExtension(subImage) {}

  uint8_t GetExtensionType() const override { return 0x01; }
  const TGIFExtensionClass* ClassType() const override { return Class(); }
  void SaveToStream(TStream& stream) override;
  void LoadFromStream(TStream& stream) override;

  QStringList& Text() { return text_; }
  // 1 left, 2 top, 3 width, 4 height.
  uint16_t GetBounds(int index) const;
  void SetBounds(int index, uint16_t value);
  // 1 character cell width, 2 height.
  uint8_t GetCharWidthHeight(int index) const;
  void SetCharWidthHeight(int index, uint8_t value);
  // 1 foreground, 2 background.
  uint8_t GetColorIndex(int index) const;
  void SetColorIndex(int index, uint8_t value);
  TColor ForegroundColor() const;
  void SetForegroundColor(TColor color);
  TColor BackgroundColor() const;
  void SetBackgroundColor(TColor color);

 private:
  // The 13-byte block: size 12, grid left, top, width, height, cell width and height,
  // foreground and background index.
  std::array<uint8_t, 13> block_ = {12};
  QStringList text_;
};

class TGIFCommentExtension : public TGIFExtension {
 public:
  static const TGIFExtensionClass* Class();
  explicit TGIFCommentExtension(TGIFSubImage* subImage) : TGIFExtension(subImage) {}

  uint8_t GetExtensionType() const override { return 0xFE; }
  const TGIFExtensionClass* ClassType() const override { return Class(); }
  void SaveToStream(TStream& stream) override;
  void LoadFromStream(TStream& stream) override;
  QStringList& Text() { return text_; }

 private:
  QStringList text_;
};

class TGIFApplicationExtension : public TGIFExtension {
 public:
  static const TGIFExtensionClass* Class();
  explicit TGIFApplicationExtension(TGIFSubImage* subImage) : TGIFExtension(subImage) {}

  uint8_t GetExtensionType() const override { return 0xFF; }
  const TGIFExtensionClass* ClassType() const override { return Class(); }
  void SaveToStream(TStream& stream) override;
  void LoadFromStream(TStream& stream) override;

  QString Identifier() const;
  void SetIdentifier(const QString& value);
  QString Authentication() const;
  void SetAuthentication(const QString& value);
  // Identifier and authentication code as stored, 11 bytes.
  QByteArray AppID() const;

  static void RegisterExtension(const QByteArray& appId, const TGIFExtensionClass* cls);
  static const TGIFExtensionClass* FindSubExtension(TStream& stream);

 protected:
  // The sub-blocks after the 11-byte block.
  virtual void SaveData(TStream& stream);
  virtual void LoadData(TStream& stream);

 private:
  std::array<uint8_t, 11> appRec_ = {};
};

// One data sub-block of an application extension kept byte for byte.
struct TGIFBlock {
  explicit TGIFBlock(int size) : Data(size, '\0') {}
  int Size() const { return static_cast<int>(Data.size()); }
  QByteArray Data;
};

class TGIFUnknownAppExtension : public TGIFApplicationExtension {
 public:
  static const TGIFExtensionClass* Class();
  explicit TGIFUnknownAppExtension(TGIFSubImage* subImage) : TGIFApplicationExtension(subImage) {}
  const TGIFExtensionClass* ClassType() const override { return Class(); }
  std::vector<TGIFBlock>& Blocks() { return blocks_; }

 protected:
  void SaveData(TStream& stream) override;
  void LoadData(TStream& stream) override;

 private:
  std::vector<TGIFBlock> blocks_;
};

// The looping extension ("NETSCAPE2.0", "ANIMEXTS1.0").
class TGIFAppExtNSLoop : public TGIFApplicationExtension {
 public:
  static const TGIFExtensionClass* Class();
  explicit TGIFAppExtNSLoop(TGIFSubImage* subImage);
  const TGIFExtensionClass* ClassType() const override { return Class(); }

  uint16_t LoopCount() const { return loopCount_; }
  void SetLoopCount(uint16_t value) { loopCount_ = value; }
  uint32_t BufferSize() const { return bufferSize_; }
  void SetBufferSize(uint32_t value) { bufferSize_ = value; }

 protected:
  void SaveData(TStream& stream) override;
  void LoadData(TStream& stream) override;

 private:
  uint16_t loopCount_ = 0;
  uint32_t bufferSize_ = 0;
};

class TGIFExtensionList : public TGIFList {
 public:
  explicit TGIFExtensionList(TGIFSubImage* subImage);
  TGIFExtension* GetExtension(int index) const;
  void SetExtension(int index, TGIFExtension* extension) { SetItems(index, extension); }
  // Reads the extensions in front of a frame's image descriptor.
  void LoadFromStream(TStream& stream, TGIFSubImage* parent);
  // Copies of every extension, made for another frame.
  void CopyTo(TGIFSubImage* target) const;

 private:
  TGIFSubImage* subImage_;
};

}  // namespace qel
