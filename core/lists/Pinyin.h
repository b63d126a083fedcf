// Pinyin initials of names (the JP search column of medicines, partners and code tables).
#pragma once

#include <QChar>
#include <QString>

namespace db {
class Connection;
}

// The upper-case initial of one double-byte GBK character given by its two bytes: built-in
// tables for the GB2312 hanzi (level 1 B0A1..D7F9, level 2 D8A1..F7FE); every other character,
// the GBK extensions included, from the set's GG_HZ (when a connection is given), whose shipped
// rows cover the GBK hanzi outside GB2312. QChar() when there is none.
QChar GetHanziInitial(unsigned char lead, unsigned char trail, db::Connection* setForGgHz = nullptr);

// The initials of a text: ASCII characters are copied in their case, each Chinese character
// becomes the initial of its reading; double-byte GBK characters without an initial contribute
// nothing; characters GBK cannot encode are kept unless GG_HZ gives them an initial.
QString PinyinInitials(const QString& text, db::Connection* setForGgHz = nullptr);
