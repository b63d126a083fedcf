/*
 * Turns the platform's JSON answer into rows of a grid that the user can only read. The
 * constructor defines the columns and binds the grid, then FillRows adds a row per element, swaps
 * codes for display words and binds the grid again. The grid reads a row set owned by the dialog,
 * so the two must be torn down in a fixed order.
 */
#include "YB_DyjcForm.h"

#include "NationDistrict.h"
#include "NationGrid.h"
#include "NationHttp.h"

#include "db/RowSet.h"
#include "docs/DataUtils.h"
#include "lists/Pickers.h"
#include "session/DMForm.h"
#include "ui/DataGrid.h"

#include <QJsonObject>
#include <QTableView>
#include <QVBoxLayout>

TFormYB_Dyjc::TFormYB_Dyjc(QWidget* owner, TFormDM& dm)
    : QDialog(owner), CdsReport(std::make_unique<RowSet>(dm.MainConnection)), dm_(dm)
{
    setObjectName(QStringLiteral("FormYB_Dyjc"));
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    setWindowTitle(QStringLiteral("人员待遇享受检查"));
    resize(900, 360);
    auto* top = new QVBoxLayout(this);
    DBGridEh1 = new DataGrid(this);
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    top->addWidget(DBGridEh1);
    DefineFields();
}

// Members are destroyed before QObject deletes child widgets, so without this the rows would go
// while the grid still stood.
TFormYB_Dyjc::~TFormYB_Dyjc()
{
    // The grid's model reads the rows: it goes first.
    delete DBGridEh1;
}

void TFormYB_Dyjc::DefineFields()
{
    RowSet& rows = *CdsReport;
    TDataSetUtils::AddField(rows, QStringLiteral("trt_chk_type"), QStringLiteral("待遇检查类型"), {}, 255, 20, true);
    TDataSetUtils::AddField(rows, QStringLiteral("fund_pay_type"), QStringLiteral("基金支付类型"), {}, 255, 20, true);
    TDataSetUtils::AddField(rows, QStringLiteral("trt_enjymnt_flag"), QStringLiteral("基金款项待遇享受标志"), {}, 255, 30,
                            true);
    TDataSetUtils::AddField(rows, QStringLiteral("begndate"), QStringLiteral("开始日期"), {}, 255, 20, true);
    TDataSetUtils::AddField(rows, QStringLiteral("enddate"), QStringLiteral("结束日期"), {}, 255, 20, true);
    TDataSetUtils::AddField(rows, QStringLiteral("trt_chk_rslt"), QStringLiteral("待遇检查结果"), {}, 255, 50, true);
    nation::ShowReadOnly(*DBGridEh1, rows);
}

void TFormYB_Dyjc::FillRows(const QJsonArray& trtInfo)
{
    using nation::TextOf;
    RowSet& rows = *CdsReport;
    const bool chongqing = nation::District(dm_.Settings.YB_District).Is(QStringLiteral("重庆"));
    DBGridEh1->setEnabled(false);
    for (const QJsonValue& v : trtInfo) {
        const QJsonObject e = v.toObject();
        // Rows are added after those already there, so a second call extends the list.
        const int row = rows.Append();
        // Text other than "01" counts as the other kind of check.
        rows.setValue(row, QStringLiteral("trt_chk_type"),
                      TextOf(e.value(QStringLiteral("trt_chk_type"))) == QLatin1String("01") ? QStringLiteral("基金项检查")
                                                                                             : QStringLiteral("其他检查"));
        // The name is looked up in BM_JJZFLX over the main connection, once for each element.
        rows.setValue(row, QStringLiteral("fund_pay_type"),
                      GetNameByCode(dm_.MainConnection, QStringLiteral("BM_JJZFLX"),
                                    TextOf(e.value(QStringLiteral("fund_pay_type")))));
        rows.setValue(row, QStringLiteral("trt_enjymnt_flag"),
                      TextOf(e.value(QStringLiteral("trt_enjymnt_flag"))) == QLatin1String("1") ? QStringLiteral("是")
                                                                                                : QStringLiteral("否"));
        rows.setValue(row, QStringLiteral("begndate"), TextOf(e.value(QStringLiteral("begndate"))));
        // For 重庆 the end date and the check result stay unset, though their columns remain.
        if (!chongqing) {
            rows.setValue(row, QStringLiteral("enddate"), TextOf(e.value(QStringLiteral("enddate"))));
            rows.setValue(row, QStringLiteral("trt_chk_rslt"), TextOf(e.value(QStringLiteral("trt_chk_rslt"))));
        }
    }
    // The first binding, in DefineFields, ran before there were rows.
    nation::ShowReadOnly(*DBGridEh1, rows);
    DBGridEh1->setEnabled(true);
    // An empty answer leaves no row to select.
    if (rows.count() > 0)
        DBGridEh1->view()->setCurrentIndex(DBGridEh1->model()->index(0, 0));
}
