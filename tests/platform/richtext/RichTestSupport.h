#pragma once
// Helpers shared by the rich text tests.
#include <QString>
#include <ostream>

// Texts read in failure messages.
inline void PrintTo(const QString& text, std::ostream* os) { *os << '"' << text.toStdString() << '"'; }
