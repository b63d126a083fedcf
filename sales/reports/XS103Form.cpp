/*
 * Extends the line report window with five editable boxes that filter by prescription data. The
 * type and source lists are loaded once in the constructor, while the doctor and dispenser lists
 * are reloaded on each department change. When the report collects its filters, the text in each
 * box is used as it stands, whether picked or typed.
 */
#include "XS103Form.h"

#include "SalesReports.h"

#include "db/Db.h"
#include "report/ReportForm.h"
#include "session/DMForm.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLineEdit>

namespace sales {

namespace {

// Replaces the list and puts back the text that stood in the box.
void refill(QComboBox* box, const QStringList& names)
{
    // Read first, because clearing the box also empties its edit text. Adding items to an empty
    // box makes the first one current, so the index is reset before the old text is put back.
    const QString text = box->currentText();
    box->clear();
    box->addItems(names);
    box->setCurrentIndex(-1);
    box->setEditText(text);
}

}  // namespace

void FillComboWithStaffOfPost(TFormDM& dm, QComboBox* box, const QString& department, const QString& post)
{
    db::Connection& c = dm.MainConnection;
    const db::TextCondition gw = db::MatchText(c.dialect(), db::Name("GW"), QStringLiteral("gw"), post);
    QString sql = QStringLiteral("select MC from BM_YG where ") + gw.sql;
    // The same test guards the bind below; the parameter may only be bound when the text names it.
    if (department != QStringLiteral("%"))
        sql += QStringLiteral(" and BMBM=:bm");
    sql += QStringLiteral(" order by BMBM, BM");
    db::Query q(c, sql);
    q.bind(gw.param, gw.value);
    if (department != QStringLiteral("%"))
        q.bind(QStringLiteral("bm"), department);
    q.exec();
    QStringList names;
    while (q.next())
        names << q.value(0).toString();
    refill(box, names);
}

void FillComboFromPrescriptionCodes(TFormDM& dm, QComboBox* box, const QString& list)
{
    db::Query q(dm.MainConnection, QStringLiteral("select MC from BM_CF where BM=:bm order by XH"));
    q.bind(QStringLiteral("bm"), list);
    q.exec();
    QStringList names;
    while (q.next())
        names << q.value(0).toString();
    refill(box, names);
}

// Finish::Later holds back the base class's final step until the boxes exist. A virtual call from
// the base constructor would not reach departmentChanged here, and the box pointers would still be
// unset.
TFormXS103::TFormXS103(QWidget* owner, TFormDM& dm) : TLineReportForm(owner, dm, PrescriptionSalesReport(), Finish::Later)
{
    ComboBox_CFYS = box("ComboBox_CFYS", QStringLiteral("处方医师："));
    ComboBox_SFYS = box("ComboBox_SFYS", QStringLiteral("审方药师："));
    ComboBox_TPRY = box("ComboBox_TPRY", QStringLiteral("调配人员："));
    ComboBox_CFLX = box("ComboBox_CFLX", QStringLiteral("处方类型："));
    ComboBox_CFLY = box("ComboBox_CFLY", QStringLiteral("处方来源："));
    FillComboFromPrescriptionCodes(dm, ComboBox_CFLY, QStringLiteral("LY"));
    FillComboFromPrescriptionCodes(dm, ComboBox_CFLX, QStringLiteral("LX"));
    // The department "%" fills the staff lists.
    finishLineReport();
}

QComboBox* TFormXS103::box(const char* name, const QString& label)
{
    auto* b = new QComboBox(this);
    b->setObjectName(QLatin1String(name));
    b->setEditable(true);
    // Text typed by the user and confirmed with Enter stays a filter value and is not added to the
    // list.
    b->setInsertPolicy(QComboBox::NoInsert);
    b->setMinimumWidth(90);
    frame->addBox(label, b);
    return b;
}

// ComboBox_SFYS is left out because it has no list to choose from.
void TFormXS103::departmentChanged()
{
    TLineReportForm::departmentChanged();
    FillComboWithStaffOfPost(dm_, ComboBox_CFYS, departmentCode(), QStringLiteral("处方开据岗"));
    FillComboWithStaffOfPost(dm_, ComboBox_TPRY, departmentCode(), QStringLiteral("处方调配岗"));
}

void TFormXS103::addFilters(report::LineReportFilters& filters)
{
    const std::pair<QComboBox*, db::Name> boxes[] = {{ComboBox_CFYS, db::Name("C.CFYS")}, {ComboBox_SFYS, db::Name("C.SFYS")},
                                                     {ComboBox_TPRY, db::Name("C.TPRY")}, {ComboBox_CFLX, db::Name("C.CFLX")},
                                                     {ComboBox_CFLY, db::Name("C.CFLY")}};
    // An empty box adds no condition. The lists hold names, so the comparison is with the name
    // stored in the prescription, not with a code.
    for (const auto& [b, column] : boxes)
        if (!b->currentText().isEmpty())
            filters.equals.append({column, b->currentText()});
}

}  // namespace sales
