/*
 * Describes the adverse reaction report: its list, its long edit window and the two window classes
 * that use them. Small helpers build the controls, which are gathered in three steps: report,
 * hospital, patient and event first, then the pages of medicines, then outcome, effect,
 * assessments and analysis. The order of that list is the order in which the description hands the
 * controls over. The finished description is built on first use and shared by const reference, and
 * the constructors at the end pass it to the base classes.
 */
#include "GSP_YPBLFYBGForm.h"

namespace gsp {

namespace {
// A plain typed field: kind is left at the default of EditControl. An empty group, as used for the
// report code, leaves the control outside the named groups.
EditControl field(const QString& label, db::Name column, int side, const QString& group)
{
    return EditControl{.label = label, .column = column, .side = side, .group = group};
}

// Like field, but limited to the given items. The designated initialisers must keep the order in
// which EditControl declares its members.
EditControl choice(const QString& label, db::Name column, const QStringList& items, int side, const QString& group)
{
    return EditControl{.label = label, .column = column, .kind = ControlKind::Choice, .items = items,
                       .side = side, .group = group};
}

// The six pages of medicines: the same seven typed fields, none looked up.
QList<EditControl> medicinePages()
{
    // Shared by all pages and matched to the columns by position alone, so a label and its column
    // must be moved together on every page.
    const QStringList labels = {QStringLiteral("药品名称："), QStringLiteral("通用名称："), QStringLiteral("生产厂家："),
                                QStringLiteral("批    号："), QStringLiteral("用    法："), QStringLiteral("起止时间："),
                                QStringLiteral("用药原因：")};
    // The part before the bar names the page control, the part after it the page: three suspected
    // medicines in PageControl1, three concurrent ones in PageControl2. Each column list holds
    // seven names, in the order of the labels.
    const QList<QPair<QString, QList<db::Name>>> pages = {
        {QStringLiteral("PageControl1|可疑药品1"), {"KYYP1_YPMC", "KYYP1_TYMC", "KYYP1_SCCJ", "KYYP1_PH", "KYYP1_YF", "KYYP1_QZSJ", "KYYP1_YYYY"}},
        {QStringLiteral("PageControl1|可疑药品2"), {"KYYP2_YPMC", "KYYP2_TYMC", "KYYP2_SCCJ", "KYYP2_PH", "KYYP2_YF", "KYYP2_QZSJ", "KYYP2_YYYY"}},
        {QStringLiteral("PageControl1|可疑药品3"), {"KYYP3_YPMC", "KYYP3_TYMC", "KYYP3_SCCJ", "KYYP3_PH", "KYYP3_YF", "KYYP3_QZSJ", "KYYP3_YYYY"}},
        {QStringLiteral("PageControl2|并用药品1"), {"BYYP1_YPMC", "BYYP1_TYMC", "BYYP1_SCCJ", "BYYP1_PH", "BYYP1_YF", "BYYP1_QZSJ", "BYYP1_YYYY"}},
        {QStringLiteral("PageControl2|并用药品2"), {"BYYP2_YPMC", "BYYP2_TYMC", "BYYP2_SCCJ", "BYYP2_PH", "BYYP2_YF", "BYYP2_QZSJ", "BYYP2_YYYY"}},
        {QStringLiteral("PageControl2|并用药品3"), {"BYYP3_YPMC", "BYYP3_TYMC", "BYYP3_SCCJ", "BYYP3_PH", "BYYP3_YF", "BYYP3_QZSJ", "BYYP3_YYYY"}},
    };
    QList<EditControl> out;
    // Runs page by page, so the seven fields of one medicine stay together. On the page 并用药品2, i =
    // 3 pairs the label 批号 with BYYP2_PH. The bound is the number of columns, so a page with more
    // columns than labels would read past the labels. Six pages of seven give 42 controls.
    for (const auto& [page, columns] : pages)
        for (qsizetype i = 0; i < columns.size(); ++i)
            out << field(labels[i], columns[i], 1, page);
    return out;
}
}  // namespace

const RegisterDescription& AdverseReactionRegister()
{
    // The lists and group names below are needed only while the lambda runs; the controls hold
    // their own copies of the strings.
    static const RegisterDescription d = [] {
        RegisterDescription r;
        r.code = QStringLiteral("YPBLFYBG");
        r.caption = QStringLiteral("药品不良反应/事件报告");
        r.editCaption = r.caption;
        r.table = "GSP_YPBLFYBG";
        // The period uses a column that is not in the grid: a report dated March about an event in
        // February is found under February.
        r.dateColumn = "BLFY_FSRQ";
        r.dateLabel = QStringLiteral("发生日期：");
        r.printShortName = QStringLiteral("YPBLFYBG");
        // No conditions; the grid shows the report date, the period is by the day it happened.
        r.columns = {
            {"BMMC", QStringLiteral("部门"), 15},          {"BM_BM", QStringLiteral("报告编码"), 10},
            {"BM_CD", QStringLiteral("程度"), 10},         {"YY_YY", QStringLiteral("医院"), 15},
            {"YY_KS", QStringLiteral("科室"), 15},         {"YY_DH", QStringLiteral("电话"), 15},
            {"YY_BGRQ", QStringLiteral("报告日期"), 10},   {"HZ_XM", QStringLiteral("患者姓名"), 10, true},
            {"HZ_XB", QStringLiteral("性别"), 5},          {"HZ_LXFS", QStringLiteral("联系方式"), 15},
            {"HZ_GZDW", QStringLiteral("工作单位"), 15},   {"BLFY_SJMC", QStringLiteral("不良反应/事件名称"), 20},
            {"BLFY_SJMS", QStringLiteral("事件描述"), 15}, {"CZY", QStringLiteral("操作员"), 10},
        };
        // Answer lists used by several questions, so a change of wording here reaches every
        // control built from them. haveNot serves FY1, FY4 and FY5; known serves the two
        // histories, the two press questions and FY2, and is the start of FY3.
        const QStringList haveNot = {QStringLiteral("有"), QStringLiteral("无")};
        const QStringList known = {QStringLiteral("有"), QStringLiteral("无"), QStringLiteral("不详")};
        // Shared by the provincial and the national assessment, which must offer the same six
        // answers.
        const QStringList judged = {QStringLiteral("肯定"),     QStringLiteral("很可能"), QStringLiteral("可能"),
                                    QStringLiteral("可能无关"), QStringLiteral("待评价"), QStringLiteral("无法评价")};
        // Group titles are kept in constants because controls of one group have to carry exactly
        // the same text.
        const QString hospital = QStringLiteral("医院信息");
        const QString patient = QStringLiteral("患者信息");
        const QString event = QStringLiteral("不良反应/事件");
        // The 24 controls of the first part. Those made by the helpers pass side 0; the
        // department, the dates and the memos leave side at its default. The birth date is a typed
        // field, unlike the report and event dates, so it can hold an incomplete date.
        QList<EditControl> c = {
            field(QStringLiteral("报告编码："), "BM_BM", 0, {}),
            choice(QStringLiteral("程    度："), "BM_CD", {QStringLiteral("一般"), QStringLiteral("严重")}, 0, {}),
            {QStringLiteral("部    门："), "BMBM", ControlKind::Department},
            field(QStringLiteral("医    院："), "YY_YY", 0, hospital),
            field(QStringLiteral("科    室："), "YY_KS", 0, hospital),
            field(QStringLiteral("电    话："), "YY_DH", 0, hospital),
            EditControl{.label = QStringLiteral("报告日期："), .column = "YY_BGRQ", .kind = ControlKind::Date, .group = hospital},
            field(QStringLiteral("姓    名："), "HZ_XM", 0, patient),
            choice(QStringLiteral("性    别："), "HZ_XB", {QStringLiteral("男"), QStringLiteral("女")}, 0, patient),
            field(QStringLiteral("体    重："), "HZ_TZ", 0, patient),
            field(QStringLiteral("出生日期："), "HZ_CSRQ", 0, patient),
            field(QStringLiteral("民    族："), "HZ_MZ", 0, patient),
            field(QStringLiteral("联系方式："), "HZ_LXFS", 0, patient),
            field(QStringLiteral("工作单位："), "HZ_GZDW", 0, patient),
            field(QStringLiteral("原患疾病："), "HZ_YHJB", 0, patient),
            choice(QStringLiteral("家 族 史："), "HZ_JZS", known, 0, patient),
            choice(QStringLiteral("既 往 史："), "HZ_JWS", known, 0, patient),
            field(QStringLiteral("病 历 号："), "HZ_BLH", 0, patient),
            field(QStringLiteral("事件名称："), "BLFY_SJMC", 0, event),
            EditControl{.label = QStringLiteral("发生日期："), .column = "BLFY_FSRQ", .kind = ControlKind::Date, .group = event},
            // Enter moves on from the memos as from every field here.
            EditControl{.label = QStringLiteral("事件描述："), .column = "BLFY_SJMS", .kind = ControlKind::Memo, .group = event},
            EditControl{.label = QStringLiteral("其    它："), .column = "BLFY_QT", .kind = ControlKind::Memo, .group = event},
            field(QStringLiteral("报 告 人："), "BLFY_BGR", 0, event),
            choice(QStringLiteral("报告人职业："), "BLFY_BGRZY",
                   {QStringLiteral("医生"), QStringLiteral("医师"), QStringLiteral("护士"), QStringLiteral("其他")}, 0, event),
        };
        // Appended between the two parts, which puts the medicines after the event and before the
        // outcome; with them the list grows from 24 to 66.
        c += medicinePages();
        const QString outcome = QStringLiteral("不良反应/事件的结果");
        const QString effect = QStringLiteral("对原患疾病的影响");
        const QString reports = QStringLiteral("相关报道及评价");
        const QString analysis = QStringLiteral("不良反应/事件分析");
        // The last 17 controls, all on side 1, bring the list to 83. The label 后遗症表现 occurs twice,
        // told apart by group and column, BLFYJG_HYZBX and YHJBYX_HYZBX. FY3 adds a fourth answer
        // to known; the sum is a new list, so known itself keeps three for the other questions.
        c += {
            choice(QStringLiteral("结    果："), "BLFYJG_JG",
                   {QStringLiteral("治愈"), QStringLiteral("好转"), QStringLiteral("有后遗症"), QStringLiteral("死亡")}, 1, outcome),
            field(QStringLiteral("后遗症表现："), "BLFYJG_HYZBX", 1, outcome),
            field(QStringLiteral("直接死因："), "BLFYJG_ZJSY", 1, outcome),
            field(QStringLiteral("死亡时间："), "BLFYJG_SWSJ", 1, outcome),
            choice(QStringLiteral("影    响："), "YHJBYX_YX",
                   {QStringLiteral("不明显"), QStringLiteral("病程延长"), QStringLiteral("病情加重"), QStringLiteral("导致后遗症"),
                    QStringLiteral("导致死亡")},
                   1, effect),
            field(QStringLiteral("后遗症表现："), "YHJBYX_HYZBX", 1, effect),
            choice(QStringLiteral("国内报道："), "BD_GNBD", known, 1, reports),
            choice(QStringLiteral("国外报道："), "BD_GWBD", known, 1, reports),
            choice(QStringLiteral("省级评价："), "BD_SJPJ", judged, 1, reports),
            field(QStringLiteral("评 价 人："), "BD_SJPJ_PJR", 1, reports),
            choice(QStringLiteral("国家评价："), "BD_GJPJ", judged, 1, reports),
            field(QStringLiteral("评 价 人："), "BD_GJPJ_PJR", 1, reports),
            choice(QStringLiteral("用药与不良反应/事件的出现有无合理的时间关系："), "FY1", haveNot, 1, analysis),
            choice(QStringLiteral("反应是否符合该药已知的不良反应类型："), "FY2", known, 1, analysis),
            choice(QStringLiteral("停药或减量后,反应事件是否消失或减轻："), "FY3",
                   known + QStringList{QStringLiteral("未停药或未减药")}, 1, analysis),
            choice(QStringLiteral("再次使用可疑药品后是否再次出现同样反应/事件："), "FY4", haveNot, 1, analysis),
            choice(QStringLiteral("是否可用并用药的作用等影响来解释："), "FY5", haveNot, 1, analysis),
        };
        r.controls = c;
        // Must match an item of the HZ_XB choice. The other choices get no default, so an
        // unanswered question is not recorded as an answer.
        r.defaults = {{db::Name("HZ_XB"), QStringLiteral("男")}};
        // Report codes may repeat: nothing compares them with other rows.
        r.checks = {{"BMBM", QStringLiteral("部门"), CheckKind::NotChosen, true},
                    {"BM_BM", QStringLiteral("报告编码"), CheckKind::Empty}};
        r.operatorColumns = {"CZY"};
        r.listExtras = [](TRegisterListForm& l) { BookListShape(l, false, false); };
        // No filter or summary hook is set, so the list relies on what the base class does with
        // the period and the department.
        UseWindowClasses<TFormGSP_YPBLFYBG_List, TFormGSP_YPBLFYBG_Add>(r);
        return r;
    }();
    return d;
}

// Constructing the first window of either class also builds the description, since the call is
// made in the initialiser.
TFormGSP_YPBLFYBG_List::TFormGSP_YPBLFYBG_List(QWidget* owner, TFormDM& dm)
    : TRegisterListForm(owner, dm, AdverseReactionRegister())
{
}

// The parent list is passed on to the base class; nothing is kept in this class.
TFormGSP_YPBLFYBG_Add::TFormGSP_YPBLFYBG_Add(QWidget* owner, TFormDM& dm, TRegisterListForm* parent)
    : TRegisterEditForm(owner, dm, AdverseReactionRegister(), parent)
{
}

}  // namespace gsp
