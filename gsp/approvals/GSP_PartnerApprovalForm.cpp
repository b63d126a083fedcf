/*
 * Builds a partner's approval sheet from a PartnerSheetDescription, which supplies the fields,
 * types, certificate rows, prints and optional template buttons. The constructor creates the
 * controls and binds most of them to columns of sheet_; the type box and the filing date are
 * carried by the overrides instead. A partner arrives through the code search (codeQuery,
 * chooseMatch) or the picker behind btTS, and loaded and takeOverControls then move its type
 * between sheet_ and the box. The print methods share formats_, which holds one file name per
 * print, looked up either at creation or when the print asks for it.
 */
#include "GSP_PartnerApprovalForm.h"
#include "GSP_CustomerForm.h"
#include "GSP_FirstEnterpriseForm.h"
#include "GspPictures.h"

#include "db/Db.h"
#include "lists/ListPaging.h"      // ContainsTextFilter
#include "lists/Pickers.h"
#include "print/PrintFormat.h"
#include "print/PrintFormatForms.h"
#include "session/DMForm.h"
#include "ui/WindowRegistry.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace gsp {

namespace {
QPushButton* button(QWidget* parent, const QString& name, const QString& caption)
{
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(name);
    // In a dialog a push button is auto-default, so Enter in a line edit would click one of these
    // buttons.
    b->setAutoDefault(false);
    return b;
}
}  // namespace

TPartnerApprovalForm::TPartnerApprovalForm(QWidget* owner, TFormDM& dm, const PartnerSheetDescription& d,
                                           const QString& code)
    : TApprovalSheetForm(owner, dm, d.sheet()), d_(d)
{
    setObjectName(d.objectName);
    setWindowTitle(d.caption);
    auto* layout = new QVBoxLayout(this);
    auto* basic = new QGroupBox(this);
    auto* grid = new QGridLayout(basic);
    layout->addWidget(basic);
    int at = 0;
    // Fills the grid two pairs to a row, label then control: at = 5 gives row 2, columns 2 and 3.
    // The lambda advances at itself, so the order of the calls is the order on screen.
    auto place = [&](QGridLayout* g, QWidget* parent, const QString& label, QWidget* w) {
        g->addWidget(new QLabel(label, parent), at / 2, (at % 2) * 2);
        g->addWidget(w, at / 2, (at % 2) * 2 + 1);
        ++at;
    };
    place(grid, basic, QStringLiteral("企业编码："), codeBox(basic));
    ComboBox_QYLX = new QComboBox(basic);
    ComboBox_QYLX->setObjectName(QStringLiteral("ComboBox_QYLX"));
    ComboBox_QYLX->setEditable(false);
    ComboBox_QYLX->addItems(d.types);
    place(grid, basic, QStringLiteral("企业类型："), ComboBox_QYLX);
    // The description decides for each field which row it belongs to; bind gets that flag first,
    // and true stands for the master row, as with JYFW below.
    for (const PartnerField& f : d.fields)
        place(grid, basic, f.label, bind(f.master, f.column, new QLineEdit(basic)));
    {
        auto* box = new QWidget(basic);
        auto* row = new QHBoxLayout(box);
        row->setContentsMargins(0, 0, 0, 0);
        row->addWidget(bind(true, QStringLiteral("JYFW"), new QLineEdit(box)));
        btChoiceJyfw = button(box, QStringLiteral("btChoiceJyfw"), QStringLiteral("..."));
        // Tab skips the button and a click leaves the focus where it was.
        btChoiceJyfw->setFocusPolicy(Qt::NoFocus);
        row->addWidget(btChoiceJyfw);
        place(grid, basic, d.scopeLabel, box);
    }
    Edit_DJRQ = new QLineEdit(basic);
    Edit_DJRQ->setReadOnly(true);
    Edit_DJRQ->setFocusPolicy(Qt::NoFocus);
    place(grid, basic, QStringLiteral("建档日期："), Edit_DJRQ);
    for (const auto& [group, codeColumn, nameColumn] :
         {std::tuple{QStringLiteral("所属市辖区"), QStringLiteral("XQ1BM"), QStringLiteral("XQ1MC")},
          std::tuple{QStringLiteral("所属县辖区"), QStringLiteral("XQ2BM"), QStringLiteral("XQ2MC")}}) {
        auto* box = new QGroupBox(group, basic);
        auto* row = new QHBoxLayout(box);
        row->addWidget(new QLabel(QStringLiteral("编码："), box));
        row->addWidget(bind(false, codeColumn, new QLineEdit(box)));
        row->addWidget(new QLabel(QStringLiteral("名称："), box));
        row->addWidget(bind(false, nameColumn, new QLineEdit(box)));
        // A district box takes one whole slot, the label and control columns together, so at must
        // be advanced by hand here.
        grid->addWidget(box, at / 2, (at % 2) * 2, 1, 2);
        ++at;
    }
    // The row is past the last used one for either parity: at = 9 ends in row 4 and gives 5, while
    // at = 10 also ends in row 4 and gives 6, leaving row 5 empty.
    grid->addWidget(stMessage, at / 2 + 1, 0, 1, 4);

    auto* certificates =
        new QGroupBox(QStringLiteral("证件及效期(\"有效期限\"的填写格式是\"年年年年-月月-日日\")"), this);
    auto* cg = new QGridLayout(certificates);
    layout->addWidget(certificates);
    int line = 0;
    // A certificate's kind is the suffix of its two columns (ZH for the number, XQ for the expiry)
    // and of its button's name, so a new row in the description needs both columns to exist.
    for (const CertificateRow& row : d.certificates) {
        cg->addWidget(new QLabel(row.label, certificates), line, 0);
        cg->addWidget(bind(false, QStringLiteral("ZH") + row.kind, new QLineEdit(certificates)), line, 1);
        cg->addWidget(new QLabel(QStringLiteral("有效期限："), certificates), line, 2);
        cg->addWidget(bind(false, QStringLiteral("XQ") + row.kind, new QLineEdit(certificates)), line, 3);
        QPushButton* b = button(certificates, QStringLiteral("btCapture") + row.kind, QStringLiteral("图片"));
        cg->addWidget(b, line, 4);
        pictureButtons_.insert(row.kind, b);
        connect(b, &QPushButton::clicked, this, [this, kind = row.kind] { OpenPictures(kind); });
        ++line;
    }

    layout->addWidget(opinionGroup(d.opinionLabels, QStringLiteral("审 核 人："), nullptr));

    auto* buttons = new QHBoxLayout;
    for (int p = 0; p < d.prints.size(); ++p) {
        // Print p owns the names BitBtn(2p+1) and BitBtn(2p+2): 1 and 2 for the first, 3 and 4 for
        // the second. The template buttons below are named 5 and 6, so a sheet with templates has
        // room for two prints before names repeat.
        QPushButton* print = button(this, QStringLiteral("BitBtn%1").arg(2 * p + 1), d.prints[p].printCaption);
        QPushButton* design = button(this, QStringLiteral("BitBtn%1").arg(2 * p + 2), d.prints[p].designCaption);
        BitBtn << print << design;
        connect(print, &QPushButton::clicked, this, [this, p] { PrintSheet(p); });
        connect(design, &QPushButton::clicked, this, [this, p] { DesignSheet(p); });
        buttons->addWidget(print);
        buttons->addWidget(design);
        // The entry must exist before lookUpFormat(p), which assigns to formats_[p].
        formats_.append(std::nullopt);
        if (d.formatsAtCreation)
            lookUpFormat(p);
    }
    if (d.templates) {
        for (const auto& [name, caption, kind] :
             {std::tuple{QStringLiteral("BitBtn5"), QStringLiteral("随货同行单模板"), QStringLiteral("80")},
              std::tuple{QStringLiteral("BitBtn6"), QStringLiteral("印章印模签模板"), QStringLiteral("90")}}) {
            QPushButton* b = button(this, name, caption);
            BitBtn << b;
            pictureButtons_.insert(kind, b);
            // kind is captured by copy because the tuples it comes from are gone once the loop
            // ends.
            connect(b, &QPushButton::clicked, this, [this, kind] { OpenPictures(kind); });
            buttons->addWidget(b);
        }
    }
    addSheetButtons(buttons);
    layout->addLayout(buttons);
    connect(btTS, &QPushButton::clicked, this, &TPartnerApprovalForm::btTSClick);
    connect(btChoiceJyfw, &QPushButton::clicked, this, &TPartnerApprovalForm::btChoiceJyfwClick);
    // Comes last, when the controls and formats_ entries that the overrides use exist. A virtual
    // call made during this constructor reaches this class's overrides, not those of a derived
    // class.
    finishSetup(code);
}

TPartnerApprovalForm::~TPartnerApprovalForm() = default;

// Edit_DJRQ is not bound to its column, so its text has to be set here.
void TPartnerApprovalForm::showExtras() { Edit_DJRQ->setText(SheetDateText(sheet_.masterValue("DJRQ"))); }

// The type list follows the row only when a partner is loaded; afterwards it is the user's
// choice until a save copies it back.
void TPartnerApprovalForm::loaded()
{
    // QYLX counts from 1 and the box from 0, so a stored 2 selects index 1. With no open sheet the
    // third type is preselected, or the first when the list is shorter.
    const int type = sheet_.isOpen() ? sheet_.approvalValue("QYLX").toInt() : 3;
    // An empty, non-numeric or unknown type shows the first.
    ComboBox_QYLX->setCurrentIndex(type >= 1 && type <= ComboBox_QYLX->count() ? type - 1 : 0);
}

// The reverse of loaded: index 1 becomes QYLX 2. A stored type outside the list was shown as the
// first entry, so it is handed back as 1 unless the user picks another.
void TPartnerApprovalForm::takeOverControls() { sheet_.setApprovalValue("QYLX", ComboBox_QYLX->currentIndex() + 1); }

// A picked code has to equal BM, while typed text may also match by containment in JP. The two
// tests are joined by a bare "or", so a further "and" condition would need parentheses around
// them.
QString TPartnerApprovalForm::codeQuery(const QString& text, bool typed, QList<QPair<QString, QVariant>>& params) const
{
    QString sql = QStringLiteral("select * from BM_WLDW where BM=:bm");
    params.append({QStringLiteral("bm"), text});
    if (typed) {
        const SqlFilter f = ContainsTextFilter(dm_.MainConnection.dialect(), {db::Name("JP")}, text);
        sql += QStringLiteral(" or ") + f.sql;
        params += f.params;
    }
    return sql + QStringLiteral(" order by BM");
}

bool TPartnerApprovalForm::chooseMatch(RowSet& matches, int& row)
{
    if (!Pickers::Require(QStringLiteral("TFormShowWLDW"), QStringLiteral("往来单位选择"), this))
        return false;
    // The picker's result is inverted: true from PickFromPartnerMatches makes this return false,
    // and so does an empty match set. The count is read after the picker has run, since &&
    // evaluates its left side first.
    return !PickFromPartnerMatches(dm_, matches, row) && matches.count() > 0;
}

// An unavailable picker, a cancelled choice or an empty code leaves the current sheet as it is.
// Only the code is passed on; the picked name is not used.
void TPartnerApprovalForm::btTSClick()
{
    if (!Pickers::Require(QStringLiteral("TFormChoiceWldw"), QStringLiteral("往来单位选择"), this))
        return;
    QString code, name;
    if (!PickPartner(code, name, d_.pickerKind) || code.isEmpty())
        return;
    loadChosen(code);
}

// Hands the current scope text to the picker and writes the answer into the master row, then
// redraws the controls from it. An empty answer counts as no choice, so the picker cannot clear
// the scope.
void TPartnerApprovalForm::btChoiceJyfwClick()
{
    if (!sheet_.isOpen() || !Pickers::Require(QStringLiteral("TFormChoiceJyfw"), QStringLiteral("经营范围选择"), this))
        return;
    Pickers::Request request;
    request.args.insert(QStringLiteral("text"), sheet_.masterValue("JYFW").toString());
    QVariantMap result;
    if (!Pickers::Run(QStringLiteral("TFormChoiceJyfw"), request, &result))
        return;
    const QString chosen = result.value(QStringLiteral("text")).toString();
    if (chosen.isEmpty())
        return;
    sheet_.setMasterValue("JYFW", chosen);
    showRow();
}

// Serves both the certificate and the template buttons, which differ only in kind. The local
// window is enough because exec() blocks until it is closed.
void TPartnerApprovalForm::OpenPictures(const QString& kind)
{
    if (!sheet_.isOpen())
        return;
    RowSet& pictures = sheet_.OpenPictures();
    TFormGSP_CertificatesPic window(this, dm_, sheet_.approval(), pictures, kind);
    window.exec();
}

// Covers the type box and the scope button, which are not made through bind. The picture buttons
// are not touched here.
void TPartnerApprovalForm::lockExtras(bool approved)
{
    ComboBox_QYLX->setEnabled(!approved);
    btChoiceJyfw->setEnabled(!approved);
}

// The type box was not registered through bind, so its column is answered here and the others go
// to control().
QWidget* TPartnerApprovalForm::focusFor(const QString& column) const
{
    return column == QLatin1String("QYLX") ? ComboBox_QYLX : control(column);
}

// Overwrites the remembered file name of one print; print indexes both d_.prints and formats_,
// which run in parallel.
void TPartnerApprovalForm::lookUpFormat(int print)
{
    const PrintFormats::Lookup format =
        PrintFormats::LookUp(PrintFormats::ContextOf(dm_), PrintFormats::Family::Gsp, d_.prints[print].format);
    formats_[print] = format.fileName;
}

// Finds the print by its format name, the first one winning if two share it. An unknown format, or
// one without a remembered file name, gives an empty string.
QString TPartnerApprovalForm::printFormatFile(const QString& format)
{
    for (int print = 0; print < d_.prints.size(); ++print) {
        if (d_.prints[print].format != format)
            continue;
        // Looked up after the save unless the sheet looks its format up at creation.
        if (!d_.formatsAtCreation)
            lookUpFormat(print);
        return formats_[print].value_or(QString());
    }
    return {};
}

void TPartnerApprovalForm::DesignSheet(int print)
{
    OpenPrintFormatSetup(dm_, QStringLiteral("GSP"), d_.prints[print].format);
    // Refreshes the name remembered at creation, which the setup may have made stale. Other sheets
    // need nothing here, as printFormatFile looks the format up again for each request.
    if (d_.formatsAtCreation)
        lookUpFormat(print);
}

// Answers the print fields whose shown text differs from a plain column value; QYLX, for example,
// prints the type's caption as currently selected, not its number. Names match in any letter case.
// nullopt means the name is not handled here, which differs from an empty value.
std::optional<QVariant> TPartnerApprovalForm::PrintValue(const QString& name) const
{
    auto is = [&name](const char* n) { return name.compare(QLatin1String(n), Qt::CaseInsensitive) == 0; };
    if (is("SHZT"))
        return QVariant(stMessage->text());
    if (is("DJRQ"))
        return QVariant(SheetDateText(sheet_.masterValue("DJRQ")));
    if (is("SHRQ"))
        return QVariant(SheetDateText(sheet_.approvalValue("SHRQ")));
    if (is("QYLX"))
        return QVariant(ComboBox_QYLX->currentText());
    return std::nullopt;
}

// FormDM is dereferenced when a window is created, not at registration, so it must be set before
// the first of these lists is opened.
void RegisterPartnerApprovalWindows()
{
    WindowRegistry::Register(QStringLiteral("TFormGSP_FirstEnterPrise_List"), [](QWidget* owner, const QStringList&) -> QWidget* {
        return new TFormGSP_FirstEnterPrise_List(owner, *FormDM);
    });
    WindowRegistry::Register(QStringLiteral("TFormGSP_Customer_List"), [](QWidget* owner, const QStringList&) -> QWidget* {
        return new TFormGSP_Customer_List(owner, *FormDM);
    });
}

}  // namespace gsp
