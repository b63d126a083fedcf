/*
 * Lays out a small fixed-size dialog with a heading, a read-only text box and an OK button that
 * accepts it.
 */
#include "ui/ShowMessageForm.h"

#include <QLabel>
#include <QPushButton>
#include <QTextEdit>

TFormShowMessage::TFormShowMessage(QWidget* parent, const QString& caption, const QString& heading,
                                   const QString& text)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("FormShowMessage"));
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    // The children are placed by absolute coordinates and no layout moves them, so the size is
    // fixed to match.
    setFixedSize(438, 161);
    setWindowTitle(caption);
    Label1 = new QLabel(QStringLiteral("提示："), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setGeometry(8, 6, 420, 18);
    Label1->setText(heading);
    RichEdit1 = new QTextEdit(this);
    RichEdit1->setObjectName(QStringLiteral("RichEdit1"));
    RichEdit1->setGeometry(8, 28, 422, 90);
    RichEdit1->setReadOnly(true);
    RichEdit1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    RichEdit1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Long lines keep their own breaks and are reached with the horizontal scroll bar.
    RichEdit1->setLineWrapMode(QTextEdit::NoWrap);
    // Set as plain text, so any markup in it is shown literally.
    RichEdit1->setPlainText(text);
    btOK = new QPushButton(QStringLiteral("确定[&O]"), this);
    btOK->setObjectName(QStringLiteral("btOK"));
    btOK->setGeometry(179, 126, 80, 28);
    btOK->setDefault(true);
    connect(btOK, &QPushButton::clicked, this, &QDialog::accept);
}
