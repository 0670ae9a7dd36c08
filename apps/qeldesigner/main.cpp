// qeldesigner: lays out a grid and a print component on a form and saves them as a grid
// document. Usage: qeldesigner [FILE.qld]
#include <QApplication>
#include <QCommandLineParser>

#include "DesignerWindow.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QCommandLineParser parser;
  parser.setApplicationDescription(QStringLiteral("Designs a grid document (.qld) with its print settings."));
  parser.addHelpOption();
  parser.addPositionalArgument(QStringLiteral("file"), QStringLiteral("The document to open."), QStringLiteral("[FILE.qld]"));
  parser.process(app);
  qeldesigner::TDesignerWindow window;
  if (!parser.positionalArguments().isEmpty()) window.OpenFile(parser.positionalArguments().first());
  window.show();
  return app.exec();
}
