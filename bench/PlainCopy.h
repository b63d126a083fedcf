#pragma once

// The plain references' bulk load into a PostgreSQL head office: rows sent with COPY from a
// SQLite source, the final stock and partner rows in one multi-row upsert each. libpq and sqlite3
// only, as a skilled programmer would write it.

#include "PlainDb.h"

#include <libpq-fe.h>
#include <map>
#include <string>
#include <utility>

namespace plain {

inline void copyField(std::string& out, const LiteStmt& s, int col)
{
    if (s.isNull(col)) {
        out += "\\N";
        return;
    }
    for (const char ch : s.text(col)) {
        switch (ch) {
        case '\\': out += "\\\\"; break;
        case '\t': out += "\\t"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        default: out += ch;
        }
    }
}

inline void pgRun(PGconn* c, const std::string& sql, ExecStatusType want = PGRES_COMMAND_OK)
{
    PGresult* r = PQexec(c, sql.c_str());
    const bool ok = PQresultStatus(r) == want;
    const std::string message = ok ? std::string() : PQresultErrorMessage(r);
    PQclear(r);
    if (!ok)
        throw Error("libpq: " + message);
}

// The source's rows of 'sql' sent to 'table' with COPY, by the column names the source reads
// (sent on every megabyte); 'row' sees each for the totals.
template <class Row>
void copyRows(PGconn* pg, Lite& source, const std::string& sql, const char* table, Row&& row)
{
    auto s = source.prepare(sql);
    std::string columns;
    for (int i = 0; i < s->columns(); ++i)
        columns += (i ? "," : "") + std::string(s->name(i));
    pgRun(pg, std::string("copy ") + table + " (" + columns + ") from stdin", PGRES_COPY_IN);
    std::string buffer;
    while (s->step()) {
        for (int i = 0; i < s->columns(); ++i) {
            if (i)
                buffer += '\t';
            copyField(buffer, *s, i);
        }
        buffer += '\n';
        row(*s);
        if (buffer.size() > (1 << 20)) {
            if (PQputCopyData(pg, buffer.data(), int(buffer.size())) != 1)
                throw Error("copy");
            buffer.clear();
        }
    }
    if (!buffer.empty() && PQputCopyData(pg, buffer.data(), int(buffer.size())) != 1)
        throw Error("copy");
    if (PQputCopyEnd(pg, nullptr) != 1)
        throw Error("copy end");
    PGresult* r = PQgetResult(pg);
    const bool ok = PQresultStatus(r) == PGRES_COMMAND_OK;
    PQclear(r);
    while ((r = PQgetResult(pg)))
        PQclear(r);
    if (!ok)
        throw Error(std::string("copy ") + table);
}

// The final stock rows (YPBM → Σ quantity, Σ cost moved out of 100000 / 250000) and partner rows
// (DWBM → Σ open), one upsert statement each, inside the caller's transaction.
inline void upsertFinalRows(PGconn* pg, const std::map<std::string, std::pair<double, double>>& stock,
                            const std::map<std::string, double>& receivable)
{
    std::string values;
    for (const auto& [code, moved] : stock) {
        const double q = 100000 - moved.first, v = 250000 - moved.second;
        values += (values.empty() ? "" : ",") + std::string("('0001','01','") + code + "','P','R'," + std::to_string(q) + "," +
                  std::to_string(q) + "," + std::to_string(v) + "," + std::to_string(q > 0 ? v / q : 2.5) + ")";
    }
    if (!values.empty())
        pgRun(pg, "insert into KC_KCDTB (BMBM, CKBM, YPBM, SCPH, RKPH, KCSL, KYSL, KCJE, CBJJ) values " + values +
                      " on conflict (BMBM, CKBM, YPBM, SCPH, RKPH) do update set KCSL=excluded.KCSL, KYSL=excluded.KYSL, "
                      "KCJE=excluded.KCJE, CBJJ=excluded.CBJJ");
    values.clear();
    for (const auto& [code, open] : receivable)
        values += (values.empty() ? "" : ",") + std::string("('") + code + "','客户'," + std::to_string(open) + "," + std::to_string(open) + ")";
    if (!values.empty())
        pgRun(pg, "insert into BM_WLDW (BM, MC, YINSYE, WLYE) values " + values +
                      " on conflict (BM) do update set YINSYE=excluded.YINSYE, WLYE=excluded.WLYE");
}

}  // namespace plain
