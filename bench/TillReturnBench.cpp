// The till return's approval on each kind. Posting: a saved till return of 1, 20 or 200 lines
// from a member, its last line of a batch no longer in stock, approved through ApproveTillReturn
// (the claim, then PostTillReturn, in one transaction) and put back for the next round by the back
// office's reversal (a till return has none of its own), call by call in turn with a hand-written
// reference in the plain C libraries (libpq, sqlite3) that makes the same row changes in one
// transaction: it reads the stored header and lines, makes the missing stock rows, locks the stock
// rows and the customer as the posting does, and writes the same rows with the same values. The
// counters are each side's median and their ratio. SameRowChanges runs both sides on two fresh
// sets and fails when any table differs. Workstations: 8 connections approve and put back their
// own 50-line returns on the same batches at once. Run by hand: build/bin/bench_till_return
// (PostgreSQL through PHARMA_TEST_PG*). SQLite runs at synchronous FULL (2) and NORMAL (1).
#include "Alternating.h"
#include "BenchAccountSet.h"
#include "BenchDatabase.h"
#include "BenchPosting.h"
#include "PlainDb.h"
#include "PostingRuns.h"
#include "SameRows.h"
#include "SalesReturnReference.h"
#include "SalesReturnPosting.h"
#include "TillReturnPosting.h"
#include "session/SystemSettings.h"

#include <benchmark/benchmark.h>
#include <map>
#include <set>

namespace {

using namespace bench;
using namespace bench::returns;

sales::SalesReturnRules rules()
{
    SystemSettings s;
    s.PriceDecimals = kPriceDecimals;
    sales::SalesReturnRules r = sales::MakeSalesReturnRules(s);
    r.sessionDate = kSessionDate;
    return r;
}

till::TillReturnRules tillRules()
{
    SystemSettings s;
    s.PriceDecimals = kPriceDecimals;
    till::TillReturnRules r = till::MakeTillReturnRules(s);
    r.sessionDate = kSessionDate;
    r.approver = QStringLiteral("张三");
    return r;
}

void posting(db::Connection& c, const sales::SalesReturnRules& rules, const QString& id, bool approve)
{
    if (approve) {
        if (!till::ApproveTillReturn(c, tillRules(), id))
            throw db::DbError(QStringLiteral("claim lost"));
        return;
    }
    // Back for the next round through the back office's reversal of the same rows.
    db::Transaction t(c);
    claimDocument(c, "XTD_ZB", id, false);
    sales::PostSalesReturn(c, rules, id, false);
    t.commit();
}


void post(db::Connection& c, const QString& id, bool approve) { posting(c, rules(), id, approve); }

std::string stockIsWhatWasThereWithTheReturns(db::Connection& c)
{
    const double stock = db::scalar(c, "select sum(KCSL) from KC_KCDTB where BMBM='01' and SCPH='B1'").toDouble();
    const double returned = db::scalar(c, "select sum(M.SL) from XTD_MX M join XTD_ZB Z on Z.ID=M.ID where Z.SH='T' "
                                          "and M.SCPH='B1'")
                                .toDouble();
    if (stock != kStock * kMedicines + returned)
        return "stock " + std::to_string(stock) + " is not what was there with " + std::to_string(returned);
    return {};
}

void workstations(benchmark::State& state, db::Kind kind)
{
    Workstations<ReturnSet>(state, kind, post, "XTD_ZB", kWorkstations, stockIsWhatWasThereWithTheReturns);
}

void makeSQLite(const benchmark::State&) { shared<ReturnSet>(db::Kind::SQLite); }
void makePostgreSQL(const benchmark::State&) { shared<ReturnSet>(db::Kind::PostgreSQL); }

void BM_WorkstationsSQLite(benchmark::State& s) { workstations(s, db::Kind::SQLite); }
void BM_WorkstationsPostgreSQL(benchmark::State& s) { workstations(s, db::Kind::PostgreSQL); }

[[maybe_unused]] const bool registered = PostingRuns<ReturnSet, ReturnSet, TillReference>("TillReturn", post, kSizes, 200);
BENCHMARK(BM_WorkstationsSQLite)->ArgName("synchronous")->Arg(2)->Arg(1)->Setup(makeSQLite)->Threads(kWorkstations)->UseRealTime()->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(BM_WorkstationsPostgreSQL)->Setup(makePostgreSQL)->Threads(kWorkstations)->UseRealTime()->Unit(benchmark::kMillisecond)->MinTime(2);

}  // namespace
