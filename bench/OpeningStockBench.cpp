// The opening stock's posting on each kind: a saved opening stock of 20, 200 or 5,000 lines (one
// medicine each, every tenth a batch medicine whose shelf life the approval rewrites, lent-out and
// borrowed-in quantities) approved and unapproved through its posting (the claim, then
// PostOpeningStock), call by call in turn with a hand-written reference in the plain C libraries
// (libpq, sqlite3) making the same row changes in one transaction: it reads the stored header and
// lines; on PostgreSQL it makes the missing stock rows and reads them all for update in key order
// by a statement each, locks the medicines whose shelf life changes or whose has-stock mark the
// lines may change (as the posting does, so the mark's triggers wait for nothing), then writes the
// medicines, the stock rows and the trace codes by a statement each; on SQLite it reads (makes)
// and writes each row with statements prepared once. The counters are each side's median and
// their ratio. SameRowChanges runs both sides on two fresh small sets and fails when any table
// differs. Run by hand: build/bin/bench_opening_stock (PostgreSQL through PHARMA_TEST_PG*).
#include "BenchAccountSet.h"
#include "BenchDatabase.h"
#include "BenchPosting.h"
#include "PlainDb.h"
#include "PostingRuns.h"
#include "SameRows.h"
#include "OpeningStock.h"
#include "session/SystemSettings.h"

#include <benchmark/benchmark.h>
#include <algorithm>
#include <cstdio>
#include <initializer_list>
#include <map>
#include <optional>
#include <set>
#include <vector>

namespace {

using namespace bench;

constexpr int kSizes[] = {20, 200, 5000};
constexpr int kPriceDecimals = 2;

// Opening stocks "P<n>" (the posting's) and "H<n>" (the reference's) of n lines over the same
// medicines and batches.
struct OpeningSet : BenchDatabase {
    OpeningSet(db::Kind kind, std::initializer_list<int> sizes) : BenchDatabase(kind)
    {
        if (!ok)
            return;
        ok = false;
        if (!BuildAccountSetTables(conn))
            return;
        const int most = *std::max_element(sizes.begin(), sizes.end());
        db::Transaction t(conn);
        for (int m = 0; m < most; ++m)
            db::exec(conn, "insert into BM_YP (BM, MC, QY_FLAG, CB_FLAG, YXQX) values (:bm, :bm, 'T', :cb, 12)",
                     {{"bm", medicine(m)}, {"cb", batched(m) ? "A" : "M"}});
        for (const int n : sizes) {
            store(projectDocument(n), n);
            store(referenceDocument(n), n);
        }
        t.commit();
        // The statistics a database in use has: without them PostgreSQL plans the set statements
        // of both sides (prepared, so planned once for all values) by guesses on an unread table.
        if (kind == db::Kind::PostgreSQL)
            conn.execute(QStringLiteral("analyze"));
        params = conn.params();
        ok = true;
    }
    static QString medicine(int m) { return QStringLiteral("Y%1").arg(m, 5, 10, QLatin1Char('0')); }
    static bool batched(int m) { return m % 10 == 0; }
    static QString projectDocument(int lines) { return QStringLiteral("P%1").arg(lines); }
    static QString referenceDocument(int lines) { return QStringLiteral("H%1").arg(lines); }
    void store(const QString& id, int lines)
    {
        db::exec(conn, "insert into QCKCD_ZB (ID, RQ, BMBM, BMMC, SH) values (:id, '2024-05-06 09:00:00', '01', '门店', 'F')",
                 {{"id", id}});
        db::Query q(conn, "insert into QCKCD_MX (ID, NB, XH, YPBM, YPMC, CB, CKBM, CKMC, SCPH, RKPH, SL, DJ, JE, JCSL, "
                          "JRSL, SCRQ, YXQX, YXQZ, HWBH) values (:id, :nb, :nb, :yp, :yp, :cb, 'K1', '主库', :ph, '', 10, 1, "
                          "10, 1, :jr, :scrq, :yxqx, :yxqz, :hw)");
        const QVariant none(QMetaType(QMetaType::QString));
        for (int m = 0; m < lines; ++m) {
            const bool a = batched(m);
            q.bind("id", id)
                .bind("nb", m + 1)
                .bind("yp", medicine(m))
                .bind("cb", a ? "A" : "M")
                .bind("ph", a ? QStringLiteral("B%1").arg(m) : QStringLiteral(""))
                .bind("jr", m % 3 == 0 ? 2 : 0)
                .bind("scrq", a ? QVariant(QStringLiteral("2024-01-01 00:00:00")) : none)
                .bind("yxqx", a ? QVariant(24) : QVariant(QMetaType(QMetaType::Int)))
                .bind("yxqz", a ? QVariant(QStringLiteral("2026-01-01 00:00:00")) : none)
                .bind("hw", m % 2 ? QVariant(QStringLiteral("H1")) : none)
                .exec();
        }
        db::exec(conn, "insert into JG_JGDTB (DJLX, DJID, UID, CODE, NB, SH) values ('QCKCD', :id, 'U1', :id, 1, 'F')",
                 {{"id", id}});
    }
    db::ConnectParams params;
};

struct PairSet : OpeningSet {
    explicit PairSet(db::Kind kind) : OpeningSet(kind, {20, 200, 5000}) {}
};
struct SmallSet : OpeningSet {
    explicit SmallSet(db::Kind kind) : OpeningSet(kind, {20}) {}
};

const purchasing::OpeningStockRules& rules()
{
    static const purchasing::OpeningStockRules r = [] {
        SystemSettings s;
        s.PriceDecimals = kPriceDecimals;
        s.ALLOW_FKC = false;
        s.RKPH_Auto = false;
        return purchasing::MakeOpeningStockRules(s);
    }();
    return r;
}

void post(db::Connection& c, const QString& id, bool approve)
{
    db::Transaction t(c);
    claimDocument(c, "QCKCD_ZB", id, approve);
    purchasing::PostOpeningStock(c, rules(), id, approve);
    t.commit();
}

// Days from 1970-01-01 of a "yyyy-mm-dd…" text; nothing when it is no date.
std::optional<long long> dayOf(const char* s)
{
    int y = 0, mo = 0, d = 0;
    if (!s || std::sscanf(s, "%d-%d-%d", &y, &mo, &d) != 3)
        return std::nullopt;
    y -= mo <= 2;
    const long long era = (y >= 0 ? y : y - 399) / 400;
    const long long yoe = y - era * 400;
    const long long doy = (153 * (mo + (mo > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    return era * 146097 + yoe * 365 + yoe / 4 - yoe / 100 + doy - 719468;
}

// The shelf life an approval gives a batch medicine: the days between the line's dates; none
// without a shelf life on the line or either date.
std::optional<long long> shelfLife(bool approve, const std::string& cb, long long yxqx, const char* scrq, const char* yxqz)
{
    if (!approve || cb != "A" || yxqx <= 0)
        return std::nullopt;
    const auto made = dayOf(scrq), expires = dayOf(yxqz);
    if (!made || !expires)
        return std::nullopt;
    return std::llabs(*expires - *made);
}

// A stock row's figures as the line leaves them.
struct Row {
    double KCSL = 0, KYSL = 0, JCSL = 0, JRSL = 0, KCJE = 0;
    std::optional<double> CBJJ;  // written when the row holds stock
};
// One line moved onto its row (inbound: approval adds); throws when the available stock would
// go below zero.
void move(Row& f, int direction, double sl, double je, double jcsl, double jrsl)
{
    const double before = f.KYSL;
    f.KCSL = rounded(f.KCSL + direction * rounded(sl, 4), 4);
    f.KYSL = rounded(f.KYSL + direction * rounded(sl, 4), 4);
    f.JCSL = rounded(f.JCSL + direction * rounded(jcsl, 4), 4);
    f.JRSL = rounded(f.JRSL + direction * rounded(jrsl, 4), 4);
    f.KCJE = rounded(f.KCJE + direction * rounded(je, 4), 4);
    if (f.KCSL > 0)
        f.CBJJ = rounded(f.KCJE / f.KCSL, kPriceDecimals);
    if (f.KYSL < 0)
        throw plain::Error("available stock " + std::to_string(before) + " would go negative");
}

// A PostgreSQL array literal whose null elements are NULL.
std::string pgArrayOf(const std::vector<std::optional<std::string>>& items)
{
    std::string out = "{";
    for (size_t i = 0; i < items.size(); ++i) {
        if (i)
            out += ',';
        if (!items[i]) {
            out += "NULL";
            continue;
        }
        out += '"';
        for (const char ch : *items[i]) {
            if (ch == '"' || ch == '\\')
                out += '\\';
            out += ch;
        }
        out += '"';
    }
    return out + "}";
}

// The opening stock's approval and unapproval through libpq.
class PgReference {
public:
    explicit PgReference(const db::ConnectParams& p) : c_(p)
    {
        c_.prepare("claim", "update QCKCD_ZB set SH=$1, SHR=$2 where ID=$3 and SH=$4");
        c_.prepare("header", "select ID, BMBM from QCKCD_ZB where ID=$1");
        c_.prepare("lines", "select NB, YPBM, CKBM, CKMC, SCPH, RKPH, CB, SL, JE, JCSL, JRSL, SCRQ, YXQX, YXQZ, HWBH "
                            "from QCKCD_MX where ID=$1 order by NB");
        c_.prepare("make", "insert into KC_KCDTB (BMBM, CKBM, CKMC, YPBM, SCPH, RKPH) select * from "
                           "unnest($1::text[], $2::text[], $3::text[], $4::text[], $5::text[], $6::text[]) "
                           "on conflict do nothing");
        c_.prepare("lock", "select BMBM, CKBM, YPBM, SCPH, RKPH, KCSL, KYSL, JCSL, JRSL, KCJE from KC_KCDTB "
                           "where (BMBM, CKBM, YPBM, SCPH, RKPH) in (select * from unnest($1::text[], $2::text[], "
                           "$3::text[], $4::text[], $5::text[])) order by BMBM, CKBM, YPBM, SCPH, RKPH for update");
        c_.prepare("medicines", "select BM from BM_YP where BM = any($1::text[]) order by BM for update");
        c_.prepare("life", "update BM_YP set YXQX=u.d from unnest($1::text[], $2::int[]) as u(bm, d) where BM_YP.BM=u.bm");
        c_.prepare("stock", "update KC_KCDTB set KCSL=u.kcsl, KYSL=u.kysl, JCSL=u.jcsl, JRSL=u.jrsl, KCJE=u.kcje, "
                            "SCRQ=u.scrq, YXQX=u.yxqx, YXQZ=u.yxqz, HWBH=u.hwbh, CBJJ=coalesce(u.cbjj, KC_KCDTB.CBJJ) "
                            "from unnest($1::text[], $2::text[], $3::text[], $4::text[], $5::text[], $6::numeric[], "
                            "$7::numeric[], $8::numeric[], $9::numeric[], $10::numeric[], $11::timestamp[], $12::int[], "
                            "$13::timestamp[], $14::text[], $15::numeric[]) as u(b, c, y, s, r, kcsl, kysl, jcsl, jrsl, "
                            "kcje, scrq, yxqx, yxqz, hwbh, cbjj) where KC_KCDTB.BMBM=u.b and KC_KCDTB.CKBM=u.c and "
                            "KC_KCDTB.YPBM=u.y and KC_KCDTB.SCPH=u.s and KC_KCDTB.RKPH=u.r");
        c_.prepare("codes", "update JG_JGDTB set SH=$1 where DJLX='QCKCD' and DJID=$2");
        c_.prepare("marked", "select 1 from information_schema.columns where table_name='bm_yp' and column_name='kcbj'");
        marked_ = c_.exec("marked", {}).rows() > 0;
    }
    void post(const std::string& id, bool approve)
    {
        inTransaction(c_, [&] { postInTransaction(id, approve); });
    }

private:
    void postInTransaction(const std::string& id, bool approve)
    {
        plain::claim(c_, id, approve);
        const plain::PgResult h = plain::header(c_, id, "document");
        const std::string dept = trimmed(h.text(0, 1));
        const plain::PgResult l = c_.exec("lines", {id.c_str()});
        const int n = l.rows();
        const auto field = [&](int r, int col) { return l.isNull(r, col) ? nullptr : l.text(r, col); };
        std::vector<StockKey> keys(static_cast<size_t>(n));
        std::map<StockKey, std::string> made;  // in key order, with the warehouse name a new row gets
        std::map<std::string, long long> lives;
        for (int r = 0; r < n; ++r) {
            // The receipt batch is the line's own (no automatic batches).
            keys[size_t(r)] = {dept, trimmed(l.text(r, 2)), trimmed(l.text(r, 1)), trimmed(l.text(r, 4)), trimmed(l.text(r, 5))};
            if (trimmed(l.text(r, 6)) != "N")
                made.emplace(keys[size_t(r)], trimmed(l.text(r, 3)));
        }
        // The last line of a medicine walked is the first: its shelf life stays.
        for (int r = n - 1; r >= 0; --r)
            if (const auto days = shelfLife(approve, trimmed(l.text(r, 6)), l.integer(r, 12), field(r, 11), field(r, 13)))
                lives[std::get<2>(keys[size_t(r)])] = *days;
        std::map<StockKey, Row> rows;
        if (!made.empty()) {
            const std::array<std::string, 6> a = stockRowArrays(made);
            c_.exec("make", {a[0].c_str(), a[1].c_str(), a[2].c_str(), a[3].c_str(), a[4].c_str(), a[5].c_str()});
            const plain::PgResult s = c_.exec("lock", {a[0].c_str(), a[1].c_str(), a[3].c_str(), a[4].c_str(), a[5].c_str()});
            for (int r = 0; r < s.rows(); ++r)
                rows[{s.text(r, 0), s.text(r, 1), s.text(r, 2), s.text(r, 3), s.text(r, 4)}] =
                    Row{s.number(r, 5), s.number(r, 6), s.number(r, 7), s.number(r, 8), s.number(r, 9), std::nullopt};
        }
        // The medicines locked in code order: those whose shelf life changes and, where the
        // database keeps the has-stock mark, those whose available stock crosses zero (the mark's
        // triggers then find them held).
        std::set<std::string> locked;
        for (const auto& [code, d] : lives)
            locked.insert(code);
        if (marked_) {
            std::map<StockKey, std::pair<double, double>> reach;  // down, up
            for (int r = 0; r < n; ++r)
                if (trimmed(l.text(r, 6)) != "N") {
                    const double delta = (approve ? 1 : -1) * l.number(r, 7);
                    auto& [down, up] = reach[keys[size_t(r)]];
                    (delta < 0 ? down : up) += delta;
                }
            for (const auto& [k, r] : reach) {
                const double before = rows.at(k).KYSL;
                if (before > 0 ? rounded(before + r.first, 4) <= 0 : rounded(before + r.second, 4) > 0)
                    locked.insert(std::get<2>(k));
            }
        }
        if (!locked.empty()) {
            const std::string codeArray = pgArray(std::vector<std::string>(locked.begin(), locked.end()));
            c_.exec("medicines", {codeArray.c_str()});
        }
        if (!lives.empty()) {
            std::vector<std::string> codes, days;
            for (const auto& [code, d] : lives) {
                codes.push_back(code);
                days.push_back(std::to_string(d));
            }
            const std::string codeArray = pgArray(codes), dayArray = pgArray(days);
            c_.exec("life", {codeArray.c_str(), dayArray.c_str()});
        }
        // The lines last to first, each row's descriptive columns the last line's to reach it.
        struct Written {
            std::optional<std::string> scrq, yxqx, yxqz, hwbh;
        };
        std::map<StockKey, Written> described;
        const int direction = approve ? 1 : -1;
        for (int r = n - 1; r >= 0; --r) {
            if (trimmed(l.text(r, 6)) == "N")
                continue;
            const StockKey& k = keys[size_t(r)];
            move(rows.at(k), direction, l.number(r, 7), l.number(r, 8), l.number(r, 9), l.number(r, 10));
            const auto opt = [&](int col) { return l.isNull(r, col) ? std::nullopt : std::optional<std::string>(l.text(r, col)); };
            described[k] = Written{opt(11), opt(12), opt(13), opt(14)};
        }
        if (!described.empty()) {
            std::vector<std::optional<std::string>> cols[15];
            for (const auto& [k, d] : described) {
                const Row& f = rows.at(k);
                const std::string parts[5] = {std::get<0>(k), std::get<1>(k), std::get<2>(k), std::get<3>(k), std::get<4>(k)};
                for (int i = 0; i < 5; ++i)
                    cols[i].push_back(parts[i]);
                cols[5].push_back(decimal(f.KCSL, 4));
                cols[6].push_back(decimal(f.KYSL, 4));
                cols[7].push_back(decimal(f.JCSL, 4));
                cols[8].push_back(decimal(f.JRSL, 4));
                cols[9].push_back(decimal(f.KCJE, 4));
                cols[10].push_back(d.scrq);
                cols[11].push_back(d.yxqx);
                cols[12].push_back(d.yxqz);
                cols[13].push_back(d.hwbh);
                cols[14].push_back(f.CBJJ ? std::optional<std::string>(decimal(*f.CBJJ, 4)) : std::nullopt);
            }
            std::vector<std::string> arrays;
            for (const auto& c : cols)
                arrays.push_back(pgArrayOf(c));
            std::vector<const char*> values;
            for (const std::string& a : arrays)
                values.push_back(a.c_str());
            if (c_.exec("stock", values).affected() != long(described.size()))
                throw plain::Error("a stock row was not written");
        }
        c_.exec("codes", {approve ? "T" : "F", id.c_str()});
    }

    plain::Pg c_;
    bool marked_ = false;  // BM_YP carries the has-stock mark
};

// The same through sqlite3: one write transaction (BEGIN IMMEDIATE keeps every other writer out,
// so no row is locked), each stock row read, made when missing, and written per line.
class LiteReference {
public:
    explicit LiteReference(const db::ConnectParams& p) : c_(p)
    {
        claim_ = c_.prepare("update QCKCD_ZB set SH=?1, SHR=?2 where ID=?3 and SH=?4");
        header_ = c_.prepare("select ID, BMBM from QCKCD_ZB where ID=?1");
        lines_ = c_.prepare("select NB, YPBM, CKBM, CKMC, SCPH, RKPH, CB, SL, JE, JCSL, JRSL, SCRQ, YXQX, YXQZ, HWBH "
                            "from QCKCD_MX where ID=?1 order by NB");
        life_ = c_.prepare("update BM_YP set YXQX=?1 where BM=?2");
        const std::string key = " where BMBM=?20 and CKBM=?21 and YPBM=?22 and SCPH=?23 and RKPH=?24";
        read_ = c_.prepare("select KCSL, KYSL, JCSL, JRSL, KCJE from KC_KCDTB" + key);
        make_ = c_.prepare("insert into KC_KCDTB (BMBM, CKBM, CKMC, YPBM, SCPH, RKPH) values (?20, ?21, ?1, ?22, ?23, ?24) "
                           "on conflict do nothing");
        const std::string sets = "update KC_KCDTB set KCSL=?1, KYSL=?2, JCSL=?3, JRSL=?4, KCJE=?5, SCRQ=?6, YXQX=?7, "
                                 "YXQZ=?8, HWBH=?9";
        write_ = c_.prepare(sets + key);
        writeCost_ = c_.prepare(sets + ", CBJJ=?10" + key);
        codes_ = c_.prepare("update JG_JGDTB set SH=?1 where DJLX='QCKCD' and DJID=?2");
    }
    void setSynchronous(int level) { c_.run(level == 1 ? "PRAGMA synchronous=NORMAL" : "PRAGMA synchronous=FULL"); }
    void post(const std::string& id, bool approve)
    {
        inTransaction(c_, [&] { postInTransaction(id, approve); },
                      [&] {
                          for (auto* s : {claim_.get(), header_.get(), lines_.get(), life_.get(), read_.get(), make_.get(), write_.get(),
                                          writeCost_.get(), codes_.get()})
                              s->reset();
                      });
    }

private:
    struct Line {
        StockKey key;
        std::string CKMC, CB;
        double SL = 0, JE = 0, JCSL = 0, JRSL = 0;
        std::optional<long long> life;
        std::vector<plain::LiteValue> copied;  // SCRQ, YXQX, YXQZ, HWBH as read
    };

    void postInTransaction(const std::string& id, bool approve)
    {
        plain::claim(*claim_, id, approve);
        plain::header(*header_, id, "document");
        const std::string dept = trimmed(std::string(header_->text(1)).c_str());
        header_->reset();
        std::vector<Line> lines;
        lines_->bind(1, id);
        while (lines_->step()) {
            Line l;
            const auto t = [&](int col) { return trimmed(std::string(lines_->text(col)).c_str()); };
            const auto raw = [&](int col) { return lines_->isNull(col) ? std::string() : std::string(lines_->text(col)); };
            l.key = {dept, t(2), t(1), t(4), t(5)};
            l.CKMC = t(3);
            l.CB = t(6);
            l.SL = lines_->number(7);
            l.JE = lines_->number(8);
            l.JCSL = lines_->number(9);
            l.JRSL = lines_->number(10);
            const std::string scrq = raw(11), yxqz = raw(13);
            l.life = shelfLife(approve, l.CB, lines_->integer(12), lines_->isNull(11) ? nullptr : scrq.c_str(),
                               lines_->isNull(13) ? nullptr : yxqz.c_str());
            for (const int col : {11, 12, 13, 14})
                l.copied.push_back(plain::keep(*lines_, col));
            lines.push_back(std::move(l));
        }
        lines_->reset();
        const int direction = approve ? 1 : -1;
        for (int r = int(lines.size()) - 1; r >= 0; --r) {
            const Line& l = lines[size_t(r)];
            if (l.life) {
                life_->bind(1, *l.life).bind(2, std::get<2>(l.key));
                life_->run();
            }
            if (l.CB == "N")
                continue;
            const auto bindKey = [&](plain::LiteStmt& s) {
                s.bind(20, std::get<0>(l.key)).bind(21, std::get<1>(l.key)).bind(22, std::get<2>(l.key));
                s.bind(23, std::get<3>(l.key)).bind(24, std::get<4>(l.key));
            };
            bindKey(*read_);
            if (!read_->step()) {
                read_->reset();
                bindKey(*make_);
                make_->bind(1, l.CKMC);
                make_->run();
                bindKey(*read_);
                if (!read_->step())
                    throw plain::Error("the stock row just made cannot be read");
            }
            Row f{read_->number(0), read_->number(1), read_->number(2), read_->number(3), read_->number(4), std::nullopt};
            read_->reset();
            move(f, direction, l.SL, l.JE, l.JCSL, l.JRSL);
            plain::LiteStmt& w = f.CBJJ ? *writeCost_ : *write_;
            w.bind(1, f.KCSL).bind(2, f.KYSL).bind(3, f.JCSL).bind(4, f.JRSL).bind(5, f.KCJE);
            for (int i = 0; i < 4; ++i)
                w.bind(6 + i, l.copied[size_t(i)].get());
            if (f.CBJJ)
                w.bind(10, *f.CBJJ);
            bindKey(w);
            if (w.run() != 1)
                throw plain::Error("the stock row was not written");
        }
        codes_->bind(1, approve ? "T" : "F").bind(2, id);
        codes_->run();
    }

    plain::Lite c_;
    std::unique_ptr<plain::LiteStmt> claim_, header_, lines_, life_, read_, make_, write_, writeCost_, codes_;
};

// Each pair's reference on a connection as long-lived as the program's.
using Reference = EitherReference<PgReference, LiteReference>;

[[maybe_unused]] const bool registered = PostingRuns<PairSet, SmallSet, Reference>("OpeningStock", post, kSizes, 20);

}  // namespace
