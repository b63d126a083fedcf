// How the four sales kinds print, without a window: what each kind does with its print format
// (tickets, copies, rows per page, the completion message), the title and total its print names,
// the top-level medicine categories of a print by class, and the variables the sales windows
// answer themselves before the shared document values (BillPrintValues).
//
// Every value read from the account set is bound; a variable that names a column (YB#…) prints
// only a column of the catalogue's table.
#pragma once

#include <QList>
#include <QString>
#include <QVariant>
#include <optional>

class GoodsDocument;
class RowSet;
namespace db {
class Connection;
}

namespace sales {

// What a kind's print does with its format.
struct SalesPrintKind {
    bool needsFormat = false;    // note, return: nothing printed without a format file
    bool tickets = false;        // note, return: a file other than ".frf"/".rmf" is a ticket layout
    bool ownCopies = false;      // note: the format's copies; the others print one
    bool pageVariables = false;  // AllRows/CurrentXJ and the format's rows per page (not the request)
    // "打印完成！" also when the pages went to the printer from the preview (note, return); the
    // order and the request say it only after printing without preview.
    bool doneAfterPreview = false;
};
SalesPrintKind PrintKindOf(const QString& kind);

// The title a kind's print passes on: "销售出库单", "销售退货单", "销售订货单", "销售补货单".
QString SalesPrintTitle(const QString& kind);
// The total a kind's print writes in capitals: the header's YJS (note, return), the lines' HJ
// (order) or JE (request), summed exactly.
double SalesPrintTotal(const QString& kind, const RowSet& header, const RowSet& lines);

// A top-level medicine category (BM_YPLB with FL "*"), in code order.
struct MedicineCategory {
    QString code;
    QString name;
};
QList<MedicineCategory> TopLevelCategories(db::Connection& c);
// The lines (rows of the document) whose medicine code begins with the category's code: medicine
// codes are made per category.
QList<int> LinesOfCategory(const RowSet& lines, const QString& categoryCode);

// The category list of a variable whose name begins with "SFXM": for each top-level category and
// each category sum (LB, HJ) whose LB begins with its code, in that order: a name ending "#JE"
// gives the name padded to the longest name (GBK bytes), a blank, the sum as "%12.2f" and a line
// break; any other the name without blanks and a blank, with a line break when it ends "#HH".
// The line break is lineBreak (the till's printer takes a CR).
QString CategoryListText(const QString& name, const QList<MedicineCategory>& tops,
                         const QList<std::pair<QString, double>>& sums,
                         const QString& lineBreak = QStringLiteral("\n"));

// What the window's own variables read: the document's rows and the window's state.
struct SalesPrintState {
    db::Connection* connection = nullptr;
    QString kind;
    const RowSet* header = nullptr;
    const RowSet* lines = nullptr;
    const RowSet* settlement = nullptr;  // the payment lines (note)
    const RowSet* insurance = nullptr;   // the insurance settlement record (note, return)
    QString cardNumber;                  // the member card entered in the window
    bool hideCost = false;               // money prints empty
    QString lineBreak = QStringLiteral("\n");  // ends the lines of a category list
};

// The variables a sales window answers itself (names compared exactly):
// note: "BDZ", "KDZ", "SFXM…", "HJ#"+category, "JSFS#"+method, "YB#FL"; note and return: "HYKH",
// "YB#"+field of the insurance record. nullopt: not the kind's (the shared values answer it).
class SalesPrintValues {
public:
    explicit SalesPrintValues(SalesPrintState state);
    std::optional<QVariant> Value(const QString& name, int line) const;

private:
    // The lines' HJ by medicine category LB (in the order first met), read once.
    const QList<std::pair<QString, double>>& categorySums() const;
    QVariant money(double amount) const;
    QString text(const RowSet* rows, int row, const QString& column) const;

    SalesPrintState s_;
    mutable std::optional<QList<std::pair<QString, double>>> sums_;
    mutable std::optional<QList<MedicineCategory>> tops_;
};

}  // namespace sales
