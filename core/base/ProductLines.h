// The product lines the programs are sold as: the brand word and where each line keeps its name
// and edition in Default.ini. The data module, the updater and the title of every window read this
// one table, so the lines cannot drift apart between the programs.
#pragma once

#include <QString>

class IniFile;

struct ProductLine {
    QString brand;           // empty for the OEM line and any unknown line
    QString section;         // where the name and edition keys are
    QString nameKey;         // "SoftName0" … or "SoftName" (OEM)
    QString editionKey;      // "VerType0" … or "VerType" (OEM)
    QString defaultName;     // what the data module shows without a name key (empty for OEM)
    bool known = false;      // lines 0 to 2
};

// Lines 0 to 2 by their number; 3 (OEM) and every other number give the OEM keys, no brand.
ProductLine ProductLineOf(int line);
