#include "YB_InputDeseaseForm.h"

#include "ui/HotKeys.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

QLineEdit* box(QWidget* parent, const char* name)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(QLatin1String(name));
    e->setMaxLength(50);
    return e;
}

QPushButton* button(QWidget* parent, const char* name, const QString& caption)
{
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(QLatin1String(name));
    b->setAutoDefault(true);  // Enter on a button presses it; in a box it moves on
    return b;
}

}  // namespace

TFormYB_InputDesease::TFormYB_InputDesease(QWidget* owner, const QString& defaultCode) : QDialog(owner)
{
    setObjectName(QStringLiteral("FormYB_InputDesease"));
    setWindowTitle(QStringLiteral("请输入疾病信息"));
    Edit_deseaseCode = box(this, "Edit_deseaseCode");
    Edit_deseaseName = box(this, "Edit_deseaseName");
    btSave = button(this, "btSave", QStringLiteral("确定(&O)"));
    btExit = button(this, "btExit", QStringLiteral("取消(&C)"));

    auto* form = new QGridLayout;
    form->addWidget(new QLabel(QStringLiteral("疾病编码："), this), 0, 0);
    form->addWidget(Edit_deseaseCode, 0, 1);
    form->addWidget(new QLabel(QStringLiteral("疾病名称："), this), 1, 0);
    form->addWidget(Edit_deseaseName, 1, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btSave);
    buttons->addWidget(btExit);
    auto* top = new QVBoxLayout(this);
    top->addLayout(form);
    top->addLayout(buttons);
    setTabOrder(Edit_deseaseCode, Edit_deseaseName);
    setTabOrder(Edit_deseaseName, btSave);
    setTabOrder(btSave, btExit);

    connect(btSave, &QPushButton::clicked, this, [this] { btSaveClick(); });
    connect(btExit, &QPushButton::clicked, this, &QDialog::reject);

    Edit_deseaseCode->setText(defaultCode);
    Edit_deseaseCode->setFocus();
    setFixedSize(sizeHint());
}

TFormYB_InputDesease* TFormYB_InputDesease::CreateFor(QWidget* owner, const QString& defaultCode)
{
    return new TFormYB_InputDesease(owner, defaultCode);
}

void TFormYB_InputDesease::btSaveClick()
{
    DiseaseCode = Edit_deseaseCode->text();
    DiseaseName = Edit_deseaseName->text();
    accept();
}

void TFormYB_InputDesease::keyPressEvent(QKeyEvent* event)
{
    if (EnterToNextControl(this, focusWidget(), event->key(), 0))
        return;
    QDialog::keyPressEvent(event);
}
