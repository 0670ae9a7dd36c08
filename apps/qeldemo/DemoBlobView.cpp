// The BLOB viewer: the bound invoice with the focus on an item's picture, AutoShowBlobField on,
// and the viewer window beside the grid showing that picture, saved together as binding.png.
#include <QPainter>
#include <stdexcept>

#include "DemoBinding.h"
#include "DemoSection.h"
#include "grid/data/ViewBlobForm.h"
#include "grid/view/QelGrids.h"
#include "platform/windows/Forms.h"

namespace qeldemo {
namespace {

using namespace qel;

void ShowBlobViewer(DemoContext& context) {
  std::unique_ptr<InvoiceForm> invoice = ShowInvoiceForm(context);
  TQelGrid& grid = *invoice->grid;
  grid.SetFocusCell(4, 3);
  grid.SetAutoShowBlobField(true);
  TfrmViewBlob* viewer = ViewBlobForm();
  if (!viewer || !viewer->Visible()) throw std::runtime_error("the BLOB viewer did not open");
  Application()->ProcessMessages();

  // The viewer is a window of its own: it is drawn beside the form, under a caption strip.
  TForm& form = *invoice->form;
  const int gap = 8, caption = 20, left = form.Width() + gap;
  QImage image(left + viewer->Width(), std::max(form.Height(), caption + viewer->Height()),
               QImage::Format_RGB32);
  image.fill(Qt::white);
  form.PaintTo(image, 0, 0);
  viewer->PaintTo(image, left, caption);
  {
    QPainter p(&image);
    p.fillRect(left, 0, viewer->Width(), caption, QColor(0x40, 0x60, 0x90));
    p.setPen(Qt::white);
    p.drawText(QRect(left + 6, 0, viewer->Width() - 12, caption), Qt::AlignVCenter,
               viewer->Caption());
    p.setPen(Qt::gray);
    p.drawRect(left, 0, viewer->Width() - 1, caption + viewer->Height() - 1);
  }
  const QString name = QStringLiteral("binding.png");
  if (!image.save(context.path(name))) throw std::runtime_error("cannot write binding.png");
  context.wrote(name, QStringLiteral("the grid bound to invoice.sqlite and the BLOB viewer showing "
                                     "the current item's picture"));
  grid.SetAutoShowBlobField(false);
  form.Hide();
}

const DemoSection section(70, "BLOB viewer", ShowBlobViewer);

}  // namespace
}  // namespace qeldemo
