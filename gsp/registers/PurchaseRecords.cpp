// The purchasing side's GSP records: the drug, crude-herb and decoction-piece purchase records over
// orders (DHD), the returned-drug record over purchase returns (THD), the receiving record over
// receiving notes (SHD) and the six acceptance records over acceptances (YSD).
#include "RecordFields.h"

namespace gsp {

namespace {

using namespace fields;

// The excluded names matter for a substring match: "非药品" itself contains "药品", so matching on "药品"
// alone would take in the non-drug class too. With no second argument nothing is excluded.
ClassFilter containing(const char* value, QStringList excluded = {})
{
    return {ClassFilter::Match::Contains, QString::fromUtf8(value), excluded};
}
ClassFilter exactly(const char* value) { return {ClassFilter::Match::Exact, QString::fromUtf8(value), {}}; }

// A drug record lists the classes holding "药品" but never the non-drugs.
const QStringList kNotDrugs{QStringLiteral("非药品")};

// The start shared by every record here: identity, the header and line tables, and the class
// filter. It leaves the fields empty, so each caller must set them before the description is used.
// The code doubles as the print's short name, so changing a code changes both.
RecordDescription member(const char* code, const char* caption, db::Name header, db::Name lines, ClassFilter cls)
{
    RecordDescription r;
    r.code = QString::fromLatin1(code);
    r.caption = QString::fromUtf8(caption);
    r.header = header;
    r.lines = lines;
    r.classFilter = std::move(cls);
    r.printShortName = r.code;
    return r;
}

// In the sources, Z is the header (DHD_ZB for a purchase), M its lines (DHD_MX) and Y the
// medicine's own data. The number after the width, or after the caption where there is no width,
// is the field's place, independent of the order written here: the date comes first in the list
// but has place 1, behind the code at 0. The 17 fields fill places 0 to 16 without gaps or
// repeats, so an insertion means renumbering those after it.
QList<RecordField> purchaseFields()
{
    return {
        date("RQ", "Z.RQ", "购进日期", 1),
        text("YPBM", "M.YPBM", "药品编码", 20, 0),
        text("YPMC", "M.YPMC", "药品名称", 50, 2),
        text("TYMC", "Y.TYMC", "通用名称", 50, 3),
        text("YPGG", "M.YPGG", "规格", 50, 4),
        text("JXMC", "M.JXMC", "剂型", 10, 5),
        text("CDMC", "M.CDMC", "产地", 50, 6),
        text("SCCJ", "M.SCCJ", "生产厂家", 50, 7),
        text("ZCSB", "Y.ZCSB", "注册商标", 10, 8, true),
        text("PZWH", "Y.PZWH", "批准文号", 100, 9),
        text("SSXK", "Y.SSXK", "上市许可持有人", 100, 10),
        text("JLDW", "M.JLDW", "单位", 4, 11, true),
        decimal("SL", "M.SL", "数量", 12),
        decimal("DJ", "M.DJ", "单价", 13),
        decimal("JE", "M.JE", "金额", 14),
        text("DWMC", "Z.DWMC", "供货商", 50, 15),
        text("JBRMC", "Z.JBRMC", "采购人", 10, 16),
    };
}

// The three purchase records differ only in code, caption and class filter; a field changed in
// purchaseFields changes in all of them.
RecordDescription purchase(const char* code, const char* caption, ClassFilter cls)
{
    RecordDescription r = member(code, caption, "DHD_ZB", "DHD_MX", std::move(cls));
    r.fields = purchaseFields();
    return r;
}

// Returns are not split by goods class, so the filter is passed empty. The trade mark is named SB
// here though it reads the same Y.ZCSB that the purchase records name ZCSB; whatever refers to
// fields by name must use this record's own names.
RecordDescription returns()
{
    RecordDescription r = member("GJYPTCJL", "购进药品退出记录", "THD_ZB", "THD_MX", {});
    // The manufacturer and the unit are the medicine's, not the line's.
    r.fields = {
        date("RQ", "Z.RQ", "退出日期", 1),
        text("YPBM", "M.YPBM", "药品编码", 20, 0),
        text("YPMC", "M.YPMC", "药品名称", 50, 2),
        text("TYMC", "Y.TYMC", "通用名称", 50, 3),
        text("YPGG", "M.YPGG", "规格", 50, 4),
        text("JXMC", "M.JXMC", "剂型", 10, 5),
        text("SCCJ", "Y.SCCJ", "生产厂家", 50, 6),
        text("SB", "Y.ZCSB", "注册商标", 10, 7, true),
        text("PZWH", "Y.PZWH", "批准文号", 100, 8),
        text("SSXK", "Y.SSXK", "上市许可持有人", 100, 9),
        text("SCPH", "M.SCPH", "产品批号", 20, 10),
        date("YXQZ", "M.YXQZ", "有效期", 11),
        text("JLDW", "Y.JLDW", "单位", 4, 12, true),
        decimal("SL", "M.SL", "数量", 13),
        decimal("DJ", "M.DJ", "单价", 14),
        decimal("JE", "M.JE", "金额", 15),
        text("DWMC", "Z.DWMC", "供货商", 50, 16),
        text("JBRMC", "Z.JBRMC", "经办人", 10, 17),
        text("SHR", "Z.SHR", "复核人", 10, 18),
    };
    return r;
}

// Places run from 1 to 22 here, with the arrival date ahead of the code, where the other records
// put the code at 0. Some names differ from their columns: DHRQ reads the header's RQ and DHSL the
// line's SL.
RecordDescription receiving()
{
    RecordDescription r = member("LLYPDHJL", "药品收货记录", "SHD_ZB", "SHD_MX", {});
    r.dateLabel = QStringLiteral("收货日期：");
    // The times, the dispatch and the transport are the note's; the temperatures the line's.
    r.fields = {
        date("DHRQ", "Z.RQ", "到货日期", 1),
        text("YPBM", "M.YPBM", "药品编码", 20, 2),
        text("YPMC", "M.YPMC", "药品名称", 50, 3),
        text("TYMC", "Y.TYMC", "通用名称", 50, 4),
        text("YPGG", "M.YPGG", "规格", 50, 5),
        text("JXMC", "M.JXMC", "剂型", 10, 6),
        text("SCCJ", "Y.SCCJ", "生产厂家", 50, 7),
        text("PZWH", "Y.PZWH", "批准文号", 100, 8),
        text("SSXK", "Y.SSXK", "上市许可持有人", 100, 9),
        text("DWMC", "Z.DWMC", "供货商", 50, 10),
        text("JLDW", "Y.JLDW", "单位", 4, 11, true),
        text("SCPH", "M.SCPH", "产品批号", 20, 12),
        date("YXQZ", "M.YXQZ", "有效期", 13),
        decimal("DHSL", "M.SL", "到货数量", 14),
        dateTime("QYSJ", "Z.QYSJ", "启运时间", 15),
        text("FHDD", "Z.FHDD", "发货地点", 50, 16),
        dateTime("DHSJ", "Z.DHSJ", "到货时间", 17),
        decimal("QYWD", "M.QYWD", "起运温度", 18),
        decimal("DHWD", "M.DHWD", "到货温度", 19),
        text("YSDW", "Z.YSDW", "运输单位", 50, 20),
        text("YSGJ", "Z.YSGJ", "运输工具", 50, 21, true),
        text("JBRMC", "Z.JBRMC", "收货人", 10, 22),
    };
    // The department's plain name, without the box's indentation by level.
    r.reportValue = [](const TRegisterListForm& list, const QString& name) -> std::optional<QVariant> {
        // Reads the box when the value is asked for, so the answer follows the current choice: an
        // entry shown as "    药库" is answered as "药库".
        if (name == QStringLiteral("部门"))
            return QVariant(list.DBLookupComboboxEh_BM->currentText().trimmed());
        // No value means the name is not answered here, which differs from an empty answer: with
        // an empty department box the branch above still returns a value, an empty string.
        return std::nullopt;
    };
    return r;
}

// The acceptance records of drugs (with the sampling) and of the other goods: the same fields,
// placed differently.
QList<RecordField> acceptanceFields(bool drugs)
{
    // Places 0 to 10 are common to both layouts. For drugs the batch to the price take 11 to 18
    // and the storage condition 19; for other goods the storage condition moves up to 11 and
    // pushes the batch to the price on by one, to 12 to 19.
    QList<RecordField> f{
        date("YSRQ", "Z.RQ", "验收日期", 1),
        text("YPBM", "M.YPBM", "药品编码", 20, 0),
        text("YPMC", "M.YPMC", "药品名称", 50, 2),
        text("TYMC", "Y.TYMC", "通用名称", 50, 3),
        text("YPGG", "M.YPGG", "规格", 50, 4),
        text("JXMC", "M.JXMC", "剂型", 10, 5),
        text("CDMC", "M.CDMC", "产地", 50, 6),
        text("SCCJ", "M.SCCJ", "生产厂家", 50, 7),
        text("PZWH", "Y.PZWH", "批准文号", 100, 9),
        text("SSXK", "Y.SSXK", "上市许可持有人", 100, 10),
        text("DWMC", "Z.DWMC", "供货商", 50, 8),
        text("SCPH", "M.SCPH", "产品批号", 20, drugs ? 11 : 12),
        date("SCRQ", "M.SCRQ", "生产日期", drugs ? 12 : 13),
        date("YXQZ", "M.YXQZ", "有效期", drugs ? 13 : 14),
        text("JLDW", "M.JLDW", "单位", 4, drugs ? 14 : 15, true),
        date("DHRQ", "M.DHRQ", "到货日期", drugs ? 15 : 16),
        decimal("SL", "M.SL", "到货数量", drugs ? 16 : 17),
        decimal("HGSL", "M.HGSL", "验收合格数量", drugs ? 17 : 18),
        decimal("DJ", "M.DJ", "购进价格", drugs ? 18 : 19),
        text("CCTJ", "Y.CCTJ", "存储条件", 30, drugs ? 19 : 11),
    };
    // The six sampling fields take places 20 to 25, which is why the conclusion and the acceptor
    // follow at 26 and 27 for drugs but at 20 and 21 otherwise. Another sampling field would have
    // to move those two as well. In all, drugs have 28 fields and other goods 22.
    if (drugs)
        f += QList<RecordField>{
            text("CY_WG", "M.CY_WG", "外观", 10, 20, true),
            text("CY_BZ", "M.CY_BZ", "包装", 10, 21, true),
            text("CY_BQ", "M.CY_BQ", "标签", 10, 22, true),
            text("CY_SMS", "M.CY_SMS", "说明书", 10, 23, true),
            text("CY_HGZ", "M.CY_HGZ", "合格证", 10, 24, true),
            text("ZLZK", "M.ZLZK", "质量状况", 10, 25),
        };
    f += QList<RecordField>{
        text("YSJL", "M.YSJL", "验收结论", 10, drugs ? 26 : 20, true),
        text("JBRMC", "Z.JBRMC", "验收人", 10, drugs ? 27 : 21),
    };
    return f;
}

// The drugs flag chooses only the field layout; it does not narrow the classes. The filter does
// that on its own, so a caller must pass the two in agreement.
RecordDescription acceptance(const char* code, const char* caption, ClassFilter cls, bool drugs)
{
    RecordDescription r = member(code, caption, "YSD_ZB", "YSD_MX", std::move(cls));
    r.fields = acceptanceFields(drugs);
    // Templates title themselves by the window's caption.
    r.reportValue = [](const TRegisterListForm& list, const QString& name) -> std::optional<QVariant> {
        // Taken from the open window at the time of asking, not from the caption stored in the
        // description.
        if (name == QStringLiteral("标题"))
            return QVariant(list.windowTitle());
        return std::nullopt;
    };
    return r;
}

RecordDescription devices()
{
    // Built from member directly rather than through acceptance, because devices have their own
    // fields and captions over the same acceptance tables.
    RecordDescription r = member("GJQXYSJL", "购进医疗器械验收记录", "YSD_ZB", "YSD_MX", exactly("医疗器械"));
    // A device has no price here, so nothing is kept from anyone.
    r.costColumns.clear();
    // Familiar columns carry device captions here: Y.PZWH is shown as 生产许可证 where the drug records
    // show it as 批准文号. SCPH and MJPH read one column, so they need different names to stand as two
    // fields. Places run from 0 to 20.
    r.fields = {
        date("YSRQ", "Z.RQ", "验收日期", 1),
        text("YPBM", "M.YPBM", "产品编码", 20, 0),
        text("YPMC", "M.YPMC", "产品名称", 50, 2),
        text("YPGG", "M.YPGG", "型号规格", 50, 3),
        text("SCCJ", "Y.SCCJ", "生产企业", 50, 4),
        text("PZWH", "Y.PZWH", "生产许可证", 100, 5),
        text("ZCZH", "Y.ZCZH", "注册证号", 30, 6),
        text("SSXK", "Y.SSXK", "上市许可持有人", 100, 7),
        text("ZCSB", "Y.ZCSB", "注册商标", 30, 8, true),
        text("CPBZ", "Y.CPBZ", "产品标准", 50, 9),
        text("DWMC", "Z.DWMC", "供货单位", 50, 10),
        text("SCPH", "M.SCPH", "生产批号", 20, 11),
        date("YXQZ", "M.YXQZ", "有效期", 12),
        // The sterilization batch is the production batch.
        text("MJPH", "M.SCPH", "灭菌批号", 20, 13),
        text("JLDW", "Y.JLDW", "单位", 4, 14, true),
        date("DHRQ", "M.DHRQ", "到货日期", 15),
        decimal("SL", "M.SL", "到货数量", 16),
        decimal("HGSL", "M.HGSL", "验收合格数量", 17),
        text("CY_HGZ", "M.CY_HGZ", "合格证", 10, 18, true),
        text("YSJL", "M.YSJL", "验收结论", 10, 19),
        text("YSR", "Z.JBRMC", "验收人", 10, 20),
    };
    return r;
}

}  // namespace

const QList<const RecordDescription*>& PurchaseRecords()
{
    // The descriptions are built once, on the first call, and live until the program ends, so
    // pointers to them may be kept. This one copies kNotDrugs, a namespace-level object, so the
    // first call must not come from another file's static initialisation.
    static const RecordDescription drugPurchase = purchase("YPCGJL", "药品采购记录", containing("药品", kNotDrugs));
    static const RecordDescription herbPurchase = purchase("ZYCCGJL", "中药材采购记录", exactly("中药材"));
    static const RecordDescription piecePurchase = purchase("ZYYPCGJL", "中药饮片采购记录", exactly("中药饮片"));
    static const RecordDescription returned = returns();
    static const RecordDescription received = receiving();
    static const RecordDescription drugAcceptance =
        acceptance("GJYPYSJL", "购进药品验收记录", containing("药品", kNotDrugs), true);
    static const RecordDescription healthAcceptance =
        acceptance("GJBJPYSJL", "购进保健品验收记录", containing("保健品"), false);
    static const RecordDescription herbAcceptance =
        acceptance("GJZYCYSJL", "购进中药材验收记录", exactly("中药材"), false);
    static const RecordDescription pieceAcceptance =
        acceptance("GJZYYPYSJL", "购进中药饮片验收记录", exactly("中药饮片"), false);
    static const RecordDescription deviceAcceptance = devices();
    // Selected by the class "冷链" alone and laid out like the non-drug records, so it shows no
    // sampling fields.
    static const RecordDescription coldChain = acceptance("LLYSZLYSJL", "冷链运输质量验收记录", exactly("冷链"), false);
    // Holds addresses, not copies: a new record must be a static like those above and be added
    // here, or callers will not see it.
    static const QList<const RecordDescription*> all{
        &drugPurchase,   &herbPurchase,     &piecePurchase,  &returned,        &received,  &drugAcceptance,
        &healthAcceptance, &herbAcceptance, &pieceAcceptance, &deviceAcceptance, &coldChain,
    };
    return all;
}

}  // namespace gsp
