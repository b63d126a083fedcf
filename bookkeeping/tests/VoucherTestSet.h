// What the voucher windows' tests start from: an operator on a fixed day, a small chart (an
// account with a partner item, an account of two levels) and three summary phrases.
#pragma once

#include "DataModuleTest.h"
#include "db/Db.h"
#include "session/DMForm.h"

namespace vouchertest {

inline void Prepare(TFormDM& dm, db::Connection& c)
{
    dm.OperatorName = "张三";
    dm.OperatorCode = "E0";
    dm.MachineCode = "01";
    dm.SessionDate = QDate(2024, 5, 6);
    db::exec(c, "insert into BM_KM (ID, BM, MC, QC, FL, FX, CC, FZ_DW, FZ_BM, FZ_YG, QY_FLAG) values "
                "('1001', '1001', '库存现金', '库存现金', '*', '借', 0, 'F', 'F', 'F', 'T'), "
                "('1131', '1131', '应收账款', '应收账款', '*', '借', 0, 'T', 'F', 'F', 'T'), "
                "('5101', '5101', '主营业务收入', '主营业务收入', '*', '贷', 0, 'F', 'F', 'F', 'T'), "
                "('5101,510101', '510101', '药品', '主营业务收入-药品', '5101', '贷', 1, 'F', 'F', 'F', 'T')");
    db::exec(c, "insert into BM_ZY (BM, MC, JP, QY_FLAG) values ('01', '销售商品', 'XSSP', 'T'), "
                "('02', '收到货款', 'SDHK', 'T'), ('03', '收到现金', 'SDXJ', 'T')");
}

}  // namespace vouchertest
