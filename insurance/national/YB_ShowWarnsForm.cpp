/*
 * Shows rule warnings in a read-only grid above a memo for the operator's reason and ends as
 * accepted or rejected. The constructor creates the row set with its fields, Fill adds one row per
 * warning from the JSON answer, and btOKClick accepts once a reason is typed. The caller fills the
 * window before running it and afterwards reads the dialog result together with FeedbackReason.
 */
#include "YB_ShowWarnsForm.h"

#include "NationGrid.h"
#include "NationHttp.h"

#include "base/Prompter.h"
#include "db/RowSet.h"
#include "docs/DataUtils.h"
#include "session/DMForm.h"
#include "ui/DataGrid.h"
#include "ui/HotKeys.h"

#include <QHBoxLayout>
#include <QJsonArray>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

// The row set is made in the initialiser list, before the grid that is later put over it. The
// fields are added before the first ShowReadOnly, so the grid has its columns even if Fill is not
// called.
TFormYB_ShowWarns::TFormYB_ShowWarns(QWidget* owner, TFormDM& dm)
    : QDialog(owner), ClientDataSet1(std::make_unique<RowSet>(dm.MainConnection))
{
    setObjectName(QStringLiteral("FormYB_ShowWarns"));
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    setWindowTitle(QStringLiteral("事前事中服务反馈服务"));
    resize(820, 480);
    auto* top = new QVBoxLayout(this);
    DBGridEh1 = new DataGrid(this);
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    top->addWidget(DBGridEh1, 1);
    auto* Panel_Right = new QWidget(this);
    Panel_Right->setObjectName(QStringLiteral("Panel_Right"));
    auto* panel = new QHBoxLayout(Panel_Right);
    panel->setContentsMargins(0, 0, 0, 0);
    Memo1 = new QPlainTextEdit(Panel_Right);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setMaximumHeight(80);
    MemoEnterKeys(Memo1);
    btOK = new QPushButton(QStringLiteral("继续(&O)"), Panel_Right);
    btOK->setObjectName(QStringLiteral("btOK"));
    btCancel = new QPushButton(QStringLiteral("取消(&C)"), Panel_Right);
    btCancel->setObjectName(QStringLiteral("btCancel"));
    panel->addWidget(Memo1, 1);
    panel->addWidget(btOK);
    panel->addWidget(btCancel);
    top->addWidget(Panel_Right);
    connect(btOK, &QPushButton::clicked, this, &TFormYB_ShowWarns::btOKClick);
    // Cancelling leaves FeedbackReason as it was, so the caller must go by the dialog result.
    connect(btCancel, &QPushButton::clicked, this, &QDialog::reject);

    RowSet& rows = *ClientDataSet1;
    // Field 0, added without a caption and with the last argument false, unlike the other three.
    // rule_name is therefore column 1, the column on which Fill puts the cursor; a field added
    // before it would shift that.
    TDataSetUtils::AddField(rows, QStringLiteral("warn_rslt_id"), {}, {}, 50, 0, false);
    TDataSetUtils::AddField(rows, QStringLiteral("rule_name"), QStringLiteral("规则名称"), {}, 500, 30, true);
    TDataSetUtils::AddField(rows, QStringLiteral("vola_cont"), QStringLiteral("违规内容"), {}, 500, 40, true);
    TDataSetUtils::AddField(rows, QStringLiteral("vola_evid"), QStringLiteral("违规依据"), {}, 500, 40, true);
    nation::ShowReadOnly(*DBGridEh1, rows);
}

// Members are destroyed before QDialog deletes its child widgets, so without the explicit delete
// ClientDataSet1 would go while the grid still stood over it. A deleted child leaves its parent's
// list, so it isn't deleted twice.
TFormYB_ShowWarns::~TFormYB_ShowWarns()
{
    // The grid's model reads the rows: it goes first.
    delete DBGridEh1;
}

// Appends to the rows already there, so a second call adds its warnings below the first. The
// caption is replaced each time.
void TFormYB_ShowWarns::Fill(const QJsonObject& answer, const QString& caption)
{
    setWindowTitle(caption);
    RowSet& rows = *ClientDataSet1;
    DBGridEh1->setEnabled(false);
    // The camel name wins as soon as the member exists, even with an empty value. The snake name
    // is read when the camel one is absent: {"rule_name":"x"} gives x,
    // {"ruleName":"","rule_name":"x"} gives the empty ruleName.
    const auto either = [](const QJsonObject& e, const char* camel, const char* snake) {
        const QString c = QString::fromLatin1(camel);
        return nation::TextOf(e.contains(c) ? e.value(c) : e.value(QLatin1String(snake)));
    };
    // A missing result, or one that isn't an array, counts as an empty array and adds no rows. An
    // element that isn't an object still gets a row, without any members to read.
    for (const QJsonValue& v : answer.value(QStringLiteral("result")).toArray()) {
        const QJsonObject e = v.toObject();
        const int row = rows.Append();
        rows.setValue(row, QStringLiteral("rule_name"), either(e, "ruleName", "rule_name"));
        rows.setValue(row, QStringLiteral("vola_cont"), either(e, "volaCont", "vola_cont"));
        rows.setValue(row, QStringLiteral("vola_evid"), either(e, "volaEvid", "vola_evid"));
    }
    nation::ShowReadOnly(*DBGridEh1, rows);
    DBGridEh1->setEnabled(true);
    // An empty set has no row to select, and the current index is left alone.
    if (rows.count() > 0)
        DBGridEh1->view()->setCurrentIndex(DBGridEh1->model()->index(0, 1));
}

// The reason is stored before the test, so a refused press leaves FeedbackReason empty. accept is
// reached with a non-empty text, which the caller can rely on for an accepted dialog.
void TFormYB_ShowWarns::btOKClick()
{
    FeedbackReason = Memo1->toPlainText();
    if (FeedbackReason.isEmpty()) {
        MsgBox(this, QStringLiteral("请输入反馈(处理原因)"), QStringLiteral("提示信息"), mb::Ok);
        Memo1->setFocus();
        return;
    }
    accept();
}

// Esc isn't taken here and reaches QDialog, which rejects the window just as btCancel does.
void TFormYB_ShowWarns::keyPressEvent(QKeyEvent* event)
{
    if (EnterToNextControl(this, focusWidget(), event->key(), 0))
        return;
    QDialog::keyPressEvent(event);
}
