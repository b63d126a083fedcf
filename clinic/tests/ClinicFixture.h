// A clinic: the store 01 with the sections 0101 (内科) and 0102 (外科), the store 02 with 0201 and
// the store 03 without sections; doctors by section, handlers by post, the cash and deposit
// methods and a multi-account one, the patients K1 (王芳, initials WF) and K2 (王明, WM).
#pragma once

#include "DataModuleTest.h"
#include "db/Db.h"

namespace clinictest {

class ClinicTest : public testkit::DataModuleTest {
protected:
    void prepare() override
    {
        DataModuleTest::prepare();
        dm->OperatorName = QStringLiteral("张三");
        dm->OperatorCode = "H1";
        dm->OperatorDept = "01";
        dm->MachineCode = "01";
        dm->SessionDate = QDate::currentDate();
        dm->Settings.Limit_YG = true;
        dm->Settings.Limit_GW = true;
        dm->Settings.JSFS = "11";
        for (const char* t : {"BM_BM", "BM_YG", "BM_JSFS", "BM_WLDW"})
            db::exec(conn(), QString("delete from %1").arg(t));
        db::exec(conn(), "insert into BM_BM (BM, MC, FL, CC, LX, LB, QY_FLAG) values "
                         "('01', '一店', '*', 0, '自营', '', 'T'), ('0101', '内科', '01', 1, '科室', '门诊', 'T'), "
                         "('0102', '外科', '01', 1, '科室', '急诊', 'T'), ('02', '二店', '*', 0, '自营', '', 'T'), "
                         "('0201', '儿科', '02', 1, '科室', '门诊', 'T'), ('03', '三店', '*', 0, '自营', '', 'T')");
        db::exec(conn(), "insert into BM_YG (BM, MC, BMBM, GW, GJBM, QY_FLAG) values "
                         "('H1', '张三', '01', '销售岗', '', 'T'), ('H2', '李四', '02', '结算岗', '', 'T'), "
                         "('D1', '李医生', '0101', '', 'G1', 'T'), ('D2', '赵医生', '0101', '', 'G2', 'T'), "
                         "('D3', '钱医生', '0102', '', 'G3', 'T'), ('D4', '孙医生', '0201', '', 'G4', 'T')");
        db::exec(conn(), "insert into BM_JSFS (BM, MC, LX, KMBM, KMQC, KM1BM, KM2BM, KM3BM, QY_FLAG) values "
                         "('11', '现金', 0, '1001', '库存现金', '1001', '', '', 'T'), "
                         "('12', '银行', 1, '100201', '银行存款-工行', '1002', '100201', '', 'T'), "
                         "('19', '多账户', 9, '', '', '', '', '', 'T')");
        db::exec(conn(), "insert into BM_WLDW (BM, MC, JP, XB, DZ, DH, SJ, LLBM, DWLX, QY_FLAG) values "
                         "('K1', '王芳', 'WF', '女', '东街1号', '010-1', '139', '01', 4, 'T'), "
                         "('K2', '王明', 'WM', '', '西街2号', '010-2', '138', '02', 4, 'T')");
    }
    QVariant stored(const QString& sql, const QString& id = {})
    {
        return id.isEmpty() ? db::scalar(conn(), sql) : db::scalar(conn(), sql, {{"id", id}});
    }
    QString storedText(const QString& sql, const QString& id = {}) { return stored(sql, id).toString().trimmed(); }
    // A clerk of the store without the administrator's rights.
    void clerk(const QString& bills)
    {
        dm->LoginName = "zs";
        dm->BillRights = bills;
        dm->OtherRights = "'SEE_ALL_DJ'";
        dm->DeptRights = "'01','02','03'";
    }
};

}  // namespace clinictest
