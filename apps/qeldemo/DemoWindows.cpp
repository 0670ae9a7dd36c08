// Demo section: a form with a panel and a control that paints itself, saved from the form's
// surface as the user would see it.
#include <memory>

#include "DemoSection.h"
#include "platform/windows/ExtCtrls.h"
#include "platform/windows/Forms.h"

namespace qeldemo {
namespace {

using namespace qel;

// Draws a small chart of bars with a frame, the way a component paints on its canvas.
class BarChart : public TCustomControl {
 public:
  using TCustomControl::TCustomControl;

 protected:
  void Paint() override {
    TCanvas& canvas = *Canvas();
    canvas.Brush().SetColor(clWhite);
    canvas.FillRect(ClientRect());
    static const int heights[] = {40, 75, 55, 90, 30, 65};
    static const TColor colors[] = {clRed, clGreen, clBlue, clOlive, clPurple, clTeal};
    const int bottom = ClientHeight() - 10;
    for (int i = 0; i < 6; ++i) {
      canvas.Brush().SetColor(colors[i]);
      canvas.FillRect(Rect(15 + i * 40, bottom - heights[i], 45 + i * 40, bottom));
    }
    canvas.Pen().SetColor(clBlack);
    canvas.MoveTo(10, 5);
    canvas.LineTo(10, bottom);
    canvas.LineTo(ClientWidth() - 5, bottom);
    canvas.Brush().SetStyle(bsClear);
    canvas.TextOut(20, 5, QStringLiteral("Painted by the control"));
  }
};

void writeForm(DemoContext& context) {
  auto form = std::make_unique<TForm>(nullptr);
  form->SetCaption(QStringLiteral("QelLib windows"));
  form->SetBounds(40, 40, 300, 200);

  auto* panel = new TPanel(form.get());
  panel->SetParent(form.get());
  panel->SetAlign(alTop);
  panel->SetCaption(QStringLiteral("A panel aligned to the top"));

  auto* chart = new BarChart(form.get());
  chart->SetParent(form.get());
  chart->SetBounds(20, 55, 260, 130);

  form->Show();
  Application()->ProcessMessages();

  SaveFormPicture(*form, context, QStringLiteral("form.png"),
                  QStringLiteral("a form with a panel and a painted control"));
}

const DemoSection section(20, "Windows", writeForm);

}  // namespace
}  // namespace qeldemo
