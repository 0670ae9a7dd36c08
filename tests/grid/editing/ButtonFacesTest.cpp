// The faces of the editors' buttons, by pixel rules: the light and shadowed edges swapped
// while pressed, the arrow and the dots in the middle of the face, moved a pixel right and
// down while pressed, and the spin triangles pointing their ways.
#include <gtest/gtest.h>

#include "grid/editing/InplaceSpinEditor.h"
#include "tests/grid/editing/EditorFixture.h"

namespace qel::testing {
namespace {

constexpr QRgb kLight = 0xFFC0C0C0;

QRgb At(const QImage& s, int x, int y) { return s.pixel(x, y) | 0xFF000000; }

// The black pixels of the image inside R.
QRect BlackBounds(const QImage& s, const TRect& r) {
  QRect found;
  for (int y = r.Top; y < r.Bottom; ++y)
    for (int x = r.Left; x < r.Right; ++x)
      if (At(s, x, y) == 0xFF000000) found |= QRect(x, y, 1, 1);
  return found;
}

int Runs(const QImage& s, int y, const TRect& r) {
  int runs = 0;
  bool inside = false;
  for (int x = r.Left; x < r.Right; ++x) {
    const bool black = At(s, x, y) == 0xFF000000;
    runs += black && !inside;
    inside = black;
  }
  return runs;
}

TEST(ButtonFaces, TheListEditorsButtonsRaisedAndPressed) {
  struct Case {
    TCellType Type;
    TEditStyle Style;
  };
  for (const Case& c : {Case{ctCombo, esPickList}, Case{ctButton, esEllipsis}}) {
    SCOPED_TRACE(c.Style);
    EditorFixture f;
    f.cell(c.Type, QStringLiteral("x"), {QStringLiteral("x")});
    f.open();
    TInplaceEditorList* editor = f.editor();
    ASSERT_EQ(editor->EditStyle(), c.Style);
    QRect mark[2];
    for (bool pressed : {false, true}) {
      editor->SetPressed(pressed);
      editor->Invalidate();
      f.driver.pump();
      const QImage& s = f.driver.surface(editor);
      const TRect b = editor->ButtonRect();
      const TRect face(b.Left + 1, b.Top, b.Right - 1, b.Bottom - 1);
      const QRgb topLeft = pressed ? ColorToRGB(clBtnShadow) | 0xFF000000 : kLight;
      const QRgb bottomRight = pressed ? kLight : ColorToRGB(clBtnShadow) | 0xFF000000;
      EXPECT_EQ(At(s, face.Left, face.Top + 3), topLeft) << pressed;
      EXPECT_EQ(At(s, face.Left + 3, face.Top), topLeft) << pressed;
      EXPECT_EQ(At(s, face.Right - 1, face.Bottom - 3), bottomRight) << pressed;
      EXPECT_EQ(At(s, face.Left + 3, face.Bottom - 1), bottomRight) << pressed;
      mark[pressed] = BlackBounds(s, face);
      ASSERT_FALSE(mark[pressed].isEmpty());
      // Centred in the face, within a pixel.
      const int cx = (face.Left + face.Right) / 2, cy = (face.Top + face.Bottom) / 2;
      EXPECT_LE(std::abs(mark[pressed].center().x() - cx), 1 + int(pressed));
      EXPECT_LE(std::abs(mark[pressed].center().y() - cy), 1 + int(pressed));
      if (c.Style == esPickList) {
        EXPECT_EQ(mark[pressed].size(), QSize(7, 4));
      } else {
        const int side = std::max(1, editor->ButtonWidth() / 8);
        EXPECT_EQ(mark[pressed].size(), QSize(5 * side, side));
        EXPECT_EQ(Runs(s, mark[pressed].top(), face), 3);
      }
    }
    EXPECT_EQ(mark[1].topLeft(), mark[0].topLeft() + QPoint(1, 1));
  }
}

TEST(ButtonFaces, TheSpinEditorsTrianglesPointUpAndDown) {
  EditorFixture f;
  f.cell(ctSpinEdit, QStringLiteral("1"));
  f.open();
  auto* spin = dynamic_cast<TInplaceSpinEditor*>(f.editor());
  ASSERT_NE(spin, nullptr);
  const QImage& s = f.driver.surface(spin);
  const TRect b = spin->Buttons().BoundsRect();
  const int middle = b.Top + b.Height() / 2;
  const QRect up = BlackBounds(s, TRect(b.Left, b.Top, b.Right, middle));
  const QRect down = BlackBounds(s, TRect(b.Left, middle, b.Right, b.Bottom));
  ASSERT_FALSE(up.isEmpty());
  ASSERT_FALSE(down.isEmpty());
  // The narrow end of each triangle points its way: one pixel at the apex, the base wider.
  const auto width = [&](int y, const QRect& r) { return int(BlackBounds(s, TRect(r.left(), y, r.right() + 1, y + 1)).width()); };
  EXPECT_EQ(width(up.top(), up), 1);
  EXPECT_GT(width(up.bottom(), up), 1);
  EXPECT_EQ(width(down.bottom(), down), 1);
  EXPECT_GT(width(down.top(), down), 1);
}

}  // namespace
}  // namespace qel::testing
