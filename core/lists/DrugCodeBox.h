// The medicine panel of the windows about one medicine (stock distribution, price history): the
// code box, the picker button "..." and read-only boxes of the medicine found. Typing into the
// code box empties the boxes at once (cleared); leaving it after typing finds the text as a typed
// look-up (FindCodeBoxDrugs), offers the match list for several and says "无符合条件的药品！" for
// none; the window's own code and the picker's load by code alone, silently. A medicine loaded
// fills the boxes and is announced (loaded). The window lays the widgets out.
#pragma once

#include "db/RowSet.h"

#include <QList>
#include <QObject>
#include <QPair>
#include <QString>

class QLineEdit;
class QPushButton;
class QWidget;
class TFormDM;

class DrugCodeBox : public QObject {
    Q_OBJECT
public:
    // shown: the BM_YP columns shown in boxes (FindCodeBoxDrugs reads MC, GG, JXMC, CDMC, SCCJ,
    // JLDW), each with its box's object name.
    DrugCodeBox(QWidget* window, TFormDM& dm, const QList<QPair<QString, const char*>>& shown);

    QLineEdit* code;
    QPushButton* picker;
    QLineEdit* box(const QString& column) const;

    // Finds the code box's text: byUser as typed (barcode, initials, name, approval number too,
    // and told when nothing matches), else by code alone.
    void Load(bool byUser);
    // The picker button: the code picked, loaded by code.
    void Pick();

Q_SIGNALS:
    void cleared();
    void loaded(const QString& code);

private:
    QWidget* window_;
    TFormDM& dm_;
    RowSet matches_;
    QList<QPair<QString, QLineEdit*>> boxes_;
    bool typed_ = false;  // the box's text came from the keyboard
};
