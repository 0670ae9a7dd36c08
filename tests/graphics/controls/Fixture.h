#pragma once
// A shown form to put the controls on, a driver, and small bitmaps of one colour.
#include <QString>
#include <memory>
#include <ostream>

#include "platform/drawing/Bitmap.h"
#include "platform/testing/Harness.h"
#include "platform/testing/Images.h"
#include "platform/windows/Forms.h"

inline void PrintTo(const QString& text, std::ostream* os) { *os << '"' << text.toStdString() << '"'; }

namespace qel::testing {

// A form at (100, 50), 300 x 200, shown.
struct ControlsFixture {
  ControlsFixture() {
    form = std::make_unique<TForm>(nullptr);
    form->SetBounds(100, 50, 300, 200);
    form->Show();
  }
  template <typename T>
  T* add(int left, int top, int width, int height) {
    auto* control = new T(form.get());
    control->SetParent(form.get());
    control->SetBounds(left, top, width, height);
    return control;
  }
  Driver driver;
  std::unique_ptr<TForm> form;
};

inline std::unique_ptr<TBitmap> SolidBitmap(int width, int height, TColor color) {
  auto bitmap = std::make_unique<TBitmap>();
  bitmap->SetSize(width, height);
  bitmap->Canvas()->Brush().SetColor(color);
  bitmap->Canvas()->FillRect(Rect(0, 0, width, height));
  return bitmap;
}

}  // namespace qel::testing
