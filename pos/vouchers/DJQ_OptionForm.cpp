/*
 * Edits the voucher promotion settings held in the first row of GG_XTBL. The constructor builds
 * the controls and fills them from row_; btSaveClick copies them back into the same row_ and
 * writes it in one transaction. Until then changes live in the controls alone, so leaving the
 * dialog drops them. The five pairs of amounts are the thresholds from which
 * vouchers::ReadThresholds later takes the allowance.
 */
#include "DJQ_OptionForm.h"

#include "base/Prompter.h"
#include "session/OperatorPasswords.h"
#include "db/Db.h"
#include "db/RowSet.h"
#include "session/DMForm.h"
#include "ui/HotKeys.h"
#include "ui/MsgUtils.h"

#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Only T counts as set, in either case and with blanks around it; null, empty or other text reads
// as off.
bool flag(const QVariant& v) { return v.toString().trimmed().compare(QLatin1String("T"), Qt::CaseInsensitive) == 0; }
QString flagText(bool on) { return on ? QStringLiteral("T") : QStringLiteral("F"); }

QDoubleSpinBox* amountBox(QWidget* parent, const QString& name)
{
    auto* b = new QDoubleSpinBox(parent);
    b->setObjectName(name);
    b->setDecimals(2);
    // The spin box keeps values within this range and to two decimals, loaded ones too, so a
    // stored negative amount would show as 0.
    b->setRange(0, 99999999.99);
    b->setButtonSymbols(QAbstractSpinBox::NoButtons);
    return b;
}

}  // namespace

TFormDJQ_Option::TFormDJQ_Option(QWidget* owner, TFormDM& dm)
    : QDialog(owner), dm_(dm), row_(std::make_unique<RowSet>(dm.MainConnection))
{
    setObjectName(QStringLiteral("FormDJQ_Option"));
    setWindowTitle(QStringLiteral("代金券选项"));
    auto* flags = new QGroupBox(this);
    auto* fl = new QVBoxLayout(flags);
    // Each box joins the group in the order of the calls below.
    auto check = [&](const char* name, const QString& caption) {
        auto* c = new QCheckBox(caption, flags);
        c->setObjectName(QLatin1String(name));
        fl->addWidget(c);
        return c;
    };
    cbQY = check("cbQY", QStringLiteral("启用代金券促销"));
    cbDZ = check("cbDZ", QStringLiteral("特价(不打折)药品除外"));
    cbHY = check("cbHY", QStringLiteral("仅适用于会员"));
    cbJF = check("cbJF", QStringLiteral("允许积分"));
    cbBH = check("cbBH", QStringLiteral("忽略代金券编号"));

    auto* steps = new QGroupBox(this);
    auto* g = new QGridLayout(steps);
    // Controls are indexed from 0 but named from 1, like the table's columns: MZJE[0] is
    // Edit_MZJE1 and DJQ_MZJE1.
    for (int i = 0; i < 5; ++i) {
        g->addWidget(new QLabel(QStringLiteral("消费金额满："), steps), i, 0);
        MZJE[i] = amountBox(steps, QStringLiteral("Edit_MZJE%1").arg(i + 1));
        g->addWidget(MZJE[i], i, 1);
        g->addWidget(new QLabel(QStringLiteral("抵扣金额："), steps), i, 2);
        DKJE[i] = amountBox(steps, QStringLiteral("Edit_DKJE%1").arg(i + 1));
        g->addWidget(DKJE[i], i, 3);
    }
    // The ascending order matters because the allowance takes the first row from the bottom that
    // the amount reaches. With 200 above 100, a spend of 250 would stop at the 100 row.
    auto* hint = new QLabel(QStringLiteral("消费金额从上至下应由小到大填写"), steps);
    hint->setStyleSheet(QStringLiteral("color: #0000c0;"));
    g->addWidget(hint, 5, 0, 1, 4);

    btSave = new QPushButton(QStringLiteral("保存"), this);
    btSave->setObjectName(QStringLiteral("btSave"));
    btExit = new QPushButton(QStringLiteral("退出"), this);
    btExit->setObjectName(QStringLiteral("btExit"));
    // Otherwise Enter in an amount box would press a button of the dialog.
    btSave->setAutoDefault(false);
    btExit->setAutoDefault(false);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btSave);
    buttons->addWidget(btExit);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(flags);
    layout->addWidget(steps);
    layout->addLayout(buttons);

    row_->Open(OperatorPasswords::SelectReadable(dm_.MainConnection, QStringLiteral("GG_XTBL")), {}, db::Name("GG_XTBL"));
    // Without a row the controls keep their unchecked and zero state, and btSaveClick does
    // nothing.
    if (row_->count() > 0) {
        cbQY->setChecked(flag(row_->value(0, QStringLiteral("DJQ_QY"))));
        cbDZ->setChecked(flag(row_->value(0, QStringLiteral("DJQ_DZ"))));
        cbHY->setChecked(flag(row_->value(0, QStringLiteral("DJQ_HY"))));
        cbJF->setChecked(flag(row_->value(0, QStringLiteral("DJQ_JF"))));
        cbBH->setChecked(flag(row_->value(0, QStringLiteral("DJQ_BH"))));
        for (int i = 0; i < 5; ++i) {
            // A null amount converts to 0, which as a spend means that the threshold is not in
            // use.
            MZJE[i]->setValue(row_->value(0, QStringLiteral("DJQ_MZJE%1").arg(i + 1)).toDouble());
            DKJE[i]->setValue(row_->value(0, QStringLiteral("DJQ_DKJE%1").arg(i + 1)).toDouble());
        }
    }
    connect(btSave, &QPushButton::clicked, this, &TFormDJQ_Option::btSaveClick);
    connect(btExit, &QPushButton::clicked, this, &QDialog::reject);
}

// Here rather than in the header, where RowSet is an incomplete type.
TFormDJQ_Option::~TFormDJQ_Option() = default;

void TFormDJQ_Option::btSaveClick()
{
    if (row_->count() < 1)
        return;
    // These calls change only the loaded row; the database is written by ApplyUpdates below.
    row_->setValue(0, QStringLiteral("DJQ_QY"), flagText(cbQY->isChecked()));
    row_->setValue(0, QStringLiteral("DJQ_DZ"), flagText(cbDZ->isChecked()));
    row_->setValue(0, QStringLiteral("DJQ_HY"), flagText(cbHY->isChecked()));
    row_->setValue(0, QStringLiteral("DJQ_JF"), flagText(cbJF->isChecked()));
    row_->setValue(0, QStringLiteral("DJQ_BH"), flagText(cbBH->isChecked()));
    for (int i = 0; i < 5; ++i) {
        row_->setValue(0, QStringLiteral("DJQ_MZJE%1").arg(i + 1), MZJE[i]->value());
        row_->setValue(0, QStringLiteral("DJQ_DKJE%1").arg(i + 1), DKJE[i]->value());
    }
    try {
        // An exception leaves this block before commit, and the handler then runs with the
        // transaction object already destroyed.
        db::Transaction t(dm_.MainConnection);
        row_->ApplyUpdates();
        t.commit();
    } catch (const db::DbError& e) {
        ShowSaveFailed(this, e.message());
        // The dialog stays open with the entries in place, so the operator can try again.
        return;
    }
    MsgBox(this, QStringLiteral("保存成功！"), QStringLiteral("提示："), mb::Ok);
}
