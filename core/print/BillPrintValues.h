// The values a document's print asks for beyond its own columns: totals combined from the header,
// the amount in capitals, balances and names looked up in the account set, package counts of a
// line, and columns of the tables a document refers to. A document window makes one
// BillPrintValues over its header row and line rows and hands its callback to the report layer,
// which names the current line; names the routine does not supply ("empty") are left to the layer.
//
// A table reference prints only a column of the set's catalogue for that table, never a secret one
// (passwords, keys); every value in its query is bound. A table the set lacks prints empty.
#pragma once

#include "print/ReportEngine.h"

#include <QString>
#include <optional>

class RowSet;
class TFormDM;
namespace db {
class Connection;
}

// What the values need of the login: the account set, three texts and the cost right.
struct BillPrintContext {
    db::Connection* connection = nullptr;
    QString companyShortName;  // GG_XTBL.DWJC
    QString operatorCode;
    QString computerName;
    bool hideCost = false;     // the operator lacks the cost right (SEE_CB)
};
BillPrintContext BillPrintContextOf(TFormDM& dm);

// What an operator without the cost right sees on no print, as on no document window: the grids'
// cost columns, the lines' prices and amounts and the header's money and totals (case-insensitive).
bool IsPrintCostColumn(const QString& column);
// A document's rows as a print's dataset (all rows, or only one), without the cost columns when
// hideCost: a print then shows them empty and sums nothing of them.
report::Dataset PrintDataset(const RowSet& rows, bool hideCost, int onlyRow = -1);

// A value as a print shows it: numbers in the general form (15 significant digits), a date-time as
// "yyyy-mm-dd" with " hh:nn:ss" unless it is midnight, null as an empty text.
QString PrintText(const QVariant& value);

// Whole packages (truncated toward zero) and the loose rest of a quantity; no package size (0 or
// less): no whole package, all loose.
struct PackageSplit {
    double whole = 0;
    double loose = 0;
};
PackageSplit SplitQuantity(double quantity, double perPackage);

// Lookups that document prints and receipt tickets share: the first column of the first row as a
// print shows it, an empty text when there is none (or no connection). Values are bound.
namespace PrintLookups {
QString Text(db::Connection* c, const QString& sql, const QList<QPair<QString, QVariant>>& params);
QString PartnerBalance(db::Connection* c, const QVariant& partner);        // BM_WLDW.WLYE
QString PartnerCategoryName(db::Connection* c, const QVariant& partner);   // BM_DWLB.MC of its LB
QString MemberLevelName(db::Connection* c, const QVariant& partner);       // BM_HYJB.MC of its HYJB
QString MemberCardNumber(db::Connection* c, const QVariant& partner);      // HY_CARD.CARD
// Stock of a medicine in a department's warehouse (sum of KC_KCDTB.KCSL).
QString StockQuantity(db::Connection* c, const QVariant& dept, const QVariant& warehouse, const QVariant& drug);
}  // namespace PrintLookups

class BillPrintValues {
public:
    // detail may be null (documents without lines). Title names the document ("充值单"), total is
    // the amount written in capitals. headerRow -1: a print without a header (labels, price tags),
    // whose values that need one (totals, the partner's, the header's tables) print empty.
    BillPrintValues(BillPrintContext context, const RowSet& header, int headerRow, const RowSet* detail,
                    QString title, double total);

    // The variable's text (any case), or "empty" when this routine does not supply it.
    QString GetBillPrintValue(const QString& varName, int detailRow) const;
    // nullopt for "empty".
    std::optional<QString> Value(const QString& varName, int detailRow) const;
    // The layer's callback: the master row is the current line (before the lines: the first). It
    // refers to this object and its row sets, which must outlive the report.
    report::VariableCallback Callback() const;

    // The current line's quantity split by its medicine's package size (BM_YP.MJSL).
    PackageSplit SplitPackageQuantity(int detailRow) const;
    // The operator lacks the cost right: amounts, prices and balances print empty.
    bool hidesCost() const { return context_.hideCost; }

private:
    std::optional<QString> fixedVariable(const QString& name, int row) const;
    std::optional<QString> tableReference(const QString& name, int row) const;
    QVariant head(const QString& column) const;
    QVariant line(int row, const QString& column) const;
    double headNumber(const QString& column) const;
    double lineNumber(int row, const QString& column) const;
    QString lookup(const QString& sql, const QList<QPair<QString, QVariant>>& params) const;

    BillPrintContext context_;
    const RowSet& header_;
    int headerRow_;
    const RowSet* detail_;
    QString title_;
    double total_;
};

// The names the values answer, for the designer's variable list ("单据").
QStringList BillPrintVariableNames();
void RegisterBillPrintVariables();

// Writes the summary ZY of a header row being saved: the FullName of the first GG_PZ row (by ID)
// whose ShortName starts with billType, without "单", followed by "[partner]" when a partner is
// named. A kind without a row leaves ZY as it is; false then.
bool FillBillSummary(db::Connection& c, const QString& billType, RowSet& header, int row,
                     const QString& partnerName);
