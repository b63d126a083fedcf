// The auxiliary-accounting item: a department, an employee or a partner, typed by code (looked up
// when the box is left, silently for the caller's current code) or picked with the kind's picker.
// The kind fixes the label, the table and the picker; any other kind is no item at all.
#pragma once

#include <QDialog>
#include <QString>

class QLabel;
class QLineEdit;
class QPushButton;
class TFormDM;

namespace masterdata {

struct AuxItemKind {
    QString kind;   // "BM", "YG", "DW"
    QString label;  // 部门, 员工, 往来单位
    const char* table;
};
// The kind's entry; nullptr for a kind that is none of the three.
const AuxItemKind* FindAuxItemKind(const QString& kind);

}  // namespace masterdata

class TFormChoiceFzhs : public QDialog {
    Q_OBJECT
public:
    TFormChoiceFzhs(QWidget* owner, TFormDM& dm, const QString& kind, const QString& currentCode);

    // The code box against the kind's table: the stored code and name, or both emptied (with the
    // message when it was typed).
    void LookUp(bool tell);
    void btPickClick();
    void btOKClick();

    QString ChosenCode, ChosenName;

    QLabel* lbXM;
    QLineEdit* Edit_BM;
    QLabel* stMC;
    QPushButton* btPick;
    QPushButton* btOK;
    QPushButton* btExit;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    TFormDM& dm_;
    const masterdata::AuxItemKind* kind_;
    QString shownCode_;  // the code whose name the dialog shows
};
