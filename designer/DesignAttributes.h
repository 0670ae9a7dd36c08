#pragma once
// What the Cell and Column pages share. Most of their rows are attributes that a cell has and a
// column keeps as the default of its cells; a row sets either from its value the same way, so
// both pages' handlers live in one table keyed by the row's trimmed, lower-case name.
#include <QHash>
#include <QString>
#include <functional>

#include "grid/model/CellInfo.h"
#include "platform/core/Variant.h"

namespace qel {

class TInspector;
class TQelColumn;

// A row name or key written in plain ASCII.
inline QString Latin(const char* Text) { return QString::fromLatin1(Text); }

// The four sides as the rows spell them ("LeftLine", "TopFrame", ...).
struct TSideNames {
  TCellSide Side;
  const char* Name;
};
inline constexpr TSideNames Sides[] = {{csLeft, "Left"}, {csTop, "Top"}, {csRight, "Right"}, {csBottom, "Bottom"}};

// How a page's handler reaches its targets:
// apBlock: the focused target, then every target of the selected block, inside one grid update;
// apUnbracketed: the same without the update; apFocused: the focused target alone;
// apPassword: the password rule (PasswordValue), then as apBlock;
// apFieldName: the focused column's field name, which then names the column and its title;
// apNone: the page has no handler for the key.
enum TApplyPattern { apNone, apBlock, apUnbracketed, apFocused, apPassword, apFieldName };

struct TAttributeKey {
  TApplyPattern Cell = apNone;
  TApplyPattern Column = apNone;
  std::function<void(TCellInfo&, const Variant&)> SetCell;
  std::function<void(TQelColumn&, const Variant&)> SetColumn;
};

// The handlers of the Cell and Column pages by key.
const QHash<QString, TAttributeKey>& AttributeKeys();

// The password rule of both pages: an empty entry is written back into the page's
// "PasswordChar" row as "#0", which stands for no password character; any other text gives its
// first character. The answer is the character's code, as the setters of the table take it.
Variant PasswordValue(TInspector& Page, const Variant& Value);

// What the push shows in the Cell page row Name for a cell, or in the Column page row Name for
// a column (names in any case); Null for a row the push does not write.
Variant CellRowValue(const TCellInfo& Cell, const QString& Name);
Variant ColumnRowValue(const TQelColumn& Column, const QString& Name);

}  // namespace qel
