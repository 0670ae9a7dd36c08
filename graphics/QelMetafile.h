#pragma once
// TMetafileEn: a picture holding an enhanced metafile, read and written as EMF or as a
// placeable Windows metafile, exchanged with the clipboard and played onto any canvas.
// TMetafileCanvasEn records drawing into one. Assigned copies share one metafile image until
// one of them changes.
#include <memory>

#include "platform/metafile/EmfCanvas.h"
#include "platform/metafile/EnhMetafile.h"

namespace qel {

class TStream;

constexpr TClipboardFormat CF_ENHMETAFILE = 14;

// The shared part of metafile pictures.
class TMetafileImage {
 public:
  HENHMETAFILE Handle;
  int Width = 0;   // frame in 0.01 mm
  int Height = 0;
  std::uint16_t Inch = 0;  // units per inch of a picture read from a WMF, else 0
  // The box of a picture read from a WMF in its own units, finer than 0.01 mm when Inch is
  // above 2540; written back while it still gives the frame.
  TSize Box;
  int TempWidth = 0;       // pixel size while there is no handle
  int TempHeight = 0;
};

class TMetafileEn : public TGraphic {
 public:
  TMetafileEn();

  void Assign(const TPersistent* source) override;
  void Draw(TCanvas& canvas, const TRect& rect) override;
  bool Empty() const override { return !image_->Handle; }
  int Width() const override;
  int Height() const override;
  void SetWidth(int value) override;
  void SetHeight(int value) override;
  TPalette Palette() const override;
  // Transparency of a metafile follows what its records draw.
  void SetTransparent(bool) override {}

  // EMF when the stream holds one at its position, else a placeable WMF of the bytes left.
  // Raises EInvalidGraphic "Metafile is not valid" and keeps the picture for bad data.
  void LoadFromStream(TStream* stream) override;
  // Nothing for an empty picture; EMF bytes when Enhanced, else a placeable WMF.
  void SaveToStream(TStream* stream) override;
  // A ".wmf" file (any case) is written as WMF, every other as the current kind.
  void SaveToFile(const QString& fileName) override;
  void SaveToClipboardFormat(TClipboardFormat& format, QByteArray& data) override;
  void LoadFromClipboardFormat(TClipboardFormat format, const QByteArray& data) override;
  // Form streaming: an int32 count of the bytes that follow plus itself, then the picture.
  void ReadData(TStream* stream);
  void WriteData(TStream* stream);

  HENHMETAFILE Handle() const { return image_->Handle; }
  void SetHandle(HENHMETAFILE value);
  int MMWidth() const { return image_->Width; }
  int MMHeight() const { return image_->Height; }
  void SetMMWidth(int value);
  void SetMMHeight(int value);
  std::uint16_t Inch() const { return image_->Inch; }
  void SetInch(std::uint16_t value);
  bool Enhanced() const { return enhanced_; }
  void SetEnhanced(bool value) { enhanced_ = value; }
  // The author and the title from the metafile's description; empty without a handle.
  QString CreatedBy() const;
  QString Description() const;

  void Clear();
  // Hands the metafile out; the picture is left without one.
  HENHMETAFILE ReleaseHandle();

  // More than 100 bytes left and an EMF header next; the position is kept.
  static bool TestEMF(TStream* stream);

 private:
  void UniqueImage();
  void NewImage();
  void ReadEMF(TStream* stream);
  void ReadWMF(TStream* stream);
  void WriteWMF(TStream* stream);
  QString DescriptionPart(int index) const;

  std::shared_ptr<TMetafileImage> image_;
  bool enhanced_ = true;
};

class TMetafileCanvasEn : public emf::TEmfCanvas {
 public:
  // Records against referenceDevice (the screen for nullptr) with the metafile's own author
  // and description.
  TMetafileCanvasEn(TMetafileEn& metafile, TCanvas* referenceDevice);
  // The form with a comment: records with the given author and description.
  TMetafileCanvasEn(TMetafileEn& metafile, TCanvas* referenceDevice, const QString& createdBy,
                    const QString& description);
  // Gives the recording to the metafile as its new handle.
  ~TMetafileCanvasEn() override;

 private:
  TMetafileEn& metafile_;
  QString description_;
};

}  // namespace qel
