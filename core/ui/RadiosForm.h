#pragma once

#include <QDialog>
#include <QStringList>

class QButtonGroup;
class QGroupBox;
class QPushButton;

// A choice among radio buttons.
class TFormRadios : public QDialog {
    Q_OBJECT
public:
    TFormRadios(QWidget* parent, const QString& groupCaption, const QString& choices, int index);

    // The chosen item, -1 when none.
    int ItemIndex() const;
    // Splits a comma-separated choice text: blanks and control characters before an item are
    // skipped, an item in double quotes is taken between them and may hold ",".
    static QStringList SplitChoices(const QString& text);

    QPushButton* btOK;
    QPushButton* btCanel;
    QGroupBox* RadioGroup1;

private:
    QButtonGroup* buttons_;
};
