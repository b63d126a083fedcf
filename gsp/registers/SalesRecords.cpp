// The sales side's GSP records: the drug sales and sales-return records over delivery notes (XSD)
// and returns (XTD), the stock-out register over replenishment requests (BHD), the outbound review
// record over the reviewed lines of delivery notes or transfers (DBD), and the two special-class
// sales registers. The prescription-drug record has its own unit (GSP_CFYXSJLForm).
#include "SalesRecords.h"
#include "GSP_CFYXSJLForm.h"
#include "RecordFields.h"

#include "base/Prompter.h"
#include "session/DMForm.h"
#include "ui/DataGrid.h"

#include <QCheckBox>

namespace gsp {

namespace {

using namespace fields;

// Sets what each record built here must have and leaves the rest to RecordDescription's own
// defaults, which the builders below then override where they differ. The code is read as Latin-1,
// so it must stay plain ASCII, while the caption is UTF-8. printShortName copies the code and
// therefore has to be set after it.
RecordDescription member(const char* code, const char* caption, db::Name header, db::Name lines)
{
    RecordDescription r;
    r.code = QString::fromLatin1(code);
    r.caption = QString::fromUtf8(caption);
    r.header = header;
    r.lines = lines;
    r.printShortName = r.code;
    return r;
}

// From 药品名称 to 金额: what a sale and a return have alike.
QList<RecordField> saleLineFields(int from)
{
    // A braced list evaluates its elements left to right, so the increments number the fields in
    // reading order. Starting from 2, the fourteen fields take 2 (YPMC) to 15 (JE); a field added
    // here moves the next free number in both callers.
    int at = from;
    return {
        text("YPMC", "M.YPMC", "药品名称", 50, at++),
        text("TYMC", "Y.TYMC", "通用名称", 50, at++),
        text("YPGG", "M.YPGG", "规格", 50, at++),
        text("JXMC", "M.JXMC", "剂型", 10, at++),
        text("SCCJ", "Y.SCCJ", "生产厂家", 50, at++),
        text("SB", "Y.ZCSB", "注册商标", 10, at++, true),
        text("PZWH", "Y.PZWH", "批准文号", 100, at++),
        text("SSXK", "Y.SSXK", "上市许可持有人", 100, at++),
        text("SCPH", "M.SCPH", "产品批号", 20, at++),
        date("YXQZ", "M.YXQZ", "有效期", at++),
        text("JLDW", "Y.JLDW", "单位", 4, at++, true),
        decimal("SL", "M.SL", "数量", at++),
        decimal("DJ", "M.DJ", "单价", at++),
        decimal("JE", "M.JE", "金额", at++),
    };
}

RecordDescription sales()
{
    RecordDescription r = member("YPXSJL", "药品销售记录", "XSD_ZB", "XSD_MX");
    // The shared block ends at 15, so the customer follows at 16. YPBM holds 0 and takes no place
    // in that run.
    r.fields << date("RQ", "Z.RQ", "销售日期", 1) << text("YPBM", "M.YPBM", "药品编码", 20, 0) << saleLineFields(2)
             << text("DWMC", "Z.DWMC", "客户", 50, 16) << text("JBRMC", "Z.JBRMC", "经办人", 10, 17);
    return r;
}

RecordDescription salesReturns()
{
    // Uses the same block of 2 to 15 as sales(), so its own tail has to begin at 16 and runs to
    // 20.
    RecordDescription r = member("XSTHJL", "销售退回记录", "XTD_ZB", "XTD_MX");
    // The returned goods' acceptance is the line's; who accepted them is the return's handler.
    r.fields << date("RQ", "Z.RQ", "退回日期", 1) << text("YPBM", "M.YPBM", "药品编码", 20, 0) << saleLineFields(2)
             << text("DWMC", "Z.DWMC", "退货单位", 50, 16) << text("THYY", "M.THYY", "退货原因", 50, 17)
             << date("YSRQ", "M.YSRQ", "验收日期", 18) << text("YSJL", "M.YSJL", "验收结论", 10, 19)
             << text("JBRMC", "Z.JBRMC", "验收人", 10, 20);
    return r;
}

RecordDescription stockOuts()
{
    RecordDescription r = member("QHDJJL", "缺货登记记录", "BHD_ZB", "BHD_MX");
    // A register of what a department lacks: every medicine named, hidden ones too.
    r.withMedicine = false;
    r.dateLabel = QStringLiteral("登记日期：");
    // Keeps a department's rows together, then sorts by date; Z.ID before M.XH stops the lines of
    // two documents of the same day from mixing.
    r.orderBy = QStringLiteral("Z.BMBM,Z.RQ,Z.ID,M.XH");
    r.conditionCode.clear();
    r.costColumns.clear();
    r.withClinics = false;
    r.titleSorting = true;
    r.registerArrangement = true;
    // With withMedicine off, the fields read only the aliases Z and M: even the maker and the
    // unit, which the sales record takes from Y, come from the line here.
    r.fields = {
        text("BMMC", "Z.BMMC", "部门", 20, 1),
        date("RQ", "Z.RQ", "登记日期", 2),
        text("YPBM", "M.YPBM", "药品编码", 20, 3),
        text("YPMC", "M.YPMC", "药品名称", 50, 4),
        text("YPGG", "M.YPGG", "规格", 50, 5),
        text("JXMC", "M.JXMC", "剂型", 10, 6),
        text("SCCJ", "M.SCCJ", "生产厂家", 50, 7),
        text("JLDW", "M.JLDW", "单位", 4, 8, true),
        decimal("SL", "M.SL", "数量", 9),
        text("BZ", "M.BZ", "备注", 50, 10),
        text("ID", "Z.ID", "单据编号", 20, 0),
    };
    return r;
}

// The reviewed lines of sales (the customer, the states found at review) or of transfers (the
// receiving department; the states the line records, the usual ones where it records none).
RecordDescription outboundReview(bool transfers)
{
    RecordDescription r = transfers ? member("YPCKFHJL", "药品出库复核记录", "DBD_ZB", "DBD_MX")
                                    : member("YPCKFHJL", "药品出库复核记录", "XSD_ZB", "XSD_MX");
    // The period applies to the line's review date, while the header's date is only shown: a note
    // dated 30 June whose line was reviewed on 2 July belongs to July.
    r.dateColumn = "M.FHRQ";
    r.dateLabel = QStringLiteral("复核日期：");
    // Sales keep the description's default column. For transfers the filter is on the sending side
    // while DWMC below shows the receiving one, so the two departments of a row should not be
    // confused.
    if (transfers)
        r.departmentColumn = "Z.DCBMBM";
    RecordField packaging = text("BZQK", "M.BZQK", "包装", 10, 15, true);
    RecordField quality = text("ZLZK", "M.ZLZK", "质量状况", 10, 16, true);
    // These defaults must be set before the field list is built, because the list copies both
    // fields and a later change to the locals would not reach it. For sales an empty state gets no
    // substitute.
    if (transfers) {
        packaging.whenEmpty = QStringLiteral("无异常");
        quality.whenEmpty = QStringLiteral("合格");
    }
    // Both variants give the same field names in the same places, so a window opened on the sales
    // description can also show transfers. packaging and quality already carry places 15 and 16,
    // and place 17 is called DWMC either way, which CheckBox1Click relies on.
    r.fields = {
        date("RQ", "Z.RQ", "出库日期", 1),
        date("FHRQ", "M.FHRQ", "复核日期", 2),
        text("YPMC", "M.YPMC", "药品名称", 50, 3),
        text("TYMC", "Y.TYMC", "通用名称", 50, 4),
        text("YPGG", "M.YPGG", "规格", 50, 5),
        text("JXMC", "M.JXMC", "剂型", 10, 6),
        text("SCCJ", "Y.SCCJ", "生产厂家", 50, 7),
        text("SSXK", "Y.SSXK", "上市许可持有人", 100, 8),
        text("SCPH", "M.SCPH", "生产批号", 20, 9),
        date("YXQZ", "M.YXQZ", "有效期", 10),
        text("JLDW", "Y.JLDW", "单位", 4, 11, true),
        decimal("SL", "M.SL", "数量", 12),
        decimal("DJ", "M.DJ", "单价", 13),
        decimal("JE", "M.JE", "金额", 14),
        packaging,
        quality,
        transfers ? text("DWMC", "Z.DRBMMC", "配送门店", 50, 17) : text("DWMC", "Z.DWMC", "购货单位", 50, 17),
        text("JBRMC", "Z.JBRMC", "经办人", 10, 18),
        text("SHR", "Z.SHR", "复核人", 10, 19),
        text("ID", "Z.ID", "单据编号", 20, 0),
        text("YPBM", "M.YPBM", "药品编码", 20, 0),
    };
    return r;
}

// The sales lines of one special class with the buyer the sale registered.
RecordDescription specialClass(const char* code, const char* caption, const char* cls, bool coldMedicine)
{
    RecordDescription r = member(code, caption, "XSD_ZB", "XSD_MX");
    // The class text has to equal the stored one, not just be part of it. The filter reads Y.TSFL,
    // so withMedicine is left alone here, unlike in stockOuts.
    r.classFilter = {ClassFilter::Match::Exact, QString::fromUtf8(cls), {}, "Y.TSFL"};
    r.dateLabel = QStringLiteral("登记日期：");
    r.orderBy = QStringLiteral("Z.BMBM,Z.RQ,Z.ID,M.XH");
    r.costColumns.clear();
    r.withClinics = false;
    r.titleSorting = true;
    r.registerArrangement = true;
    r.fields = {
        text("BMMC", "Z.BMMC", "部门", 20, 1),
        date("RQ", "Z.RQ", "登记日期", 2),
        text("YPBM", "M.YPBM", "药品编码", 20, 3),
        text("YPMC", "M.YPMC", "药品名称", 50, 4),
        text("YPGG", "M.YPGG", "规格", 50, 5),
        text("JXMC", "M.JXMC", "剂型", 10, 6),
        text("SCCJ", "M.SCCJ", "生产厂家", 50, 7),
        text("JLDW", "M.JLDW", "单位", 4, 8, true),
        text("SCPH", "M.SCPH", "生产批号", 20, 9),
        decimal("SL", "M.SL", "数量", 10),
        text("DWMC", "Z.DWMC", "购买人", 20, 11),
        text("SFZH", "Z.SFZH", "身份证号", 20, 12),
        text("LXDZ", "Z.LXDZ", "联系地址", 50, 13),
        text("LXDH", "Z.LXDH", "联系电话", 20, 14),
    };
    // The common fields fill 1 to 14. Cold medicine adds 15 and 16, so the salesperson and
    // operator land on 17 and 18; otherwise they take 15 and 16.
    const int at = coldMedicine ? 17 : 15;
    if (coldMedicine)
        r.fields << text("purpose", "Z.purpose", "用途", 20, 15) << text("temperature", "Z.temperature", "体温(℃)", 8, 16);
    r.fields << text("JBRMC", "Z.JBRMC", "销售员", 10, at) << text("ZDR", "Z.ZDR", "操作员", 10, at + 1)
             << text("ID", "Z.ID", "单据编号", 20, 0);
    return r;
}

// Gives null for a window of another class, which the callers treat as a list of sales.
const TFormGSP_YPCKFHJL_List* asOutboundReview(const TRegisterListForm& w)
{
    return qobject_cast<const TFormGSP_YPCKFHJL_List*>(&w);
}

}  // namespace

bool HeldConditionOn(db::Connection& c, const QString& conditionCode, const QList<QueryCondition>& held,
                     const QString& column)
{
    // Saves loading the items from the database when there is nothing to look up.
    if (held.isEmpty())
        return false;
    const QList<ConditionItem> items = LoadConditionItems(c, conditionCode);
    for (const QueryCondition& condition : held)
        for (const ConditionItem& item : items) {
            // A held condition knows only its item's caption, so the column has to be found
            // through the item. The search goes on after a caption match on another column, as
            // captions may repeat; a caption without an item counts as no match.
            if (item.caption != condition.item)
                continue;
            // Takes what follows the last dot: "Z.DWBM" gives "DWBM", and a bare "DWBM" stays as
            // it is. An expression such as "coalesce(Z.DWBM, 0)" would leave "DWBM, 0)" and not
            // match.
            const QString name = item.column.section(u'.', -1).trimmed();
            if (name.compare(column, Qt::CaseInsensitive) == 0)
                return true;
        }
    return false;
}

// Both descriptions are built once and live until the program ends, so references and pointers to
// them stay valid. Only the sales one carries the hooks, since the window is opened on it and
// switches to the transfers through variant.
const RecordDescription& OutboundReviewRecord(bool transfers)
{
    static const RecordDescription ofTransfers = outboundReview(true);
    static const RecordDescription ofSales = [] {
        RecordDescription r = outboundReview(false);
        // Calling OutboundReviewRecord from inside is fine only because the hook runs later; a
        // call while ofSales is still being initialised would re-enter that initialisation.
        r.variant = [](const TRegisterListForm& w) -> const RecordDescription& {
            const TFormGSP_YPCKFHJL_List* list = asOutboundReview(w);
            return OutboundReviewRecord(list && list->transfers());
        };
        // Transfers have no partner: a condition on one is refused before the list is touched.
        r.beforeSummary = [](TRegisterListForm& w) {
            // True lets the summary go on, false stops it. The box is tested first, so a summary
            // of sales never loads the condition items.
            const TFormGSP_YPCKFHJL_List* list = asOutboundReview(w);
            if (!list || !list->transfers() ||
                !HeldConditionOn(w.dm().MainConnection, w.description().conditionCode, w.Conditions, QStringLiteral("DWBM")))
                return true;
            MsgBox(&w, QStringLiteral("按调拨单汇总时，查询条件中不能有[往来单位]的限制条件！"), QStringLiteral("提示："),
                   mb::Ok | mb::IconWarning);
            return false;
        };
        r.makeWindow = [](QWidget* owner, TFormDM& dm) -> TRecordViewForm* { return new TFormGSP_YPCKFHJL_List(owner, dm); };
        return r;
    }();
    return transfers ? ofTransfers : ofSales;
}

// While the base constructor runs, CheckBox1 does not exist yet and the object is not yet of this
// class, so asOutboundReview would give null and variant would answer with sales.
TFormGSP_YPCKFHJL_List::TFormGSP_YPCKFHJL_List(QWidget* owner, TFormDM& dm)
    : TRecordViewForm(owner, dm, OutboundReviewRecord(false))
{
    CheckBox1 = new QCheckBox(QStringLiteral("按调拨单汇总"), this);
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
    CheckBox1->setChecked(false);
    addToPeriodBar(CheckBox1);
    // Connected after the initial state is set, so building the window triggers no title change.
    // The slot takes no argument and reads the box through transfers().
    connect(CheckBox1, &QCheckBox::toggled, this, &TFormGSP_YPCKFHJL_List::CheckBox1Click);
}

bool TFormGSP_YPCKFHJL_List::transfers() const { return CheckBox1->isChecked(); }

void TFormGSP_YPCKFHJL_List::CheckBox1Click()
{
    const int column = DBGridEh1->columnOf(QStringLiteral("DWMC"));
    if (column < 0)
        return;
    // Repeats the two captions outboundReview gives DWMC; change them together.
    DBGridEh1->columns()[column].title = transfers() ? QStringLiteral("配送门店") : QStringLiteral("购货单位");
    DBGridEh1->applyColumns();
}

// The list holds addresses, so the descriptions must be static as well. Of the outbound review
// only the sales form is listed, as the transfers are a state of its window and not a record of
// their own.
const QList<const RecordDescription*>& SalesRecords()
{
    static const RecordDescription drugSales = sales();
    static const RecordDescription returned = salesReturns();
    static const RecordDescription stockOut = stockOuts();
    static const RecordDescription compound =
        specialClass("HMHJLFFZJXSDJB", "含特殊药品复方制剂销售登记表", "含麻黄碱类复方制剂", false);
    static const RecordDescription cold = specialClass("GMYXSDJB", "感冒药销售登记表", "感冒药", true);
    static const QList<const RecordDescription*> all{
        &drugSales, &returned, &stockOut, &OutboundReviewRecord(false), &PrescriptionRecord(), &compound, &cold,
    };
    return all;
}

}  // namespace gsp
