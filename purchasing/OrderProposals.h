// The order's four proposal generators without a window: what falls below the minimum stock, what
// sold in the last days, what the sales model predicts net of stock and open orders, and what the
// stores asked for. Each query reads only; a run gives one row per medicine in medicine-code
// order with the medicine's columns, the generator's own figures, the proposed quantity DHSL and
// the proposed price DHDJ (the tracking price GZJ when above 0, else JJ). The rows' supplier
// DWBM/DWMC is the medicine's own, never the order's. Every value, code and pattern is bound.
// TakeProposals turns accepted rows into order lines.
#pragma once

#include "session/Rights.h"

#include <QDate>
#include <QList>
#include <QString>

#include <functional>
#include <map>
#include <memory>
#include <optional>

class GoodsDocument;
class QWidget;
class RowSet;
class TFormDM;
namespace db {
class Connection;
class Name;
}  // namespace db

namespace purchasing {

// The operator's departments on a column, as GetDepartmentFilterSql gives them (empty: all).
using PermittedDepartments = std::function<SqlFilter(const db::Name& column, const QString& connector,
                                                      const QString& placeholderPrefix)>;

// What every generator is asked with.
struct ProposalScope {
    db::Connection* connection = nullptr;
    PermittedDepartments permitted;
    QString department = QStringLiteral("%");  // "%": the operator's departments; a code: it and those below it
    QString category = QStringLiteral("%");    // "%" or empty: every category; a code: it and those below it
    bool limitSupplier = false;                 // LIMIT_GHS: only medicines whose GHSBM is 'supplier'
    QString supplier;                           // the order's, compared unchanged (also when empty)
    bool hideCost = false;                      // the price column is not shown (it is still filled)

    // The data module's connection, the operator's departments and the supplier limit.
    static ProposalScope ForOperator(TFormDM& dm, const QString& supplier);
};

// A generator. Define lays the empty result out; Run replaces its rows with a new run.
class ProposalQuery {
public:
    explicit ProposalQuery(ProposalScope scope) : scope_(std::move(scope)) {}
    virtual ~ProposalQuery() = default;

    // The result's columns in the order shown, with captions ("Top|Sub" for two levels), widths
    // and visibility; no rows.
    void Define(RowSet& rows) const;
    // Define, then the rows of one run. Database errors propagate (the rows then hold nothing).
    void Run(RowSet& rows) const;

    struct OwnColumn {
        const char* name;
        const char16_t* caption;
        int width;
    };

protected:
    // One proposed medicine: its code, proposed quantity and own figures (by OwnColumn name).
    struct Proposal {
        double quantity = 0;
        QList<QPair<QString, QVariant>> own;
    };
    using Proposals = std::map<QString, Proposal>;
    virtual QList<OwnColumn> ownColumns() const { return {}; }
    // The proposals by code; the medicine's columns are read afterwards for these codes.
    virtual Proposals collect() const = 0;

    // The department condition on a column: the operator's departments for "%", else the chosen
    // code's prefix. " <connector> …"; empty when nothing limits.
    SqlFilter departmentCondition(const db::Name& column, const QString& connector, const QString& prefix) const;
    // " and LB …" for a chosen category and " and GHSBM=…" under the supplier limit (on "Y." when aliased).
    SqlFilter medicineCondition(bool aliased, const QString& prefix) const;
    bool categoryChosen() const;

    ProposalScope scope_;
};

// 根据最高与最低库存设置: enabled medicines with BM_YP.MAX_KC above 0; stock summed over the
// chosen departments; a chosen department's own YP_KCYJ row replaces each limit above 0 on its
// own; below the minimum → DHSL = maximum − stock, listed only when above 0.
class StockLimitQuery : public ProposalQuery {
public:
    using ProposalQuery::ProposalQuery;

protected:
    QList<OwnColumn> ownColumns() const override;
    Proposals collect() const override;
};

// 根据期间销售数量: approved delivery notes of the last 'days' calendar days through 'today'
// (lines of medicines kept in stock), summed, neither netted nor rounded; with a threshold only
// medicines whose stock rows in the departments sum below it. The enabled test only with a
// category or the supplier limit.
class PeriodSalesQuery : public ProposalQuery {
public:
    PeriodSalesQuery(ProposalScope scope, QDate today, double days, std::optional<double> threshold)
        : ProposalQuery(std::move(scope)), today_(today), days_(days), threshold_(threshold)
    {
    }

protected:
    Proposals collect() const override;

private:
    QDate today_;
    double days_;
    std::optional<double> threshold_;
};

// 根据数学模型: DHSL = round((approved sales orders + approved delivery notes of the period) × K)
// − stock − WDSL of approved, not terminated purchase orders; rows not above 0 dropped. The
// rounding adds half a unit of the last kept place and drops the rest toward zero.
class SalesModelQuery : public ProposalQuery {
public:
    SalesModelQuery(ProposalScope scope, QDate from, QDate to, double k, int qtyDecimals)
        : ProposalQuery(std::move(scope)), from_(from), to_(to), k_(k), qtyDecimals_(qtyDecimals)
    {
    }
    static double RoundDemand(double value, int decimals);

protected:
    QList<OwnColumn> ownColumns() const override;
    Proposals collect() const override;

private:
    QDate from_;
    QDate to_;
    double k_;
    int qtyDecimals_;
};

// 根据补货数量: approved replenishment requests of the period (to the end of the to-date).
// PerRequestingDepartment: each department's summed request counts in full when its own stock
// is below it. AgainstPurchasingDepartment: the requests of the operator's departments summed,
// less the stock of the chosen departments, when above 0. Neither rounds nor tests enabled.
class ReplenishmentQuery : public ProposalQuery {
public:
    enum class Mode { PerRequestingDepartment, AgainstPurchasingDepartment };
    ReplenishmentQuery(ProposalScope scope, QDate from, QDate to, Mode mode)
        : ProposalQuery(std::move(scope)), from_(from), to_(to), mode_(mode)
    {
    }

protected:
    Proposals collect() const override;

private:
    QDate from_;
    QDate to_;
    Mode mode_;
};

// Each row of 'proposals' (a Run's) as an order line, in order: the empty current line first
// ('row' in and out: the line to fill next), else a line appended; the medicine's columns, SL and
// WDSL := DHSL, RT, ZK 100, the JJ_GZFS field := DHDJ, packages, then the line priced. The
// recalculation guard is off while it works and on afterwards; the caller recomputes the totals.
// No medicine checks run. The number of lines written.
int TakeProposals(QWidget* owner, GoodsDocument& order, const RowSet& proposals, int& row);

}  // namespace purchasing
