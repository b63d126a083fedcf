/*
 * Edits the settlement methods of BM_JSFS in a flat code-table window and gives each a default
 * account. An account arrives in one of two ways: a code chosen from the KMBM pick list, or the
 * account picker opened by a double click. Both end in applyAccount, which writes the whole chain
 * through SetPaymentAccount while picking_ keeps the grid's change signal from starting the lookup
 * again. The accounts are read once, when the window is built, and serve both the pick list and
 * the lookup. A save hook drops the account of a multi-account method.
 */
#include "PaymentMethods.h"

#include "session/DMForm.h"
#include "docs/DocumentHelpers.h"
#include "lists/Pickers.h"
#include "ui/DataGrid.h"

#include <QTableView>

namespace masterdata {

namespace {

const QString kMultiAccount = QStringLiteral("9");
// First level first: the index here is the position in the chain, so the order must stay.
const QStringList kChain{QStringLiteral("KM1BM"), QStringLiteral("KM2BM"), QStringLiteral("KM3BM")};

CodeTableLook paymentMethodLook()
{
    CodeTableLook l;
    l.operatorLayout = true;
    // KMQC follows from the chosen account, so it is not typed by hand.
    l.readOnlyColumns = {QStringLiteral("KMQC")};
    l.shownColumns = {QStringLiteral("BM"), QStringLiteral("MC"), QStringLiteral("LX"), QStringLiteral("LXMC"),
                      QStringLiteral("QY_FLAG")};
    l.titles = {{QStringLiteral("LX"), QStringLiteral("结算方式类型|编码")},
                {QStringLiteral("LXMC"), QStringLiteral("结算方式类型|名称")}};
    return l;
}

}  // namespace

CodeTableDescription PaymentMethodDescription()
{
    CodeTableDescription d;
    d.kind = CodeTableKind::Flat;
    d.table = db::Name("BM_JSFS");
    d.caption = QStringLiteral("结算方式");
    d.componentName = QStringLiteral("FormZL_JSFS");
    d.firstSuffix = QStringLiteral("1");
    d.defaults = {{QStringLiteral("LX"), 0}};
    d.required = {{QStringLiteral("LX"), QStringLiteral("结算方式类型")}, {QStringLiteral("BM"), QStringLiteral("编码")}};
    d.displayColumns = {{QStringLiteral("LXMC"),
                         [](const RowSet& rows, int row) -> QVariant {
                             // LXMC is worked out from LX at display time; a method without a kind
                             // shows an empty name.
                             const QVariant kind = rows.value(row, QStringLiteral("LX"));
                             return kind.isNull() ? QString() : PayKindName(kind.toString());
                         },
                         {}}};
    return d;
}

// Blank codes are dropped first, so the levels close up. The chain "1002", "100201" gives KM1BM
// 1002, KM2BM 100201, KM3BM null and KMBM 100201. A chain with no codes clears all five columns,
// whatever fullName says.
void SetPaymentAccount(RowSet& rows, int row, const QStringList& chain, const QString& fullName)
{
    QStringList codes;
    for (const QString& c : chain)
        if (!c.trimmed().isEmpty())
            codes << c.trimmed();
    // The whole chain is rewritten: a shorter account leaves no stale level for documents to copy.
    for (int i = 0; i < kChain.size(); ++i)
        rows.setValue(row, kChain[i], i < codes.size() ? QVariant(codes[i]) : QVariant());
    rows.setValue(row, QStringLiteral("KMBM"), codes.isEmpty() ? QVariant() : QVariant(codes.last()));
    rows.setValue(row, QStringLiteral("KMQC"), codes.isEmpty() ? QVariant() : QVariant(fullName));
}

}  // namespace masterdata

TFormZL_JSFS::TFormZL_JSFS(QWidget* owner, TFormDM& dm)
    : TCodeTableForm(owner, dm, masterdata::PaymentMethodDescription(), masterdata::paymentMethodLook()),
      accounts_(dm.MainConnection)
{
    accounts_.Open(QStringLiteral("SELECT ID, BM, MC, QC, CC FROM BM_KM WHERE CC>=0 ORDER BY BM"));
    // Two spaces a level: CC 2 puts four spaces before the name. This has to be done before
    // layoutChanged copies the names into the pick list.
    for (int r = 0; r < accounts_.count(); ++r)
        accounts_.setValue(r, QStringLiteral("MC"),
                           QString(accounts_.value(r, QStringLiteral("CC")).toInt() * 2, u' ') +
                               accounts_.value(r, QStringLiteral("MC")).toString());
    // A multi-account method has no default account of its own.
    table().hooks().beforeSaveRow = [](RowSet& rows, int row) {
        // The account goes at the save, not when the kind is changed, so a kind set to 9 and back
        // before saving keeps it.
        if (rows.value(row, QStringLiteral("LX")).toString() == masterdata::kMultiAccount) {
            rows.setValue(row, QStringLiteral("KMBM"), QVariant());
            rows.setValue(row, QStringLiteral("KMQC"), QVariant());
        }
    };
    // Called from this constructor and not the base's, so that virtual calls made in it reach this
    // class's overrides.
    start();
    connect(DBGridEh1->view(), &QTableView::doubleClicked, this, [this] { PickDefaultAccount(); });
    connect(DBGridEh1->model(), &QAbstractItemModel::dataChanged, this, [this](const QModelIndex& from) {
        // The first cell of the changed range decides. Without the picking_ test the writes of
        // applyAccount could come back here as a new choice.
        if (!picking_ && from.column() == table().rows().columnIndex(QStringLiteral("KMBM")))
            accountCodeChosen(from.row());
    });
}

// Fills the pick lists again for the current columns; a column the layout lacks has a negative
// index and is skipped.
void TFormZL_JSFS::layoutChanged()
{
    auto& columns = DBGridEh1->columns();
    if (const int lx = DBGridEh1->columnOf(QStringLiteral("LX")); lx >= 0) {
        columns[lx].pickList = GetPayKindCodes().split(u',');
        // The names are appended one by one below, so old ones would otherwise pile up and shift
        // against the codes.
        columns[lx].pickNames.clear();
        for (const QString& code : columns[lx].pickList)
            columns[lx].pickNames << PayKindName(code);
    }
    if (const int km = DBGridEh1->columnOf(QStringLiteral("KMBM")); km >= 0) {
        // Codes and names run in parallel: the same index must mean the same account.
        QStringList codes, names;
        for (int r = 0; r < accounts_.count(); ++r) {
            codes << accounts_.value(r, QStringLiteral("BM")).toString();
            names << accounts_.value(r, QStringLiteral("MC")).toString();
        }
        columns[km].pickList = codes;
        columns[km].pickNames = names;
    }
    DBGridEh1->applyColumns();
}

void TFormZL_JSFS::accountCodeChosen(int row)
{
    if (row < 0)
        return;
    const QString code = table().rows().value(row, QStringLiteral("KMBM")).toString();
    QStringList chain;
    QString fullName;
    for (int r = 0; r < accounts_.count(); ++r)
        if (accounts_.value(r, QStringLiteral("BM")).toString() == code) {
            // ID holds the codes from the first level down, joined by commas: "1002,100201"
            // becomes a chain of two. A code not among the accounts leaves the chain empty and
            // nothing is applied.
            chain = accounts_.value(r, QStringLiteral("ID")).toString().split(u',');
            fullName = accounts_.value(r, QStringLiteral("QC")).toString();
        }
    if (!chain.isEmpty())
        applyAccount(row, chain, fullName);
}

void TFormZL_JSFS::applyAccount(int row, const QStringList& chain, const QString& fullName)
{
    // Must stay set over both the write and the refresh, as either may signal a change of KMBM.
    picking_ = true;
    masterdata::SetPaymentAccount(table().rows(), row, chain, fullName);
    DBGridEh1->model()->refresh();
    picking_ = false;
    setCurrentRow(row);
}

void TFormZL_JSFS::PickDefaultAccount()
{
    const int row = currentRow();
    QStringList chain;
    QString fullName, auxKind;
    // The row is tested first, so no picker opens without a current row; a cancelled one changes
    // nothing. auxKind is filled by the call but not used here.
    if (row >= 0 && PickAccountFromList(QStringLiteral("1"), chain, fullName, auxKind))
        applyAccount(row, chain, fullName);
}
