// The Cell and Column pages' handlers by key. A key both pages have sets the attribute through
// one generic setter, so a cell and a column default always take a row's value alike.
#include "designer/DesignAttributes.h"

#include "designer/PropertyList.h"
#include "grid/model/CellInfo.h"
#include "grid/model/QelColumn.h"
#include "grid/model/QelColumnTitle.h"

namespace qel {

namespace {

// Maps inspector row names to typed setters for a cell, a column or both, together with the
// pattern that says how a page reaches its targets. A handler takes the row's value as a Variant,
// converts it with a small helper and calls one setter; choosing targets and bracketing grid
// updates is left to the caller that reads the pattern. The table is built on first use and shared
// from then on. A password entry must pass through PasswordValue first, because the table's setter
// expects a character code and not the typed text.
int Int(const Variant& V) { return V.ToInteger(); }
bool Bool(const Variant& V) { return V.ToBoolean(); }
WideString Str(const Variant& V) { return V.ToString(); }
// Narrows to 16 unsigned bits, so values from 0 to 65535 come through unchanged.
std::uint16_t Margin(const Variant& V) { return std::uint16_t(V.ToInteger()); }


}  // namespace

// The lambda fills the hash once, on the first call; later calls return the same object. Keys are
// stored as written, so a lookup has to use the lower-case form. An insert replaces an earlier
// entry of the same key: a name that both pages need goes through "both", since a "cell" entry
// followed by a "column" entry would leave the column's alone.
const QHash<QString, TAttributeKey>& AttributeKeys() {
  static const QHash<QString, TAttributeKey> keys = [] {
    QHash<QString, TAttributeKey> h;
    // Keys both pages have: one setter for a cell and a column.
    auto both = [&h](const char* Key, TApplyPattern Cell, TApplyPattern Column, auto Set) {
      // The generic setter is stored twice, once instantiated for TCellInfo and once for
      // TQelColumn, so both classes must have a setter of that name that accepts the converted
      // value.
      h.insert(Latin(Key), {Cell, Column, Set, Set});
    };
    // The column side stays apNone with an empty function. Calling an empty std::function throws,
    // so the pattern has to be tested before the setter is used.
    auto cell = [&h](const char* Key, TApplyPattern Pattern, std::function<void(TCellInfo&, const Variant&)> Set) {
      h.insert(Latin(Key), {Pattern, apNone, std::move(Set), {}});
    };
    auto column = [&h](const char* Key, TApplyPattern Pattern, std::function<void(TQelColumn&, const Variant&)> Set) {
      h.insert(Latin(Key), {apNone, Pattern, {}, std::move(Set)});
    };
    const TApplyPattern B = apBlock, U = apUnbracketed, F = apFocused;
    both("horalignment", B, B, [](auto& c, const Variant& v) { c.SetAlignment(TAlignment(Int(v))); });
    both("autoheight", B, B, [](auto& c, const Variant& v) { c.SetAutoHeight(Bool(v)); });
    both("backcolor", B, B, [](auto& c, const Variant& v) { c.SetBackColor(Int(v)); });
    both("biascolor", B, B, [](auto& c, const Variant& v) { c.SetBiasColor(Int(v)); });
    both("biasdirection", B, B, [](auto& c, const Variant& v) { c.SetBiasDirection(TBiasDirection(Int(v))); });
    both("digits", B, B, [](auto& c, const Variant& v) { c.SetDigits(Int(v)); });
    both("celltype", B, B, [](auto& c, const Variant& v) { c.SetCellType(TCellType(Int(v))); });
    both("fixcell", B, B, [](auto& c, const Variant& v) { c.SetFixCell(Bool(v)); });
    both("graphichoralign", B, B, [](auto& c, const Variant& v) { c.SetGraphicHorAlignment(TAlignment(Int(v))); });
    both("graphicveralign", B, B, [](auto& c, const Variant& v) { c.SetGraphicVerAlignment(TVerAlignment(Int(v))); });
    both("graphiclmargin", B, B, [](auto& c, const Variant& v) { c.SetGraphicLMargin(Margin(v)); });
    both("graphictmargin", B, B, [](auto& c, const Variant& v) { c.SetGraphicTMargin(Margin(v)); });
    both("graphicrmargin", B, B, [](auto& c, const Variant& v) { c.SetGraphicRMargin(Margin(v)); });
    both("graphicbmargin", B, B, [](auto& c, const Variant& v) { c.SetGraphicBMargin(Margin(v)); });
    both("textlmargin", B, B, [](auto& c, const Variant& v) { c.SetTextLMargin(Margin(v)); });
    both("texttmargin", B, B, [](auto& c, const Variant& v) { c.SetTextTMargin(Margin(v)); });
    both("textrmargin", B, B, [](auto& c, const Variant& v) { c.SetTextRMargin(Margin(v)); });
    both("textbmargin", B, B, [](auto& c, const Variant& v) { c.SetTextBMargin(Margin(v)); });
    both("mask", B, B, [](auto& c, const Variant& v) { c.SetMask(Str(v)); });
    both("maxlength", B, B, [](auto& c, const Variant& v) { c.SetMaxLength(Int(v)); });
    // The value here is already a character code, with 0 for no password character, hence the
    // apPassword pattern on both pages.
    both("passwordchar", apPassword, apPassword, [](auto& c, const Variant& v) { c.SetPasswordChar(char(Int(v))); });
    // The two pages may reach their targets differently for one key: a cell's change runs without
    // a grid update, a column's inside one.
    both("readonly", U, B, [](auto& c, const Variant& v) { c.SetReadOnly(Bool(v)); });
    both("thousandsept", B, B, [](auto& c, const Variant& v) { c.SetThousandSeparators(Bool(v)); });
    both("wordwrap", B, B, [](auto& c, const Variant& v) { c.SetWordWrap(Bool(v)); });
    both("valuetype", B, B, [](auto& c, const Variant& v) { c.SetValueType(TValueType(Int(v))); });
    both("directinput", B, B, [](auto& c, const Variant& v) { c.SetDirectInput(Bool(v)); });
    both("tilegraphic", B, B, [](auto& c, const Variant& v) { c.SetTileGraphic(Bool(v)); });
    both("stretch", B, B, [](auto& c, const Variant& v) { c.SetStretch(Bool(v)); });
    both("stretchfine", B, B, [](auto& c, const Variant& v) { c.SetStretchFine(Bool(v)); });
    both("tag", U, U, [](auto& c, const Variant& v) { c.SetTag(Str(v)); });
    both("verticaltext", B, B, [](auto& c, const Variant& v) { c.SetVerticalText(Bool(v)); });
    both("biasstyle", B, B, [](auto& c, const Variant& v) { c.SetBiasStyle(TPenStyle(Int(v))); });
    both("biaswidth", B, B, [](auto& c, const Variant& v) { c.SetBiasWidth(Int(v)); });
    both("transparentcolor", B, B, [](auto& c, const Variant& v) { c.SetTransparentColor(Int(v)); });
    both("veralignment", B, B, [](auto& c, const Variant& v) { c.SetVerAlignment(TVerAlignment(Int(v))); });
    both("transparent", B, B, [](auto& c, const Variant& v) { c.SetTransparent(Bool(v)); });
    both("comboitemheight", U, B, [](auto& c, const Variant& v) { c.SetComboItemHeight(Int(v)); });
    both("imageindex", B, B, [](auto& c, const Variant& v) { c.SetImageIndex(Int(v)); });
    // The cast takes its type from the Cursor() getter of the class being set, so the one lambda
    // fits a cell and a column even where their cursor types differ.
    both("cursor", U, B, [](auto& c, const Variant& v) { c.SetCursor(decltype(c.Cursor())(Int(v))); });
    both("hint", U, B, [](auto& c, const Variant& v) { c.SetHint(Str(v)); });
    both("increment", U, B, [](auto& c, const Variant& v) { c.SetIncrement(v.ToDouble()); });
    both("brushstyle", B, B, [](auto& c, const Variant& v) { c.SetBrushStyle(TBrushStyle(Int(v))); });
    both("valuechecked", B, B, [](auto& c, const Variant& v) { c.SetValueChecked(Str(v)); });
    both("valueunchecked", B, B, [](auto& c, const Variant& v) { c.SetValueUnChecked(Str(v)); });
    // The setter stores the field name and no more; naming the column and its title after it
    // belongs to whoever carries out apFieldName.
    both("fieldname", F, apFieldName, [](auto& c, const Variant& v) { c.SetFieldName(Str(v)); });
    both("trimzero", B, B, [](auto& c, const Variant& v) { c.SetTrimZero(Bool(v)); });
    both("name", F, F, [](auto& c, const Variant& v) { c.SetName(Str(v)); });
    both("fontangle", B, B, [](auto& c, const Variant& v) { c.SetFontAngle(Int(v)); });
    both("shrinktofit", B, B, [](auto& c, const Variant& v) { c.SetShrinkToFit(Bool(v)); });
    both("printable", U, U, [](auto& c, const Variant& v) { c.SetPrintable(Bool(v)); });
    both("printcurrencyline", U, U, [](auto& c, const Variant& v) { c.SetPrintCurrencyLine(Bool(v)); });
    both("verticaltextspace", B, B, [](auto& c, const Variant& v) { c.SetVerticalTextSpace(Int(v)); });
    both("showcurrencyline", U, U, [](auto& c, const Variant& v) { c.SetShowCurrencyLine(Bool(v)); });
    both("dropdowncount", U, U, [](auto& c, const Variant& v) { c.SetDropDownCount(Int(v)); });
    both("charcase", U, U, [](auto& c, const Variant& v) { c.SetCharCase(TEditCharCase(Int(v))); });

    // A cell's own: its contents, span, lines and frames.
    cell("checked", B, [](TCellInfo& c, const Variant& v) { c.SetChecked(Bool(v)); });
    // The span goes to the focused cell alone even when a block is selected, unlike the text rows
    // below, which reach the whole block.
    cell("cols", F, [](TCellInfo& c, const Variant& v) { c.SetCols(Int(v)); });
    cell("rows", F, [](TCellInfo& c, const Variant& v) { c.SetRows(Int(v)); });
    cell("text", B, [](TCellInfo& c, const Variant& v) { c.SetText(Str(v)); });
    cell("lefttext", B, [](TCellInfo& c, const Variant& v) { c.SetLeftText(Str(v)); });
    cell("righttext", B, [](TCellInfo& c, const Variant& v) { c.SetRightText(Str(v)); });
    cell("ctl3d", B, [](TCellInfo& c, const Variant& v) { c.SetCtl3D(Bool(v)); });
    cell("itemindex", B, [](TCellInfo& c, const Variant& v) { c.SetItemIndex(Int(v)); });
    cell("tabnextrow", U, [](TCellInfo& c, const Variant& v) { c.SetTabNextRow(Int(v)); });
    cell("tabnextcol", U, [](TCellInfo& c, const Variant& v) { c.SetTabNextCol(Int(v)); });
    for (const TSideNames& s : Sides) {
      // Each side yields five keys: "Left" becomes "left" and gives "leftline", "leftframe",
      // "leftframewidth", "leftframecolor" and "leftframestyle", 20 keys over the four sides.
      const std::string side = QString::fromLatin1(s.Name).toLower().toStdString();
      // Captured by value below, so each stored handler keeps its own side after the loop has
      // ended.
      const TCellSide cs = s.Side;
      cell((side + "line").c_str(), B, [cs](TCellInfo& c, const Variant& v) { c.SetLine(cs, Bool(v)); });
      cell((side + "frame").c_str(), B, [cs](TCellInfo& c, const Variant& v) { c.SetFrame(cs, Bool(v)); });
      cell((side + "framewidth").c_str(), B, [cs](TCellInfo& c, const Variant& v) { c.SetFrameWidth(cs, Int(v)); });
      cell((side + "framecolor").c_str(), B, [cs](TCellInfo& c, const Variant& v) { c.SetFrameColor(cs, Int(v)); });
      cell((side + "framestyle").c_str(), B,
           [cs](TCellInfo& c, const Variant& v) { c.SetFrameStyle(cs, TPenStyle(Int(v))); });
    }

    // A column's own: its title, width, visibility and footer formula. The column model keeps
    // no 3-D look, so "ctl3d" has no column handler.
    column("alignment", B, [](TQelColumn& c, const Variant& v) { c.Title()->SetAlignment(TAlignment(Int(v))); });
    column("caption", B, [](TQelColumn& c, const Variant& v) { c.Title()->SetCaption(Str(v)); });
    // This is the title's colour; "backcolor" above sets the column's own. "alignment" and
    // "horalignment" differ in the same way.
    column("color", B, [](TQelColumn& c, const Variant& v) { c.Title()->SetColor(Int(v)); });
    column("width", B, [](TQelColumn& c, const Variant& v) { c.SetWidth(Int(v)); });
    column("visible", B, [](TQelColumn& c, const Variant& v) { c.SetVisible(Bool(v)); });
    column("phywidth", B, [](TQelColumn& c, const Variant& v) { c.SetPhyWidth(v.ToDouble()); });
    column("formulatype", B, [](TQelColumn& c, const Variant& v) { c.SetFormulaType(TFormulaType(Int(v))); });
    return h;
  }();
  return keys;
}

// Works on the text exactly as typed: "abc" gives 97, the code of its "a", while "#0" gives 0.
// Other texts that start with "#", such as "#1", give 35.
Variant PasswordValue(TInspector& Page, const Variant& Value) {
  QString text = Value.ToString();
  if (text.isEmpty()) {
    text = QStringLiteral("#0");
    // The row is rewritten as well as the local text, so the page shows "#0" while the answer
    // becomes 0.
    Page.SetPropValueByName(QStringLiteral("PasswordChar"), Variant(text));
  }
  // The unsigned cast keeps codes above 127 positive: 0xE9 gives 233, not -23. A character outside
  // Latin-1 converts to 0, the same answer as "#0".
  return Variant(text == QLatin1String("#0") ? 0 : int(static_cast<unsigned char>(text.at(0).toLatin1())));
}

}  // namespace qel
