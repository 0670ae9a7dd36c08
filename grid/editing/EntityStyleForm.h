#pragma once
// TfrmEntityStyle: the modal dialog that edits the display and input attributes of cells or of
// columns: number class, alignment and margins, font, grid lines and frames, background colour
// and pattern, input type and protection. In cell mode it shows one cell and writes every cell
// of the grid's selection on OK; in column mode it shows a column's defaults and writes every
// column the selection touches. Cancel changes nothing.
#include <QString>
#include <array>

#include "grid/model/CellInfo.h"
#include "platform/windows/Forms.h"

namespace qel {

class TBitmap;
class TButton;
class TCheckBox;
class TComboBox;
class TCustomEdit;
class TCustomListBox;
class TCustomQelGrid;
class THyperLinkLabel;
class TImage;
class TLabel;
class TLine;
class TNotebook;
class TPageControl;
class TPanel;
class TQelColorDialog;
class TQelColumn;
class TSpeedButton;
class TTabSheet;
class TUpDown;

class TfrmEntityStyle : public TForm {
 public:
  explicit TfrmEntityStyle(TComponent* AOwner);
  ~TfrmEntityStyle() override;

  // Cell mode: shows the cell at (Row, Col), or the column's defaults when it has no cell
  // object (none is made). A row or column of -1 loads nothing.
  void SetCell(int Row, int Col, TCustomQelGrid* Grid);
  // Column mode: shows the column's defaults.
  void SetColumn(TQelColumn* Column, TCustomQelGrid* Grid);
  // Checks every input, then writes the cells or columns and closes with mrOk. An input that
  // cannot be written leaves everything as it was and the dialog open on that input.
  void btnOKClick();
  // Every attribute the dialog shows into the cell, changed or not; nothing for a null cell.
  void SetDataToCell(TCellInfo* Cell);
  // The same for a column's defaults, without lines and frames.
  void SetDataToColumn(TQelColumn* Column);
  // The frame samples' widths, styles and colours into the cell, and back.
  void SetFrameToCell(TCellInfo* Cell);
  void SetCellFrame(TCellInfo* Cell);

  int Row() const { return row_; }
  int Col() const { return col_; }
  TQelColumn* Column() const { return column_; }

  // ---- the controls, made and owned by the form ----
  TPageControl* PageControl1;
  // Number, alignment, font, border, pattern, input format, protection.
  std::array<TTabSheet*, 7> Sheets;
  TButton* btnOK;
  TButton* btnCancel;
  // Number page.
  TCustomListBox* lstClass;
  TLabel* lblClassExample;
  TImage* imgCurrency;
  TNotebook* nbNumber;
  TCheckBox* chkThousandSept;
  TCustomEdit* edtDigits;
  TUpDown* udDigits;
  TCheckBox* chkFloatThousand;
  TCheckBox* chkTrimZero;
  // Alignment page; the margins left, right, top, bottom.
  TComboBox* cbbTextHorzAlign;
  TComboBox* cbbTextVertAlign;
  TComboBox* cbbGraphHorzAlign;
  TComboBox* cbbGraphVertAlign;
  TCheckBox* chkWordWrap;
  TCheckBox* chkVerticalText;
  TCheckBox* chkScaleFont;
  std::array<TUpDown*, 4> udTextMargins;
  std::array<TUpDown*, 4> udGraphMargins;
  // Font page.
  TCustomEdit* edtFontName;
  TCustomListBox* lstFontName;
  TCustomEdit* edtFontStyle;
  TCustomListBox* lstFontStyle;
  TCustomEdit* edtFontSize;
  TCustomListBox* lstFontSize;
  TComboBox* cbbFontCharset;
  TCheckBox* chkStrikeOut;
  TCheckBox* chkUnderline;
  TComboBox* cbbFontColor;
  TPanel* pnlFontExample;
  // Border page: the samples by TCellSide; the buttons all, top, bottom, left, right, none.
  TImage* imgLine;
  TImage* imgFrame;
  std::array<TLine*, 4> LineSamples;
  std::array<TLine*, 4> FrameSamples;
  std::array<TSpeedButton*, 6> LineButtons;
  std::array<TSpeedButton*, 6> FrameButtons;
  TComboBox* cbbFrameColor;
  TCustomEdit* edtFrameWidth;
  TUpDown* udFrameWidth;
  TComboBox* cbbFrameStyle;
  // Pattern page: the presets row by row, then the custom colour button.
  std::array<TSpeedButton*, 40> ColorButtons;
  TSpeedButton* btnCustom;
  TComboBox* cbbBrushStyle;
  // Input format page: one example control for each cell type.
  TCustomListBox* lstCellType;
  std::array<TControl*, 9> CellTypeExamples;
  THyperLinkLabel* lnkExample;
  TLabel* lblStep;
  TCustomEdit* edtStep;
  // Protection page.
  TCheckBox* chkFixCell;
  TCheckBox* chkReadOnly;
  TCheckBox* chkDirectInput;
  TCheckBox* chkPrintable;

  TQelColorDialog* ColorDialog() const { return colorDialog_; }

  // ---- page behaviour ----
  // Shows the notebook page and the example of the selected number class.
  void lstClassClick();
  QString GetClassExample() const;
  // Puts the chosen font into the edit, lists its sizes and scripts and shows it.
  void lstFontNameClick();
  // Shows the example control of the selected cell type.
  void lstCellTypeClick();
  // Presses the first preset button of Color; false when none has it.
  bool SetColorBtnDown(TColor Color);
  // Paints the custom button with Color and presses it.
  void SetCustomColor(TColor Color);
  // The colour dialog for the custom button: OK paints and presses it (or the preset of that
  // colour); Cancel presses the button that was down before.
  void btnCustomClick();
  // A frame side becomes visible with the width, style and colour chosen, or hidden.
  void InvertFrameVisible(TCellSide Side);
  void SetFrameVisible(TCellSide Side);
  // The first pressed button of the pattern page (presets before the custom one), or nullptr;
  // the background colour is its glyph's colour at (2, 2), clNone while none is pressed.
  TSpeedButton* DownColorButton() const;
  TColor SelectedBackColor() const;

 private:
  // Form building, one page each.
  void BuildNumberPage(TTabSheet* Page);
  void BuildAlignPage(TTabSheet* Page);
  void BuildFontPage(TTabSheet* Page);
  void BuildBorderPage(TTabSheet* Page);
  void BuildPatternPage(TTabSheet* Page);
  void BuildCellTypePage(TTabSheet* Page);
  void BuildProtectPage(TTabSheet* Page);
  void FillFontList();
  void FillFontSizes(const QString& Family);
  void FillCharsets(const QString& Family);
  void UpdateFontExample();
  void TextControlClick(TCheckBox* Sender);
  void LinePreviewClick(int X, int Y);
  void FramePreviewClick(int X, int Y);
  void LineButtonClick(int Button);
  void FrameButtonClick(int Button);
  void SelectByText(TCustomListBox* List, const QString& Text);
  // Loading and writing the attributes both cells and columns have.
  template <typename Source>
  void LoadAttributes(const Source& S, const TFont& Font);
  template <typename Target>
  void WriteAttributes(Target& D);
  void LoadFont(const TFont& Font);
  void WriteFont(TFont& Font);
  void LoadLines(TCellInfo& Cell);
  void WriteLines(TCellInfo& Cell);
  // The checks OK makes before anything is written; false (after telling the user) stops it.
  bool InputsValid();
  int FontSizeValue() const;

  int row_ = -1;
  int col_ = -1;
  TQelColumn* column_ = nullptr;
  TCustomQelGrid* grid_ = nullptr;
  TQelColorDialog* colorDialog_ = nullptr;
  TSpeedButton* lastColorDown_ = nullptr;
  // The background as loaded: a colour the buttons show alike (a system colour) is kept.
  TColor loadedBackColor_ = clNone;
  bool textControlChanging_ = false;
};

}  // namespace qel
