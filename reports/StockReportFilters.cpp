/*
 * Builds the filter widgets for stock reports and turns what is chosen in them into codes.
 * AddCategoryTree puts the report frame in a splitter beside a tree and hands category changes to
 * a callback. In the supplier box a filled name label marks a code already looked up, and typing
 * clears it. LoadWarehouseBox fills from a RowSet the caller keeps, so NameOfCode can later search
 * the same rows. The connections hold the data module by reference, so it must outlive the form.
 */
#include "StockReportFilters.h"

#include "lists/ListPaging.h"
#include "lists/Pickers.h"
#include "report/ReportForm.h"
#include "db/RowSet.h"
#include "session/DMForm.h"

#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QSplitter>
#include <QTreeWidget>

namespace reports {

QTreeWidget* AddCategoryTree(TReportForm* form, TFormDM& dm, std::function<void(const QString& code)> chosen)
{
    auto* tree = new QTreeWidget(form);
    tree->setObjectName(QStringLiteral("tv_lb"));
    auto* split = new QSplitter(form);
    // The frame leaves the form's layout before the splitter becomes its parent, so the layout
    // keeps no item for a widget it no longer manages.
    form->layout()->removeWidget(form->frame);
    split->addWidget(tree);
    split->addWidget(form->frame);
    split->setStretchFactor(1, 1);
    form->layout()->addWidget(split);
    // This first fill runs before the connect calls below, so the selection changes it causes
    // cannot reach chosen.
    BuildCategoryTree(dm.MainConnection, tree, QStringLiteral("%"), QStringLiteral("药品类别"), QStringLiteral("*"), true,
                      false, "BM_YPLB");
    // The tree's tag is 1 while it is being filled: no report runs then.
    QObject::connect(tree, &QTreeWidget::currentItemChanged, form, [tree, chosen](QTreeWidgetItem* item) {
        if (!item || tree->property("tag").toInt() == 1)
            return;
        chosen(item->data(0, Qt::UserRole).toString());
    });
    QObject::connect(tree, &QTreeWidget::itemClicked, form, [tree, &dm](QTreeWidgetItem* item) {
        // The root has no parent item and is skipped, so a click on it loads nothing.
        if (tree->currentItem() == item && item->parent())
            LoadSubCategories(dm.MainConnection, true, tree, item->data(0, Qt::UserRole).toString(), true, "BM_YPLB");
    });
    return tree;
}

void SupplierBox::exit(TFormDM& dm, QWidget* owner) const
{
    const QString text = Edit_GHSBM->text().trimmed();
    // A name in the label means the code was already resolved, so leaving the box again asks
    // nothing.
    if (text.isEmpty() || !stGHSMC->text().isEmpty())
        return;
    QString c, name;
    FindPartnerByText(dm, owner, text, QStringLiteral("无符合条件的供货商！"), c, name);
    // Both fields are overwritten whatever the lookup found: c and name start empty, so if it
    // leaves them so, the typed text is cleared too.
    Edit_GHSBM->setText(c);
    stGHSMC->setText(name);
}

void SupplierBox::choose() const
{
    QString c, name;
    if (!PickPartner(c, name, QStringLiteral("GHS")))
        return;
    Edit_GHSBM->setText(c);
    stGHSMC->setText(name);
}

QString SupplierBox::code() const { return Edit_GHSBM->text().trimmed(); }

SupplierBox AddSupplierBox(TReportForm* form, TFormDM& dm)
{
    SupplierBox box;
    box.Edit_GHSBM = new QLineEdit(form);
    box.Edit_GHSBM->setObjectName(QStringLiteral("Edit_GHSBM"));
    box.btChoiceGHS = ReportButton(form, QStringLiteral("..."), "btChoiceGHS");
    box.stGHSMC = new QLabel(form);
    box.stGHSMC->setObjectName(QStringLiteral("stGHSMC"));
    form->frame->addBox(QStringLiteral("供 货 商："), box.Edit_GHSBM);
    form->frame->boxes->addWidget(box.btChoiceGHS);
    form->frame->boxes->addWidget(box.stGHSMC);
    QObject::connect(box.btChoiceGHS, &QPushButton::clicked, form, [box] { box.choose(); });
    // textEdited fires for typing only, not for setText, so the name that exit or choose writes
    // survives the change of code.
    QObject::connect(box.Edit_GHSBM, &QLineEdit::textEdited, box.stGHSMC, &QLabel::clear);
    QObject::connect(box.Edit_GHSBM, &QLineEdit::editingFinished, form, [box, &dm, form] { box.exit(dm, form); });
    return box;
}

QPushButton* ReportButton(QWidget* parent, const QString& text, const char* name)
{
    auto* b = new QPushButton(text, parent);
    b->setObjectName(QLatin1String(name));
    // In a dialog a push button is auto-default and would take the Enter key.
    b->setAutoDefault(false);
    return b;
}

QComboBox* NamedCombo(QWidget* parent, const char* name)
{
    auto* c = new QComboBox(parent);
    c->setObjectName(QLatin1String(name));
    return c;
}

QDateEdit* DateBox(QWidget* parent, const char* name)
{
    auto* e = new QDateEdit(parent);
    e->setObjectName(QLatin1String(name));
    e->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    e->setCalendarPopup(true);
    return e;
}

void LoadWarehouseBox(QComboBox* box, RowSet& warehouses, const QString& department)
{
    const QString all = QStringLiteral("%");
    box->clear();
    if (department == all) {
        // This branch leaves the RowSet alone, so it may still hold the previous department's
        // warehouses.
        box->addItem(QStringLiteral("全部"), all);
        box->setEnabled(false);
    } else {
        LoadWarehouseLookup(warehouses, department, QStringLiteral("ALL"));
        FillLookupBox(box, warehouses, QStringLiteral("BM"), QStringLiteral("MC"));
        box->setEnabled(true);
    }
    // Without a "%" row findData gives -1 and nothing is selected.
    box->setCurrentIndex(box->findData(all));
}

// The code must match exactly, blanks included, since only the name is trimmed; of duplicate codes
// the first row wins.
QString NameOfCode(const RowSet& rows, const QString& code)
{
    for (int r = 0; r < rows.count(); ++r)
        if (rows.value(r, QStringLiteral("BM")).toString() == code)
            return rows.value(r, QStringLiteral("MC")).toString().trimmed();
    return {};
}

}  // namespace reports
