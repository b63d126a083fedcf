// The sales side's GSP records beside the frame's plain members: the outbound review record, which
// lists the reviewed lines of sales or, with its box ticked, of transfers.
#pragma once

#include "RecordView.h"

class QCheckBox;

namespace gsp {

// Whether any held condition is on the column (its item's column, alias aside), whatever the
// condition's value or text.
bool HeldConditionOn(db::Connection& c, const QString& conditionCode, const QList<QueryCondition>& held,
                     const QString& column);

// The outbound review record over sales delivery notes, or over transfers: the same fields, the
// transfers' receiving department as DWMC, their sending department filtered.
const RecordDescription& OutboundReviewRecord(bool transfers);

// 药品出库复核记录.
class TFormGSP_YPCKFHJL_List : public TRecordViewForm {
    Q_OBJECT
public:
    TFormGSP_YPCKFHJL_List(QWidget* owner, TFormDM& dm);
    // The DWMC column's title follows the box at once; the rows follow at the next 汇总.
    void CheckBox1Click();
    bool transfers() const;

    QCheckBox* CheckBox1;  // 按调拨单汇总
};

}  // namespace gsp
