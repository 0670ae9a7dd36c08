#pragma once
// A demo section writes its files into the output folder and reports each one it wrote.
#include <QImage>
#include <QString>
#include <functional>

namespace qel {
class TForm;
}

namespace qeldemo {

struct DemoContext {
  QString outDir;
  // Sections that have something to show keep it open in a window until the user closes it.
  bool show = false;
  // Records a file the section wrote, with a one-line description for the summary.
  std::function<void(const QString& fileName, const QString& what)> wrote;
  QString path(const QString& fileName) const { return outDir + "/" + fileName; }
};

using DemoFunction = std::function<void(DemoContext&)>;

// Saves what the shown form paints into fileName, records it with its description, hides the
// form and answers the picture.
QImage SaveFormPicture(qel::TForm& form, DemoContext& context, const QString& fileName,
                     const QString& what);

// Selects the PDF printer "QelLib PDF" writing into fileName (none: keeps the file named before).
// A print component selects the system's default printer when it is made, so this comes after
// the components of a job are made: the demo never sends its pages to a real print queue.
void SelectPdfPrinter(const QString& fileName = QString());

// Registers a section; sections run in ascending order of their key.
struct DemoSection {
  DemoSection(int order, const char* title, DemoFunction run);
};

}  // namespace qeldemo
