#pragma once
// Combo boxes with a flat look that turns three-dimensional while the control is hot (the
// mouse over it, focused or dropped down). All colours but the black arrow are system colours.
#include "platform/controls/StdCtrls.h"
#include "platform/drawing/Bitmap.h"

namespace qel {

class TQelFlatCustomComboBox : public TCustomComboBox {
 public:
  explicit TQelFlatCustomComboBox(TComponent* AOwner);

  bool ReadOnly() const { return readOnly_; }
  void SetReadOnly(bool Value);
  // The drop-down list's height: ItemHeight for each shown item (at most DropDownCount), + 4.
  int GetListHeight() const override;
  // Solid while designing, dropped down, focused or under the mouse.
  bool GetSolidBorder();

  void SetBounds(int ALeft, int ATop, int AWidth, int AHeight) override;

 protected:
  void Paint() override;
  void Dispatch(TMessage& Message) override;
  void ComboWndProc(TMessage& Message) override;
  // Room left of the edit part for an image; filled with the window colour here.
  virtual void DrawImage(TCanvas* Canvas, int Index, const TRect& R);
  void SetImageWidth(int Value);
  int ImageWidth() const { return imageWidth_; }
  void PaintBorder(TCanvas* Canvas, bool Solid);
  // State 0 flat, 1 hot, 2 pressed.
  void PaintButton(TCanvas* Canvas, int State);
  void PaintButtonGlyph(TCanvas* Canvas, int X, int Y);
  void PaintDisabled(TCanvas* Canvas);
  // The list is one pixel narrower than the combo and has a raised edge.
  int ListWidth() const override { return Width() - 1; }
  void PaintListFrame(TCanvas* Canvas, const TRect& Bounds) override;

 private:
  TPoint GlyphPos() const;
  void PlaceEditPart();
  void PaintHot(bool Solid, int ButtonState);
  bool mouseIn_ = false;
  int buttonWidth_ = 11;
  bool readOnly_ = false;
  int imageWidth_ = 0;
};

class TQelFlatComboBox : public TQelFlatCustomComboBox {
 public:
  using TQelFlatCustomComboBox::TQelFlatCustomComboBox;
};

// Object value bits of the font list's items.
constexpr std::uintptr_t RASTER_FONTTYPE = 0x1, DEVICE_FONTTYPE = 0x2, TRUETYPE_FONTTYPE = 0x4;
constexpr std::uintptr_t NotSymbolFont = 0x100;

// Lists the installed font families, each once and sorted, with a mark for TrueType fonts.
class TQelFlatFontComboBox : public TQelFlatCustomComboBox {
 public:
  explicit TQelFlatFontComboBox(TComponent* AOwner);
  ~TQelFlatFontComboBox() override;

  void Loaded() override;
  // Refills the list from the installed families.
  virtual void PopulateList();
  // The type bits of item Index.
  std::uintptr_t FontType(int Index) const;
  TBitmap* TrueTypeMark() const { return mark_.get(); }
  // A choice of an item raises this OnClick, unless the list is being refilled or read.
  void Click() override;

  TNotifyEvent OnClick;

 protected:
  void CreateWnd() override;
  void DrawItem(int Index, const TRect& Rect, TOwnerDrawState State) override;
  void DrawImage(TCanvas* Canvas, int Index, const TRect& R) override;
  void Dispatch(TMessage& Message) override;

 private:
  void Reset();
  void Init();
  std::unique_ptr<TBitmap> mark_;
  bool updating_ = false;
};

}  // namespace qel
