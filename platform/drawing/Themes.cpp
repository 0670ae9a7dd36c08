// Themed parts rendered by the application's widget style into an image, which is blended
// onto the canvas: every canvas (a window's surface, a bitmap, a metafile) takes images.
#include "platform/drawing/Themes.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionButton>

#include "platform/drawing/Canvas.h"
#include "platform/drawing/QtBridge.h"

struct qel::HTHEME__ {
  QStyle* Style;
};

namespace qel {
namespace {

bool ButtonIndicator(int PartId, int StateId, QStyle::PrimitiveElement& Element,
                     QStyle::State& State) {
  if (PartId != BP_CHECKBOX && PartId != BP_RADIOBUTTON) return false;
  Element = PartId == BP_CHECKBOX ? QStyle::PE_IndicatorCheckBox : QStyle::PE_IndicatorRadioButton;
  // States 1 to 4 are the unchecked ones (normal, hot, pressed, disabled), 5 to 8 the checked.
  State = QStyle::State_Enabled | (StateId >= CBS_CHECKEDNORMAL ? QStyle::State_On : QStyle::State_Off);
  return true;
}

}  // namespace

HTHEME OpenThemeData(HWND, const QString& ClassList) {
  if (ClassList.compare(QStringLiteral("BUTTON"), Qt::CaseInsensitive) != 0) return nullptr;
  if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return nullptr;
  // One theme serves every window: it only names the style the parts are drawn with.
  static HTHEME__ button{nullptr};
  button.Style = QApplication::style();
  return &button;
}

bool DrawThemeBackground(HTHEME Theme, TCanvas* DC, int PartId, int StateId, const TRect& Rect) {
  QStyle::PrimitiveElement element{};
  QStyle::State state{};
  if (!Theme || !DC || IsRectEmpty(Rect) || !ButtonIndicator(PartId, StateId, element, state))
    return false;
  QImage image(Rect.Width(), Rect.Height(), QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  {
    QPainter painter(&image);
    QStyleOptionButton option;
    option.rect = image.rect();
    option.state = state;
    option.palette = SystemColorPalette();
    Theme->Style->drawPrimitive(element, &option, &painter);
  }
  DC->AlphaBlendImage(Rect, image, qel::Rect(0, 0, Rect.Width(), Rect.Height()));
  return true;
}

void CloseThemeData(HTHEME) {}

}  // namespace qel
