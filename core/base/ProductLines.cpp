/*
 * Maps a line number to its brand, default name and ini keys; numbers outside the table get the
 * unnumbered OEM keys, with known left false.
 */
#include "base/ProductLines.h"

ProductLine ProductLineOf(int line)
{
    // Both arrays are indexed by line, so the range test below must match their length.
    static const char* const brands[] = {"霁川", "禾岳", "澜衡"};
    static const char* const names[] = {"医药管理系统", "药店管理系统", "医药管理系统"};
    ProductLine p;
    if (line >= 0 && line <= 2) {
        p.brand = QString::fromUtf8(brands[line]);
        p.section = QStringLiteral("Public");
        p.nameKey = QStringLiteral("SoftName") + QString::number(line);
        p.editionKey = QStringLiteral("VerType") + QString::number(line);
        p.defaultName = QString::fromUtf8(names[line]);
        p.known = true;
        return p;
    }
    p.section = QStringLiteral("OEM");
    p.nameKey = QStringLiteral("SoftName");
    p.editionKey = QStringLiteral("VerType");
    return p;
}
