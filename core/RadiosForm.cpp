/*
 * Builds a dialog with one radio button per item of a comma-separated text. The constructor splits
 * the text with SplitChoices and gives each button its position as its id. The index passed in and
 * the one ItemIndex returns therefore both count that list from 0.
 */
#include "RadiosForm.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

// Splits at commas, except inside double quotes, where a doubled quote stands for one quote
// character. For example, a,"b,""c" gives two items: a and b,"c.
QStringList TFormRadios::SplitChoices(const QString& text)
{
    QStringList items;
    int i = 0;
    const int n = text.size();
    while (i < n) {
        // Blanks and control characters before an item are dropped; those inside or after an
        // unquoted item stay part of it.
        while (i < n && text[i] <= u' ')
            ++i;
        if (i >= n)
            break;
        QString item;
        if (text[i] == u'"') {
            ++i;
            while (i < n) {
                if (text[i] == u'"') {
                    if (i + 1 < n && text[i + 1] == u'"') {
                        item += u'"';
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                item += text[i++];
            }
            // Whatever stands between the closing quote and the next comma is dropped, so "a"x,b
            // gives a and b.
            while (i < n && text[i] != u',')
                ++i;
        } else {
            while (i < n && text[i] != u',')
                item += text[i++];
        }
        items << item;
        if (i < n && text[i] == u',') {
            ++i;
            if (i >= n)
                items << QString();  // a trailing comma leaves an empty last item
        }
    }
    return items;
}

TFormRadios::TFormRadios(QWidget* parent, const QString& groupCaption, const QString& choices, int index)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("FormRadios"));
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    setFixedSize(248, 254);
    setWindowTitle(QStringLiteral("单选窗口"));

    btOK = new QPushButton(QStringLiteral("确定[&O]"), this);
    btOK->setObjectName(QStringLiteral("btOK"));
    btOK->setGeometry(48, 216, 80, 28);
    btOK->setDefault(true);
    btCanel = new QPushButton(QStringLiteral("取消[&C]"), this);
    btCanel->setObjectName(QStringLiteral("btCanel"));
    btCanel->setGeometry(144, 216, 80, 28);
    RadioGroup1 = new QGroupBox(groupCaption, this);
    RadioGroup1->setObjectName(QStringLiteral("RadioGroup1"));
    RadioGroup1->setGeometry(8, 8, 232, 200);
    connect(btOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(btCanel, &QPushButton::clicked, this, &QDialog::reject);

    buttons_ = new QButtonGroup(this);
    auto* layout = new QVBoxLayout(RadioGroup1);
    const QStringList items = SplitChoices(choices);
    for (int i = 0; i < items.size(); ++i) {
        auto* b = new QRadioButton(items[i], RadioGroup1);
        // The explicit id matters: without it the group would hand out negative ids of its own.
        buttons_->addButton(b, i);
        layout->addWidget(b);
    }
    layout->addStretch();
    // An index without a button, such as -1, leaves every choice unchecked.
    if (QAbstractButton* b = buttons_->button(index))
        b->setChecked(true);
}

int TFormRadios::ItemIndex() const
{
    // Gives -1 while no button is checked.
    return buttons_->checkedId();
}
