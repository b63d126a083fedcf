/*
 * Reads the settlement lines of one handover into a row set, shows them in a read-only grid, and
 * registers the dialog so that other windows can open it by name. The query runs in the
 * constructor, so a dialog shows one number for its whole life. The grid derives its columns from
 * the row set, which is why the query comes first and the columns are adjusted afterwards.
 */
#include "XS204Form.h"

#include "session/DMForm.h"
#include "ui/DataGrid.h"
#include "ui/GridSetup.h"
#include "ui/WindowRegistry.h"

#include <QHash>
#include <QTableView>
#include <QVBoxLayout>

TFormXS204::TFormXS204(QWidget* owner, TFormDM& dm, const QString& number)
    : QDialog(owner), lines_(dm.MainConnection)
{
    setObjectName(QStringLiteral("FormXS204"));
    setWindowTitle(QStringLiteral("交(接)班单结算情况") + QStringLiteral("  单号：") + number);
    resize(640, 360);
    DBGridEh1 = new DataGrid(this);
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(DBGridEh1);

    lines_.Open(QStringLiteral("select * from JBD_MX where ID=:ID order by XH"), {{QStringLiteral("ID"), number}});
    DBGridEh1->setModel(new RowSetModel(lines_, this));
    // The grid's columns follow the row set's: only the method and its three amounts are shown.
    static const QHash<QString, QString> titles{{QStringLiteral("BM"), QStringLiteral("结算方式|编码")},
                                                {QStringLiteral("MC"), QStringLiteral("结算方式|名称")},
                                                {QStringLiteral("SK"), QStringLiteral("收款")},
                                                {QStringLiteral("TK"), QStringLiteral("退款")},
                                                {QStringLiteral("YE"), QStringLiteral("余额")}};
    // The query selects whole rows, so fields without an entry in titles are hidden here. Names
    // are compared in upper case, so a field "sk" still gets its title and two decimals.
    for (GridColumn& c : DBGridEh1->columns()) {
        const QString field = c.field.toUpper();
        c.visible = titles.contains(field);
        c.title = titles.value(field, c.field);
        c.readOnly = true;
        if (field == QLatin1String("SK") || field == QLatin1String("TK") || field == QLatin1String("YE"))
            c.decimals = 2;
    }
    // objectName() is passed on here, so the name must be set before this call, as it is at the
    // top of the constructor.
    SetupGridColumns(dm, *DBGridEh1, objectName(), QString());
    DBGridEh1->applyColumns();
    DBGridEh1->view()->setEditTriggers(QAbstractItemView::NoEditTriggers);
}

TFormXS204::~TFormXS204() = default;

void RegisterShiftBreakdown()
{
    WindowRegistry::Register(QStringLiteral("TFormXS204"), [](QWidget* owner, const QStringList& a) -> QWidget* {
        // value(0) gives an empty string when no argument was passed. FormDM is read when the
        // window opens, not at registration, so it must be set by then.
        return new TFormXS204(owner, *FormDM, a.value(0));
    });
    // A handover has nothing to approve: only a plain opening shows it.
    WindowRegistry::RegisterBillOpener(QStringLiteral("TFormXS204"), [](QWidget* owner, const QString& id, int action) {
        if (action == 0)
            WindowRegistry::RunModal(QStringLiteral("TFormXS204"), owner, {id});
    });
}
