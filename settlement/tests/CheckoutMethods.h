// The settlement methods the checkout tests share: cash 01, deposit 02, stored-value card 03,
// insurance card 04, Alipay 05, WeChat 06, points 08 and the multi-account 09, all enabled.
#pragma once

#include "db/Db.h"

inline void InsertCheckoutMethods(db::Connection& c)
{
    db::exec(c, "insert into BM_JSFS (BM, MC, LX, KMBM, QY_FLAG) values ('01', '现金', 0, '1001', 'T'), "
                "('02', '预存款', 1, '2203', 'T'), ('03', '储值卡', 2, '2204', 'T'), "
                "('04', '医保卡', 3, '1122', 'T'), ('05', '支付宝', 5, '1012', 'T'), "
                "('06', '微信', 6, '1013', 'T'), ('08', '积分兑现金', 8, '6601', 'T'), "
                "('09', '多帐户', 9, '', 'T')");
}
