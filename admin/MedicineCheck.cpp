/*
 * Builds the medicine report as text lines. TablesToScan picks tables from the catalogue; Check
 * then runs one query per table against BM_YP and a last one over BM_YP itself for repeated
 * barcodes. Each group of findings opens with a line holding one space and a heading line, and a
 * group without findings adds nothing, so an empty list means that nothing was found.
 */
#include "MedicineCheck.h"

#include "db/SqlText.h"

#include <QSet>

namespace medicinecheck {

QStringList TablesToScan(db::Connection& c)
{
    // Both sides are put in upper case, so a catalogue that spells a table in another case than
    // the database does not lose it. The name returned keeps the catalogue's spelling.
    QSet<QString> existing;
    for (const QString& t : c.tables())
        existing.insert(t.toUpper());
    QStringList out;
    db::Query q(c, QStringLiteral("select distinct TableName from GG_TB_MX where upper(MC)=:mc and TableName in "
                                  "(select TableName from GG_TB_ZB) order by TableName"));
    q.bind(QStringLiteral("mc"), QStringLiteral("YPBM")).exec();
    while (q.next())
        if (existing.contains(q.value(0).toString().toUpper()))
            out << q.value(0).toString();
    return out;
}

QStringList Check(db::Connection& c, const std::function<void(int, int)>& progress)
{
    const db::Dialect& d = c.dialect();
    QStringList lines;
    const QStringList tables = TablesToScan(c);
    for (int i = 0; i < tables.size(); ++i) {
        const db::Name table = db::Name::table(c, tables[i]);
        // The name column as the catalogue has it, not found by a failing probe.
        bool named = false;
        for (const db::CatalogueColumn& col : c.catalogueColumns(table.text()))
            if (col.name.compare(QLatin1String("YPMC"), Qt::CaseInsensitive) == 0)
                named = true;
        QStringList found;
        {
            // distinct covers both columns, so a code stored under two names gives two lines. A
            // row whose YPBM is null is listed too, with an empty code, because BM=null matches
            // nothing and not exists holds.
            db::Query q(c, QStringLiteral("select distinct T.YPBM") + (named ? QStringLiteral(", T.YPMC") : QString()) +
                               QStringLiteral(" from ") + table.sql(d) +
                               QStringLiteral(" T where not exists(select 1 from BM_YP where BM=T.YPBM)"
                                              " order by T.YPBM") +
                               (named ? QStringLiteral(", T.YPMC") : QString()));
            q.exec();
            while (q.next()) {
                QString line = QStringLiteral("药品编码：") + q.value(0).toString();
                if (named)
                    line += QStringLiteral("  药品名称：") + q.value(1).toString();
                found << line;
            }
        }
        if (!found.isEmpty()) {
            const QString display =
                db::scalar(c, QStringLiteral("select DisplayName from GG_TB_ZB where TableName=:t"), {{QStringLiteral("t"), table.text()}})
                    .toString();
            lines << QStringLiteral(" ") << QStringLiteral("=>在[") + display + QStringLiteral("]中有，在[药品编码表]中不存在的药品：");
            lines << found;
        }
        // An empty function is allowed. Three tables report (1,3), (2,3) and (3,3).
        if (progress)
            progress(i + 1, int(tables.size()));
    }
    QStringList duplicates;
    {
        // The order by TM puts medicines that share a barcode on neighbouring lines.
        db::Query q(c, QStringLiteral("select BM, MC, BM_YP.TM from BM_YP "
                                      "inner join (select TM from BM_YP where TM is not null and TM<>'' group by TM "
                                      "having count(1)>1) T on BM_YP.TM=T.TM order by BM_YP.TM, BM"));
        q.exec();
        while (q.next())
            duplicates << QStringLiteral("药品编码：") + q.value(0).toString() + QStringLiteral("  药品名称：") +
                              q.value(1).toString() + QStringLiteral("  药品条码：") + q.value(2).toString();
    }
    if (!duplicates.isEmpty()) {
        lines << QStringLiteral(" ") << QStringLiteral("=>在[药品编码表]中[条码]重复的药品：");
        lines << duplicates;
    }
    return lines;
}

}  // namespace medicinecheck
