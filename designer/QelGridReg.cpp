// The component registry, the package's editors and the published-property tables.
#include "designer/QelGridReg.h"

#include <algorithm>
#include <climits>
#include <type_traits>

#include "designer/AboutForm.h"
#include "designer/DesignGrid.h"
#include "grid/view/QelGrids.h"
#include "platform/core/Colors.h"
#include "platform/core/Lists.h"
#include "platform/core/SysUtils.h"
#include "platform/printing/Printers.h"
#include "print/QelPrint.h"

namespace qel {

namespace {

// Describes the editable properties of the grid and print components as tables of getter and
// setter closures, and supplies the editors that turn those values into text and back.
// PublishedProperties builds a table per class on first request; a TPropertyEditor then works on
// one component and one table row, reading through Get and writing through Set. Text that cannot
// be read ends in EPropertyError, raised here, before the component is touched. The registry maps
// class and property names to specialised editors and falls back to the plain one. Register fills
// it and has to run before the special editors can be found.
[[noreturn]] void InvalidValue() { throw EPropertyError(QStringLiteral("Invalid property value")); }

// A table row read and written through the component's own class.
template <typename C, typename V>
TPublishedProperty Row(const char* Name, TPropertyKind Kind, V (C::*Get)() const, void (C::*Set)(V),
                       QStringList Values = {}) {
  // The accessors may belong to a base class C of the component. The reference form of
  // dynamic_cast throws std::bad_cast for a component of another class, so a row must only meet
  // components of the table it came from.
  TPublishedProperty p;
  p.Name = QString::fromLatin1(Name);
  p.Kind = Kind;
  p.Values = std::move(Values);
  p.Get = [Get](TComponent& c) {
    const V value = (dynamic_cast<C&>(c).*Get)();
    // Enumerations travel as their ordinal in an int Variant, the form in which TextOf and
    // SetValue index Values. The names passed in Values must therefore stand in ordinal order,
    // without gaps.
    if constexpr (std::is_enum_v<V>)
      return Variant(int(value));
    else
      return Variant(value);
  };
  // A null Set leaves p.Set empty, and an empty p.Set is what marks the property as read-only for
  // GetAttributes and SetValue.
  if (Set)
    p.Set = [Set](TComponent& c, const Variant& v) {
      // The bool branch has to come before the integral one, because std::is_integral_v is true
      // for bool as well. Enumerations are not integral types and need their own cast.
      if constexpr (std::is_enum_v<V>)
        (dynamic_cast<C&>(c).*Set)(V(v.ToInteger()));
      else if constexpr (std::is_same_v<V, bool>)
        (dynamic_cast<C&>(c).*Set)(v.ToBoolean());
      else if constexpr (std::is_integral_v<V>)
        (dynamic_cast<C&>(c).*Set)(V(v.ToInteger()));
      else
        (dynamic_cast<C&>(c).*Set)(v.ToString());
    };
  return p;
}

// A plain field of the print component; a whole number outside Range is refused.
template <typename V>
TPublishedProperty Field(const char* Name, TPropertyKind Kind, V TQelPrint::* Member,
                         TSettingRange Range = {INT_MIN, INT_MAX}) {
  // Serves members that have no setter of their own, so the closure does the range check and the
  // change mark that a setter would do. The default Range admits any int.
  TPublishedProperty p;
  p.Name = QString::fromLatin1(Name);
  p.Kind = Kind;
  p.Get = [Member](TComponent& c) { return Variant(dynamic_cast<TQelPrint&>(c).*Member); };
  // Name is captured as a bare pointer, not as a copy, so it must outlive the table; the string
  // literals used below do.
  p.Set = [Member, Range, Name](TComponent& c, const Variant& v) {
    auto& print = dynamic_cast<TQelPrint&>(c);
    if constexpr (std::is_same_v<V, bool>)
      print.*Member = v.ToBoolean();
    else if constexpr (std::is_integral_v<V>)
      print.*Member = V(Range.Checked(v.ToInteger(), Name));
    else
      print.*Member = v.ToString();
    // Reached only after the value was converted and accepted. A conversion or range failure that
    // throws leaves both the member and Changed as they were.
    print.Changed = true;
  };
  return p;
}

// Used by both tables. Name and SetName are called on TComponent itself, so no cast is needed.
TPublishedProperty NameRow() {
  TPublishedProperty p;
  p.Name = QStringLiteral("Name");
  p.Kind = pkString;
  p.Get = [](TComponent& c) { return Variant(c.Name()); };
  p.Set = [](TComponent& c, const Variant& v) { c.SetName(v.ToString()); };
  return p;
}

// The standard cursors by name, as the inspector lists them.
const std::pair<const char*, TCursor> CursorNames[] = {
    {"crDefault", crDefault},     {"crNone", crNone},         {"crArrow", crArrow},       {"crCross", crCross},
    {"crIBeam", crIBeam},         {"crSizeNESW", crSizeNESW}, {"crSizeNS", crSizeNS},     {"crSizeNWSE", crSizeNWSE},
    {"crSizeWE", crSizeWE},       {"crUpArrow", crUpArrow},   {"crHourGlass", crHourGlass}, {"crDrag", crDrag},
    {"crNoDrop", crNoDrop},       {"crHSplit", crHSplit},     {"crVSplit", crVSplit},     {"crNo", crNo},
    {"crAppStart", crAppStart},   {"crHandPoint", crHandPoint}, {"crSizeAll", crSizeAll}};

// DragCursor as an enumeration of the cursor names; a cursor of the application's own shows
// no name.
TPublishedProperty DragCursorRow() {
  // The property's value here is a position in CursorNames, not the cursor's own number. Values is
  // filled from the same array, so the two stay parallel: crArrow is at position 2, is read as 2,
  // and "crArrow" typed in comes back as 2.
  TPublishedProperty p;
  p.Name = QStringLiteral("DragCursor");
  p.Kind = pkEnumeration;
  for (const auto& [name, id] : CursorNames) p.Values << QString::fromLatin1(name);
  p.Get = [](TComponent& c) {
    const TCursor cursor = dynamic_cast<TControl&>(c).DragCursor();
    const auto* at = std::find_if(std::begin(CursorNames), std::end(CursorNames),
                                  [cursor](const auto& entry) { return entry.second == cursor; });
    // For a cursor outside the table the -1 reaches TextOf, where QStringList::value gives an
    // empty string for an index out of range.
    return Variant(at == std::end(CursorNames) ? -1 : int(at - std::begin(CursorNames)));
  };
  p.Set = [](TComponent& c, const Variant& v) {
    // The value must be a position inside CursorNames. TPropertyEditor::SetValue ensures this by
    // passing only an index it found in Values; a direct caller of Set has to do the same.
    dynamic_cast<TControl&>(c).SetDragCursor(CursorNames[v.ToInteger()].second);
  };
  return p;
}

// The value is the set's bit mask, and member i of Values stands for bit i. The order of the names
// is thus part of the meaning: a mask of 5 (bits 0 and 2) shows as "[akLeft,akRight]".
TPublishedProperty AnchorsRow() {
  TPublishedProperty p;
  p.Name = QStringLiteral("Anchors");
  p.Kind = pkSet;
  p.Values = {QStringLiteral("akLeft"), QStringLiteral("akTop"), QStringLiteral("akRight"), QStringLiteral("akBottom")};
  p.Get = [](TComponent& c) { return Variant(int(dynamic_cast<TControl&>(c).Anchors().Bits())); };
  p.Set = [](TComponent& c, const Variant& v) {
    dynamic_cast<TControl&>(c).SetAnchors(TAnchors::FromBits(std::uint32_t(v.ToInteger())));
  };
  return p;
}

// Constraints shows as its four bounds, each a row of its own.
TPublishedProperty ConstraintRow(const char* Name, int (TSizeConstraints::*Get)() const,
                                 void (TSizeConstraints::*Set)(int)) {
  // The dotted name is the property's full name in the table, for example "Constraints.MaxHeight",
  // and lookups by name must use it whole.
  TPublishedProperty p;
  p.Name = QStringLiteral("Constraints.") + QLatin1String(Name);
  p.Kind = pkInteger;
  p.Get = [Get](TComponent& c) { return Variant((dynamic_cast<TControl&>(c).Constraints().*Get)()); };
  p.Set = [Set](TComponent& c, const Variant& v) {
    try {
      (dynamic_cast<TControl&>(c).Constraints().*Set)(v.ToInteger());
    } catch (const EInvalidOperation&) {
      // Turns a bound the constraints refuse into the same EPropertyError that unreadable text
      // gives, so callers handle one kind of failure.
      InvalidValue();
    }
  };
  return p;
}

// The rows stand in alphabetical order of their names, and a new one should be put in its place.
// Row serves properties with plain accessors, while the other helpers cover values that need
// translating.
std::vector<TPublishedProperty> PublishedGridProperties() {
  TPublishedProperty about;
  about.Name = QStringLiteral("About");
  about.Kind = pkString;
  // No Set is assigned, so the row is read-only, and its value is an empty text. The row exists to
  // carry the editor registered for it in Register.
  about.Get = [](TComponent&) { return Variant(QString()); };
  std::vector<TPublishedProperty> rows{
      about,
      AnchorsRow(),
      Row<TControl, TColor>("Color", pkColor, &TControl::Color, &TControl::SetColor),
      Row<TCustomQelGrid, int>("Cols", pkInteger, &TCustomQelGrid::Cols, &TCustomQelGrid::SetCols),
      ConstraintRow("MaxHeight", &TSizeConstraints::MaxHeight, &TSizeConstraints::SetMaxHeight),
      ConstraintRow("MaxWidth", &TSizeConstraints::MaxWidth, &TSizeConstraints::SetMaxWidth),
      ConstraintRow("MinHeight", &TSizeConstraints::MinHeight, &TSizeConstraints::SetMinHeight),
      ConstraintRow("MinWidth", &TSizeConstraints::MinWidth, &TSizeConstraints::SetMinWidth),
      Row<TCustomQelGrid, int>("DefaultColWidth", pkInteger, &TCustomQelGrid::DefaultColWidth,
                               &TCustomQelGrid::SetDefaultColWidth),
      Row<TCustomQelGrid, int>("DefaultRowHeight", pkInteger, &TCustomQelGrid::DefaultRowHeight,
                               &TCustomQelGrid::SetDefaultRowHeight),
      DragCursorRow(),
      Row<TControl, TDragKind>("DragKind", pkEnumeration, &TControl::DragKind, &TControl::SetDragKind,
                               {QStringLiteral("dkDrag"), QStringLiteral("dkDock")}),
      Row<TControl, TDragMode>("DragMode", pkEnumeration, &TControl::DragMode, &TControl::SetDragMode,
                               {QStringLiteral("dmManual"), QStringLiteral("dmAutomatic")}),
      Row<TCustomQelGrid, TGridType>("GridType", pkEnumeration, &TCustomQelGrid::GridType, &TCustomQelGrid::SetGridType,
                                     {QStringLiteral("gtExcel"), QStringLiteral("gtInvoice"), QStringLiteral("gtGrid")}),
      Row<TCustomQelGrid, TColor>("LineColor", pkColor, &TCustomQelGrid::LineColor, &TCustomQelGrid::SetLineColor),
      NameRow(),
      Row<TCustomQelGrid, int>("Rows", pkInteger, &TCustomQelGrid::Rows, &TCustomQelGrid::SetRows),
      Row<TCustomQelGrid, int>("TitleRows", pkInteger, &TCustomQelGrid::TitleRows, &TCustomQelGrid::SetTitleRows),
      Row<TCustomQelGrid, int>("ViewScale", pkInteger, &TCustomQelGrid::ViewScale, &TCustomQelGrid::SetViewScale),
  };
  // Defaults are read from a newly built component rather than written out again, so they follow
  // the constructor when it changes. The component has no owner and goes at the end of this
  // function; the table keeps only the values.
  TQelGrid fresh(nullptr);
  for (TPublishedProperty& row : rows) row.Default = row.Get(fresh);
  return rows;
}

// Field writes straight into a member and sets Changed itself; Row goes through the component's
// setter. A property that has a setter should use Row, or whatever else that setter does is
// skipped. FooterRows and TitleRows are the two given a range narrower than the default.
std::vector<TPublishedProperty> PrintProperties() {
  std::vector<TPublishedProperty> rows{
      Field("AutoFillPageFooter", pkBoolean, &TQelPrint::AutoFillPageFooter),
      Field("ColorPrinter", pkBoolean, &TQelPrint::ColorPrinter),
      Row<TQelPrint, bool>("DirectToPrinter", pkBoolean, &TQelPrint::DirectToPrinter, &TQelPrint::SetDirectToPrinter),
      Row<TQelPrint, bool>("DisablePrint", pkBoolean, &TQelPrint::DisablePrint, &TQelPrint::SetDisablePrint),
      Field("DocumentName", pkString, &TQelPrint::DocumentName),
      Field("FooterColumns", pkInteger, &TQelPrint::FooterColumns),
      Field("FooterRows", pkInteger, &TQelPrint::FooterRows, TQelPrint::RepeatedLinesRange),
      Field("HorzAutoCenter", pkBoolean, &TQelPrint::HorzAutoCenter),
      Field("HorzSpaceToBreak", pkInteger, &TQelPrint::HorzSpaceToBreak),
      Field("ModalPreview", pkBoolean, &TQelPrint::ModalPreview),
      NameRow(),
      Row<TQelPrint, TPrintOrientation>("Orientation", pkEnumeration, &TQelPrint::Orientation,
                                        &TQelPrint::SetOrientation,
                                        {QStringLiteral("poPrintPortrait"), QStringLiteral("poPrintLandscape")}),
      Field("PageColumns", pkInteger, &TQelPrint::PageColumns),
      Row<TQelPrint, int>("PageHeight", pkInteger, &TQelPrint::PageHeight, &TQelPrint::SetPageHeight),
      Row<TQelPrint, int>("PageSize", pkInteger, &TQelPrint::PageSize, &TQelPrint::SetPageSize),
      Row<TQelPrint, int>("PageWidth", pkInteger, &TQelPrint::PageWidth, &TQelPrint::SetPageWidth),
      Field("PrintGridLine", pkBoolean, &TQelPrint::PrintGridLine),
      Row<TQelPrint, int>("PrintZoom", pkInteger, &TQelPrint::PrintZoom, &TQelPrint::SetPrintZoom),
      Field("ShowProgress", pkBoolean, &TQelPrint::ShowProgress),
      Field("TitleColumns", pkInteger, &TQelPrint::TitleColumns),
      Field("TitleRows", pkInteger, &TQelPrint::TitleRows, TQelPrint::RepeatedLinesRange),
      Field("VertAutoCenter", pkBoolean, &TQelPrint::VertAutoCenter),
      Field("VertSpaceToBreak", pkInteger, &TQelPrint::VertSpaceToBreak),
  };
  // As for the grid, the defaults come from a fresh component. This must follow the building of
  // the rows, since each default is read through the row's own Get.
  TQelPrint fresh(nullptr);
  for (TPublishedProperty& row : rows) row.Default = row.Get(fresh);
  return rows;
}

}  // namespace

// The class name must match exactly, letter case included; any other name gets the shared empty
// table. The tables are function-local statics, built once on the first request for their class,
// so the returned references stay valid until the program's statics are destroyed.
const std::vector<TPublishedProperty>& PublishedProperties(const QString& ClassName) {
  static const std::vector<TPublishedProperty> none;
  if (ClassName == QLatin1String("TQelGrid")) {
    static const std::vector<TPublishedProperty> grid = PublishedGridProperties();
    return grid;
  }
  if (ClassName == QLatin1String("TQelPrint")) {
    static const std::vector<TPublishedProperty> print = PrintProperties();
    return print;
  }
  return none;
}

// ---------------------------------------------------------------------------------------------
// The base editor

TPropertyEditor::TPropertyEditor(TComponent& AComponent, const TPublishedProperty& AProperty)
    : component_(AComponent), property_(AProperty) {}

// Read-only follows from a missing Set alone. Boolean and enumeration rows also offer a value
// list; sets do not, although their member names are in Values.
unsigned TPropertyEditor::GetAttributes() const {
  unsigned attributes = property_.Set ? 0u : unsigned(paReadOnly);
  if (property_.Kind == pkBoolean || property_.Kind == pkEnumeration) attributes |= paValueList;
  return attributes;
}

// The inverse of the parsing in SetValue: for each kind the text produced here should be one that
// SetValue reads back.
QString TPropertyEditor::TextOf(const Variant& Value) const {
  switch (property_.Kind) {
    case pkBoolean: return Value.ToBoolean() ? QStringLiteral("True") : QStringLiteral("False");
    // The value() call, unlike operator[], accepts an ordinal outside the list and gives an empty
    // text for it.
    case pkEnumeration: return property_.Values.value(Value.ToInteger());
    case pkColor: return ColorToString(TColor(Value.ToInteger()));
    case pkSet: {
      QStringList members;
      // Bits are tested in the order of Values, so the text has a fixed member order however the
      // set was entered. With the anchors a mask of 9 gives "[akLeft,akBottom]" and 0 gives "[]".
      // Bits beyond the last name are not shown.
      for (int i = 0; i < property_.Values.size(); ++i)
        if (Value.ToInteger() & (1 << i)) members << property_.Values[i];
      return QLatin1Char('[') + members.join(QLatin1Char(',')) + QLatin1Char(']');
    }
    case pkInteger:
    case pkString: break;
  }
  return Value.ToString();
}

// Boolean rows carry no names in Values, so their two words are supplied here and the loop after
// them adds nothing. Enumerations are listed in ordinal order.
void TPropertyEditor::GetValues(const std::function<void(const QString&)>& Proc) const {
  if (property_.Kind == pkBoolean) {
    Proc(QStringLiteral("False"));
    Proc(QStringLiteral("True"));
  }
  for (const QString& name : property_.Values) Proc(name);
}

// Works in two steps: the text is first turned into a complete value, then Set is called once.
// Text that fails the first step therefore never changes the component.
void TPropertyEditor::SetValue(const QString& Text) {
  if (!property_.Set) InvalidValue();
  Variant value;
  try {
    switch (property_.Kind) {
      case pkInteger: value = Variant(StrToInt(Text.trimmed())); break;
      case pkColor: value = Variant(int(StringToColor(Text.trimmed()))); break;
      case pkString: value = Variant(Text); break;
      case pkBoolean:
        // The two words are accepted in any letter case but with no surrounding blanks. The names
        // of enumerations below are the other way round: trimmed, but matched with exact case.
        if (Text.compare(QStringLiteral("True"), Qt::CaseInsensitive) == 0)
          value = Variant(true);
        else if (Text.compare(QStringLiteral("False"), Qt::CaseInsensitive) == 0)
          value = Variant(false);
        else
          InvalidValue();
        break;
      case pkEnumeration: {
        const int ordinal = int(property_.Values.indexOf(Text.trimmed()));
        if (ordinal < 0) InvalidValue();
        value = Variant(ordinal);
        break;
      }
      case pkSet: value = Variant(SetBits(Text)); break;
    }
  } catch (const EConvertError&) {
    // Conversion failures from StrToInt, StringToColor and the like are reported as
    // EPropertyError, so a caller sees one exception type for bad text of any kind.
    InvalidValue();
  }
  // Stands outside the try block on purpose of scope: whatever the component's setter raises
  // reaches the caller unchanged.
  property_.Set(component_, value);
}

// "[a,b]": the members named, in any order; the brackets may be left out.
int TPropertyEditor::SetBits(const QString& Text) const {
  // Traced for "[akTop, akBottom]": the brackets go, the parts are trimmed, ordinals 1 and 3 are
  // found, and the result is 2 | 8 = 10. An empty text or "[]" gives 0, and a member named twice
  // counts once because the bits are combined with OR.
  QString inner = Text.trimmed();
  if (inner.startsWith(QLatin1Char('[')) && inner.endsWith(QLatin1Char(']'))) inner = inner.mid(1, inner.size() - 2);
  int bits = 0;
  for (const QString& member : inner.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
    const int ordinal = int(property_.Values.indexOf(member.trimmed()));
    // One unknown name refuses the whole text, so a set is never applied in part.
    if (ordinal < 0) InvalidValue();
    bits |= 1 << ordinal;
  }
  return bits;
}

int TPropertyEditor::GetOrdValue() const { return property_.Get(component_).ToInteger(); }
// Goes straight to Set, past the parsing and the read-only test of SetValue. The property must
// have a Set, and the caller must already have checked the value.
void TPropertyEditor::SetOrdValue(int Value) { property_.Set(component_, Variant(Value)); }

// ---------------------------------------------------------------------------------------------
// The grid's component editor

QString TQelGridEditor::GetVerb(int Index) const {
  // The indexes are shared with ExecuteVerb, so a new verb needs a case in both. An unknown index
  // gives an empty text here and does nothing there.
  switch (Index) {
    case 0: return QStringLiteral("Grid Designer");
    case 1: return QStringLiteral("About QelLib");
    default: return {};
  }
}

void TQelGridEditor::ExecuteVerb(int Index) {
  if (Index == 0) {
    DoDesign();
  } else if (Index == 1) {
    // The form has no owner and lives on the stack; ShowModal holds it until it is closed, and the
    // end of the block destroys it.
    TfrmAbout about(nullptr);
    about.ShowModal();
  }
}

void TQelGridEditor::DoDesign() {
  auto& grid = dynamic_cast<TQelGrid&>(Component());
  // The order of the test matters: the designer dialog runs first, and only a true result goes on
  // to notify. Designer() may be null, in which case the edit stands but nobody is told of it.
  if (grid.DesignCells(true, QString()) && Designer()) Designer()->Modified();
}

// ---------------------------------------------------------------------------------------------
// PageSize

TQelPageSizeProperty::TQelPageSizeProperty(TComponent& AComponent, const TPublishedProperty& AProperty)
    : TPropertyEditor(AComponent, AProperty), PaperNames(std::make_unique<TStringList>()) {
  // The paper lists are read while the editor is being built, so they reflect the printer at that
  // moment. PaperNames is created in the initialiser list because GetSettings fills it at once.
  GetSettings();
}

TQelPageSizeProperty::~TQelPageSizeProperty() = default;

// The count comes first and bounds the lists: a printer offering more papers than the ids
// hold leaves the rest out, keeping the last id for "[Custom]".
void TQelPageSizeProperty::GetSettings() {
  TPrinter& printer = *Printer();
  if (printer.Printers().isEmpty()) return;
  QString device, driver, port;
  TDeviceMode* mode = nullptr;
  printer.GetPrinter(device, driver, port, mode);
  // Asks once more when the first call yields no device mode. This return and the one for an empty
  // printer list come before anything is cleared, so the lists then stay as they were.
  if (!mode) printer.GetPrinter(device, driver, port, mode);
  if (!mode) return;
  PaperIds.fill(0);
  // The null list pointer asks for the number of papers alone. Clamping turns a negative result
  // into 0, and the upper bound of size - 1 keeps one place free for the "[Custom]" entry.
  const int count = std::clamp(printer.DeviceCapabilities(device, DC_PAPERS, static_cast<std::vector<std::int16_t>*>(nullptr)),
                               0, int(PaperIds.size()) - 1);
  std::vector<std::int16_t> ids;
  QStringList names;
  printer.DeviceCapabilities(device, DC_PAPERS, &ids);
  printer.DeviceCapabilities(device, DC_PAPERNAMES, &names);
  PaperNames->Clear();
  for (int i = 0; i < count; ++i) {
    // The ids and names come from separate calls and may be shorter than count. A missing id
    // becomes 0 and a missing name an empty text, so both lists still have count entries and
    // position i means the same paper in each.
    PaperIds[size_t(i)] = i < int(ids.size()) ? ids[size_t(i)] : 0;
    PaperNames->Add(names.value(i).left(PaperNameLength));
  }
  // The count includes "[Custom]". With three papers from the printer, positions 0 to 2 hold them,
  // "[Custom]" is at position 3 and PaperCount is 4.
  PaperCount = count + 1;
  PaperNames->Add(QStringLiteral("[Custom]"));
  PaperIds[size_t(count)] = DMPAPER_USER;
}

QString TQelPageSizeProperty::TextOf(const Variant& Value) const {
  const int value = Value.ToInteger();
  // Searches from the end, so when an id occurs twice the later name is shown. "[Custom]" is last
  // and thus wins for DMPAPER_USER even if the printer lists that id too.
  for (int i = PaperCount - 1; i >= 0; --i)
    if (PaperIds[size_t(i)] == value) return PaperNames->Strings(i);
  return QStringLiteral("9");
}

void TQelPageSizeProperty::GetValues(const std::function<void(const QString&)>& Proc) const {
  // Lists names in the printer's own order with "[Custom]" last, the same texts that SetValue
  // looks up.
  for (int i = 0; i < PaperCount; ++i) Proc(PaperNames->Strings(i));
}

void TQelPageSizeProperty::SetValue(const QString& Text) {
  // A paper's name is tried first. Only when no name matches is the text compared with the ids
  // written as decimal numbers, so an id can be typed as well, provided it is in the list.
  int index = PaperNames->IndexOf(Text);
  if (index >= PaperCount) index = -1;
  for (int i = PaperCount - 1; index < 0 && i >= 0; --i)
    if (QString::number(PaperIds[size_t(i)]) == Text) index = i;
  if (index < 0) InvalidValue();
  // The property stores the paper's id, not its position in the list; TextOf makes the same
  // translation backwards.
  SetOrdValue(PaperIds[size_t(index)]);
}

// ---------------------------------------------------------------------------------------------
// About

void TQelAboutProperty::SetValue(const QString&) { InvalidValue(); }

// The property holds no value to edit, so opening its editor just shows the modal form and leaves
// the component unchanged.
void TQelAboutProperty::Edit() {
  TfrmAbout about(nullptr);
  about.ShowModal();
}

// ---------------------------------------------------------------------------------------------
// The registry

void TComponentRegistry::RegisterComponents(const QString& Page,
                                            const std::vector<std::pair<QString, TComponentFactory>>& Classes) {
  // Entries are appended without a check for duplicates; registering a class twice puts it in the
  // palette twice.
  for (const auto& [name, create] : Classes) palette_.push_back({Page, name, create});
}

void TComponentRegistry::RegisterComponentEditor(const QString& ClassName, TComponentEditorFactory Factory) {
  // Appended at the end, while ComponentEditor takes the first match, so a second editor for the
  // same class name is stored but not used until the registry is cleared.
  componentEditors_.emplace_back(ClassName, std::move(Factory));
}

void TComponentRegistry::RegisterPropertyEditor(TPropertyKind Kind, const QString& ClassName, const QString& PropName,
                                                TPropertyEditorFactory Factory) {
  // Appended at the end as well, but PropertyEditor searches backwards, so here a later entry
  // replaces an earlier one for the same property.
  propertyEditors_.push_back({Kind, ClassName, PropName, std::move(Factory)});
}

// Empties all three lists together, whoever registered the entries.
void TComponentRegistry::Clear() {
  palette_.clear();
  componentEditors_.clear();
  propertyEditors_.clear();
}

// Compares the component's exact class name, so a descendant class does not inherit its ancestor's
// editor. Null means that no editor is registered, and the caller has to allow for it. Designer is
// handed to the editor's factory as it comes.
std::unique_ptr<TComponentEditor> TComponentRegistry::ComponentEditor(TComponent& Component,
                                                                      IFormDesigner* Designer) const {
  const QString name = Component.ClassName();
  for (const auto& [className, create] : componentEditors_)
    if (className == name) return create(Component, Designer);
  return nullptr;
}

// Kind, class name and property name must all match, the last in any letter case. A registration
// whose kind differs from the table row's kind is passed over silently. The result is never the
// empty case of "none registered": the plain editor steps in.
std::unique_ptr<TPropertyEditor> TComponentRegistry::PropertyEditor(TComponent& Component,
                                                                    const TPublishedProperty& Property) const {
  const QString name = Component.ClassName();
  // The last registration wins, as a later package overrides an earlier one.
  for (auto entry = propertyEditors_.rbegin(); entry != propertyEditors_.rend(); ++entry)
    if (entry->Kind == Property.Kind && entry->ClassName == name &&
        entry->PropName.compare(Property.Name, Qt::CaseInsensitive) == 0)
      return entry->Create(Component, Property);
  return std::make_unique<TPropertyEditor>(Component, Property);
}

TComponentRegistry& ComponentRegistry() {
  // Built on the first call, which lets other code register during its own start-up without
  // depending on the order of static initialisation.
  static TComponentRegistry registry;
  return registry;
}

// Makes the whole set of registrations for the package and can be called again, since the lists
// are emptied before they are filled.
void Register() {
  RegisterGridDesigner();
  TComponentRegistry& registry = ComponentRegistry();
  // Without this a second call would double the palette entries. It also drops what others have
  // registered, so additional registrations belong after Register.
  registry.Clear();
  registry.RegisterComponents(QStringLiteral("QelLib"),
                              {{QStringLiteral("TQelGrid"), [](TComponent* Owner) { return new TQelGrid(Owner); }},
                               {QStringLiteral("TQelPrint"), [](TComponent* Owner) { return new TQelPrint(Owner); }}});
  registry.RegisterComponentEditor(QStringLiteral("TQelGrid"), [](TComponent& Component, IFormDesigner* Designer) {
    return std::make_unique<TQelGridEditor>(Component, Designer);
  });
  // The kind must equal the one in PrintProperties, where PageSize is pkInteger; with another kind
  // the lookup would fall back to plain number entry.
  registry.RegisterPropertyEditor(pkInteger, QStringLiteral("TQelPrint"), QStringLiteral("PageSize"),
                                  [](TComponent& Component, const TPublishedProperty& Property) {
                                    return std::make_unique<TQelPageSizeProperty>(Component, Property);
                                  });
  // About is a pkString row without a setter, so this editor's dialog is the only thing the row
  // can do.
  registry.RegisterPropertyEditor(pkString, QStringLiteral("TQelGrid"), QStringLiteral("About"),
                                  [](TComponent& Component, const TPublishedProperty& Property) {
                                    return std::make_unique<TQelAboutProperty>(Component, Property);
                                  });
}

}  // namespace qel
