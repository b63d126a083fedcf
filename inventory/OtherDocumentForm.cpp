/*
 * Runs the window of an other inbound or outbound document on top of the inventory document frame.
 * The constructor installs the save rules and builds the partner boxes and the type's two radio
 * buttons. A typed or picked partner goes through PartnerEntered, which writes it into the
 * document header and then shows it from there, so the header is the source and the boxes are a
 * copy. The type runs the other way: the radio group holds it, and writeHeader copies it into LX.
 */
#include "OtherDocumentForm.h"
#include "FormHelpers.h"
#include "OtherDocuments.h"

#include "base/Prompter.h"
#include "db/Db.h"
#include "db/RowSet.h"
#include "db/SqlText.h"
#include "lists/Pickers.h"
#include "session/DMForm.h"

#include <QButtonGroup>
#include <algorithm>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>

namespace inventory {

namespace {

using namespace helpers;

}  // namespace

TOtherDocumentForm::TOtherDocumentForm(QWidget* owner, TFormDM& dm, const QString& objectName, bool inbound, bool asTab)
    : TInventoryDocumentForm(owner, dm, objectName, OtherKind(inbound), OtherPosting(inbound), {}, asTab),
      inbound_(inbound)
{
    // The rules keep this lambda and call it when the first line is checked, so it reads the type
    // chosen at that moment. The radio buttons do not exist yet here; TypeIndex dereferences
    // RadioItem1, so no line check may run before the constructor has made them.
    UseOtherDocumentRules(doc_->kind(), inbound, rules_, [this] { return TypeText(); });

    DBEdit_DW = new QLineEdit;
    DBEdit_DW->setObjectName(QStringLiteral("DBEdit_DW"));
    btTS = new QPushButton(QStringLiteral("…"));
    btTS->setObjectName(QStringLiteral("btTS"));
    btTS->setProperty("Tag", 9);
    btTS->setParent(headerPanel);
    DBEdit_DWMC = readOnlyBox("DBEdit_DWMC");
    addHeaderField(5, 0, QStringLiteral("往来单位："), DBEdit_DW, 9);
    header()->addWidget(btTS, 5, 2);
    DBEdit_DWMC->setParent(headerPanel);
    header()->addWidget(DBEdit_DWMC, 5, 3);

    // The order of the texts is the meaning of LX: items[0] stands for "0" and items[1] for "1".
    // TypeIndex and documentLoaded rely on the same order.
    const QStringList items = OtherTypeTexts(inbound);
    RadioGroup1 = new QGroupBox(inbound ? QStringLiteral("入库类型") : QStringLiteral("出库类型"), headerPanel);
    RadioGroup1->setObjectName(QStringLiteral("RadioGroup1"));
    RadioGroup1->setProperty("Tag", 9);
    auto* row = new QHBoxLayout(RadioGroup1);
    RadioItem0 = new QRadioButton(items[0], RadioGroup1);
    RadioItem1 = new QRadioButton(items[1], RadioGroup1);
    RadioItem0->setObjectName(QStringLiteral("RadioItem0"));
    RadioItem1->setObjectName(QStringLiteral("RadioItem1"));
    // The items follow the state (the frame enables buttons, not their box).
    RadioItem0->setProperty("Tag", 9);
    RadioItem1->setProperty("Tag", 9);
    row->addWidget(RadioItem0);
    row->addWidget(RadioItem1);
    types_ = new QButtonGroup(this);
    types_->addButton(RadioItem0, 0);
    types_->addButton(RadioItem1, 1);
    // One button is checked from the start and matches the "0" that a new document gets as its
    // default LX.
    RadioItem0->setChecked(true);
    header()->addWidget(RadioGroup1, 5, 4, 1, 4);

    // The handler of these documents is the 经办人; the note may be mended once approved.
    for (QLabel* l : headerPanel->findChildren<QLabel*>())
        if (l->buddy() == DBLookupComboboxEh_JBR)
            l->setText(QStringLiteral("经办人："));
    DBMemo_BZ->setProperty("Tag", 0);

    connect(DBEdit_DW, &QLineEdit::editingFinished, this, [this] {
        Operation op(this, TChildForm::kOperationFailed);
        PartnerEntered(DBEdit_DW->text(), false);
    });
    connect(btTS, &QPushButton::clicked, this, [this] {
        Operation op(this, TChildForm::kOperationFailed);
        btTSClick();
    });
}

int TOtherDocumentForm::TypeIndex() const { return RadioItem1->isChecked() ? 1 : 0; }

QString TOtherDocumentForm::TypeText() const { return OtherTypeTexts(inbound_).value(TypeIndex()); }

void TOtherDocumentForm::showPartner()
{
    DBEdit_DW->setText(text(doc_->headerValue(QStringLiteral("DWBM"))));
    DBEdit_DWMC->setText(text(doc_->headerValue(QStringLiteral("DWMC"))));
}

// Looks the text up, settles on one row of the matches and copies its code and name into the
// header, then presets department and handler from the same row. Each way out after the first
// guard ends in showPartner, so text that was not taken does not stay in the box.
void TOtherDocumentForm::PartnerEntered(const QString& typed, bool picked)
{
    // editingFinished also fires when the box merely loses the focus, so a closed or approved
    // document has to be turned away here.
    if (!doc_->isOpen() || doc_->approved())
        return;
    const QString code = typed.trimmed();
    const QString stored = text(doc_->headerValue(QStringLiteral("DWBM")));
    // A partner is not cleared by emptying the box, and the one shown is not looked up again.
    if (code.isEmpty() || (!picked && code == stored)) {
        showPartner();
        return;
    }
    db::Connection& c = dm_.MainConnection;
    RowSet matches(c);
    if (picked) {
        // A picked code is compared with BM alone; matching initials too could bring in a second
        // partner whose JP happens to fit the code.
        matches.Open(QStringLiteral("select * from BM_WLDW where BM=:bm"), {{QStringLiteral("bm"), code}});
    } else {
        const db::TextCondition jp = db::MatchText(c.dialect(), db::Name("JP"), QStringLiteral("jp"), code);
        matches.Open(QStringLiteral("select * from BM_WLDW where BM=:bm or ") + jp.sql,
                     {{QStringLiteral("bm"), code}, {jp.param, jp.value}});
    }
    // A partner the operator may not see is not found, also when it is the only match.
    DropHiddenPartners(dm_, matches);
    const auto notFound = [this] {
        MsgBox(this, QStringLiteral("无符合条件的往来单位！"), kHint, mb::IconWarning);
        showPartner();
        DBEdit_DW->setFocus();
    };
    if (matches.count() == 0) {
        notFound();
        return;
    }
    int r = 0;
    const bool cancelled = PickFromPartnerMatches(dm_, matches, r);
    // The matches are counted again because the picker receives the row set itself and may leave
    // it empty.
    if (matches.count() == 0) {
        notFound();
        return;
    }
    // Needs at least one row, which the check above ensures: std::clamp is undefined when the
    // upper bound is below the lower. With 3 matches an r of 5 becomes 2 and an r of -1 becomes 0.
    // Cancelling does not end the method; it only decides whether the focus returns to the box
    // after typing.
    r = std::clamp(r, 0, matches.count() - 1);
    const auto of = [&](const char* column) { return text(matches.value(r, QString::fromLatin1(column))); };
    doc_->setHeaderValue(QStringLiteral("DWBM"), of("BM"));
    doc_->setHeaderValue(QStringLiteral("DWMC"), of("MC"));
    // The two fall back separately: a partner with LLBM but no LLR gives its own department
    // together with the operator's code.
    const QString dept = of("LLBM").isEmpty() ? dm_.OperatorDept : of("LLBM");
    const QString keeper = of("LLR").isEmpty() ? dm_.OperatorCode : of("LLR");
    chooseDepartmentAndKeeper(dept, keeper);
    showPartner();
    if (cancelled && !picked)
        DBEdit_DW->setFocus();
}

void TOtherDocumentForm::btTSClick()
{
    if (!doc_->isOpen() || doc_->approved())
        return;
    QString code, name;
    if (!PickPartner(code, name, QStringLiteral("GHS")) || code.trimmed().isEmpty())
        return;
    // Passed as picked, so choosing the partner already stored looks it up again and presets
    // department and handler anew, which typing the same code does not.
    PartnerEntered(code, true);
}

void TOtherDocumentForm::documentLoaded(GoodsDocument::LoadResult result)
{
    TInventoryDocumentForm::documentLoaded(result);
    // A new document keeps the type last chosen; a stored one shows its own.
    if (doc_->isOpen() && result == GoodsDocument::LoadResult::Loaded)
        (text(doc_->headerValue(QStringLiteral("LX"))) == QLatin1String("0") ? RadioItem0 : RadioItem1)->setChecked(true);
    // Runs for every load result, as the boxes would otherwise still show the previous document's
    // partner.
    showPartner();
}

void TOtherDocumentForm::writeHeader()
{
    TInventoryDocumentForm::writeHeader();
    // An approved document's type is locked with it: its unapproval saves nothing of the box.
    if (!doc_->isOpen() || doc_->approved())
        return;
    const QString lx = QString::number(TypeIndex());
    // LX is written only when it differs, so a save with the type unchanged leaves the header
    // value alone.
    if (text(doc_->headerValue(QStringLiteral("LX"))) != lx)
        doc_->setHeaderValue(QStringLiteral("LX"), lx);
}

void TOtherDocumentForm::focusHeaderField(const QString& column)
{
    if (column == QLatin1String("DWBM"))
        DBEdit_DW->setFocus();
    else
        TInventoryDocumentForm::focusHeaderField(column);
}

std::optional<QVariant> TOtherDocumentForm::printVariable(const QString& name, int line) const
{
    // Prints the type's text in place of the stored "0" or "1", taken from the radio group and not
    // from the header.
    if (name.compare(QLatin1String("LX"), Qt::CaseInsensitive) == 0)
        return QVariant(TypeText());
    return TInventoryDocumentForm::printVariable(name, line);
}

}  // namespace inventory
