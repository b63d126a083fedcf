// Master data the report tests share.
#pragma once

#include "db/Db.h"

namespace testdata {

// The departments 01 (一店), 0101 below it (一店分部) and 02 (二店), and no other.
inline void InsertDepartments(db::Connection& c)
{
    db::exec(c, "DELETE FROM BM_BM");
    db::exec(c, "INSERT INTO BM_BM (BM, MC, LX, QY_FLAG) VALUES ('01', '一店', '自营', 'T'), "
                "('0101', '一店分部', '自营', 'T'), ('02', '二店', '自营', 'T')");
}

}  // namespace testdata
