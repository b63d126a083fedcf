// Saves of code tables made known to the windows that list them: a code-table window or picker
// announces the table it saved, and the boxes that list that table (a document's departments and
// settlement methods) read it again, so an open draft offers what was just added.
#pragma once

#include <QObject>
#include <QString>

class CodeTableNotice : public QObject {
    Q_OBJECT
public:
    // The program's one notice.
    static CodeTableNotice& instance();
    // Rows of the table named ("BM_BM") were saved.
    static void Saved(const QString& table);

Q_SIGNALS:
    void saved(const QString& table);
};
