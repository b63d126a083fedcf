/*
 * Supplies the inherited picker with its own caption, object name and list call; fetching and
 * replies stay inherited.
 */
#include "CX_DS_CKDForm.h"

#include "net/ApiService.h"

namespace purchasing {

TFormCX_DS_CKD::TFormCX_DS_CKD(QWidget* owner, TFormDM& dm, const QString& deptCode)
    : TFormCX_YY_CKD(owner, dm, QStringLiteral("参考舵手软件上游企业出库单"), QStringLiteral("FormCX_DS_CKD"), deptCode,
                     &GetDuoshouSalesOutList)
{
}

}  // namespace purchasing
