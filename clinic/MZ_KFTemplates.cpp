// The clinic prescription's template buttons: 病历模板 fills the five record texts from a
// medical-record template (empty ones too), 处方模板 replaces the lines by a prescription
// template's, each line's total as the template keeps it.
#include "MZ_KFForm.h"

#include "ClinicForms.h"
#include "TemplatePickers.h"

#include "db/Db.h"
#include "db/RowSet.h"
#include "lists/Pickers.h"
#include "session/DMForm.h"
#include "ui/DataGrid.h"

#include <QHBoxLayout>
#include <QPushButton>

namespace clinic {

namespace {

// The columns a template line hands to a prescription line, in this order: the total last, so that
// the template's stands whatever the rule made of the dose.
const char* const kCopied[] = {"YPBM", "YPMC", "YPGG", "JXMC", "SCCJ", "CDMC", "JLDW", "YL",
                               "DW",   "YF",   "PCBM", "PCMC", "TS",   "JL",   "ZL"};

}  // namespace

void TFormMZ_KF::buildTemplateButtons(QHBoxLayout* row)
{
    btnChoiceBLMB = forms::Button(this, "btnChoiceBLMB", QStringLiteral("病历模板"), 9);
    btnChoiceCFMB = forms::Button(this, "btnChoiceCFMB", QStringLiteral("处方模板"), 9);
    row->addWidget(btnChoiceBLMB);
    row->addWidget(btnChoiceCFMB);
    connect(btnChoiceBLMB, &QPushButton::clicked, this, [this] { btnChoiceBLMBClick(); });
    connect(btnChoiceCFMB, &QPushButton::clicked, this, [this] { btnChoiceCFMBClick(); });
}

void TFormMZ_KF::btnChoiceBLMBClick()
{
    if (!rx_.isOpen() || rx_.document().locked())
        return;
    const QString picker = RecordTemplateLibrary().pickerClass;
    if (!Pickers::Require(picker, RecordTemplateLibrary().pickerCaption, this))
        return;
    Pickers::Request request;
    QVariantMap result;
    if (!Pickers::Run(picker, request, &result))
        return;
    GoodsDocument& d = rx_.document();
    const std::pair<const char*, const char*> fields[] = {{"ZS", "ChiefComplaint"},
                                                          {"XBS", "PresentIllness"},
                                                          {"JWS", "PastHistory"},
                                                          {"TJ", "PhysicalExamination"},
                                                          {"ZDJG", "Diagnose"}};
    for (const auto& [column, name] : fields)
        d.setHeaderValue(QString::fromLatin1(column), result.value(QString::fromLatin1(name)).toString());
    showHeader();
}

void TFormMZ_KF::btnChoiceCFMBClick()
{
    if (!rx_.isOpen() || rx_.document().locked())
        return;
    const QString picker = PrescriptionTemplateLibrary().pickerClass;
    if (!Pickers::Require(picker, PrescriptionTemplateLibrary().pickerCaption, this))
        return;
    Pickers::Request request;
    QVariantMap result;
    if (!Pickers::Run(picker, request, &result))
        return;
    const QString id = result.value(QStringLiteral("ChosenTemplateId")).toString().trimmed();
    // The template's lines read first: a failed reading leaves the prescription's lines alone.
    RowSet kept(dm_.MainConnection);
    kept.Open(QStringLiteral("select * from ") + db::Name("CF_MBMX").sql(dm_.MainConnection.dialect()) +
                  QStringLiteral(" where pid=:pid order by XH"),
              {{QStringLiteral("pid"), id}});
    DBGridEh1->commitEdit();
    GoodsDocument& d = rx_.document();
    RowSet& lines = d.lines();
    showing_ = true;
    for (int r = lines.count() - 1; r >= 0; --r)
        d.RemoveLine(r, this);
    for (int k = 0; k < kept.count(); ++k) {
        const int row = d.AppendLine();
        if (row < 0)
            break;
        for (const char* column : kCopied) {
            const int c = lines.columnIndex(QLatin1String(column));
            if (c >= 0)
                lines.TrySetValue(row, c, kept.value(k, QLatin1String(column)));
        }
    }
    showing_ = false;
    d.Totals(this);
    showLines();
    setCurrentLine(0);
}

}  // namespace clinic
