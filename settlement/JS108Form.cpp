/*
 * Lists the documents still open on one date for one of four balances. The id of the checked radio
 * button steers the window: it picks the caption, decides whether the overdue box may be used and
 * becomes the balance asked for. Leaving the partner box turns its text into a partner's code,
 * which stays in that box until a run reads it. summarise copies the boxes into one request for
 * ReadUnsettledDocuments, so a run follows the boxes as they stand at that moment.
 */
#include "JS108Form.h"

#include "PartnerAccount.h"
#include "UnsettledDocuments.h"

#include "base/Prompter.h"
#include "db/RowSet.h"
#include "db/SqlText.h"
#include "lists/Pickers.h"
#include "session/DMForm.h"
#include "ui/DataGrid.h"
#include "ui/WindowRegistry.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDateEdit>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>

using namespace settlement;

namespace {
const QString kCaption = QStringLiteral("未结清业务单据清册");
// The position here is the button's id and the number summarise casts to PartnerBalance, so the
// order must follow that enum.
const QStringList kKinds{QStringLiteral("应收账款"), QStringLiteral("应付帐款"), QStringLiteral("预收帐款"),
                         QStringLiteral("预付帐款")};
}  // namespace

TFormJS108::TFormJS108(QWidget* owner, TFormDM& dm)
    : TFilterReportForm(owner, dm, QStringLiteral("FormJS108"), kCaption,
                            {QString(), FilterReportOptions::Period::OneDate, true, QStringLiteral("部    门：")})
{
    RadioGroup1 = new QGroupBox(QStringLiteral("款项类型"), this);
    RadioGroup1->setObjectName(QStringLiteral("RadioGroup1"));
    auto* grid = new QGridLayout(RadioGroup1);
    kinds_ = new QButtonGroup(this);
    for (int i = 0; i < kKinds.size(); ++i) {
        auto* b = new QRadioButton(kKinds[i], RadioGroup1);
        kinds_->addButton(b, i);
        // Two buttons to a row: button 2 lands in row 1, column 0.
        grid->addWidget(b, i / 2, i % 2);
    }
    kinds_->button(0)->setChecked(true);
    CheckBox1 = new QCheckBox(QStringLiteral("仅汇总已过结算期单据"), this);
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
    // Each insert at 0 pushes the earlier one back, so the radio group ends up ahead of the check
    // box.
    frame->boxes->insertWidget(0, CheckBox1);
    frame->boxes->insertWidget(0, RadioGroup1);

    const PartnerEntry partner = addPartnerEntry([this] { Edit_WLDWExit(); });
    Edit_WLDW = partner.code;
    btWLDW = partner.pick;
    stWLDW = partner.name;
    connect(kinds_, &QButtonGroup::idClicked, this, [this] { RadioGroup1Click(); });

    table().AddColumns(UnsettledColumns());
    frame->printOptions.PaperSize = 9;
    frame->printOptions.Orientation = 0;
    frame->printOptions.TitleAlign = 0;
    DBGridEh1->view()->setToolTip(QStringLiteral("双击－打开单据"));
    connect(DBGridEh1->view(), &QTableView::doubleClicked, this,
            [this](const QModelIndex& at) { DBGridEh1DblClick(at.row()); });
    finishCreation();
    // Checking the first button in code sends no click, so the handler is run once by hand to give
    // the titles and the overdue box their first state.
    RadioGroup1Click();
}

int TFormJS108::itemIndex() const { return kinds_->checkedId(); }

void TFormJS108::setItemIndex(int index)
{
    // An index without a button changes nothing. setChecked does not emit idClicked, hence the
    // direct call of the handler.
    if (QAbstractButton* b = kinds_->button(index)) {
        b->setChecked(true);
        RadioGroup1Click();
    }
}

void TFormJS108::RadioGroup1Click()
{
    // checkedId is -1 when no button is checked; that counts as the first kind.
    const int i = std::max(0, itemIndex());
    // Only kinds 0 and 1 can be limited to overdue documents. For 2 and 3 the box is also
    // unchecked, because summarise reads its check mark whether it is enabled or not.
    CheckBox1->setEnabled(i <= 1);
    if (i > 1)
        CheckBox1->setChecked(false);
    // Print and export are titled with the kind chosen when they run.
    frame->printOptions.Title = kCaption + u'-' + kKinds[i];
    frame->exportTitle = frame->printOptions.Title;
}

void TFormJS108::Edit_WLDWExit()
{
    const QString text = Edit_WLDW->text().trimmed();
    if (text.isEmpty())
        return;
    const db::Dialect& d = dm_.MainConnection.dialect();
    RowSet matches(dm_.MainConnection);
    // The parenthesis holds all the alternatives together. Without it "and" would bind tighter
    // than "or", and a disabled partner could match by initials or telephone.
    QString sql = QStringLiteral("select * from BM_WLDW where QY_FLAG=:qy and (BM=:bm");
    QList<QPair<QString, QVariant>> params{{QStringLiteral("qy"), QStringLiteral("T")}, {QStringLiteral("bm"), text}};
    const std::pair<db::Name, QString> columns[] = {
        {db::Name("JP"), QStringLiteral("jp")}, {db::Name("DH"), QStringLiteral("dh")}, {db::Name("SJ"), QStringLiteral("sj")}};
    for (const auto& [column, param] : columns) {
        // MatchText gives the condition for this dialect together with its parameter, so the typed
        // text is bound and never joined into the SQL.
        const db::TextCondition c = db::MatchText(d, column, param, text);
        sql += QStringLiteral(" or ") + c.sql;
        params.append({c.param, c.value});
    }
    matches.Open(sql + u')', params);
    // A partner the operator may not see is not found, also when it is the only match.
    DropHiddenPartners(dm_, matches);
    if (matches.count() == 0) {
        MsgBox(this, QStringLiteral("无符合条件的往来单位！"), QStringLiteral("提示："), mb::IconWarning | mb::Ok);
        Edit_WLDW->clear();
        stWLDW->clear();
        return;
    }
    int row = 0;
    // The choice is left in matches itself: row 0 is read below, and an empty set clears both
    // boxes.
    PickFromPartnerMatches(dm_, matches, row);
    // Until the method ends the box emits no textChanged for the code written into it.
    const QSignalBlocker quiet(Edit_WLDW);
    Edit_WLDW->setText(matches.count() ? matches.value(0, QStringLiteral("BM")).toString().trimmed() : QString());
    stWLDW->setText(matches.count() ? matches.value(0, QStringLiteral("MC")).toString().trimmed() : QString());
}

void TFormJS108::summarise(const report::ReportScope& scope)
{
    UnsettledRequest request;
    request.balance = PartnerBalance(std::max(0, itemIndex()));
    request.asOf = DateTimePicker1->date();
    request.overdueOnly = CheckBox1->isChecked();
    // Today is the session's date, or the computer's if the session has no valid one. It is passed
    // apart from asOf, which is the date picked.
    request.today = dm_.SessionDate.isValid() ? dm_.SessionDate : QDate::currentDate();
    // An empty box sends an empty code, which asks for all partners.
    request.partner = Edit_WLDW->text().trimmed();
    request.department = scope.department;
    ReadUnsettledDocuments(dm_, table(), request);
}

void TFormJS108::DBGridEh1DblClick(int row)
{
    const ResultTable& t = table();
    if (row < 0 || row >= t.count())
        return;
    WindowRegistry::OpenBillForm(t.value(row, QStringLiteral("LX")).toString(), t.value(row, QStringLiteral("ID")).toString(), 0);
}
