#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

// Text input: mode 1 masks the input with "*", mode 2 has no cancel button.
class TFormInputQuery : public QDialog {
    Q_OBJECT
public:
    TFormInputQuery(QWidget* parent, const QString& caption, const QString& prompt, const QString& text, int mode);

    QLabel* Label1;
    QLineEdit* Edit1;
    QPushButton* btOK;
    QPushButton* btCanel;
};
