/*
 * Builds a dialog with one captioned drop-down list for each driver setting and reads the choices
 * back. The constructor takes the settings and fills Labels and Choices in the same order, so
 * index i means the same setting in all three. Options() relies on that pairing: it copies the
 * settings and replaces only the values the lists select.
 */
#include "print/PrinterProperties.h"

#include <algorithm>

#include "foundation/QelConsts.h"
#include "graphics/DialogLayout.h"
#include "platform/controls/StdCtrls.h"
#include "platform/services/Resources.h"

namespace qel {

namespace {
constexpr int RowHeight = 28, LabelWidth = 150, ChoiceWidth = 200, Margin = 12;
}

TfrmPrinterProperties::TfrmPrinterProperties(TComponent* AOwner, const QString& PrinterName,
                                             TPrinterOptions Options)
    : TForm(AOwner), options_(std::move(Options)) {
  const int rows = static_cast<int>(options_.size());
  const int width = 2 * Margin + LabelWidth + ChoiceWidth;
  // The max leaves room for one row when there are no settings. Three rows put the buttons at 12 +
  // 3 * 28 + 8 = 104.
  const int buttonsTop = Margin + std::max(1, rows) * RowHeight + 8;
  SetUpDialog(*this, width, buttonsTop + 25 + Margin, PrinterName + u' ' + LoadResString(SPrinterProperty));
  SetDialogFont(*this, SPrintFormFontName, SPrintFormFontSize);
  for (int i = 0; i < rows; ++i) {
    const TPrinterOption& option = options_[i];
    const int top = Margin + i * RowHeight;
    Labels.push_back(AddLabel(*this, Margin, top + 4, option.Caption));
    auto* choice = AddControl<TComboBox>(*this, Margin + LabelWidth, top, ChoiceWidth, 22);
    for (const QString& caption : option.Captions) choice->Items()->Add(caption);
    // A current value missing from Values gives index -1, so nothing is selected and Options()
    // keeps the value as it was.
    choice->SetItemIndex(static_cast<int>(option.Values.indexOf(option.Value)));
    Choices.push_back(choice);
  }
  Button1 = AddDialogButton(*this, true, width - 2 * 75 - Margin - 8, buttonsTop, 25);
  Button2 = AddDialogButton(*this, false, width - 75 - Margin, buttonsTop, 25);
}

TfrmPrinterProperties::~TfrmPrinterProperties() = default;

TPrinterOptions TfrmPrinterProperties::Options() const {
  TPrinterOptions edited = options_;
  for (size_t i = 0; i < edited.size(); ++i) {
    const int index = Choices[i]->ItemIndex();
    if (index >= 0 && index < edited[i].Values.size()) edited[i].Value = edited[i].Values[index];
  }
  return edited;
}

}  // namespace qel
