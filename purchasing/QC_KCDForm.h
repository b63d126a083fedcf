// The opening stock window (期初药品库存单, kind QCKCD): the goods document frame with the
// department, note, maker and approver, and lines by department, warehouse and batch with what is
// lent out and borrowed in. Save, delete and approval follow the opening stock's rules
// (OpeningStock.h); no hot key unapproves.
#pragma once

#include "db/RowSet.h"
#include "docs/GoodsDocumentForm.h"

#include <memory>

class QComboBox;
class QLabel;
class QPlainTextEdit;

namespace purchasing {

class TFormQC_KCD : public TGoodsDocumentForm {
    Q_OBJECT
public:
    TFormQC_KCD(QWidget* owner, TFormDM& dm, bool asTab = true);
    ~TFormQC_KCD() override;

    // The department box chose a department: its code and name into the header.
    void cbBMChange();
    bool RunCommand(int command) override;

    QComboBox* cbBM;
    QPlainTextEdit* Memo_BZ;
    QLabel* stZDR;  // 制单人
    QLabel* stSHR;  // 审核人

protected:
    void documentLoaded(GoodsDocument::LoadResult result) override;
    void writeHeader() override;
    void refreshControls() override;
    QString exportTitle() const override;

private:
    void showHeader();
    std::unique_ptr<RowSet> departments_;
};

}  // namespace purchasing
