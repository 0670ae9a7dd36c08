#pragma once
// TQelColumnTitle: caption, font, colour and alignment of one column's title cell. The title
// only stores them and has the grid repaint its column-title strip when one changes.
#include <QString>
#include <memory>

#include "grid/model/GridTypes.h"
#include "platform/core/Colors.h"
#include "platform/drawing/Canvas.h"

namespace qel {

class IGridServices;
class TQelColumn;
class TQelColumnTitle;

// An application's hook into a column title; no implementation ships with the library.
class IColumnTitleAdapter {
 public:
  virtual ~IColumnTitleAdapter() = default;
  virtual void Attach(TQelColumnTitle* Title) = 0;
  virtual void Detach() = 0;
};

class TQelColumnTitle : public TObject {
 public:
  // Column belongs to Grid; the font starts as a copy of the grid's, the colour as its title
  // colour.
  TQelColumnTitle(TQelColumn* Column, IGridServices* Grid);
  ~TQelColumnTitle() override;

  TQelColumn* Column() const { return column_; }
  const WideString& Caption() const { return caption_; }
  TFont* Font() { return &font_; }
  TColor Color() const { return color_; }
  TAlignment Alignment() const { return alignment_; }

  virtual void SetCaption(const WideString& Value);
  void SetColor(TColor Value);
  void SetAlignment(TAlignment Value);
  // Copies Value into the title's own font; the font's change repaints.
  void SetFont(const TFont* Value);
  void FontChanged(TObject* Sender);
  // Repaints the grid's column-title strip unless the grid is loading or updating.
  void Invalidate();
  // Copies alignment, caption and colour without repaint, then the font.
  void Assign(const TQelColumnTitle* Source);

  IColumnTitleAdapter* ColumnTitleAdapter() const { return adapter_.get(); }
  void SetColumnTitleAdapter(std::shared_ptr<IColumnTitleAdapter> Adapter);

 private:
  TQelColumn* column_;
  IGridServices* grid_;
  WideString caption_;
  TFont font_;
  TColor color_;
  TAlignment alignment_ = taCenter;
  std::shared_ptr<IColumnTitleAdapter> adapter_;
};

}  // namespace qel
