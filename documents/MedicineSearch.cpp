/*
 * Assembles one select over BM_YP from the search's options and opens rows with it. The SQL text
 * and the parameter list grow side by side, so a placeholder added to the one needs its value in
 * the other under the same name.
 */
#include "MedicineSearch.h"

#include "db/Db.h"
#include "db/RowSet.h"
#include "db/SqlText.h"
#include "db/SearchIndex.h"

void OpenMedicineSearch(db::Connection& conn, RowSet& rows, const MedicineSearch& s)
{
    const QString c = s.code.trimmed();
    QString sql = QStringLiteral("select * from BM_YP where (");
    QList<QPair<QString, QVariant>> params{{QStringLiteral("qy"), QStringLiteral("T")}};
    if (s.lookup == MedicineLookup::Exact) {
        sql += QStringLiteral("BM=:code");
        params.append({QStringLiteral("code"), c});
    } else if (s.lookup == MedicineLookup::Trace) {
        const db::TextCondition gtin = db::MatchText(conn.dialect(), db::Name("gtin"), QStringLiteral("gtin"), c.left(7),
                                                     s.gtinBegins ? db::TextMatch::StartsWith : db::TextMatch::Contains);
        sql += gtin.sql;
        params.append({gtin.param, gtin.value});
    } else if (s.barcodeOnly) {
        sql += QStringLiteral("TM=:code");
        params.append({QStringLiteral("code"), c});
    } else {
        const db::SearchCondition typed = db::CodeOrColumnsContain(conn.dialect(), db::Name("BM_YP"), {db::Name("TM"), db::Name("BM")}, QStringLiteral("code"),
                                                                   {db::Name("JP"), db::Name("PZWH")}, {}, QStringLiteral("jp"), c);
        sql += typed.sql;
        params.append({QStringLiteral("code"), c});
        params.append(typed.params);
    }
    // This closes the bracket opened before the look-up condition, so an "or" inside that
    // condition cannot let a medicine past the QY_FLAG test.
    sql += QStringLiteral(") and QY_FLAG=:qy");
    // Without a department the three stock flags have no effect.
    if (!s.stockDept.isEmpty()) {
        QString stock = QStringLiteral("select YPBM, sum(KYSL) as SL from KC_KCDTB where BMBM=:stock");
        // Rows of KYSL 5 with YDSL 0 and KYSL 3 with YDSL 2 sum to 5 here but to 8 under
        // availableOnly, which is ignored when both are set.
        if (s.freeStockOnly)
            stock += QStringLiteral(" and KYSL>0 and (YDSL=0 or YDSL is null)");
        else if (s.availableOnly)
            stock += QStringLiteral(" and KYSL>0");
        sql = QStringLiteral("select Y.*, K.SL from (") + sql + QStringLiteral(") Y left join (") + stock +
              QStringLiteral(" group by YPBM) K on Y.BM=K.YPBM");
        if (s.inStockOnly) {
            // The left join gives a medicine without stock rows a null SL; that fails SL>0, so it
            // stays only through CB_FLAG.
            sql += QStringLiteral(" where (K.SL>0 or Y.CB_FLAG=:stockless)");
            params.append({QStringLiteral("stockless"), QStringLiteral("N")});
        }
        sql += QStringLiteral(" order by Y.LB, Y.BM");
        params.append({QStringLiteral("stock"), s.stockDept});
    } else {
        sql += QStringLiteral(" order by LB, BM");
    }
    rows.Open(sql, params);
}
