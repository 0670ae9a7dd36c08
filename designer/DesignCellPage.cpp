// The Cell page both ways: the push writes the current cell into the page's rows, the dispatch
// sends an edited row by its name to the handler that sets one attribute of the selected cell
// (and of every cell of the selected block, by the handler's pattern).
#include <QHash>
#include <functional>
#include <memory>
#include <vector>

#include "designer/DesignGrid.h"
#include "designer/PropertyList.h"
#include "foundation/QelConsts.h"
#include "graphics/QelFlatEdit.h"
#include "grid/model/CellInfo.h"
#include "grid/model/QelColumn.h"
#include "grid/model/QelColumnTitle.h"
#include "grid/view/QelGrids.h"
#include "platform/core/SysUtils.h"

namespace qel {

namespace {

using TCellValue = std::function<Variant(const TCellInfo&)>;
using TCellSetter = std::function<void(TCellInfo&, const Variant&)>;

struct TSideNames {
  TCellSide Side;
  const char* Name;  // as the rows spell it
};
constexpr TSideNames Sides[] = {{csLeft, "Left"}, {csTop, "Top"}, {csRight, "Right"}, {csBottom, "Bottom"}};

QString Latin(const char* Text) { return QString::fromLatin1(Text); }

// The rows the push writes, in its order, each with the attribute it shows.
const std::vector<std::pair<QString, TCellValue>>& PushedRows() {
  static const std::vector<std::pair<QString, TCellValue>> rows = [] {
    std::vector<std::pair<QString, TCellValue>> r;
    auto add = [&r](const char* Name, TCellValue Value) { r.emplace_back(Latin(Name), std::move(Value)); };
    add("Text", [](const TCellInfo& c) { return Variant(c.Text()); });
    add("HorAlignment", [](const TCellInfo& c) { return Variant(int(c.Alignment())); });
    add("ReadOnly", [](const TCellInfo& c) { return Variant(c.ReadOnly()); });
    add("BackColor", [](const TCellInfo& c) { return Variant(int(c.BackColor())); });
    add("Rows", [](const TCellInfo& c) { return Variant(c.Rows()); });
    add("Cols", [](const TCellInfo& c) { return Variant(c.Cols()); });
    add("FixCell", [](const TCellInfo& c) { return Variant(c.FixCell()); });
    add("LeftText", [](const TCellInfo& c) { return Variant(c.LeftText()); });
    add("RightText", [](const TCellInfo& c) { return Variant(c.RightText()); });
    add("WordWrap", [](const TCellInfo& c) { return Variant(c.WordWrap()); });
    add("Name", [](const TCellInfo& c) { return Variant(c.Name()); });
    add("Mask", [](const TCellInfo& c) { return Variant(c.Mask()); });
    add("AutoHeight", [](const TCellInfo& c) { return Variant(c.AutoHeight()); });
    add("CellType", [](const TCellInfo& c) { return Variant(int(c.CellType())); });
    add("GraphicHorAlign", [](const TCellInfo& c) { return Variant(int(c.GraphicHorAlignment())); });
    add("GraphicVerAlign", [](const TCellInfo& c) { return Variant(int(c.GraphicVerAlignment())); });
    add("GraphicLMargin", [](const TCellInfo& c) { return Variant(int(c.GraphicLMargin())); });
    add("GraphicTMargin", [](const TCellInfo& c) { return Variant(int(c.GraphicTMargin())); });
    add("GraphicRMargin", [](const TCellInfo& c) { return Variant(int(c.GraphicRMargin())); });
    add("GraphicBMargin", [](const TCellInfo& c) { return Variant(int(c.GraphicBMargin())); });
    add("TextLMargin", [](const TCellInfo& c) { return Variant(int(c.TextLMargin())); });
    add("TextTMargin", [](const TCellInfo& c) { return Variant(int(c.TextTMargin())); });
    add("TextRMargin", [](const TCellInfo& c) { return Variant(int(c.TextRMargin())); });
    add("TextBMargin", [](const TCellInfo& c) { return Variant(int(c.TextBMargin())); });
    add("BiasColor", [](const TCellInfo& c) { return Variant(int(c.BiasColor())); });
    add("Checked", [](const TCellInfo& c) { return Variant(c.Checked()); });
    for (const TSideNames& s : Sides)
      r.emplace_back(Latin(s.Name) + "Line", [side = s.Side](const TCellInfo& c) { return Variant(c.Line(side)); });
    add("ThousandSept", [](const TCellInfo& c) { return Variant(c.ThousandSeparators()); });
    add("ValueType", [](const TCellInfo& c) { return Variant(int(c.ValueType())); });
    add("Digits", [](const TCellInfo& c) { return Variant(c.Digits()); });
    add("PasswordChar", [](const TCellInfo& c) { return Variant(QString(QChar(c.PasswordChar()))); });
    add("MaxLength", [](const TCellInfo& c) { return Variant(c.MaxLength()); });
    add("DirectInput", [](const TCellInfo& c) { return Variant(c.DirectInput()); });
    for (const TSideNames& s : Sides)
      r.emplace_back(Latin(s.Name) + "Frame", [side = s.Side](const TCellInfo& c) { return Variant(c.Frame(side)); });
    add("TileGraphic", [](const TCellInfo& c) { return Variant(c.TileGraphic()); });
    add("Stretch", [](const TCellInfo& c) { return Variant(c.Stretch()); });
    add("StretchFine", [](const TCellInfo& c) { return Variant(c.StretchFine()); });
    add("Tag", [](const TCellInfo& c) { return Variant(c.Tag()); });
    add("VerticalText", [](const TCellInfo& c) { return Variant(c.VerticalText()); });
    for (const TSideNames& s : Sides)
      r.emplace_back(Latin(s.Name) + "FrameWidth", [side = s.Side](const TCellInfo& c) { return Variant(c.FrameWidth(side)); });
    for (const TSideNames& s : Sides)
      r.emplace_back(Latin(s.Name) + "FrameColor", [side = s.Side](const TCellInfo& c) { return Variant(int(c.FrameColor(side))); });
    for (const TSideNames& s : Sides)
      r.emplace_back(Latin(s.Name) + "FrameStyle", [side = s.Side](const TCellInfo& c) { return Variant(int(c.FrameStyle(side))); });
    add("BiasDirection", [](const TCellInfo& c) { return Variant(int(c.BiasDirection())); });
    add("BiasStyle", [](const TCellInfo& c) { return Variant(int(c.BiasStyle())); });
    add("BiasWidth", [](const TCellInfo& c) { return Variant(c.BiasWidth()); });
    add("TransparentColor", [](const TCellInfo& c) { return Variant(int(c.TransparentColor())); });
    add("Transparent", [](const TCellInfo& c) { return Variant(c.Transparent()); });
    add("VerAlignMent", [](const TCellInfo& c) { return Variant(int(c.VerAlignment())); });
    add("ComboItemHeight", [](const TCellInfo& c) { return Variant(c.ComboItemHeight()); });
    add("ImageIndex", [](const TCellInfo& c) { return Variant(c.ImageIndex()); });
    add("Ctl3D", [](const TCellInfo& c) { return Variant(c.Ctl3D()); });
    add("Cursor", [](const TCellInfo& c) { return Variant(int(c.Cursor())); });
    add("Hint", [](const TCellInfo& c) { return Variant(c.Hint()); });
    add("Increment", [](const TCellInfo& c) { return Variant(c.Increment()); });
    add("ItemIndex", [](const TCellInfo& c) { return Variant(c.ItemIndex()); });
    add("BrushStyle", [](const TCellInfo& c) { return Variant(int(c.BrushStyle())); });
    add("ValueChecked", [](const TCellInfo& c) { return Variant(c.ValueChecked()); });
    add("ValueUnChecked", [](const TCellInfo& c) { return Variant(c.ValueUnChecked()); });
    add("FieldName", [](const TCellInfo& c) { return Variant(c.FieldName()); });
    add("TrimZero", [](const TCellInfo& c) { return Variant(c.TrimZero()); });
    add("FontAngle", [](const TCellInfo& c) { return Variant(c.FontAngle()); });
    add("ShrinkToFit", [](const TCellInfo& c) { return Variant(c.ShrinkToFit()); });
    add("Printable", [](const TCellInfo& c) { return Variant(c.Printable()); });
    add("PrintCurrencyLine", [](const TCellInfo& c) { return Variant(c.PrintCurrencyLine()); });
    add("VerticalTextSpace", [](const TCellInfo& c) { return Variant(c.VerticalTextSpace()); });
    add("TabNextRow", [](const TCellInfo& c) { return Variant(c.TabNextRow()); });
    add("TabNextCol", [](const TCellInfo& c) { return Variant(c.TabNextCol()); });
    add("ShowCurrencyLine", [](const TCellInfo& c) { return Variant(c.ShowCurrencyLine()); });
    add("DropDownCount", [](const TCellInfo& c) { return Variant(c.DropDownCount()); });
    add("CharCase", [](const TCellInfo& c) { return Variant(int(c.CharCase())); });
    return r;
  }();
  return rows;
}

using TColumnValue = std::function<Variant(const TQelColumn&)>;

// The Column page rows the push writes, in its order, each with the column default it shows.
const std::vector<std::pair<QString, TColumnValue>>& PushedColumnRows() {
  static const std::vector<std::pair<QString, TColumnValue>> rows = [] {
    std::vector<std::pair<QString, TColumnValue>> r;
    auto add = [&r](const char* Name, TColumnValue Value) { r.emplace_back(Latin(Name), std::move(Value)); };
    add("HorAlignment", [](const TQelColumn& c) { return Variant(int(c.Alignment())); });
    add("ReadOnly", [](const TQelColumn& c) { return Variant(c.ReadOnly()); });
    add("BackColor", [](const TQelColumn& c) { return Variant(int(c.BackColor())); });
    add("FixCell", [](const TQelColumn& c) { return Variant(c.FixCell()); });
    add("WordWrap", [](const TQelColumn& c) { return Variant(c.WordWrap()); });
    add("Mask", [](const TQelColumn& c) { return Variant(c.Mask()); });
    add("AutoHeight", [](const TQelColumn& c) { return Variant(c.AutoHeight()); });
    add("CellType", [](const TQelColumn& c) { return Variant(int(c.CellType())); });
    add("GraphicHorAlign", [](const TQelColumn& c) { return Variant(int(c.GraphicHorAlignment())); });
    add("GraphicVerAlign", [](const TQelColumn& c) { return Variant(int(c.GraphicVerAlignment())); });
    add("GraphicLMargin", [](const TQelColumn& c) { return Variant(int(c.GraphicLMargin())); });
    add("GraphicTMargin", [](const TQelColumn& c) { return Variant(int(c.GraphicTMargin())); });
    add("GraphicRMargin", [](const TQelColumn& c) { return Variant(int(c.GraphicRMargin())); });
    add("GraphicBMargin", [](const TQelColumn& c) { return Variant(int(c.GraphicBMargin())); });
    add("TextLMargin", [](const TQelColumn& c) { return Variant(int(c.TextLMargin())); });
    add("TextTMargin", [](const TQelColumn& c) { return Variant(int(c.TextTMargin())); });
    add("TextRMargin", [](const TQelColumn& c) { return Variant(int(c.TextRMargin())); });
    add("TextBMargin", [](const TQelColumn& c) { return Variant(int(c.TextBMargin())); });
    add("BiasColor", [](const TQelColumn& c) { return Variant(int(c.BiasColor())); });
    add("ThousandSept", [](const TQelColumn& c) { return Variant(c.ThousandSeparators()); });
    add("ValueType", [](const TQelColumn& c) { return Variant(int(c.ValueType())); });
    add("Digits", [](const TQelColumn& c) { return Variant(c.Digits()); });
    add("PasswordChar", [](const TQelColumn& c) { return Variant(QString(QChar(c.PasswordChar()))); });
    add("MaxLength", [](const TQelColumn& c) { return Variant(c.MaxLength()); });
    add("DirectInput", [](const TQelColumn& c) { return Variant(c.DirectInput()); });
    add("TileGraphic", [](const TQelColumn& c) { return Variant(c.TileGraphic()); });
    add("Stretch", [](const TQelColumn& c) { return Variant(c.Stretch()); });
    add("StretchFine", [](const TQelColumn& c) { return Variant(c.StretchFine()); });
    add("VerticalText", [](const TQelColumn& c) { return Variant(c.VerticalText()); });
    add("BiasDirection", [](const TQelColumn& c) { return Variant(int(c.BiasDirection())); });
    add("BiasStyle", [](const TQelColumn& c) { return Variant(int(c.BiasStyle())); });
    add("BiasWidth", [](const TQelColumn& c) { return Variant(c.BiasWidth()); });
    add("TransparentColor", [](const TQelColumn& c) { return Variant(int(c.TransparentColor())); });
    add("Transparent", [](const TQelColumn& c) { return Variant(c.Transparent()); });
    add("VerAlignMent", [](const TQelColumn& c) { return Variant(int(c.VerAlignment())); });
    add("ComboItemHeight", [](const TQelColumn& c) { return Variant(c.ComboItemHeight()); });
    add("ImageIndex", [](const TQelColumn& c) { return Variant(c.ImageIndex()); });
    add("Cursor", [](const TQelColumn& c) { return Variant(int(c.Cursor())); });
    add("Hint", [](const TQelColumn& c) { return Variant(c.Hint()); });
    add("Increment", [](const TQelColumn& c) { return Variant(c.Increment()); });
    add("BrushStyle", [](const TQelColumn& c) { return Variant(int(c.BrushStyle())); });
    add("Visible", [](const TQelColumn& c) { return Variant(c.Visible()); });
    add("Width", [](const TQelColumn& c) { return Variant(c.Width()); });
    add("PhyWidth", [](const TQelColumn& c) { return Variant(c.PhyWidth()); });
    add("Alignment", [](const TQelColumn& c) { return Variant(int(c.Title()->Alignment())); });
    add("Caption", [](const TQelColumn& c) { return Variant(c.Title()->Caption()); });
    add("Color", [](const TQelColumn& c) { return Variant(int(c.Title()->Color())); });
    add("FieldName", [](const TQelColumn& c) { return Variant(c.FieldName()); });
    add("FormulaType", [](const TQelColumn& c) { return Variant(int(c.FormulaType())); });
    add("ValueChecked", [](const TQelColumn& c) { return Variant(c.ValueChecked()); });
    add("ValueUnChecked", [](const TQelColumn& c) { return Variant(c.ValueUnChecked()); });
    add("TrimZero", [](const TQelColumn& c) { return Variant(c.TrimZero()); });
    add("Tag", [](const TQelColumn& c) { return Variant(c.Tag()); });
    add("Name", [](const TQelColumn& c) { return Variant(c.Name()); });
    add("FontAngle", [](const TQelColumn& c) { return Variant(c.FontAngle()); });
    add("ShrinkToFit", [](const TQelColumn& c) { return Variant(c.ShrinkToFit()); });
    add("Printable", [](const TQelColumn& c) { return Variant(c.Printable()); });
    add("PrintCurrencyLine", [](const TQelColumn& c) { return Variant(c.PrintCurrencyLine()); });
    add("VerticalTextSpace", [](const TQelColumn& c) { return Variant(c.VerticalTextSpace()); });
    add("ShowCurrencyLine", [](const TQelColumn& c) { return Variant(c.ShowCurrencyLine()); });
    add("DropDownCount", [](const TQelColumn& c) { return Variant(c.DropDownCount()); });
    add("CharCase", [](const TQelColumn& c) { return Variant(int(c.CharCase())); });
    return r;
  }();
  return rows;
}

// Writes rows by name, then "#0" into the password row when there is no password character.
template <typename Source, typename Rows>
void WriteRows(TInspector& Page, const Source& From, const Rows& List, char Password) {
  for (const auto& [name, value] : List) Page.SetPropValueByName(name, value(From));
  if (Password == 0) Page.SetPropValueByName(QStringLiteral("PasswordChar"), Variant(QStringLiteral("#0")));
  Page.Invalidate();
}

// How a handler reaches the cells: the selected cell and the block inside one grid update (B),
// the same without the update (U), the selected cell alone (S), or the password rule (P).
enum TPattern { ptBlock, ptUnbracketed, ptSelected, ptPassword };

struct TCellHandler {
  TPattern Pattern;
  TCellSetter Set;
};

int Int(const Variant& V) { return V.ToInteger(); }
bool Bool(const Variant& V) { return V.ToBoolean(); }
WideString Str(const Variant& V) { return V.ToString(); }
std::uint16_t Margin(const Variant& V) { return std::uint16_t(V.ToInteger()); }

// The handlers by key. Every key is distinct, so looking one up matches the first of a list.
const QHash<QString, TCellHandler>& CellHandlers() {
  static const QHash<QString, TCellHandler> handlers = [] {
    QHash<QString, TCellHandler> h;
    auto add = [&h](const char* Key, TPattern Pattern, TCellSetter Set) { h.insert(Latin(Key), {Pattern, std::move(Set)}); };
    add("horalignment", ptBlock, [](TCellInfo& c, const Variant& v) { c.SetAlignment(TAlignment(Int(v))); });
    add("autoheight", ptBlock, [](TCellInfo& c, const Variant& v) { c.SetAutoHeight(Bool(v)); });
    add("backcolor", ptBlock, [](TCellInfo& c, const Variant& v) { c.SetBackColor(Int(v)); });
    add("biascolor", ptBlock, [](TCellInfo& c, const Variant& v) { c.SetBiasColor(Int(v)); });
    add("biasdirection", ptBlock, [](TCellInfo& c, const Variant& v) { c.SetBiasDirection(TBiasDirection(Int(v))); });
    add("checked", ptBlock, [](TCellInfo& c, const Variant& v) { c.SetChecked(Bool(v)); });
    add("cols", ptSelected, [](TCellInfo& c, const Variant& v) { c.SetCols(Int(v)); });
    add("digits", ptBlock, [](TCellInfo& c, const Variant& v) { c.SetDigits(Int(v)); });
    add("celltype", ptBlock, [](TCellInfo& c, const Variant& v) { c.SetCellType(TCellType(Int(v))); });
    add("fixcell", ptBlock, [](TCellInfo& c, const Variant& v) { c.SetFixCell(Bool(v)); });
    add("graphichoralign", ptBlock, [](TCellInfo& c, const Variant& v) { c.SetGraphicHorAlignment(TAlignment(Int(v))); });
    add("graphicveralign", ptBlock, [](TCellInfo& c, const Variant& v) { c.SetGraphicVerAlignment(TVerAlignment(Int(v))); });
    add("graphiclmargin", ptBlock, [](TCellInfo& c, const Variant& v) { c.SetGraphicLMargin(Margin(v)); });
    add("graphictmargin", ptBlock, [](TCellInfo& c, const Variant& v) { c.SetGraphicTMargin(Margin(v)); });
    add("graphicrmargin", ptBlock, [](TCellInfo& c, const Variant& v) { c.SetGraphicRMargin(Margin(v)); });
    add("graphicbmargin", ptBlock, [](TCellInfo& c, const Variant& v) { c.SetGraphicBMargin(Margin(v)); });
    add("textlmargin", ptBlock, [](TCellInfo& c, const Variant& v) { c.SetTextLMargin(Margin(v)); });
    add("texttmargin", ptBlock, [](TCellInfo& c, const Variant& v) { c.SetTextTMargin(Margin(v)); });
    add("textrmargin", ptBlock, [](TCellInfo& c, const Variant& v) { c.SetTextRMargin(Margin(v)); });
    add("textbmargin", ptBlock, [](TCellInfo& c, const Variant& v) { c.SetTextBMargin(Margin(v)); });
    add("text", ptBlock, [](TCellInfo& c, const Variant& v) { c.SetText(Str(v)); });
    add("lefttext", ptBlock, [](TCellInfo& c, const Variant& v) { c.SetLeftText(Str(v)); });
    add("mask", ptBlock, [](TCellInfo& c, const Variant& v) { c.SetMask(Str(v)); });
    add("maxlength", ptBlock, [](TCellInfo& c, const Variant& v) { c.SetMaxLength(Int(v)); });
    add("name", ptSelected, [](TCellInfo& c, const Variant& v) { c.SetName(Str(v)); });
    add("passwordchar", ptPassword, {});
    add("readonly", ptUnbracketed, [](TCellInfo& c, const Variant& v) { c.SetReadOnly(Bool(v)); });
    add("righttext", ptBlock, [](TCellInfo& c, const Variant& v) { c.SetRightText(Str(v)); });
    add("rows", ptSelected, [](TCellInfo& c, const Variant& v) { c.SetRows(Int(v)); });
    add("thousandsept", ptBlock, [](TCellInfo& c, const Variant& v) { c.SetThousandSeparators(Bool(v)); });
    add("wordwrap", ptBlock, [](TCellInfo& c, const Variant& v) { c.SetWordWrap(Bool(v)); });
    add("valuetype", ptBlock, [](TCellInfo& c, const Variant& v) { c.SetValueType(TValueType(Int(v))); });
    add("directinput", ptBlock, [](TCellInfo& c, const Variant& v) { c.SetDirectInput(Bool(v)); });
    for (const TSideNames& s : Sides) {
      const QString side = Latin(s.Name).toLower();
      const TCellSide cs = s.Side;
      h.insert(side + "line", {ptBlock, [cs](TCellInfo& c, const Variant& v) { c.SetLine(cs, Bool(v)); }});
      h.insert(side + "frame", {ptBlock, [cs](TCellInfo& c, const Variant& v) { c.SetFrame(cs, Bool(v)); }});
      h.insert(side + "framewidth", {ptBlock, [cs](TCellInfo& c, const Variant& v) { c.SetFrameWidth(cs, Int(v)); }});
      h.insert(side + "framecolor", {ptBlock, [cs](TCellInfo& c, const Variant& v) { c.SetFrameColor(cs, Int(v)); }});
      h.insert(side + "framestyle",
               {ptBlock, [cs](TCellInfo& c, const Variant& v) { c.SetFrameStyle(cs, TPenStyle(Int(v))); }});
    }
    add("tilegraphic", ptBlock, [](TCellInfo& c, const Variant& v) { c.SetTileGraphic(Bool(v)); });
    add("stretch", ptBlock, [](TCellInfo& c, const Variant& v) { c.SetStretch(Bool(v)); });
    add("stretchfine", ptBlock, [](TCellInfo& c, const Variant& v) { c.SetStretchFine(Bool(v)); });
    add("tag", ptUnbracketed, [](TCellInfo& c, const Variant& v) { c.SetTag(Str(v)); });
    add("verticaltext", ptBlock, [](TCellInfo& c, const Variant& v) { c.SetVerticalText(Bool(v)); });
    add("biasstyle", ptBlock, [](TCellInfo& c, const Variant& v) { c.SetBiasStyle(TPenStyle(Int(v))); });
    add("biaswidth", ptBlock, [](TCellInfo& c, const Variant& v) { c.SetBiasWidth(Int(v)); });
    add("transparentcolor", ptBlock, [](TCellInfo& c, const Variant& v) { c.SetTransparentColor(Int(v)); });
    add("veralignment", ptBlock, [](TCellInfo& c, const Variant& v) { c.SetVerAlignment(TVerAlignment(Int(v))); });
    add("transparent", ptBlock, [](TCellInfo& c, const Variant& v) { c.SetTransparent(Bool(v)); });
    add("comboitemheight", ptUnbracketed, [](TCellInfo& c, const Variant& v) { c.SetComboItemHeight(Int(v)); });
    add("imageindex", ptBlock, [](TCellInfo& c, const Variant& v) { c.SetImageIndex(Int(v)); });
    add("ctl3d", ptBlock, [](TCellInfo& c, const Variant& v) { c.SetCtl3D(Bool(v)); });
    add("cursor", ptUnbracketed, [](TCellInfo& c, const Variant& v) { c.SetCursor(TCursor(Int(v))); });
    add("hint", ptUnbracketed, [](TCellInfo& c, const Variant& v) { c.SetHint(Str(v)); });
    add("itemindex", ptBlock, [](TCellInfo& c, const Variant& v) { c.SetItemIndex(Int(v)); });
    add("increment", ptUnbracketed, [](TCellInfo& c, const Variant& v) { c.SetIncrement(v.ToDouble()); });
    add("brushstyle", ptBlock, [](TCellInfo& c, const Variant& v) { c.SetBrushStyle(TBrushStyle(Int(v))); });
    add("valuechecked", ptBlock, [](TCellInfo& c, const Variant& v) { c.SetValueChecked(Str(v)); });
    add("valueunchecked", ptBlock, [](TCellInfo& c, const Variant& v) { c.SetValueUnChecked(Str(v)); });
    add("fieldname", ptSelected, [](TCellInfo& c, const Variant& v) { c.SetFieldName(Str(v)); });
    add("trimzero", ptBlock, [](TCellInfo& c, const Variant& v) { c.SetTrimZero(Bool(v)); });
    add("fontangle", ptBlock, [](TCellInfo& c, const Variant& v) { c.SetFontAngle(Int(v)); });
    add("shrinktofit", ptBlock, [](TCellInfo& c, const Variant& v) { c.SetShrinkToFit(Bool(v)); });
    add("printable", ptUnbracketed, [](TCellInfo& c, const Variant& v) { c.SetPrintable(Bool(v)); });
    add("printcurrencyline", ptUnbracketed, [](TCellInfo& c, const Variant& v) { c.SetPrintCurrencyLine(Bool(v)); });
    add("verticaltextspace", ptBlock, [](TCellInfo& c, const Variant& v) { c.SetVerticalTextSpace(Int(v)); });
    add("tabnextrow", ptUnbracketed, [](TCellInfo& c, const Variant& v) { c.SetTabNextRow(Int(v)); });
    add("tabnextcol", ptUnbracketed, [](TCellInfo& c, const Variant& v) { c.SetTabNextCol(Int(v)); });
    add("showcurrencyline", ptUnbracketed, [](TCellInfo& c, const Variant& v) { c.SetShowCurrencyLine(Bool(v)); });
    add("dropdowncount", ptUnbracketed, [](TCellInfo& c, const Variant& v) { c.SetDropDownCount(Int(v)); });
    add("charcase", ptUnbracketed, [](TCellInfo& c, const Variant& v) { c.SetCharCase(TEditCharCase(Int(v))); });
    return h;
  }();
  return handlers;
}

// A flag set for the length of a scope, cleared however the scope ends.
struct TFlagScope {
  explicit TFlagScope(bool& F) : flag(F) { flag = true; }
  ~TFlagScope() { flag = false; }
  bool& flag;
};

}  // namespace

// ---------------------------------------------------------------------------------------------
// The push

void TfrmDesign::QelGrid1AfterSelectCell(int Row, int Col) {
  int row = 0, col = 0;
  if (!CellPage() || !CurrentCell(row, col)) return;
  TFlagScope updating(Updating);
  // An untouched cell shows its column's defaults through a cell of its own, so that looking
  // at it leaves no cell object behind.
  std::unique_ptr<TCellInfo> temporary;
  TCellInfo* cell = nullptr;
  if (QelGrid1->PeekCell(row, col)) {
    cell = QelGrid1->GetSelCell();
  } else {
    temporary = std::make_unique<TCellInfo>(QelGrid1, Row, Col);
    cell = temporary.get();
  }
  UpdateToolBarControl(cell);
  WriteRows(*CellPage(), *cell, PushedRows(), cell->PasswordChar());
  {
    TFlagScope sizing(SizeBoxUpdating);
    if (QelGrid1->UnitType() == utPixel) {
      edtRowHeight->SetText(QString::number(QelGrid1->GetRowHeight(row)));
      edtColWidth->SetText(QString::number(QelGrid1->GetColWidth(col)));
    } else {
      edtRowHeight->SetText(Format(QStringLiteral("%.2f"), {Variant(QelGrid1->GetPhyRowHeight(row))}));
      edtColWidth->SetText(Format(QStringLiteral("%.2f"), {Variant(QelGrid1->GetPhyColWidth(col))}));
    }
  }
  const TQelColumn& column = *QelGrid1->Columns(col);
  WriteRows(*ColumnPage(), column, PushedColumnRows(), column.PasswordChar());
  UpdateObject();
}

void TfrmDesign::QelGrid1UpdateData(int, int) {
  if (!CellPageModifying) QelGrid1AfterSelectCell(QelGrid1->GetRealRow(), QelGrid1->GetRealCol());
  SetModifiedTrue();
}

// ---------------------------------------------------------------------------------------------
// The dispatch

void TfrmDesign::OnModify(int Index) {
  if (Updating) return;
  if (!NeedCurrentCell()) return;
  TFlagScope modifying(CellPageModifying);
  const QString key = CellPage()->PropName(Index).trimmed().toLower();
  const Variant value = CellPage()->GetPropValue(Index);
  SetModifiedTrue();
  DispatchCellKey(key, value);
}

bool TfrmDesign::DispatchCellKey(const QString& Key, const Variant& Value) {
  const auto found = CellHandlers().constFind(Key);
  if (found == CellHandlers().constEnd()) return false;
  const TCellHandler& handler = *found;
  int row = 0, col = 0;
  if (Updating || !CurrentCell(row, col)) return true;
  TCellInfo* selected = QelGrid1->GetSelCell();
  switch (handler.Pattern) {
    case ptBlock:
    case ptUnbracketed: {
      auto set = [&](TCellInfo& c) { handler.Set(c, Value); };
      ForSelectedAndBlock(set, handler.Pattern == ptBlock);
      // The alignment buttons follow the Cell page.
      if (Key == QLatin1String("horalignment")) UpdateToolBarControl(selected);
      break;
    }
    case ptSelected: handler.Set(*selected, Value); break;
    case ptPassword: {
      // An empty entry reads back as "#0", which stands for no password character.
      QString text = Value.ToString();
      if (text.isEmpty()) {
        text = QStringLiteral("#0");
        CellPage()->SetPropValueByName(QStringLiteral("PasswordChar"), Variant(text));
      }
      const char password = text == QLatin1String("#0") ? char(0) : char(text.at(0).toLatin1());
      ForSelectedAndBlock([password](TCellInfo& c) { c.SetPasswordChar(password); });
      break;
    }
  }
  return true;
}

}  // namespace qel
