/*
 * Edits a top-up document, in which a member pays in an amount and may get a bonus. The document
 * doc_ holds the state: the boxes' handlers write codes, names and amounts into its header, and
 * showHeader copies them back to the boxes. The top-up type supplies amount and bonus, while the
 * settlement method fills the single row of doc_->side(0). That row repeats the header's amount,
 * so code that changes JE must also change JSJE. TFormJS_CZD puts the form in a dialog and calls
 * setUp after construction to start or load a document.
 */
#include "JS_CZDForm.h"

#include "TopUp.h"

#include "db/FixedPoint.h"
#include "db/RowSet.h"
#include "db/SqlText.h"
#include "docs/Rounding.h"
#include "lists/Pickers.h"
#include "session/DMForm.h"
#include "session/Rights.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

using namespace settlement;

namespace {

const QString kHint = QStringLiteral("提示：");

// Trimming lets codes padded with blanks in the database match the entries of the boxes.
QString text(const QVariant& v) { return v.isNull() ? QString() : v.toString().trimmed(); }
// Null gives an empty box, while a stored zero is shown as a number.
QString amountText(const QVariant& v) { return v.isNull() ? QString() : FormatFloatText(12, 2, false, v.toDouble()); }

// Read-only, grey and out of the Tab order, or the other way round.
void setLocked(QLineEdit* box, bool locked)
{
    box->setReadOnly(locked);
    // With ClickFocus a locked box can still be clicked, so its text can be selected and copied.
    box->setFocusPolicy(locked ? Qt::ClickFocus : Qt::StrongFocus);
    QPalette p = box->palette();
    p.setColor(QPalette::Base, locked ? QColor(Qt::lightGray) : QColor(Qt::white));
    box->setPalette(p);
}

}  // namespace

TTopUpForm::TTopUpForm(QWidget* owner, TFormDM& dm, const QString& memberCode)
    : TMoneyDocumentForm(owner, dm, QStringLiteral("FormJS_CZD"), TopUpKind(), false), memberCode_(memberCode.trimmed()),
      methods_(std::make_unique<RowSet>(dm.MainConnection)), types_(std::make_unique<RowSet>(dm.MainConnection)),
      member_(std::make_unique<RowSet>(dm.MainConnection))
{
    // The checks of the member, amount, method, department and handler run in the top-up's order.
    doc_->kind().buyerLabel.clear();
    // The top-up captions two of the frame's fields its own way.
    for (QLabel* l : headerPanel->findChildren<QLabel*>()) {
        // The labels are found by the field they belong to, so this does not depend on the
        // captions the frame gave them.
        if (l->buddy() == cbJBR)
            l->setText(QStringLiteral("经 办 人："));
        else if (l->buddy() == Edit_BZ)
            l->setText(QStringLiteral("备注："));
    }
    auto edit = [this](const char* name, bool readOnly) {
        auto* e = new QLineEdit(headerPanel);
        e->setObjectName(QString::fromLatin1(name));
        e->setReadOnly(readOnly);
        return e;
    };
    DBEdit_DW = edit("DBEdit_DW", false);
    DBEdit_DW->setMaxLength(15);
    DBEdit_DW->setToolTip(QStringLiteral("Alt+W 选择往来单位"));
    btTS = new QPushButton(QStringLiteral("..."), headerPanel);
    btTS->setObjectName(QStringLiteral("btTS"));
    btTS->setProperty("Tag", 9);
    DBEdit_DWMC = edit("DBEdit_DWMC", true);
    addHeaderField(2, 0, QStringLiteral("会    员："), DBEdit_DW, 9);
    header()->addWidget(btTS, 2, 2);
    addHeaderField(2, 2, QStringLiteral("名    称："), DBEdit_DWMC, 0);
    DBLookupComboboxEh_CZLX = new QComboBox(headerPanel);
    DBLookupComboboxEh_CZLX->setObjectName(QStringLiteral("DBLookupComboboxEh_CZLX"));
    DBEdit_LXMC = edit("DBEdit_LXMC", true);
    DBEdit_JE = edit("DBEdit_JE", false);
    DBEdit_ZS = edit("DBEdit_ZS", true);
    setLocked(DBEdit_ZS, true);
    addHeaderField(3, 0, QStringLiteral("充值类型："), DBLookupComboboxEh_CZLX, 9);
    addHeaderField(3, 1, QStringLiteral("类型名称："), DBEdit_LXMC, 0);
    addHeaderField(3, 2, QStringLiteral("充值金额："), DBEdit_JE, 9);
    addHeaderField(3, 3, QStringLiteral("赠送金额："), DBEdit_ZS, 0);
    DBLookupComboboxEh_JSFS = new QComboBox(headerPanel);
    DBLookupComboboxEh_JSFS->setObjectName(QStringLiteral("DBLookupComboboxEh_JSFS"));
    DBEdit_JSFSMC = edit("DBEdit_JSFSMC", true);
    addHeaderField(4, 0, QStringLiteral("结算方式："), DBLookupComboboxEh_JSFS, 9);
    addHeaderField(4, 1, QStringLiteral("方式名称："), DBEdit_JSFSMC, 0);
    // A top-up has no settlement history.
    btJSLC->hide();

    connect(DBEdit_DW, &QLineEdit::editingFinished, this, [this] {
        // editingFinished comes on Enter and again when the focus leaves. isModified is true only
        // after typing, and setText resets it, so text the program wrote starts no search.
        if (DBEdit_DW->isModified()) {
            // Cleared before the search, because the search can show a message or a pick list that
            // takes the focus and so sends editingFinished once more.
            DBEdit_DW->setModified(false);
            SQL_ZBDWBMSetText(DBEdit_DW->text(), true);
        }
    });
    connect(btTS, &QPushButton::clicked, this, [this] { btTSClick(); });
    connect(DBEdit_JE, &QLineEdit::editingFinished, this, [this] {
        if (DBEdit_JE->isModified()) {
            DBEdit_JE->setModified(false);
            SQL_ZBJESetText(DBEdit_JE->text());
        }
    });
    // The type's and the method's handlers follow the user's choice only: a loaded top-up keeps
    // the amounts it was saved with.
    connect(DBLookupComboboxEh_CZLX, &QComboBox::activated, this, [this] { DBLookupComboboxEh_CZLXKeyValueChanged(); });
    connect(DBLookupComboboxEh_JSFS, &QComboBox::activated, this, [this] { DBLookupComboboxEh_JSFSKeyValueChanged(); });

    openSettlementMethods(*methods_, DBLookupComboboxEh_JSFS, {0, 1});
    types_->Open(QStringLiteral("select * from BM_CZLX where QY_FLAG=:qy order by BM"), {{QStringLiteral("qy"), QStringLiteral("T")}});
    // The index in this box is used as the row number in types_, and the method box's index as the
    // row in methods_. Neither box may be sorted or given extra entries on its own.
    FillLookupBox(DBLookupComboboxEh_CZLX, *types_, QStringLiteral("BM"), QStringLiteral("MC"));
    if (types_->count() > 0)
        defaultTopUpType_ = text(types_->value(0, QStringLiteral("BM")));
    // Without HY_SG the member comes only from the picker or the caller.
    memberTyped_ = !CheckOtherRight(dm_, nullptr, QStringLiteral("HY_SG"));
    // Only typing is barred; btTS still opens the picker.
    setLocked(DBEdit_DW, !memberTyped_);
    refreshControls();
}

// Defined here, where RowSet is a complete type, as the unique_ptr members need for deleting it.
TTopUpForm::~TTopUpForm() = default;

// An empty id starts a new top-up; any other goes through Edit_ID as if it had been typed there.
void TTopUpForm::setUp(const QString& id)
{
    if (id.trimmed().isEmpty()) {
        tbADDClick();
    } else {
        Edit_ID->setText(id.trimmed());
        Edit_IDExit();
    }
    // The member comes after the load, which decides whether a document is open at all. With typed
    // false, a code that is not found passes without a message.
    if (doc_->isOpen() && !memberCode_.isEmpty())
        SQL_ZBDWBMSetText(memberCode_, false);
}

// Keeps member_ in step with the header's DWBM, so it has to run after each change of that column.
// With no document or no code the set is closed, and no earlier member's row remains.
void TTopUpForm::readMember()
{
    const QString code = doc_->isOpen() ? text(doc_->headerValue(QStringLiteral("DWBM"))) : QString();
    if (code.isEmpty())
        member_->Close();
    else
        member_->Open(QStringLiteral("select * from BM_WLDW where BM=:bm"), {{QStringLiteral("bm"), code}});
}

void TTopUpForm::documentLoaded(GoodsDocument::LoadResult result)
{
    TMoneyDocumentForm::documentLoaded(result);
    if (result == GoodsDocument::LoadResult::Created) {
        doc_->setHeaderValue(QStringLiteral("BMBM"), dm_.OperatorDept);
        doc_->setHeaderValue(QStringLiteral("JBRBM"), dm_.OperatorCode);
        // The base puts both codes into their boxes before the two handlers run as if the user had
        // chosen them.
        TMoneyDocumentForm::showHeader();
        DepartmentChosen();
        HandlerChosen();
        // The document shown before may have left the amount locked. The type's handler below
        // locks it again if its type has a bonus.
        lockAmount(false);
        // The first type and the workstation's method, as if chosen.
        const int type = DBLookupComboboxEh_CZLX->findData(defaultTopUpType_);
        DBLookupComboboxEh_CZLX->setCurrentIndex(type);
        if (type >= 0)
            DBLookupComboboxEh_CZLXKeyValueChanged();
        // The type has been applied by now, so the settlement row made for the method takes its
        // amount from JE at once. A code that is not in the box gives -1, and no row is made here.
        const int method = DBLookupComboboxEh_JSFS->findData(dm_.Settings.JSFS);
        DBLookupComboboxEh_JSFS->setCurrentIndex(method);
        if (method >= 0)
            DBLookupComboboxEh_JSFSKeyValueChanged();
    } else if (result == GoodsDocument::LoadResult::Loaded) {
        // The saved bonus decides here, not the type's present one, which may have been changed
        // since.
        lockAmount(doc_->headerValue(QStringLiteral("ZS")).toDouble() > 0);
    }
    readMember();
    showHeader();
}

void TTopUpForm::showHeader()
{
    TMoneyDocumentForm::showHeader();
    if (!DBEdit_DW)
        return;
    const bool open = doc_->isOpen();
    // With no document open each value is null, which empties all the boxes.
    auto value = [&](const char* c) { return open ? doc_->headerValue(QLatin1String(c)) : QVariant(); };
    DBEdit_DW->setText(text(value("DWBM")));
    DBEdit_DWMC->setText(text(value("DWMC")));
    // A saved type that is no longer enabled gives -1 and leaves this box blank, while DBEdit_LXMC
    // still shows the saved name. Setting the index in code does not emit activated, so the saved
    // amounts stay.
    DBLookupComboboxEh_CZLX->setCurrentIndex(DBLookupComboboxEh_CZLX->findData(text(value("LXBM"))));
    DBEdit_LXMC->setText(text(value("LXMC")));
    DBEdit_JE->setText(amountText(value("JE")));
    DBEdit_ZS->setText(amountText(value("ZS")));
    DBLookupComboboxEh_JSFS->setCurrentIndex(DBLookupComboboxEh_JSFS->findData(text(value("JSFSBM"))));
    DBEdit_JSFSMC->setText(text(value("JSFSMC")));
}

void TTopUpForm::writeHeader()
{
    // An amount still being typed is taken first.
    if (DBEdit_JE && DBEdit_JE->isModified()) {
        // A command run while the cursor is still in the box sends no editingFinished. The flag is
        // cleared so that leaving the box later does not take the same text twice.
        DBEdit_JE->setModified(false);
        SQL_ZBJESetText(DBEdit_JE->text());
    }
    TMoneyDocumentForm::writeHeader();
}

void TTopUpForm::refreshControls()
{
    TMoneyDocumentForm::refreshControls();
    if (!DBEdit_DW)
        return;
    if (!doc_->isOpen())
        showHeader();
}

void TTopUpForm::approvalChanged(bool approved)
{
    readMember();
    showHeader();
    // The notices after the commit and its message, with the member row as the approval wrote it.
    if (approved)
        SendTopUpNotices(dm_.MainConnection, doc_->header(), dm_.Settings.SMS_msgCz);
}

void TTopUpForm::lockAmount(bool locked)
{
    // The flag and the look of the box change together: SQL_ZBJESetText tests the flag, the user
    // sees the box.
    amountLocked_ = locked;
    setLocked(DBEdit_JE, locked);
}

// Finds the member and writes code and name into the header. Typed text matches the code or the
// initials and gets a message if nothing is found; a code from the picker or the caller must match
// exactly and fails silently, leaving the header as it was. An approved document is not touched.
void TTopUpForm::SQL_ZBDWBMSetText(const QString& typedText, bool typed)
{
    if (!doc_->isOpen() || doc_->approved())
        return;
    const QString t = typedText.trimmed();
    QString sql = QStringLiteral("select * from BM_WLDW where (BM=:bm");
    QList<QPair<QString, QVariant>> params{{QStringLiteral("bm"), t}};
    if (typed) {
        const db::TextCondition jp = db::MatchText(dm_.MainConnection.dialect(), db::Name("JP"), QStringLiteral("jp"), t);
        sql += QStringLiteral(" or ") + jp.sql;
        params.append({jp.param, jp.value});
    }
    // The closed parenthesis makes the department limit added next apply to both alternatives, not
    // just to the initials.
    sql += u')';
    if (dm_.Settings.LimitMembersToDepts) {
        const SqlFilter permitted = GetDepartmentFilterSql(dm_, db::Name("LLBM"), QStringLiteral("and"));
        sql += permitted.sql;
        params += permitted.params;
    }
    RowSet found(dm_.MainConnection);
    found.Open(sql + QStringLiteral(" order by BM"), params);
    // A partner the operator may not see is no match.
    DropHiddenPartners(dm_, found);
    if (found.count() == 0) {
        if (!typed)
            return;
        MsgBox(this, QStringLiteral("无符合条件的往来单位！"), kHint, mb::IconWarning);
        // Code and name are emptied together, so the header does not keep the former member beside
        // a failed search.
        doc_->setHeaderValue(QStringLiteral("DWBM"), QString());
        doc_->setHeaderValue(QStringLiteral("DWMC"), QString());
        readMember();
        showHeader();
        DBEdit_DW->setFocus();
        return;
    }
    int row = 0;
    // A cancelled pick can still leave a row in found. That row is taken, and after typing the
    // focus goes back to the member box.
    const bool cancelled = PickFromPartnerMatches(dm_, found, row);
    if (found.count() == 0)
        return;
    doc_->setHeaderValue(QStringLiteral("DWBM"), text(found.value(0, QStringLiteral("BM"))));
    doc_->setHeaderValue(QStringLiteral("DWMC"), text(found.value(0, QStringLiteral("MC"))));
    readMember();
    showHeader();
    if (cancelled && typed)
        DBEdit_DW->setFocus();
}

void TTopUpForm::btTSClick()
{
    if (!doc_->isOpen() || doc_->approved())
        return;
    QString code, name;
    // The picked code goes through the same search as typed text, so the department limit and the
    // hidden partners count here too.
    if (PickPartner(code, name, QStringLiteral("KH")) && !code.isEmpty())
        SQL_ZBDWBMSetText(code, false);
}

// Makes the settlement consist of exactly one row, filled from row r of methods_.
void TTopUpForm::putSettlementRow(int r)
{
    RowSet& js = doc_->side(0);
    // Surplus rows go from the end: of three, two are removed and row 0 is overwritten below. With
    // none, a row is appended.
    while (js.count() > 1)
        js.Remove(js.count() - 1);
    const int at = js.count() == 0 ? js.Append() : 0;
    js.setValue(at, QStringLiteral("ID"), doc_->currentId());
    js.setValue(at, QStringLiteral("XH"), 1);
    for (const char* c : {"BM", "MC", "KM1BM", "KM2BM", "KM3BM", "KMBM", "KMQC"})
        js.setValue(at, QLatin1String(c), text(methods_->value(r, QLatin1String(c))));
    js.setValue(at, QStringLiteral("LX"), methods_->value(r, QStringLiteral("LX")).toInt());
    js.setValue(at, QStringLiteral("JSJE"), RoundToScale(2, doc_->headerValue(QStringLiteral("JE")).toDouble()));
}

void TTopUpForm::DBLookupComboboxEh_CZLXKeyValueChanged()
{
    if (!doc_->isOpen() || doc_->approved())
        return;
    const int r = DBLookupComboboxEh_CZLX->currentIndex();
    if (r < 0 || r >= types_->count())
        return;
    doc_->setHeaderValue(QStringLiteral("LXBM"), text(types_->value(r, QStringLiteral("BM"))));
    doc_->setHeaderValue(QStringLiteral("LXMC"), text(types_->value(r, QStringLiteral("MC"))));
    const double bonus = types_->value(r, QStringLiteral("ZSJE")).toDouble();
    // A type with CZJE 500 and ZSJE 50 sets JE to 500 and ZS to 50 and locks the amount. With ZSJE
    // 0 the 500 is only a proposal that can be typed over.
    doc_->setHeaderValue(QStringLiteral("JE"), RoundToScale(2, types_->value(r, QStringLiteral("CZJE")).toDouble()));
    doc_->setHeaderValue(QStringLiteral("ZS"), RoundToScale(2, bonus));
    // A bonus comes with its amount; without one any amount may be typed.
    lockAmount(bonus > 0);
    RowSet& js = doc_->side(0);
    // Before a method is chosen there may be no row yet; putSettlementRow then copies the amount
    // when it makes one.
    if (js.count() > 0)
        js.setValue(0, QStringLiteral("JSJE"), doc_->headerValue(QStringLiteral("JE")).toDouble());
    showHeader();
}

void TTopUpForm::DBLookupComboboxEh_JSFSKeyValueChanged()
{
    if (!doc_->isOpen() || doc_->approved())
        return;
    const int r = DBLookupComboboxEh_JSFS->currentIndex();
    if (r < 0 || r >= methods_->count())
        return;
    doc_->setHeaderValue(QStringLiteral("JSFSBM"), text(methods_->value(r, QStringLiteral("BM"))));
    doc_->setHeaderValue(QStringLiteral("JSFSMC"), text(methods_->value(r, QStringLiteral("MC"))));
    putSettlementRow(r);
    DBEdit_JSFSMC->setText(text(doc_->headerValue(QStringLiteral("JSFSMC"))));
}

void TTopUpForm::SQL_ZBJESetText(const QString& typed)
{
    if (!doc_->isOpen() || doc_->approved() || amountLocked_)
        return;
    // No value means the text was not accepted: the header keeps its amount, and the last line
    // writes that amount back over the typed text. An emptied box counts as 0.
    const auto v = SetDecimalFieldText(this, NumericFieldInfo{QStringLiteral("充值金额"), 2}, typed, QStringLiteral("充值金额"));
    if (v) {
        doc_->setHeaderValue(QStringLiteral("JE"), v->isNull() ? QVariant(0.0) : QVariant(RoundToScale(2, v->toDouble())));
        RowSet& js = doc_->side(0);
        if (js.count() > 0)
            js.setValue(0, QStringLiteral("JSJE"), doc_->headerValue(QStringLiteral("JE")).toDouble());
    }
    DBEdit_JE->setText(amountText(doc_->headerValue(QStringLiteral("JE"))));
}

// Sends the focus to the box of the column named; columns this form did not add are left to the
// base.
void TTopUpForm::focusHeaderField(const QString& column)
{
    if (column == QLatin1String("DWBM"))
        DBEdit_DW->setFocus();
    else if (column == QLatin1String("JE"))
        DBEdit_JE->setFocus();
    else if (column == QLatin1String("JSFSBM"))
        DBLookupComboboxEh_JSFS->setFocus();
    else
        TMoneyDocumentForm::focusHeaderField(column);
}

bool TTopUpForm::RunCommand(int command)
{
    switch (command) {
    // Reported as handled with nothing done, so these commands do not reach the base form.
    case 151:
    case 361:
    case 801:
        return true;
    case 401:
        if (doc_->isOpen() && !doc_->approved()) {
            DBEdit_DW->setFocus();
            btTSClick();
        }
        // Handled even when the document is closed or approved, so the base does not act on it
        // either.
        return true;
    default:
        break;
    }
    // Commands that only move the focus are tried first; what remains goes to the base.
    if (focusCommand(command, {{121, DBEdit_DW}, {172, DBLookupComboboxEh_CZLX}, {333, DBEdit_JE}, {341, DBLookupComboboxEh_JSFS}}))
        return true;
    return TMoneyDocumentForm::RunCommand(command);
}

TFormJS_CZD::TFormJS_CZD(QWidget* owner, TTopUpForm* form)
    : TGoodsDocumentDialog(owner, form, QSize(900, 360)), form_(form)
{
}

TFormJS_CZD* TFormJS_CZD::CreateForMember(QWidget* owner, TFormDM& dm, const QString& memberCode)
{
    auto* d = new TFormJS_CZD(owner, new TTopUpForm(nullptr, dm, memberCode));
    // The empty id makes setUp start a new top-up, into which it then puts the member given above.
    d->form_->setUp(QString());
    return d;
}

TFormJS_CZD* TFormJS_CZD::CreateWithID(QWidget* owner, TFormDM& dm, const QString& id)
{
    // No member is passed, so a loaded top-up keeps its own.
    auto* d = new TFormJS_CZD(owner, new TTopUpForm(nullptr, dm, QString()));
    d->form_->setUp(id);
    return d;
}

TFormJS_CZD::~TFormJS_CZD() = default;
