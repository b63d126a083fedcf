/*
 * Turns a record description into a bound select, a typed row set and a read-only list window.
 * RecordStatement builds the SQL and its parameters, ReadRecordRows runs it into a RowSet laid out
 * by AddRecordColumns, and RecordViewOf wraps the description so that the register frame's list
 * calls back into them through its hooks. The select list and the row columns both follow
 * fieldsInOrder and values are copied by position, so that one order ties them together.
 * RegisterRecordViewWindows makes the windows reachable by class name.
 */
#include "RecordView.h"
#include "GSP_YPCLXSJLForm.h"

#include "db/Db.h"
#include "report/ReportScope.h"
#include "session/DMForm.h"
#include "ui/WindowRegistry.h"

#include <QDateEdit>
#include <QHash>
#include <QLayout>
#include <QPushButton>

#include <algorithm>
#include <climits>
#include <map>

namespace gsp {

// The select list, the row set's columns and the frame's columns are all built from this order.
// Places 2, 0, 1 come out as 1, 2, 0, and fields with the same place keep the order they were
// declared in.
QList<RecordField> RecordDescription::fieldsInOrder() const
{
    QList<RecordField> out = fields;
    // Placed fields by their place, the others after them in their own order.
    std::stable_sort(out.begin(), out.end(), [](const RecordField& a, const RecordField& b) {
        const int pa = a.grid > 0 ? a.grid : INT_MAX;
        const int pb = b.grid > 0 ? b.grid : INT_MAX;
        return pa < pb;
    });
    return out;
}

RegisterStatement RecordStatement(TFormDM& dm, const RecordDescription& r, const RegisterListScope& scope)
{
    db::Connection& c = dm.MainConnection;
    const db::Dialect& d = c.dialect();
    RegisterStatement out;
    QStringList select;
    for (const RecordField& f : r.fieldsInOrder()) {
        if (!f.expression.isEmpty()) {
            select << u'(' + f.expression.sql + QStringLiteral(") as ") + f.name.sql(d);
            out.params += f.expression.params;
            continue;
        }
        if (f.whenEmpty.isEmpty()) {
            select << f.source.sql(d) + QStringLiteral(" as ") + f.name.sql(d);
            continue;
        }
        // The parameter takes its name from the field, so two defaults in one statement stay apart
        // as long as the field names differ. nullif turns an empty text into null, and coalesce
        // then puts the bound text in place of either.
        const QString param = QStringLiteral("we_") + f.name.text();
        select << QStringLiteral("coalesce(nullif(") + f.source.sql(d) + QStringLiteral(",''),:") + param +
                      QStringLiteral(") as ") + f.name.sql(d);
        out.params << qMakePair(param, QVariant(f.whenEmpty));
    }

    const QString alias = r.linesAlias.sql(d);
    out.sql = QStringLiteral("select ") + select.join(u',') + QStringLiteral(" from ") + r.header.sql(d) +
              QStringLiteral(" Z join ") + r.lines.sql(d) + u' ' + alias + QStringLiteral(" on Z.") +
              r.headerKey.sql(d) + u'=' + alias + QStringLiteral(".ID");
    // This join names M outright, so it suits only a member whose lines keep that alias.
    if (r.withMedicine)
        out.sql += QStringLiteral(" join BM_YP Y on M.YPBM=Y.BM");
    QStringList where{QStringLiteral("Z.SH=:sh")};
    out.params << qMakePair(QStringLiteral("sh"), QVariant(QStringLiteral("T")));

    report::ReportScope rs;
    rs.from = scope.from;
    rs.to = scope.to;
    // An empty department, as from a box with nothing chosen, asks for the same as "%".
    rs.department = scope.department.isEmpty() ? QStringLiteral("%") : scope.department;
    if (!scope.conditions.isEmpty())
        rs.extra = BuildConditionFilter(c, LoadConditionItems(c, r.conditionCode), scope.conditions);
    report::ScopeColumns columns;
    columns.date = r.dateColumn;
    columns.department = r.departmentColumn;
    const SqlFilter f = rs.condition(dm, d, columns);
    if (!f.isEmpty()) {
        where << f.sql;
        out.params += f.params;
    }

    const ClassFilter& cls = r.classFilter;
    // The class columns belong to Y, so without the medicine join no class condition is written
    // even if the description sets one.
    if (r.withMedicine && cls.match != ClassFilter::Match::Any) {
        const QString column = cls.column.sql(d);
        if (cls.match == ClassFilter::Match::Contains) {
            where << column + QStringLiteral(" like :cls");
            out.params << qMakePair(QStringLiteral("cls"), QVariant(u'%' + cls.value + u'%'));
        } else {
            where << column + QStringLiteral("=:cls");
            out.params << qMakePair(QStringLiteral("cls"), QVariant(cls.value));
        }
        // Every excluded class gets its own parameter: cls_x0, cls_x1 and so on. A null class
        // needs no care here, because the match above has already dropped it.
        for (int i = 0; i < cls.excluded.size(); ++i) {
            const QString name = QStringLiteral("cls_x%1").arg(i);
            where << column + QStringLiteral("<>:") + name;
            out.params << qMakePair(name, QVariant(cls.excluded[i]));
        }
    }
    if (!scope.extra.isEmpty()) {
        where << scope.extra.sql;
        out.params += scope.extra.params;
    }
    // The null test below is needed because null<>'*' is unknown in SQL: a medicine without a mark
    // would otherwise vanish from the list.
    if (r.withMedicine) {
        // Whatever the operator may see elsewhere.
        where << QStringLiteral("(Y.BJ is null or Y.BJ<>:bj)");
        out.params << qMakePair(QStringLiteral("bj"), QVariant(QStringLiteral("*")));
    }
    // orderBy goes in as plain text, neither bound nor quoted, so it must come from code and not
    // from anything typed.
    out.sql += QStringLiteral(" where ") + where.join(QStringLiteral(" and ")) + QStringLiteral(" order by ") + r.orderBy;
    return out;
}

// Runs when the list is built, so the grid has its columns before anything is queried, and again
// on each read. Fields without a place get a column too, only an invisible one.
void AddRecordColumns(const RecordDescription& r, RowSet& rows)
{
    for (const RecordField& f : r.fieldsInOrder()) {
        RowSet::Column c;
        c.name = f.name.text();
        switch (f.kind) {
        case FieldKind::Text:
            c.LX = QStringLiteral("varchar");
            break;
        case FieldKind::Date:
            c.LX = QStringLiteral("datetime");
            c.display.format = QStringLiteral("yyyy-MM-dd");
            break;
        case FieldKind::DateTime:
            c.LX = QStringLiteral("datetime");
            c.display.format = QStringLiteral("yyyy-MM-dd hh:mm:ss");
            break;
        case FieldKind::Decimal:
            c.LX = QStringLiteral("numeric");
            c.XSW = 2;
            c.KD = 12;
            break;
        }
        c.display.caption = f.caption;
        c.display.width = f.width;
        c.display.visible = f.grid > 0;
        rows.AddColumn(c);
    }
}

void ReadRecordRows(TFormDM& dm, const RecordDescription& r, const RegisterListScope& scope, RowSet& rows)
{
    // The statement is built while the set still holds its old rows: a failure there leaves the
    // set as it was. From Close on, a failure leaves the columns without rows.
    const RegisterStatement s = RecordStatement(dm, r, scope);
    rows.Close();
    AddRecordColumns(r, rows);
    db::Query q(dm.MainConnection, s.sql);
    for (const auto& [name, value] : s.params)
        q.bind(name, value);
    q.exec();
    const int n = int(rows.columns().size());
    try {
        while (q.next()) {
            const int row = rows.Append();
            // Item i of the select is column i of the set, since both were made from
            // fieldsInOrder.
            for (int i = 0; i < n; ++i)
                rows.setValue(row, i, q.value(i));
        }
    } catch (...) {
        // A read that failed part-way leaves no rows: a shorter record would pass for the whole.
        rows.Close();
        AddRecordColumns(r, rows);
        throw;
    }
    // Rows as read, never to be written.
    rows.MergeChangeLog();
}

const RegisterDescription& RecordViewOf(const RecordDescription& r)
{
    // One frame description per member, made on first use and kept with it.
    static std::map<const RecordDescription*, std::unique_ptr<RegisterDescription>> made;
    // Keyed by the description's address, so a description must stay where it is for as long as
    // its view is used. The slot is filled only at the end: if building throws, it stays empty and
    // the next call starts anew.
    std::unique_ptr<RegisterDescription>& slot = made[&r];
    if (slot)
        return *slot;
    auto d = std::make_unique<RegisterDescription>();
    d->code = r.code;
    d->caption = r.caption;
    d->dateColumn = "RQ";  // a period bar; the member's own column is in its statement
    d->dateLabel = r.dateLabel;
    d->withClinics = r.withClinics;
    d->printShortName = r.printShortName;
    d->conditionCode = r.conditionCode;
    d->titleSorting = r.titleSorting;
    d->costColumns = r.costColumns;
    for (const RecordField& f : r.fieldsInOrder()) {
        RegisterColumn c;
        c.field = f.name;
        c.title = f.caption;
        c.width = f.width;
        c.centred = f.centred;
        c.hidden = f.grid <= 0;
        d->columns << c;
    }
    const RecordDescription* record = &r;
    d->listColumns = [record](RowSet& rows) { AddRecordColumns(*record, rows); };
    d->readList = [record](TFormDM& dm, const RegisterListScope& scope, RowSet& rows) {
        // The variant is asked for at each read, so a choice changed on the window counts from the
        // next 汇总. Without a list in the scope the member itself is read.
        const RecordDescription& read = record->variant && scope.list ? record->variant(*scope.list) : *record;
        ReadRecordRows(dm, read, scope, rows);
    };
    d->reportValue = r.reportValue;
    d->listExtras = r.listExtras;
    d->listFilter = r.listFilter;
    d->beforeSummary = r.beforeSummary;
    d->makeList = [record](QWidget* owner, TFormDM& dm) -> TRegisterListForm* {
        return record->makeWindow ? record->makeWindow(owner, dm) : new TRecordViewForm(owner, dm, *record);
    };
    slot = std::move(d);
    return *slot;
}

// The base constructor runs the member's listExtras before r_ is set, so such a hook must not
// reach for record().
TRecordViewForm::TRecordViewForm(QWidget* owner, TFormDM& dm, const RecordDescription& r)
    : TRegisterListForm(owner, dm, RecordViewOf(r)), r_(r)
{
    // Nothing here is entered or changed: the documents' own windows do that.
    for (QPushButton* b : {tbAdd, tbEdit, tbDelete}) {
        b->hide();
        b->setEnabled(false);
    }
    for (QDateEdit* p : {DateTimePicker1, DateTimePicker2})
        p->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    if (r.conditionCode.isEmpty()) {
        // No conditions are offered, so none is ever held.
        tbTJ->hide();
        tbTJ->setEnabled(false);
    }
    // The frame's first two rows: the tool bar, then the period bar.
    if (QLayout* l = layout(); l && l->count() >= 2) {
        // Relies on the base constructor adding the tool bar first and the period bar second;
        // another row put before them would take the wrong name.
        const bool panels = r.registerArrangement;
        if (QLayout* bar = l->itemAt(0)->layout())
            bar->setObjectName(panels ? QStringLiteral("Panel1") : QStringLiteral("ToolBar1"));
        if (QLayout* period = l->itemAt(1)->layout())
            period->setObjectName(panels ? QStringLiteral("Panel2") : QStringLiteral("Panel1"));
    }
}

QStringList TRecordViewForm::unprintedFields() const
{
    QStringList out;
    for (const RecordField& f : r_.fields)
        if (f.grid <= 0)
            out << f.name.text();
    return out;
}

// The comparison is exact, case included. The first match in the order purchase, sales, transfer
// wins, and an unknown code gives null.
const RecordDescription* FindRecord(const QString& code)
{
    for (const auto* members : {&PurchaseRecords(), &SalesRecords(), &TransferRecords()})
        for (const RecordDescription* r : *members)
            if (r->code == code)
                return r;
    return nullptr;
}

void RegisterRecordViewWindows()
{
    for (const auto* members : {&PurchaseRecords(), &SalesRecords(), &TransferRecords()})
        for (const RecordDescription* r : *members)
            WindowRegistry::Register(r->listClass(), [r](QWidget* owner, const QStringList&) -> QWidget* {
                // FormDM is read when a window opens, not at registration, so the data module need
                // not exist yet when this runs.
                return r->makeWindow ? r->makeWindow(owner, *FormDM) : new TRecordViewForm(owner, *FormDM, *r);
            });
    WindowRegistry::Register(QStringLiteral("TFormGSP_YPCLXSJL_List"), [](QWidget* owner, const QStringList&) -> QWidget* {
        return new TFormGSP_YPCLXSJL_List(owner, *FormDM);
    });
}

}  // namespace gsp
