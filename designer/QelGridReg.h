#pragma once
// The package's design-time entry. Linux has no component IDE to load the package, so the host
// of a form designer (the designer application, apps/qeldesigner) plays that part through the
// component registry here: Register puts the grid and the print component on the palette page
// "QelLib", gives the grid a component editor that opens the grid designer, and gives the print
// component's PageSize and the grid's About editors of their own. PublishedProperties stands in
// for run-time type information: the properties a host's inspector shows for each class.
#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/core/Exceptions.h"
#include "platform/core/Variant.h"

namespace qel {

class TComponent;
class TStringList;

// A text that is no value of the property: "Invalid property value".
QEL_DECLARE_EXCEPTION(EPropertyError, EQelError)

// What an editor tells the host's form designer.
class IFormDesigner {
 public:
  virtual ~IFormDesigner() = default;
  // The form changed and is to be saved.
  virtual void Modified() = 0;
};

// ---- published properties ----

// A set's value holds bit n for its member Values[n] and shows as "[akLeft,akTop]".
enum TPropertyKind { pkInteger, pkBoolean, pkString, pkEnumeration, pkColor, pkSet };

struct TPublishedProperty {
  QString Name;
  TPropertyKind Kind = pkInteger;
  // The names of an enumeration's values, by ordinal.
  QStringList Values;
  std::function<Variant(TComponent&)> Get;
  // Empty for a read-only property.
  std::function<void(TComponent&, const Variant&)> Set;
  // The value of a freshly made component.
  Variant Default;
};

// The published properties of the class named (by TObject::ClassName), in name order; empty
// for a class the package does not publish.
const std::vector<TPublishedProperty>& PublishedProperties(const QString& ClassName);

// ---- editors ----

enum TPropertyAttribute : unsigned { paValueList = 1, paDialog = 2, paReadOnly = 4 };

// Shows and sets one property of one component as text. The base reads and writes through the
// property's table entry: numbers, "True"/"False", enumeration names and colour names.
class TPropertyEditor {
 public:
  TPropertyEditor(TComponent& AComponent, const TPublishedProperty& AProperty);
  virtual ~TPropertyEditor() = default;
  virtual unsigned GetAttributes() const;
  QString GetValue() const { return TextOf(property_.Get(component_)); }
  // The value of a fresh component, as GetValue shows it.
  QString DefaultText() const { return TextOf(property_.Default); }
  // Proc gets each value of the list that paValueList offers, in order.
  virtual void GetValues(const std::function<void(const QString&)>& Proc) const;
  // Raises EPropertyError for a text that is no value of the property, which keeps its value.
  virtual void SetValue(const QString& Text);
  // The dialog of paDialog.
  virtual void Edit() {}

  TComponent& Component() const { return component_; }
  const TPublishedProperty& Property() const { return property_; }

 protected:
  // A value of the property as text.
  virtual QString TextOf(const Variant& Value) const;
  int GetOrdValue() const;
  // The bits of a set written as text; EPropertyError for a member the set does not have.
  int SetBits(const QString& Text) const;
  void SetOrdValue(int Value);

 private:
  TComponent& component_;
  const TPublishedProperty& property_;
};

// The verbs a host offers for a component, in its context menu.
class TComponentEditor {
 public:
  TComponentEditor(TComponent& AComponent, IFormDesigner* ADesigner) : component_(AComponent), designer_(ADesigner) {}
  virtual ~TComponentEditor() = default;
  virtual int GetVerbCount() const = 0;
  virtual QString GetVerb(int Index) const = 0;
  virtual void ExecuteVerb(int Index) = 0;

  TComponent& Component() const { return component_; }
  IFormDesigner* Designer() const { return designer_; }

 private:
  TComponent& component_;
  IFormDesigner* designer_;
};

// "Grid Designer" and "About QelLib".
class TQelGridEditor : public TComponentEditor {
 public:
  using TComponentEditor::TComponentEditor;
  int GetVerbCount() const override { return 2; }
  QString GetVerb(int Index) const override;
  void ExecuteVerb(int Index) override;
  // The grid designer on a copy of the grid; the form designer hears Modified when the user
  // applied the changes.
  void DoDesign();
};

// PageSize as the default printer's paper names, "[Custom]" last (id 256).
class TQelPageSizeProperty : public TPropertyEditor {
 public:
  TQelPageSizeProperty(TComponent& AComponent, const TPublishedProperty& AProperty);
  ~TQelPageSizeProperty() override;
  unsigned GetAttributes() const override { return paValueList; }
  void GetValues(const std::function<void(const QString&)>& Proc) const override;
  // A paper name, else the id of a paper written as a number; anything else raises
  // EPropertyError and keeps the value.
  void SetValue(const QString& Text) override;
  // Reads the default printer's papers; without a printer the list stays as it was.
  void GetSettings();

  std::array<std::int16_t, 256> PaperIds{};
  std::unique_ptr<TStringList> PaperNames;
  int PaperCount = 0;

 protected:
  // The name of the last entry whose id is the value; "9" when none is.
  QString TextOf(const Variant& Value) const override;
};

// About: read-only, shows nothing, opens the about box.
class TQelAboutProperty : public TPropertyEditor {
 public:
  using TPropertyEditor::TPropertyEditor;
  unsigned GetAttributes() const override { return paDialog | paReadOnly; }
  void SetValue(const QString& Text) override;
  void Edit() override;

 protected:
  QString TextOf(const Variant&) const override { return {}; }
};

// ---- the registry ----

using TComponentFactory = std::function<TComponent*(TComponent* Owner)>;
using TComponentEditorFactory = std::function<std::unique_ptr<TComponentEditor>(TComponent&, IFormDesigner*)>;
using TPropertyEditorFactory =
    std::function<std::unique_ptr<TPropertyEditor>(TComponent&, const TPublishedProperty&)>;

struct TPaletteItem {
  QString Page;
  QString ClassName;
  TComponentFactory Create;
};

class TComponentRegistry {
 public:
  void RegisterComponents(const QString& Page, const std::vector<std::pair<QString, TComponentFactory>>& Classes);
  void RegisterComponentEditor(const QString& ClassName, TComponentEditorFactory Factory);
  void RegisterPropertyEditor(TPropertyKind Kind, const QString& ClassName, const QString& PropName,
                              TPropertyEditorFactory Factory);
  void Clear();

  // The palette's components, in the order registered.
  const std::vector<TPaletteItem>& Palette() const { return palette_; }
  // The component editor of the component's class; nullptr for a class without one.
  std::unique_ptr<TComponentEditor> ComponentEditor(TComponent& Component, IFormDesigner* Designer) const;
  // The registered editor of the property, else a TPropertyEditor.
  std::unique_ptr<TPropertyEditor> PropertyEditor(TComponent& Component, const TPublishedProperty& Property) const;

 private:
  struct TPropertyEditorEntry {
    TPropertyKind Kind;
    QString ClassName;
    QString PropName;
    TPropertyEditorFactory Create;
  };
  std::vector<TPaletteItem> palette_;
  std::vector<std::pair<QString, TComponentEditorFactory>> componentEditors_;
  std::vector<TPropertyEditorEntry> propertyEditors_;
};

TComponentRegistry& ComponentRegistry();

// Fills the registry afresh: what a component IDE would do on loading the package.
void Register();

}  // namespace qel
