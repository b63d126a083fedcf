#include "ui/RadiosForm.h"

#include "docs/DocumentHelpers.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

QStringList TFormRadios::SplitChoices(const QString& text)
{
    return SplitDelimitedItems(text);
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
        buttons_->addButton(b, i);
        layout->addWidget(b);
    }
    layout->addStretch();
    if (QAbstractButton* b = buttons_->button(index))
        b->setChecked(true);
}

int TFormRadios::ItemIndex() const
{
    return buttons_->checkedId();
}
