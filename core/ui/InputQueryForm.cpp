#include "ui/InputQueryForm.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

TFormInputQuery::TFormInputQuery(QWidget* parent, const QString& caption, const QString& prompt,
                                 const QString& text, int mode)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("FormInputQuery"));
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    setFixedSize(247, 117);
    setWindowTitle(caption);

    Label1 = new QLabel(prompt, this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setGeometry(16, 12, 215, 18);
    Edit1 = new QLineEdit(text, this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->setGeometry(16, 36, 215, 24);
    btOK = new QPushButton(QStringLiteral("确定[&O]"), this);
    btOK->setObjectName(QStringLiteral("btOK"));
    btOK->setGeometry(56, 76, 80, 28);
    btOK->setDefault(true);
    btCanel = new QPushButton(QStringLiteral("取消[&C]"), this);
    btCanel->setObjectName(QStringLiteral("btCanel"));
    btCanel->setGeometry(150, 76, 80, 28);
    // A prompt longer than the box widens the dialog, so none of it is cut off.
    if (const int extra = Label1->sizeHint().width() - Label1->width(); extra > 0) {
        setFixedSize(width() + extra, height());
        Label1->resize(Label1->width() + extra, Label1->height());
        Edit1->resize(Edit1->width() + extra, Edit1->height());
        btOK->move(btOK->x() + extra, btOK->y());
        btCanel->move(btCanel->x() + extra, btCanel->y());
    }
    connect(btOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(btCanel, &QPushButton::clicked, this, &QDialog::reject);
    connect(Edit1, &QLineEdit::returnPressed, this, &QDialog::accept);

    if (mode == 1) {
        Edit1->setEchoMode(QLineEdit::Password);
        Edit1->setStyleSheet(QStringLiteral("lineedit-password-character: 42"));  // "*"
    } else if (mode == 2) {
        btCanel->hide();
        btOK->move(btCanel->pos());
        setTabOrder(btOK, Edit1);
        btOK->setFocus();
    }
}
