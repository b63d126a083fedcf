/*
 * Ties picker names to factories that build the matching dialog. A factory takes its arguments out
 * of the request, creates the window and wraps it in a DialogPicker, which runs it modally and
 * afterwards turns its public fields into a map of results. Some dialogs hand their outcome back
 * through objects the request points to, and their map stays empty. A factory that lacks what it
 * needs, or whose dialog fails to build in a guarded case, returns nullptr instead of a picker.
 */
#include "PickerWindows.h"

#include "CX_CKDJForm.h"
#include "ChoiceCodeForm.h"
#include "ChoiceFzhsForm.h"
#include "ChoiceJBForm.h"
#include "ChoiceOrgForms.h"
#include "ChoiceKMForm.h"
#include "ChoiceSCCJForm.h"
#include "ChoiceWldwForm.h"
#include "ChoiceSCPHForm.h"
#include "ChoiceSkCodeForm.h"
#include "ChoiceYbCodeForm.h"
#include "ChoiceYPForm.h"
#include "ChoiceYP_KCForm.h"
#include "ImportDataForm.h"
#include "InputJGBM1Form.h"
#include "InputJGBM2Form.h"
#include "SearchYPForm.h"
#include "ShowPictureForm.h"
#include "ShowWLDWForm.h"

#include "session/DMForm.h"
#include "lists/Pickers.h"
#include "ui/BLL_2.h"
#include "ui/DataGrid.h"

#include <memory>

namespace {

// A modal dialog as a registered picker: OK when it was accepted, its result read after.
template <class W>
class DialogPicker : public Pickers::Picker {
public:
    using Read = std::function<QVariantMap(const W&)>;
    // Takes over the window. Without a read function the picker still runs, and Result gives an
    // empty map.
    DialogPicker(std::unique_ptr<W> window, Read read = {}) : w_(std::move(window)), read_(std::move(read)) {}
    bool Run() override { return w_->exec() == QDialog::Accepted; }
    // The dialog lives as long as the picker, so its fields can still be read after it has closed.
    // Nothing here checks that it was accepted: that is what Run returns.
    QVariantMap Result() const override { return read_ ? read_(*w_) : QVariantMap{}; }

private:
    // The picker deletes the dialog. If the dialog also has a Qt parent, the picker must go before
    // that parent, since a parent deletes its children too.
    std::unique_ptr<W> w_;
    Read read_;
};

// W is deduced from the window alone; the read parameter is a dependent type and takes no part,
// which lets callers pass a plain lambda or a function template instance. The raw pointer is owned
// from here on.
template <class W>
std::unique_ptr<Pickers::Picker> picker(W* window, typename DialogPicker<W>::Read read = {})
{
    return std::make_unique<DialogPicker<W>>(std::unique_ptr<W>(window), std::move(read));
}

// An argument the caller left out reads as an empty string, so the factories need no test for it.
QString arg(const Pickers::Request& r, const char* key) { return r.args.value(QLatin1String(key)).toString(); }

// Fits any dialog with ChosenCode and ChosenName, and returns them under the column names BM and
// MC.
template <class W>
QVariantMap codeAndName(const W& w)
{
    return {{QStringLiteral("BM"), w.ChosenCode}, {QStringLiteral("MC"), w.ChosenName}};
}

}  // namespace

// Has to run before a picker is asked for by name. The names are plain strings, so a caller must
// spell them exactly as here. FormDM is dereferenced when a picker is opened, not at registration,
// and must be set by then.
void RegisterPickerWindows()
{
    // The return type is spelled out in factories that can also return nullptr, because a lambda
    // cannot deduce one type from both returns.
    Pickers::Register(QStringLiteral("TFormChoiceCode"), [](QWidget* owner, Pickers::Request& r) -> std::unique_ptr<Pickers::Picker> {
        // Covers the building of the dialog; an error raised later, while it runs, does not come
        // here.
        try {
            return picker(new TFormChoiceCode(owner, *FormDM, arg(r, "Caption"), arg(r, "TableName"), arg(r, "SearchText")),
                          codeAndName<TFormChoiceCode>);
        } catch (const db::DbError& e) {
            // A table outside the catalogue is no code table.
            MsgBox(owner, e.message(), QStringLiteral("提示："), mb::Ok | mb::IconWarning);
            return nullptr;
        }
    });
    // The caller's request whole; a column outside the source table is the caller's mistake, told.
    Pickers::Register(QStringLiteral("TFormCX_CKDJ"), [](QWidget* owner, Pickers::Request& r) -> std::unique_ptr<Pickers::Picker> {
        // The window named in the arguments takes the place of the owner passed in; a missing one,
        // or an object that is no widget, leaves the owner as it was.
        if (auto* caller = qobject_cast<QWidget*>(r.args.value(QStringLiteral("owner")).value<QObject*>()))
            owner = caller;
        try {
            // RefPickRequest travels as one value inside the variant; if it is absent, a
            // default-constructed one is used.
            return picker(new TFormCX_CKDJ(owner, *FormDM, r.args.value(QStringLiteral("Request")).value<RefPickRequest>()),
                          [](const TFormCX_CKDJ& w) {
                              return QVariantMap{{QStringLiteral("ID"), w.ChosenID}, {QStringLiteral("CopyMark"), w.CopyMark}};
                          });
        } catch (const std::exception& e) {
            // Any standard exception is caught, not just a database error, and its text is taken
            // as UTF-8.
            MsgBox(owner, QString::fromUtf8(e.what()), QStringLiteral("提示："), mb::Ok | mb::IconWarning);
            return nullptr;
        }
    });
    Pickers::Register(QStringLiteral("TFormChoiceSCCJ"), [](QWidget* owner, Pickers::Request& r) {
        return picker(new TFormChoiceSCCJ(owner, *FormDM, arg(r, "SearchText")), codeAndName<TFormChoiceSCCJ>);
    });
    Pickers::Register(QStringLiteral("TFormChoiceSkCode"), [](QWidget* owner, Pickers::Request& r) {
        // The code comes back under "spid", not under BM as with the code and name pickers.
        return picker(new TFormChoiceSkCode(owner, *FormDM, arg(r, "InitialText")),
                      [](const TFormChoiceSkCode& w) { return QVariantMap{{QStringLiteral("spid"), w.ChosenCode}}; });
    });
    Pickers::Register(QStringLiteral("TFormChoiceYbCode"), [](QWidget* owner, Pickers::Request& r) {
        return picker(TFormChoiceYbCode::CreateFor(owner, *FormDM, arg(r, "FilterText")),
                      [](const TFormChoiceYbCode& w) { return QVariantMap{{QStringLiteral("YbCode"), w.ChosenCode}}; });
    });
    Pickers::Register(QStringLiteral("TFormChoiceYP"), [](QWidget* owner, Pickers::Request& r) {
        // The codes list is passed to the window itself and there is no read function, so Result
        // is empty. The request must carry codes, as the pointer is dereferenced.
        return picker(new TFormChoiceYP(owner, *FormDM, arg(r, "Option1"), r.args.value("Single").toBool(),
                                        r.args.value("Option2").toBool(), *r.codes));
    });
    Pickers::Register(QStringLiteral("TFormChoiceYP_KC"), [](QWidget* owner, Pickers::Request& r) {
        // Needs codes in the request too. Single is passed on as text here, while the picker above
        // takes it as a boolean.
        return picker(new TFormChoiceYP_KC(owner, *FormDM, arg(r, "Dept"), arg(r, "Warehouse"), arg(r, "PriceColumn"),
                                           arg(r, "DocKind"), arg(r, "Single"), *r.codes));
    });
    Pickers::Register(QStringLiteral("TFormChoiceWldw"), [](QWidget* owner, Pickers::Request& r) {
        return picker(new TFormChoiceWldw(owner, *FormDM, arg(r, "Kind")), codeAndName<TFormChoiceWldw>);
    });
    // One match list for partners and medicines.
    for (const QString& name : {QStringLiteral("TFormShowWLDW"), QStringLiteral("TFormShowYP")})
        Pickers::Register(name, [](QWidget* owner, Pickers::Request& r) -> std::unique_ptr<Pickers::Picker> {
            // The list shows rows the caller already has, so there is nothing to open without
            // them.
            if (!r.rows)
                return nullptr;
            // Without a row pointer the list starts at row 0. The answer is an index into the
            // caller's rows, under "Row", and r.row itself is not written here.
            return picker(new TFormShowWLDW(owner, *r.rows, r.row ? *r.row : 0, arg(r, "Caption")),
                          [](const TFormShowWLDW& w) { return QVariantMap{{QStringLiteral("Row"), w.currentRow()}}; });
        });
    Pickers::Register(QStringLiteral("TFormSearchYP"), [](QWidget* owner, Pickers::Request& r) -> std::unique_ptr<Pickers::Picker> {
        // Widgets travel in the arguments as QObject pointers; the cast gives null for a missing
        // or foreign object. The search also needs a grid that already has a model.
        auto* grid = qobject_cast<DataGrid*>(r.args.value(QStringLiteral("Grid")).value<QObject*>());
        if (!grid || !grid->model())
            return nullptr;
        return picker(new TFormSearchYP(owner, *FormDM, *grid, r.args.value(QStringLiteral("Mode")).toInt()));
    });
    // The caller's line and trace codes, edited in place; the calling window owns the dialog.
    Pickers::Register(QStringLiteral("TFormInputJGBM1"), [](QWidget* owner, Pickers::Request& r) -> std::unique_ptr<Pickers::Picker> {
        // Both are handed over by reference, so they must exist and outlive the dialog.
        if (!r.rows || !r.record)
            return nullptr;
        if (auto* caller = qobject_cast<QWidget*>(r.args.value(QStringLiteral("owner")).value<QObject*>()))
            owner = caller;
        return picker(new TFormInputJGBM1(owner, *FormDM, r.args.value(QStringLiteral("Header")).toMap(), *r.record, *r.rows,
                                          arg(r, "DocKind"), arg(r, "Business"),
                                          r.args.value(QStringLiteral("UsedUids")).toStringList()));
    });
    Pickers::Register(QStringLiteral("TFormInputJGBM2"), [](QWidget* owner, Pickers::Request& r) -> std::unique_ptr<Pickers::Picker> {
        if (!r.rows || !r.record)
            return nullptr;
        if (auto* caller = qobject_cast<QWidget*>(r.args.value(QStringLiteral("owner")).value<QObject*>()))
            owner = caller;
        // Built like the dialog above, but with Split where that one takes Business.
        return picker(new TFormInputJGBM2(owner, *FormDM, r.args.value(QStringLiteral("Header")).toMap(), *r.record, *r.rows,
                                          arg(r, "DocKind"), arg(r, "Split"),
                                          r.args.value(QStringLiteral("UsedUids")).toStringList()));
    });
    // Appends to the rows behind the caller's grid; the caller reads them after, whatever the answer.
    Pickers::Register(QStringLiteral("TFormImportData"), [](QWidget* owner, Pickers::Request& r) -> std::unique_ptr<Pickers::Picker> {
        // The grid is the one argument that cannot be missing; an absent Key is passed on as an
        // empty string.
        auto* grid = qobject_cast<DataGrid*>(r.args.value(QStringLiteral("Grid")).value<QObject*>());
        if (!grid)
            return nullptr;
        if (auto* caller = qobject_cast<QWidget*>(r.args.value(QStringLiteral("owner")).value<QObject*>()))
            owner = caller;
        return picker(new TFormImportData(owner, *grid, arg(r, "Key"), *FormDM));
    });
    // Several departments ticked: Codes in, the ticked codes joined by "," out.
    Pickers::Register(QStringLiteral("TFormChoiceDepartment"), [](QWidget* owner, Pickers::Request& r) {
        // Codes carries the ticks both ways: the same key holds the ones to start with and the
        // ones chosen.
        return picker(new TFormChoiceDepartment(owner, *FormDM, arg(r, "Codes")), [](const TFormChoiceDepartment& w) {
            return QVariantMap{{QStringLiteral("Codes"), w.ChosenCodes}};
        });
    });
    Pickers::Register(QStringLiteral("TFormChoiceBM"), [](QWidget* owner, Pickers::Request&) {
        return picker(new TFormChoiceBM(owner, *FormDM), codeAndName<TFormChoiceBM>);
    });
    Pickers::Register(QStringLiteral("TFormChoiceKSLB"), [](QWidget* owner, Pickers::Request&) {
        return picker(new TFormChoiceKSLB(owner, *FormDM), codeAndName<TFormChoiceKSLB>);
    });
    Pickers::Register(QStringLiteral("TFormChoiceCK"), [](QWidget* owner, Pickers::Request& r) {
        return picker(new TFormChoiceCK(owner, *FormDM, arg(r, "DeptCode")), codeAndName<TFormChoiceCK>);
    });
    // The medicine's pictures (args DrugCode, DeptCode) and the viewer of one picture (arg Picture).
    Pickers::Register(QStringLiteral("TFormShowPicture"), [](QWidget* owner, Pickers::Request& r) {
        return picker(new TFormShowPicture(owner, *FormDM, arg(r, "DrugCode"), arg(r, "DeptCode")));
    });
    Pickers::Register(QStringLiteral("TFormShowPic"), [](QWidget* owner, Pickers::Request& r) {
        // The picture comes as its bytes, not as a code to look up, unlike the window above.
        return picker(new TFormShowPic(owner, *FormDM, r.args.value(QStringLiteral("Picture")).toByteArray()));
    });
    Pickers::Register(QStringLiteral("TFormChoiceYG"), [](QWidget* owner, Pickers::Request& r) {
        return picker(new TFormChoiceYG(owner, *FormDM, arg(r, "Caption"), arg(r, "DeptCode"), arg(r, "SearchText")),
                      codeAndName<TFormChoiceYG>);
    });
    Pickers::Register(QStringLiteral("TFormChoiceFzhs"), [](QWidget* owner, Pickers::Request& r) {
        return picker(new TFormChoiceFzhs(owner, *FormDM, arg(r, "Kind"), arg(r, "CurrentCode")), codeAndName<TFormChoiceFzhs>);
    });
    Pickers::Register(QStringLiteral("TFormChoiceJB"), [](QWidget* owner, Pickers::Request& r) {
        return picker(new TFormChoiceJB(owner, *FormDM, arg(r, "SearchText")), codeAndName<TFormChoiceJB>);
    });
    Pickers::Register(QStringLiteral("TFormChoiceKM"), [](QWidget* owner, Pickers::Request& r) {
        return picker(new TFormChoiceKM(owner, *FormDM, arg(r, "AccountClass"), arg(r, "SearchText")),
                      [](const TFormChoiceKM& w) {
                          // The account is told by ID and full name, not by BM and MC, along with
                          // its auxiliary kind and the three FZ_ values; callers read these keys
                          // by name.
                          return QVariantMap{{"ID", w.ChosenID}, {"QC", w.ChosenFullName}, {"AuxKind", w.AuxKind},
                                             {"FZ_DW", w.FZ_DW}, {"FZ_BM", w.FZ_BM}, {"FZ_YG", w.FZ_YG}};
                      });
    });
    Pickers::Register(QStringLiteral("TFormChoiceSCPH"), [](QWidget* owner, Pickers::Request& r) -> std::unique_ptr<Pickers::Picker> {
        // Both variants below use these; left out, they are an invalid date and false.
        const QDateTime date = r.args.value("DocDate").toDateTime();
        const bool totals = r.args.value("ShowTotals").toBool();
        // The request's rows decide the variant: with them the dialog chooses among the caller's
        // batches, without them it is given department, CKBM and medicine to find its own.
        if (r.rows) {
            // The caller's batches: the chosen row goes back through its row.
            auto* w = new TFormChoiceSCPH(owner, *FormDM, *r.rows, r.row ? *r.row : 0, arg(r, "DocKind"), date, totals);
            // The pointer is copied so that the lambda does not hold a reference to the request.
            // What it points to must still exist when the dialog is accepted.
            int* row = r.row;
            // accepted is emitted before exec returns, so the caller finds the new row as soon as
            // Run is done. A cancelled dialog leaves the row as it was.
            QObject::connect(w, &QDialog::accepted, w, [w, row] {
                if (row)
                    *row = w->currentRow();
            });
            return picker(w);
        }
        // No row of the caller's stands for the batch here, so its details are returned in the
        // map.
        return picker(new TFormChoiceSCPH(owner, *FormDM, arg(r, "DeptCode"), arg(r, "CKBM"), arg(r, "DrugCode"),
                                          arg(r, "DocKind"), date, totals),
                      [](const TFormChoiceSCPH& w) {
                          return QVariantMap{{"SCPH", w.SCPH}, {"RKPH", w.RKPH}, {"SCRQ", w.SCRQ}, {"YXQZ", w.YXQZ},
                                             {"CKBM", w.CKBM}, {"CKMC", w.CKMC}, {"HWBH", w.HWBH}, {"DWBM", w.DWBM},
                                             {"DWMC", w.DWMC}, {"KYSL", w.KYSL}, {"CBJJ", w.CBJJ}};
                      });
    });
}
