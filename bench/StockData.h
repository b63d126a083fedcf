// A chain-sized account set for the stock reports' benchmarks: 100,000 medicines, 50 departments
// with two warehouses each, approved documents of every stock-moving kind (mostly sales, ten lines
// a document, dated over one year after an opening stock on 1 January; ChainSalesData below spreads
// them over three years) and the stock rows equal to the sums of their movements. One medicine (HotMedicine) carries 1 % of the lines. Everything is
// made by set-based statements, so 10 million lines load in minutes. PHARMA_BENCH_LINES sets the
// number of lines (default 10 million on PostgreSQL, 1 million on SQLite); in a kept PostgreSQL
// database (PHARMA_BENCH_PGDB) the set is made once and found again by later runs.
#pragma once

#include "BenchAccountSet.h"

#include <QStringList>

namespace bench {

struct StockData : BenchDatabase {
    static constexpr int Medicines = 100000;
    static constexpr int Departments = 50;
    static constexpr int LinesPerDocument = 10;
    static QString HotMedicine() { return QStringLiteral("00000000"); }
    // A medicine with about the average number of lines.
    static QString AverageMedicine() { return QStringLiteral("00012345"); }
    // The last year of the set: its documents end on its 31 December.
    static int Year() { return 2026; }

    qint64 lines = 0;
    int years = 1;
    // Opening-stock lines of the stores' own batches (below), beside the lines above.
    qint64 openingLines = 0;

    explicit StockData(db::Kind kind) : StockData(kind, 1, 0) {}

protected:
    // A set over the given number of years; defaultLines (PostgreSQL) when PHARMA_BENCH_LINES is unset.
    // With openingStores, each of the first openingStores departments also opens with a batch of its
    // own of seven in ten medicines (at defaultLines; fewer in a smaller set), so the stock table
    // holds about as many rows as a chain's stores carry.
    StockData(db::Kind kind, int spanYears, qint64 defaultLines, int openingStores = 0)
        : BenchDatabase(kind), years(spanYears)
    {
        if (!ok)
            return;
        ok = false;
        const qint64 asked = qEnvironmentVariableIntValue("PHARMA_BENCH_LINES");
        const qint64 pgLines = defaultLines > 0 ? defaultLines : 10000000;
        lines = asked > 0 ? asked : (kind == db::Kind::PostgreSQL ? pgLines : pgLines / 10);
        const qint64 perStore = qMin<qint64>(Medicines * 7 / 10, qint64(Medicines) * 7 / 10 * lines / pgLines);
        openingLines = openingStores * (perStore / LinesPerDocument * LinesPerDocument);
        if (kept) {
            // A kept database holds a finished set of this size and span, or is empty.
            const QVariant made = db::scalar(conn, "SELECT 1 FROM pg_tables WHERE tablename = 'bench_stock_data'");
            if (made.isValid()) {
                // Sets made before the span was recorded cover one year.
                const bool spanKept = db::scalar(conn, "SELECT 1 FROM information_schema.columns WHERE "
                                                       "table_name = 'bench_stock_data' AND column_name = 'years'")
                                          .isValid();
                const int keptYears = spanKept ? db::scalar(conn, "SELECT years FROM bench_stock_data").toInt() : 1;
                const bool openingKept = db::scalar(conn, "SELECT 1 FROM information_schema.columns WHERE "
                                                          "table_name = 'bench_stock_data' AND column_name = 'opening_lines'")
                                             .isValid();
                const qint64 keptOpening =
                    openingKept ? db::scalar(conn, "SELECT opening_lines FROM bench_stock_data").toLongLong() : 0;
                if (db::scalar(conn, "SELECT lines FROM bench_stock_data").toLongLong() != lines || keptYears != years ||
                    keptOpening != openingLines)
                    qFatal("the kept database holds a set of another size or span (PHARMA_BENCH_PGDB)");
                ok = true;
                return;
            }
        }
        if (!BuildAccountSetTables(conn))
            return;
        fillMasterData();
        fillDocuments();
        fillOpening(openingStores);
        fillStock();
        if (kind == db::Kind::PostgreSQL)
            conn.execute(QStringLiteral("VACUUM ANALYZE"));
        else
            conn.execute(QStringLiteral("ANALYZE"));
        if (kept)
            run(QStringLiteral("CREATE TABLE bench_stock_data AS SELECT CAST(%1 AS bigint) AS lines, %2 AS years, "
                               "CAST(%3 AS bigint) AS opening_lines")
                    .arg(lines)
                    .arg(years)
                    .arg(openingLines));
        ok = true;
    }

public:

    // Borrowing documents over the same departments and medicines, left out of the stock rows (the
    // borrowing reports read the documents only): n lines in all, borrowed in (ORD, LX 0) and lent
    // out (OCD, LX 0) three tenths each, their returns (OCD, ORD, LX 1) two tenths each, spread over
    // the span. Made once: a set that has them is left as it is.
    void fillBorrowing(qint64 n)
    {
        if (db::scalar(conn, QStringLiteral("SELECT count(*) FROM ORD_MX")).toLongLong() > 0)
            return;
        struct Part {
            const char* table;
            const char* lx;
            const char* prefix;
            int tenths;
        };
        for (const Part& p : {Part{"ORD", "0", "ORI", 3}, Part{"OCD", "0", "OCO", 3}, Part{"OCD", "1", "OCR", 2},
                              Part{"ORD", "1", "ORR", 2}}) {
            const qint64 part = qMax<qint64>(LinesPerDocument, n * p.tenths / 10);
            const qint64 docs = part / LinesPerDocument;
            const QString prefix = QLatin1String(p.prefix);
            const QString id = QStringLiteral("'%1' || %2").arg(prefix, pad(QStringLiteral("s.x"), 10));
            const QString docOfLine = QStringLiteral("((s.x - 1) / %1 + 1)").arg(LinesPerDocument);
            const QString d = dept(QStringLiteral("s.x"));
            run(QStringLiteral("INSERT INTO %1_ZB (ID, RQ, DWBM, DWMC, BMBM, BMMC, CKBM, JBRMC, LX, ZY, SH) "
                               "SELECT %2, %3, 'W01', '往来单位', %4, '门店' || %4, %4 || '1', '经办人', '%5', '摘要', 'T' FROM %6")
                    .arg(QLatin1String(p.table), id, day(QStringLiteral("1 + (s.x * %1) / %2").arg(spreadDays()).arg(docs)), d,
                         QLatin1String(p.lx), series(docs)));
            run(QStringLiteral("INSERT INTO %1_MX (ID, NB, YPBM, SCPH, RKPH, SL, DJ, JE) "
                               "SELECT '%2' || %3, ((s.x - 1) % %4 + 1), %5, 'B' || ((s.x * 7919) % 3), "
                               "'R' || ((s.x * 7919) % 3), (1 + s.x % 5), 10, (1 + s.x % 5) * 10 FROM %6")
                    .arg(QLatin1String(p.table), prefix, pad(docOfLine, 10)).arg(LinesPerDocument)
                    .arg(medicine(), series(part)));
        }
        conn.execute(pg() ? QStringLiteral("VACUUM ANALYZE ORD_ZB, ORD_MX, OCD_ZB, OCD_MX") : QStringLiteral("ANALYZE"));
    }

    // The transfers confirmed by their receiving department (QR 'T'), as the transfers-in reports
    // count them; the stock rows already take every approved transfer in. Made once.
    void markTransfersReceived()
    {
        if (db::scalar(conn, QStringLiteral("SELECT count(*) FROM DBD_ZB WHERE QR='T'")).toLongLong() > 0)
            return;
        run(QStringLiteral("UPDATE DBD_ZB SET QR='T'"));
        conn.execute(pg() ? QStringLiteral("VACUUM ANALYZE DBD_ZB") : QStringLiteral("ANALYZE"));
    }

private:
    bool pg() const { return conn.dialect().kind() == db::Kind::PostgreSQL; }

    // Rows numbered 1..n as "s.x".
    QString series(qint64 n) const
    {
        if (pg())
            return QStringLiteral("generate_series(CAST(1 AS bigint), %1) AS s(x)").arg(n);
        return QStringLiteral("(WITH RECURSIVE r(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM r WHERE x < %1) "
                              "SELECT x FROM r) s")
            .arg(n);
    }
    // The integer expression as a text of w digits.
    QString pad(const QString& e, int w) const
    {
        if (pg())
            return QStringLiteral("lpad((%1)::text, %2, '0')").arg(e).arg(w);
        return QStringLiteral("substr('%1' || (%2), -%3)").arg(QString(w, u'0'), e).arg(w);
    }
    // Days over which the documents spread after the opening stock (363 in a one-year set).
    int spreadDays() const { return 365 * years - 2; }
    // The set's first day at 08:00 plus the integer expression in days.
    QString day(const QString& e) const
    {
        const QString start = QStringLiteral("%1-01-01 08:00:00").arg(Year() - years + 1);
        if (pg())
            return QStringLiteral("(timestamp '%1' + (%2) * interval '1 day')").arg(start, e);
        return QStringLiteral("datetime('%1', '+' || (%2) || ' days')").arg(start, e);
    }
    void run(const QString& sql)
    {
        db::Transaction t(conn);
        conn.execute(sql);
        t.commit();
    }

    void fillMasterData()
    {
        run(QStringLiteral("INSERT INTO BM_BM (BM, MC, QY_FLAG) SELECT %1, '门店' || %1, 'T' FROM %2")
                .arg(pad(QStringLiteral("s.x"), 2), series(Departments)));
        run(QStringLiteral("INSERT INTO BM_CK (BM, MC, BMBM, QY_FLAG) SELECT %1 || w.k, '仓库' || w.k, %1, 'T' FROM %2, "
                           "(SELECT '1' AS k UNION ALL SELECT '2') w")
                .arg(pad(QStringLiteral("s.x"), 2), series(Departments)));
        // Every tenth medicine at the moving average, the rest by batch.
        run(QStringLiteral("INSERT INTO BM_YP (BM, TM, MC, GG, JLDW, LB, CB_FLAG, QY_FLAG, PFJ, LSJ, HYJ) "
                           "SELECT %1, '69' || %1, '药品' || %1, '10mg*24', '盒', '01' || %2, "
                           "CASE WHEN s.x % 10 = 0 THEN 'M' ELSE 'A' END, 'T', 12, 15, 14 FROM %3")
                .arg(pad(QStringLiteral("s.x - 1"), 8), pad(QStringLiteral("s.x % 20"), 2), series(Medicines)));
    }

    // Line n's medicine: every hundredth the hot one, the rest spread over all.
    QString medicine() const
    {
        return QStringLiteral("CASE WHEN s.x % 100 = 0 THEN '%1' ELSE %2 END")
            .arg(HotMedicine(), pad(QStringLiteral("(s.x * 7919) % ") + QString::number(Medicines), 8));
    }
    // A document's department and warehouse; the receiving side of a transfer is the next department.
    QString dept(const QString& doc, int shift = 0) const { return pad(QStringLiteral("(%1 + %2) % %3 + 1").arg(doc).arg(shift).arg(Departments), 2); }

    void fillDocuments()
    {
        // Kind, share of the lines (per thousand), header's own columns, lines' own columns.
        struct Spec {
            QString kind;
            int perMille;
        };
        const QList<Spec> kinds{{"QCKCD", 20}, {"RKD", 120}, {"XTD", 40}, {"DBD", 40}, {"BYD", 10}, {"XSD", 690},
                                {"THD", 30},   {"PDD", 20},  {"BSD", 10}, {"TZD", 5},  {"CLD", 10}, {"ASS", 5}};
        for (const Spec& k : kinds) {
            const qint64 n = qMax<qint64>(LinesPerDocument, lines * k.perMille / 1000);
            fillKind(k.kind, n);
        }
    }

    void fillKind(const QString& kind, qint64 n)
    {
        const qint64 docs = n / LinesPerDocument;
        const QString id = QStringLiteral("'%1' || %2").arg(kind).arg(pad(QStringLiteral("s.x"), 10));
        const QString docOfLine = QStringLiteral("((s.x - 1) / %1 + 1)").arg(LinesPerDocument);
        const QString lineId = QStringLiteral("'%1' || %2").arg(kind).arg(pad(docOfLine, 10));
        const QString nb = QStringLiteral("((s.x - 1) % %1 + 1)").arg(LinesPerDocument);
        // Opening stock on the set's first day, every other kind spread over the span in number order.
        const QString date = kind == QLatin1String("QCKCD") ? day(QStringLiteral("0"))
                                                            : day(QStringLiteral("1 + (s.x * %1) / %2").arg(spreadDays()).arg(docs));
        const QString d = dept(QStringLiteral("s.x"));
        const QString lineDept = dept(docOfLine);
        const QString wh = d + QStringLiteral(" || '1'");
        const QString lineWh = lineDept + QStringLiteral(" || '1'");
        const QString batch = QStringLiteral("'B' || ((s.x * 7919) % 3)");
        const QString receipt = QStringLiteral("'R' || ((s.x * 7919) % 3)");
        const QString qty = QStringLiteral("(1 + s.x % 5)");
        const QString price = QStringLiteral("(10 + s.x % 7)");
        const QString common = QStringLiteral("%1, %2, %3, '门店' || %3, '摘要', '经办人', 'T'").arg(id, date, d);
        const QString zb = kind + QStringLiteral("_ZB");
        const QString mx = kind + QStringLiteral("_MX");

        const auto is = [&](std::initializer_list<const char*> names) {
            for (const char* n : names)
                if (kind == QLatin1String(n))
                    return true;
            return false;
        };
        if (is({"DBD"})) {
            run(QStringLiteral("INSERT INTO DBD_ZB (ID, RQ, DCBMBM, DCBMMC, DCCKBM, DRBMBM, DRBMMC, DRCKBM, YS, ZY, JBRMC, SH) "
                               "SELECT %1, %2, %3, '门店' || %3, %3 || '1', %4, '门店' || %4, %4 || '1', 'T', '摘要', '经办人', 'T' "
                               "FROM %5")
                    .arg(id, date, d, dept(QStringLiteral("s.x"), 1), series(docs)));
        } else if (is({"CLD", "ASS"})) {
            // The header moves one medicine of its own (the split package, the assembled item).
            run(QStringLiteral("INSERT INTO %1 (ID, RQ, BMBM, BMMC, ZY, JBRMC, SH, CKBM, YPBM, SCPH, RKPH, SL, DJ, JE) "
                               "SELECT %2, %3, %4, %5, %6, %7, %6 * %7 FROM %8")
                    .arg(zb, common, wh, medicine(), batch + QStringLiteral(", ") + receipt, qty, price, series(docs)));
        } else {
            QStringList cols{"ID", "RQ", "BMBM", "BMMC", "ZY", "JBRMC", "SH"};
            QString values = common;
            if (is({"QCKCD"})) {  // no handler on the opening stock
                cols.removeAll(QStringLiteral("JBRMC"));
                values = QStringLiteral("%1, %2, %3, '门店' || %3, '摘要', 'T'").arg(id, date, d);
            }
            if (is({"RKD", "XSD", "XTD", "THD"})) {
                cols << "DWBM" << "DWMC";
                values += QStringLiteral(", 'W01', '往来单位'");
            }
            if (is({"BYD", "PDD", "BSD", "TZD"})) {
                cols << "CKBM";
                values += QStringLiteral(", ") + wh;
            }
            run(QStringLiteral("INSERT INTO %1 (%2) SELECT %3 FROM %4").arg(zb, cols.join(u','), values, series(docs)));
        }

        // Lines. Stock-taking lines count up and down; the adjustment moves an amount only.
        QStringList cols{"ID", "NB", "YPBM", "SCPH", "RKPH"};
        QStringList values{lineId, nb, medicine(), batch, receipt};
        if (is({"TZD"})) {
            cols << "JE";
            values << price;
        } else if (is({"PDD"})) {
            cols << "SL" << "DJ" << "JE";
            values << QStringLiteral("(s.x % 5 - 2)") << price << QStringLiteral("(s.x % 5 - 2) * ") + price;
        } else {
            cols << "SL" << "DJ" << "JE";
            values << qty << price << qty + QStringLiteral(" * ") + price;
        }
        if (is({"XSD", "XTD"})) {
            cols << "CBJJ" << "XSCB";
            values << price << qty + QStringLiteral(" * ") + price;
        }
        if (is({"DBD"})) {
            cols << "CBJJ" << "DBCB";
            values << price << qty + QStringLiteral(" * ") + price;
        }
        if (is({"QCKCD", "RKD", "XSD", "XTD", "THD"})) {
            cols << "CKBM";
            values << lineWh;
        }
        run(QStringLiteral("INSERT INTO %1 (%2) SELECT %3 FROM %4").arg(mx, cols.join(u','), values.join(u','), series(n)));
    }

    // The stores' opening batches (B9, no other document moves them): store s's documents list, ten
    // a document, the medicines whose number ends in 0 to 6, in number order, into its first warehouse.
    void fillOpening(int stores)
    {
        if (stores == 0 || openingLines == 0)
            return;
        const qint64 perStore = openingLines / stores;
        const qint64 docs = openingLines / LinesPerDocument;
        const qint64 docsPerStore = perStore / LinesPerDocument;
        const QString id = QStringLiteral("'QCKCO' || %1").arg(pad(QStringLiteral("s.x"), 10));
        const QString store = pad(QStringLiteral("(s.x - 1) / %1 + 1").arg(docsPerStore), 2);
        run(QStringLiteral("INSERT INTO QCKCD_ZB (ID, RQ, BMBM, BMMC, ZY, SH) SELECT %1, %2, %3, '门店' || %3, '期初', 'T' FROM %4")
                .arg(id, day(QStringLiteral("0")), store, series(docs)));
        const QString k = QStringLiteral("((s.x - 1) % %1)").arg(perStore);
        const QString lineStore = pad(QStringLiteral("(s.x - 1) / %1 + 1").arg(perStore), 2);
        run(QStringLiteral("INSERT INTO QCKCD_MX (ID, NB, YPBM, SCPH, RKPH, SL, DJ, JE, CKBM) "
                           "SELECT 'QCKCO' || %1, ((s.x - 1) % %2 + 1), %3, 'B9', 'R9', (1 + s.x % 5), (10 + s.x % 7), "
                           "(1 + s.x % 5) * (10 + s.x % 7), %4 || '1' FROM %5")
                .arg(pad(QStringLiteral("(s.x - 1) / %1 + 1").arg(LinesPerDocument), 10))
                .arg(LinesPerDocument)
                .arg(pad(QStringLiteral("(%1 / 7) * 10 + %1 % 7").arg(k), 8), lineStore, series(openingLines)));
    }

    // The stock rows: every movement's signed quantity and value summed per row key.
    void fillStock()
    {
        // Quantity and value of each movement, signed: line warehouse or header warehouse, the line's
        // own value column, in (+) or out (-).
        const auto lineWh = [](const char* kind, const char* value, const char* sign) {
            return QStringLiteral("SELECT Z.BMBM, M.CKBM, M.YPBM, M.SCPH, M.RKPH, %3M.SL, %3M.%2 FROM %1_ZB Z "
                                  "JOIN %1_MX M ON M.ID = Z.ID")
                .arg(QLatin1String(kind), QLatin1String(value), QLatin1String(sign));
        };
        const auto headerWh = [](const char* kind, const char* sign) {
            return QStringLiteral("SELECT Z.BMBM, Z.CKBM, M.YPBM, M.SCPH, M.RKPH, %2M.SL, %2M.JE FROM %1_ZB Z "
                                  "JOIN %1_MX M ON M.ID = Z.ID")
                .arg(QLatin1String(kind), QLatin1String(sign));
        };
        const QStringList parts{
            QStringLiteral("SELECT Z.BMBM AS BMBM, M.CKBM AS CKBM, M.YPBM AS YPBM, M.SCPH AS SCPH, M.RKPH AS RKPH, "
                           "M.SL AS SL, M.JE AS JE FROM QCKCD_ZB Z JOIN QCKCD_MX M ON M.ID = Z.ID"),
            lineWh("RKD", "JE", ""), lineWh("XTD", "XSCB", ""), lineWh("XSD", "XSCB", "-"), lineWh("THD", "JE", "-"),
            headerWh("BYD", ""), headerWh("PDD", ""), headerWh("BSD", "-"),
            QStringLiteral("SELECT Z.BMBM, Z.CKBM, M.YPBM, M.SCPH, M.RKPH, 0, -M.JE FROM TZD_ZB Z JOIN TZD_MX M ON M.ID = Z.ID"),
            QStringLiteral("SELECT Z.DRBMBM, Z.DRCKBM, M.YPBM, M.SCPH, M.RKPH, M.SL, M.JE FROM DBD_ZB Z JOIN DBD_MX M ON M.ID = Z.ID"),
            QStringLiteral("SELECT Z.DCBMBM, Z.DCCKBM, M.YPBM, M.SCPH, M.RKPH, -M.SL, -M.DBCB FROM DBD_ZB Z JOIN DBD_MX M ON M.ID = Z.ID"),
            QStringLiteral("SELECT BMBM, CKBM, YPBM, SCPH, RKPH, -SL, -JE FROM CLD_ZB"),
            headerWh("CLD", ""),
            QStringLiteral("SELECT BMBM, CKBM, YPBM, SCPH, RKPH, SL, JE FROM ASS_ZB"),
            headerWh("ASS", "-"),
        };
        run(QStringLiteral("INSERT INTO KC_KCDTB (BMBM, CKBM, YPBM, SCPH, RKPH, KCSL, KYSL, KCJE, CBJJ) "
                           "SELECT BMBM, CKBM, YPBM, SCPH, RKPH, SUM(SL), SUM(SL), SUM(JE), "
                           "CASE WHEN SUM(SL) > 0 THEN ROUND(SUM(JE) / SUM(SL), 4) ELSE 0 END "
                           "FROM (%1) m GROUP BY BMBM, CKBM, YPBM, SCPH, RKPH")
                .arg(parts.join(QStringLiteral(" UNION ALL "))));
    }
};

// The chain-sized set of the sales reports: 10 million sales lines (69 % of 14.5 million lines of
// every kind) over three years, 2024 to Year(); a month holds about 280,000 sales lines. The 20
// stores open with batches of their own (1.4 million opening lines), so the stock table holds about
// two million rows. Kept in a database of its own (PHARMA_BENCH_PGDB), apart from the one-year set.
struct ChainSalesData : StockData {
    explicit ChainSalesData(db::Kind kind) : StockData(kind, 3, 14500000, 20) {}
};

}  // namespace bench
