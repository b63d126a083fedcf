#include "catalogue/IdentityCounter.h"

void MoveIdentityCounterOn(db::Connection& c, const db::Name& table, const db::Name& column)
{
    if (c.kind() != db::Kind::PostgreSQL)
        return;
    const db::Dialect& d = c.dialect();
    // pg_get_serial_sequence reads its first argument as SQL text and its second as it is; the
    // set's names are folded to lower case on PostgreSQL.
    db::scalar(c, QStringLiteral("SELECT setval(pg_get_serial_sequence(:t, :c), coalesce(max(%1),0)+1, false) FROM %2")
                      .arg(column.sql(d), table.sql(d)),
               {{QStringLiteral("t"), table.sql(d)}, {QStringLiteral("c"), column.text().toLower()}});
}
