// Pinyin initials of names (the JP search column of medicines, partners and code tables).
#pragma once

#include <QChar>
#include <QString>

namespace db {
class Connection;
}

// The upper-case initial of one double-byte GBK character given by its two bytes: built-in
// tables for GB2312 level 1 (lead 0xB0..0xD7) and level 2 (lead 0xD8..0xF7, trail 0xA1..0xFE),
// otherwise the set's GG_HZ (when a connection is given). QChar() when there is none.
QChar GetHanziInitial(unsigned char lead, unsigned char trail, db::Connection* setForGgHz = nullptr);

// The initials of a text: ASCII characters are copied in their case, each Chinese character
// becomes the initial of its reading; double-byte GBK characters without an initial contribute
// nothing; characters GBK cannot encode are kept unless GG_HZ gives them an initial.
QString PinyinInitials(const QString& text, db::Connection* setForGgHz = nullptr);
