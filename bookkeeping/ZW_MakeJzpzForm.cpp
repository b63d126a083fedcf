#include "ZW_MakeJzpzForm.h"

#include "base/Prompter.h"
#include "db/Db.h"
#include "session/DMForm.h"
#include "ui/HotKeys.h"

#include <QApplication>
#include <QCheckBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

using namespace voucherrun;

namespace {
const QString kNotice = QStringLiteral("提示：");

QDateEdit* datePicker(QWidget* parent)
{
    auto* d = new QDateEdit(parent);
    d->setCalendarPopup(true);
    d->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    d->setMinimumDate(ZeroDate());
    return d;
}
}  // namespace

TFormZW_MakeJzpz::TFormZW_MakeJzpz(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("编制记账凭证"));
    auto* layout = new QVBoxLayout(this);
    DBGrid1 = new QTableWidget(0, 2, this);
    DBGrid1->setHorizontalHeaderLabels({QStringLiteral("选择"), QStringLiteral("单据名称")});
    DBGrid1->horizontalHeader()->setStretchLastSection(true);
    DBGrid1->verticalHeader()->hide();
    DBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    layout->addWidget(DBGrid1);

    auto* dates = new QGridLayout;
    DateTimePicker1 = datePicker(this);
    DateTimePicker2 = datePicker(this);
    DateTimePicker2->setEnabled(false);
    dates->addWidget(new QLabel(QStringLiteral("编制日期："), this), 0, 0);
    dates->addWidget(DateTimePicker1, 0, 1);
    dates->addWidget(new QLabel(QStringLiteral("上次编制日期："), this), 1, 0);
    dates->addWidget(DateTimePicker2, 1, 1);
    layout->addLayout(dates);

    auto* buttons = new QHBoxLayout;
    BitBtn1 = new QPushButton(QStringLiteral("全选"), this);
    BitBtn2 = new QPushButton(QStringLiteral("全撤"), this);
    btJG = new QPushButton(QStringLiteral("编制[&B]"), this);
    btFJG = new QPushButton(QStringLiteral("反编制[&F]"), this);
    btExit = new QPushButton(QStringLiteral("退出[&E]"), this);
    for (QPushButton* b : {BitBtn1, BitBtn2, btJG, btFJG, btExit}) {
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    layout->addLayout(buttons);
    LabelProgress = new QLabel(this);
    layout->addWidget(LabelProgress);

    connect(BitBtn1, &QPushButton::clicked, this, [this] { SetAllKinds(true); });
    connect(BitBtn2, &QPushButton::clicked, this, [this] { SetAllKinds(false); });
    connect(btJG, &QPushButton::clicked, this, &TFormZW_MakeJzpz::btJGClick);
    connect(btFJG, &QPushButton::clicked, this, &TFormZW_MakeJzpz::btFJGClick);
    connect(btExit, &QPushButton::clicked, this, &QDialog::reject);
    resize(460, 480);
    FormCreate();
}

void TFormZW_MakeJzpz::FormCreate()
{
    TFormDM& dm = *FormDM;
    db::Connection& c = dm.MainConnection;
    roles_ = ResolveRoles(c);
    LabelProgress->clear();
    period_ = BooksPeriod(dm.Settings.QYBJ, dm.Settings.QYND, dm.Settings.DQYF);
    const QDate today = dm.SessionDate.isValid() ? dm.SessionDate : QDate::currentDate();
    DateTimePicker1->setDate(period_.clamp(today));
    ShowLastDate();
    kinds_ = LoadKindList(c);
    DBGrid1->setRowCount(int(kinds_.size()));
    for (int i = 0; i < kinds_.size(); ++i) {
        auto* tick = new QTableWidgetItem;
        tick->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable | Qt::ItemIsSelectable);
        tick->setCheckState(kinds_[i].ticked ? Qt::Checked : Qt::Unchecked);
        DBGrid1->setItem(i, 0, tick);
        auto* name = new QTableWidgetItem(kinds_[i].name);
        name->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        DBGrid1->setItem(i, 1, name);
    }
}

void TFormZW_MakeJzpz::ShowLastDate()
{
    DateTimePicker2->setDate(LastMakeDate(FormDM->MainConnection));
}

QList<KindRow> TFormZW_MakeJzpz::kinds() const
{
    QList<KindRow> out = kinds_;
    for (int i = 0; i < out.size(); ++i)
        out[i].ticked = DBGrid1->item(i, 0)->checkState() == Qt::Checked;
    return out;
}

void TFormZW_MakeJzpz::SetAllKinds(bool ticked)
{
    DBGrid1->setUpdatesEnabled(false);
    for (int i = 0; i < DBGrid1->rowCount(); ++i)
        DBGrid1->item(i, 0)->setCheckState(ticked ? Qt::Checked : Qt::Unchecked);
    DBGrid1->setUpdatesEnabled(true);
}

void TFormZW_MakeJzpz::progress(const QString& text)
{
    LabelProgress->setText(text);
    LabelProgress->repaint();
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void TFormZW_MakeJzpz::btJGClick()
{
    TFormDM& dm = *FormDM;
    const QDate day = DateTimePicker1->date();
    if (!period_.contains(day)) {
        MsgBox(this, period_.refusal(QStringLiteral("编制日期")), kNotice, mb::IconWarning);
        return;
    }
    QApplication::setOverrideCursor(Qt::WaitCursor);
    VoucherRun run(dm.MainConnection, RunSettings{day, dm.OperatorCode, dm.OperatorName, roles_});
    QString failedStart;
    try {
        run.start();
    } catch (const db::DbError& e) {
        failedStart = e.message();
    }
    if (failedStart.isEmpty()) {
        QList<bool> told;
        for (const KindRow& k : kinds()) {
            if (k.ticked) {
                progress(QStringLiteral("正在编制") + k.name + QStringLiteral("..."));
                // Nothing is written yet: a kind that cannot be made is told now.
                const KindOutcome out = run.prepare(k);
                told.append(out.failed);
                if (out.failed) {
                    QApplication::restoreOverrideCursor();
                    MsgBox(this, out.message, kNotice, mb::IconWarning);
                    QApplication::setOverrideCursor(Qt::WaitCursor);
                }
            }
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        }
        // The kinds are booked together; the failures of the writing are told after its end.
        const QList<KindOutcome> written = run.commit();
        QApplication::restoreOverrideCursor();
        for (qsizetype i = 0; i < written.size(); ++i)
            if (written[i].failed && !told.value(i))
                MsgBox(this, written[i].message, kNotice, mb::IconWarning);
        QApplication::setOverrideCursor(Qt::WaitCursor);
    }
    ShowLastDate();
    QApplication::restoreOverrideCursor();
    if (!failedStart.isEmpty())
        MsgBox(this, QStringLiteral("编制记帐凭证失败！原因：") + failedStart, kNotice, mb::IconWarning);
    LabelProgress->setText(QStringLiteral("完成！！"));
}

void TFormZW_MakeJzpz::btFJGClick()
{
    const QDate last = DateTimePicker2->date();
    if (!period_.contains(last)) {
        MsgBox(this, period_.refusal(QStringLiteral("上次编制日期")), kNotice, mb::IconWarning);
        return;
    }
    QApplication::setOverrideCursor(Qt::WaitCursor);
    for (const KindRow& k : kinds()) {
        if (k.ticked) {
            progress(QStringLiteral("正在反编制") + k.name + QStringLiteral("..."));
            const KindOutcome out = UndoKind(FormDM->MainConnection, k, last);
            if (out.failed) {
                QApplication::restoreOverrideCursor();
                MsgBox(this, out.message, kNotice, mb::IconWarning);
                QApplication::setOverrideCursor(Qt::WaitCursor);
            }
        }
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }
    ShowLastDate();
    QApplication::restoreOverrideCursor();
    LabelProgress->setText(QStringLiteral("完成！！"));
}

void TFormZW_MakeJzpz::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        reject();
        return;
    }
    if (EnterToNextControl(this, QApplication::focusWidget(), event->key(), 0)) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}
