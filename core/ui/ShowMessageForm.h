#pragma once

#include <QDialog>

class QLabel;
class QPushButton;
class QTextEdit;

// A long text to read, closed with OK.
class TFormShowMessage : public QDialog {
    Q_OBJECT
public:
    TFormShowMessage(QWidget* parent, const QString& caption, const QString& heading, const QString& text);

    QLabel* Label1;
    QPushButton* btOK;
    QTextEdit* RichEdit1;
};
