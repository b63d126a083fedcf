/*
 * Edits one points redemption, a document with a header and no lines. Most entries go from a box
 * through its setter into doc_, and showHeader copies them back; the note and the content wait in
 * their boxes until writeHeader. member_ holds the BM_WLDW row of the header's DWBM, and both the
 * remaining points shown and the limit on an entry come from it, so readMember has to run after
 * DWBM changes and before showHeader. The dialog factories build the form, wrap it and then call
 * setUp; the registration at the end lets other windows open it by name.
 */
#include "HY_DFDForm.h"

#include "HY_DxjfForm.h"
#include "PointsRedemption.h"

#include "db/FixedPoint.h"
#include "db/RowSet.h"
#include "db/SqlText.h"
#include "docs/Rounding.h"
#include "lists/Pickers.h"
#include "session/DMForm.h"
#include "session/Rights.h"
#include "ui/DataGrid.h"
#include "ui/HotKeys.h"
#include "ui/WindowRegistry.h"

#include <QApplication>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolBar>

using namespace members;

namespace {

const QString kHint = QStringLiteral("提示：");

// NULL becomes an empty string and outer blanks are dropped, so the comparisons and findData
// lookups below work on trimmed text.
QString text(const QVariant& v) { return v.isNull() ? QString() : v.toString().trimmed(); }
QString pointsText(const QVariant& v) { return v.isNull() ? QString() : FormatFloatText(12, 2, false, v.toDouble()); }

// Read-only, grey and out of the Tab order, or the other way round.
void setLocked(QLineEdit* box, bool locked)
{
    box->setReadOnly(locked);
    // ClickFocus takes the box out of the Tab order but still lets the mouse select and copy its
    // text.
    box->setFocusPolicy(locked ? Qt::ClickFocus : Qt::StrongFocus);
    QPalette p = box->palette();
    p.setColor(QPalette::Base, locked ? QColor(Qt::lightGray) : QColor(Qt::white));
    box->setPalette(p);
}

}  // namespace

THY_DFDForm::THY_DFDForm(QWidget* owner, TFormDM& dm, const QString& memberCode)
    : TGoodsDocumentForm(owner, dm, QStringLiteral("FormHY_DFD"), RedemptionKind(), false),
      memberCode_(memberCode.trimmed()), departments_(std::make_unique<RowSet>(dm.MainConnection)),
      handlers_(std::make_unique<RowSet>(dm.MainConnection)), member_(std::make_unique<RowSet>(dm.MainConnection))
{
    // A document of its header alone: no grid, nothing to export or lay out.
    grid().hide();
    navigator->hide();
    tbDC->setVisible(false);
    tbSZBL->setVisible(false);

    cbBM = new QComboBox(headerPanel);
    cbBM->setObjectName(QStringLiteral("DBLookupComboboxEh_BM"));
    cbJBR = new QComboBox(headerPanel);
    cbJBR->setObjectName(QStringLiteral("DBLookupComboboxEh_JBR"));
    addHeaderField(0, 2, QStringLiteral("部    门："), cbBM, 9);
    addHeaderField(0, 3, QStringLiteral("经 办 人："), cbJBR, 9);

    DBEdit_DW = new QLineEdit(headerPanel);
    DBEdit_DW->setObjectName(QStringLiteral("DBEdit_DW"));
    DBEdit_DW->setMaxLength(15);
    btTS = new QPushButton(QStringLiteral("..."), headerPanel);
    btTS->setObjectName(QStringLiteral("btTS"));
    btTS->setProperty("Tag", 9);
    DBEdit_DWMC = new QLineEdit(headerPanel);
    DBEdit_DWMC->setObjectName(QStringLiteral("DBEdit_DWMC"));
    DBEdit_DWMC->setReadOnly(true);
    DBEdit_DWMC->setFocusPolicy(Qt::NoFocus);
    DBEdit_SYJF = new QLineEdit(headerPanel);
    DBEdit_SYJF->setObjectName(QStringLiteral("DBEdit_SYJF"));
    DBEdit_SYJF->setReadOnly(true);
    DBEdit_SYJF->setFocusPolicy(Qt::NoFocus);
    addHeaderField(1, 0, QStringLiteral("会    员："), DBEdit_DW, 9);
    header()->addWidget(btTS, 1, 2);
    addHeaderField(1, 2, QStringLiteral("名    称："), DBEdit_DWMC, 0);
    addHeaderField(1, 3, QStringLiteral("剩余积分："), DBEdit_SYJF, 0);

    DBEdit_DXJF = new QLineEdit(headerPanel);
    DBEdit_DXJF->setObjectName(QStringLiteral("DBEdit_DXJF"));
    DBComboBox_DXNR = new QComboBox(headerPanel);
    DBComboBox_DXNR->setObjectName(QStringLiteral("DBComboBox_DXNR"));
    DBComboBox_DXNR->setEditable(true);
    addHeaderField(2, 0, QStringLiteral("兑现积分："), DBEdit_DXJF, 9);
    addHeaderField(2, 1, QStringLiteral("兑现内容："), DBComboBox_DXNR, 9);

    // A memo: Enter moves on, Ctrl+Enter starts a new line.
    Edit_BZ = new QPlainTextEdit(headerPanel);
    Edit_BZ->setObjectName(QStringLiteral("DBMemo_BZ"));
    Edit_BZ->setTabChangesFocus(true);
    Edit_BZ->setMaximumHeight(Edit_BZ->fontMetrics().lineSpacing() * 3);
    MemoEnterKeys(Edit_BZ);
    addHeaderField(3, 0, QStringLiteral("备    注："), Edit_BZ, 9);
    addShownHeaderField(3, 1, QStringLiteral("制 单 人："), QStringLiteral("ZDR"));
    addShownHeaderField(3, 2, QStringLiteral("审 核 人："), QStringLiteral("SHR"));
    btDxjf = new QPushButton(QStringLiteral("兑现历程(&H)"), headerPanel);
    btDxjf->setObjectName(QStringLiteral("btDxjf"));
    header()->addWidget(btDxjf, 1, 6);

    // editingFinished comes on Enter and again when focus leaves, so the modified flag limits the
    // lookup to text the operator really edited. The flag is cleared first because the lookup can
    // open a message box, and the focus lost to that would fire the signal again.
    connect(DBEdit_DW, &QLineEdit::editingFinished, this, [this] {
        if (DBEdit_DW->isModified()) {
            DBEdit_DW->setModified(false);
            SQL_ZBDWBMSetText(DBEdit_DW->text(), true);
        }
    });
    connect(btTS, &QPushButton::clicked, this, [this] { btTSClick(); });
    // Same pattern as the member box: the flag is dropped before the setter, which may show a
    // warning. A setText from code resets the flag too, so values put in by showHeader are not
    // taken for typing.
    connect(DBEdit_DXJF, &QLineEdit::editingFinished, this, [this] {
        if (DBEdit_DXJF->isModified()) {
            DBEdit_DXJF->setModified(false);
            SQL_ZBDXJFSetText(DBEdit_DXJF->text());
        }
    });
    // activated fires only for a choice made by the user, not for setCurrentIndex. Code that
    // selects a row itself, as documentLoaded does, has to call DepartmentChosen or HandlerChosen
    // afterwards.
    connect(cbBM, &QComboBox::activated, this, [this] { DepartmentChosen(); });
    connect(cbJBR, &QComboBox::activated, this, [this] { HandlerChosen(); });
    connect(btDxjf, &QPushButton::clicked, this, [this] { btDxjfClick(); });

    // DepartmentChosen uses the box index as a row number in departments_, so the two must keep
    // the same order.
    openDepartments(cbBM, *departments_, false);
    // Without HY_SG the member comes only from the picker or the caller.
    memberTyped_ = !CheckOtherRight(dm_, nullptr, QStringLiteral("HY_SG"));
    setLocked(DBEdit_DW, !memberTyped_);
    // Comes last: the overrides of the base class, such as refreshControls and newDocumentEntry,
    // use the boxes and memberTyped_, which must be in place by then.
    start();
}

THY_DFDForm::~THY_DFDForm() = default;

// A blank number starts a new document through the add button's handler; any other goes into the
// number box and is loaded as if the operator had typed it and left the box.
void THY_DFDForm::setUp(const QString& id)
{
    if (id.trimmed().isEmpty()) {
        tbADDClick();
    } else {
        Edit_ID->setText(id.trimmed());
        Edit_IDExit();
    }
    // The member can be set only once a document is open. The code comes from the caller, so it is
    // matched as an exact code, without the search by initials. CreateWithID passes no member,
    // which leaves a stored document's member as it is.
    if (doc_->isOpen() && !memberCode_.isEmpty())
        SQL_ZBDWBMSetText(memberCode_, false);
}

// Refreshes member_ from the header's DWBM, not from the box. With no document or no code the row
// set is closed, and showHeader then shows no remaining points while the points setter counts 0 as
// available.
void THY_DFDForm::readMember()
{
    const QString code = doc_->isOpen() ? text(doc_->headerValue(QStringLiteral("DWBM"))) : QString();
    if (code.isEmpty())
        member_->Close();
    else
        member_->Open(QStringLiteral("select * from BM_WLDW where BM=:bm"), {{QStringLiteral("bm"), code}});
}

// Loads the employees for the header's department and the posts of this document kind, then
// selects the header's handler. A handler who is not in the list gives findData -1 and an empty
// box; the header itself is not changed here. HandlerChosen relies on box and handlers_ being
// filled together, row for row.
void THY_DFDForm::fillHandlers()
{
    LoadEmployeeLookup(dm_, *handlers_, text(doc_->headerValue(QStringLiteral("BMBM"))), doc_->kind().posts, QString());
    FillLookupBox(cbJBR, *handlers_, QStringLiteral("BM"), QStringLiteral("MC"));
    cbJBR->setCurrentIndex(cbJBR->findData(text(doc_->headerValue(QStringLiteral("JBRBM")))));
}

void THY_DFDForm::fillContents()
{
    // The department's earlier contents are offered; what the box shows stays.
    const QString shown = DBComboBox_DXNR->currentText();
    DBComboBox_DXNR->clear();
    const QString dept = text(doc_->headerValue(QStringLiteral("BMBM")));
    // StartsWith widens the match to codes that begin with the department's code: for 01, contents
    // used under 0102 are offered as well.
    const db::TextCondition in = db::MatchText(dm_.MainConnection.dialect(), db::Name("BMBM"), QStringLiteral("bm"), dept,
                                               db::TextMatch::StartsWith);
    db::Query q(dm_.MainConnection, QStringLiteral("select distinct DXNR from DFD_ZB where ") + in.sql +
                                        QStringLiteral(" and DXNR is not null order by DXNR"));
    q.bind(in.param, in.value).exec();
    while (q.next())
        if (!text(q.value(0)).isEmpty())
            DBComboBox_DXNR->addItem(text(q.value(0)));
    // Adding the first item to an empty combo box makes it current and would replace the
    // operator's text, so the text is put back after the list is filled.
    DBComboBox_DXNR->setCurrentText(shown);
}

// Copies doc_ and member_ into the boxes and writes nothing back. Without an open document the
// lambda yields null values, which empties the boxes. Text typed but not yet passed to doc_ is
// overwritten.
void THY_DFDForm::showHeader()
{
    const bool open = doc_->isOpen();
    auto value = [&](const char* c) { return open ? doc_->headerValue(QLatin1String(c)) : QVariant(); };
    cbBM->setCurrentIndex(open ? cbBM->findData(text(value("BMBM"))) : -1);
    if (open)
        fillHandlers();
    else
        cbJBR->setCurrentIndex(-1);
    DBEdit_DW->setText(text(value("DWBM")));
    DBEdit_DWMC->setText(text(value("DWMC")));
    DBEdit_SYJF->setText(member_->count() > 0 ? pointsText(member_->value(0, QStringLiteral("SYJF"))) : QString());
    DBEdit_DXJF->setText(pointsText(value("DXJF")));
    DBComboBox_DXNR->setCurrentText(text(value("DXNR")));
    Edit_BZ->setPlainText(text(value("BZ")));
}

// A new document gets its defaults before the base class handles the load. After that the member
// row is read, the boxes are filled, and only then are the choices replayed, because
// DepartmentChosen and HandlerChosen take their rows from the boxes.
void THY_DFDForm::documentLoaded(GoodsDocument::LoadResult result)
{
    if (result == GoodsDocument::LoadResult::Created) {
        doc_->setHeaderValue(QStringLiteral("BMBM"), dm_.OperatorDept);
        doc_->setHeaderValue(QStringLiteral("JBRBM"), dm_.OperatorCode);
        doc_->setHeaderValue(QStringLiteral("ZY"), QString());
        doc_->setHeaderValue(QStringLiteral("BZ"), QString());
    }
    TGoodsDocumentForm::documentLoaded(result);
    readMember();
    DBComboBox_DXNR->setCurrentText(QString());
    showHeader();
    // BMBM already equals the operator's department here, so DepartmentChosen fills in BMMC and
    // the lists without clearing the handler. HandlerChosen then adds the name JBRMC to the code
    // set above.
    if (result == GoodsDocument::LoadResult::Created) {
        // The operator's department and own name, as if chosen.
        DepartmentChosen();
        const int handler = cbJBR->findData(dm_.OperatorCode);
        cbJBR->setCurrentIndex(handler);
        if (handler >= 0)
            HandlerChosen();
    } else if (doc_->isOpen()) {
        fillContents();
        DBComboBox_DXNR->setCurrentText(text(doc_->headerValue(QStringLiteral("DXNR"))));
    }
}

// Brings doc_ up to date with boxes whose edits have not reached it. A points entry can still be
// pending when a command is given by key and the box has not lost focus; it goes through its
// setter first, so the limit applies to it as well.
void THY_DFDForm::writeHeader()
{
    if (DBEdit_DXJF->isModified()) {
        DBEdit_DXJF->setModified(false);
        SQL_ZBDXJFSetText(DBEdit_DXJF->text());
    }
    TGoodsDocumentForm::writeHeader();
    if (!doc_->isOpen() || doc_->approved())
        return;
    // The columns keep 250 and 100 characters.
    const QString note = Edit_BZ->toPlainText().left(250);
    // Written only if the trimmed texts differ: a stored "abc" and a box holding "abc " count as
    // equal and the header is left alone.
    if (text(doc_->headerValue(QStringLiteral("BZ"))) != note.trimmed())
        doc_->setHeaderValue(QStringLiteral("BZ"), note);
    const QString content = DBComboBox_DXNR->currentText().left(100);
    if (text(doc_->headerValue(QStringLiteral("DXNR"))) != content.trimmed())
        doc_->setHeaderValue(QStringLiteral("DXNR"), content);
}

// The base class sets the common state first, and the lines after it adjust that for this form, so
// the base call has to stay on top.
void THY_DFDForm::refreshControls()
{
    TGoodsDocumentForm::refreshControls();
    if (!DBEdit_DW)
        return;
    // The member box follows the state only for an operator who may type the code.
    if (!memberTyped_)
        setLocked(DBEdit_DW, true);
    DBComboBox_DXNR->setEnabled(doc_->isOpen() && !doc_->approved());
    // The history only reads, so it stays available on an approved document; a member code is all
    // it needs.
    btDxjf->setEnabled(doc_->isOpen() && !text(doc_->headerValue(QStringLiteral("DWBM"))).isEmpty());
    if (!doc_->isOpen())
        showHeader();
}

// Runs for approving and for unapproving, since either can change the member's remaining points.
// The row is read again before showHeader, which would otherwise show the old figure.
void THY_DFDForm::approvalChanged(bool approved)
{
    TGoodsDocumentForm::approvalChanged(approved);
    // The member's points as the posting left them.
    readMember();
    showHeader();
}

// Finds the partner for a code or initials and stores code and name in the header. For a typed
// "zs" the condition becomes (BM=:bm or (initials match and department filter)); for a code from
// the picker or the caller it is just (BM=:bm).
void THY_DFDForm::SQL_ZBDWBMSetText(const QString& typedText, bool typed)
{
    if (!doc_->isOpen() || doc_->approved())
        return;
    const QString t = typedText.trimmed();
    QString sql = QStringLiteral("select * from BM_WLDW where (BM=:bm");
    QList<QPair<QString, QVariant>> params{{QStringLiteral("bm"), t}};
    if (typed && !t.isEmpty()) {
        const db::TextCondition jp = db::MatchText(dm_.MainConnection.dialect(), db::Name("JP"), QStringLiteral("jp"), t);
        // The department filter limits the initials match; an exact code always matches.
        QString initials = jp.sql;
        SqlFilter permitted;
        if (dm_.Settings.LimitMembersToDepts)
            permitted = GetDepartmentFilterSql(dm_, db::Name("LLBM"), QStringLiteral("and"));
        sql += QStringLiteral(" or (") + initials + permitted.sql + u')';
        params.append({jp.param, jp.value});
        params += permitted.params;
    }
    sql += u')';
    RowSet found(dm_.MainConnection);
    found.Open(sql + QStringLiteral(" order by BM"), params);
    // A partner the operator may not see is no match.
    DropHiddenPartners(dm_, found);
    // Tested after the hidden partners are dropped, so they give the same message as a code that
    // does not exist. An empty entry gets no message: it simply takes the member off the document.
    if (found.count() == 0) {
        if (!t.isEmpty())
            MsgBox(this, QStringLiteral("无符合条件的往来单位！"), kHint, mb::Ok);
        doc_->setHeaderValue(QStringLiteral("DWBM"), QString());
        doc_->setHeaderValue(QStringLiteral("DWMC"), QString());
        readMember();
        showHeader();
        refreshControls();
        DBEdit_DW->setFocus();
        return;
    }
    int row = 0;
    const bool cancelled = PickFromPartnerMatches(dm_, found, row);
    if (found.count() == 0)
        return;
    doc_->setHeaderValue(QStringLiteral("DWBM"), text(found.value(0, QStringLiteral("BM"))));
    doc_->setHeaderValue(QStringLiteral("DWMC"), text(found.value(0, QStringLiteral("MC"))));
    // Reads DWBM back from the header, so it must follow the two assignments above; showHeader
    // then takes the remaining points from the new row.
    readMember();
    showHeader();
    refreshControls();
    if (cancelled && typed)
        DBEdit_DW->setFocus();
}

void THY_DFDForm::btTSClick()
{
    if (!doc_->isOpen() || doc_->approved())
        return;
    QString code, name;
    // The picker returns an exact code, hence typed is false. This way in also works while the
    // member box is locked, because it does not depend on typing.
    if (PickPartner(code, name, QStringLiteral("KH")) && !code.isEmpty())
        SQL_ZBDWBMSetText(code, false);
}

// Checks typed points against the member's remaining points before they reach DXJF. If the parser
// yields no value, or the points exceed the limit, the header keeps its old value and the box is
// set back to it.
void THY_DFDForm::SQL_ZBDXJFSetText(const QString& typed)
{
    if (!doc_->isOpen() || doc_->approved())
        return;
    const auto v = SetDecimalFieldText(this, NumericFieldInfo{QStringLiteral("兑现积分"), 2}, typed, QStringLiteral("兑现积分"));
    if (v) {
        // Both sides are rounded to two decimals so that the comparison does not turn on binary
        // remainders. With 12.30 left, 12.3 is accepted and 12.31 is refused. An emptied box
        // counts as 0, and without a member row any amount above 0 is refused.
        const double points = v->isNull() ? 0.0 : RoundToScale(2, v->toDouble());
        // Against the member as read when chosen; the approval checks the row again.
        const double left = member_->count() > 0 ? RoundToScale(2, member_->value(0, QStringLiteral("SYJF")).toDouble()) : 0.0;
        if (points > left) {
            MsgBox(this, kMorePointsThanLeft, kHint, mb::IconWarning);
            DBEdit_DXJF->setText(pointsText(doc_->headerValue(QStringLiteral("DXJF"))));
            DBEdit_DXJF->setFocus();
            return;
        }
        doc_->setHeaderValue(QStringLiteral("DXJF"), points);
    }
    DBEdit_DXJF->setText(pointsText(doc_->headerValue(QStringLiteral("DXJF"))));
}

// Takes over the department shown in the box. On an approved document the header stays unchanged,
// but the handler and content lists are still filled.
void THY_DFDForm::DepartmentChosen()
{
    if (!doc_->isOpen())
        return;
    const int r = cbBM->currentIndex();
    const QString code = r >= 0 ? cbBM->currentData().toString() : QString();
    if (code.isEmpty())
        return;
    if (!doc_->approved()) {
        if (r < departments_->count())
            doc_->setHeaderValue(QStringLiteral("BMMC"), text(departments_->value(r, QStringLiteral("MZ"))));
        // Only a real change clears the handler. Choosing the same department again keeps it, and
        // documentLoaded depends on that when it replays the operator's department.
        if (text(doc_->headerValue(QStringLiteral("BMBM"))) != code) {
            doc_->setHeaderValue(QStringLiteral("BMBM"), code);
            // Another department's handler is no handler of this one.
            doc_->setHeaderValue(QStringLiteral("JBRBM"), QString());
            doc_->setHeaderValue(QStringLiteral("JBRMC"), QString());
        }
    }
    // Both lists are selected by the header's BMBM, so they are filled after it has been set.
    fillHandlers();
    fillContents();
}

void THY_DFDForm::HandlerChosen()
{
    if (!doc_->isOpen() || doc_->approved())
        return;
    const int r = cbJBR->currentIndex();
    if (r < 0 || r >= handlers_->count())
        return;
    doc_->setHeaderValue(QStringLiteral("JBRBM"), handlers_->value(r, QStringLiteral("BM")));
    doc_->setHeaderValue(QStringLiteral("JBRMC"), handlers_->value(r, QStringLiteral("MC")));
}

void THY_DFDForm::btDxjfClick()
{
    if (!doc_->isOpen())
        return;
    const QString code = text(doc_->headerValue(QStringLiteral("DWBM")));
    if (code.isEmpty())
        return;
    TFormHY_Dxjf history(this, dm_, code, text(doc_->headerValue(QStringLiteral("DWMC"))));
    history.exec();
}

void THY_DFDForm::focusHeaderField(const QString& column)
{
    if (column == QLatin1String("DWBM"))
        DBEdit_DW->setFocus();
    else if (column == QLatin1String("BMBM"))
        cbBM->setFocus();
    else if (column == QLatin1String("JBRBM"))
        cbJBR->setFocus();
    else if (column == QLatin1String("DXJF"))
        DBEdit_DXJF->setFocus();
}

// An operator who may not type the member code starts at the points box instead.
QWidget* THY_DFDForm::newDocumentEntry() { return memberTyped_ ? DBEdit_DW : DBEdit_DXJF; }

// The first group goes to the base class in any state; 501 gets there only while the redemption
// can be edited. Command 401 opens the member picker, and the numbers in the focus list just move
// to their box.
bool THY_DFDForm::RunCommand(int command)
{
    switch (command) {
    case 101:
    case 421:
    case 701:
    case 702:
        return TGoodsDocumentForm::RunCommand(command);
    default:
        break;
    }
    // The rest act only on an open, unapproved redemption; any other number does nothing.
    if (!doc_->isOpen() || doc_->approved())
        return true;
    switch (command) {
    case 401:
        DBEdit_DW->setFocus();
        btTSClick();
        return true;
    case 501:
        return TGoodsDocumentForm::RunCommand(command);
    default:
        break;
    }
    focusCommand(command, {{352, Edit_BZ}, {102, DateRQ}, {111, cbBM}, {121, DBEdit_DW}, {161, cbJBR}});
    return true;
}

TFormHY_DFD::TFormHY_DFD(QWidget* owner, THY_DFDForm* form)
    : TGoodsDocumentDialog(owner, form, QSize(900, 300)), form_(form)
{
}

// setUp must wait until the dialog has taken the form. The blank number makes it start a new
// redemption, to which the member given to the constructor is then applied. The caller gets the
// raw pointer.
TFormHY_DFD* TFormHY_DFD::CreateForMember(QWidget* owner, TFormDM& dm, const QString& memberCode)
{
    auto* d = new TFormHY_DFD(owner, new THY_DFDForm(nullptr, dm, memberCode));
    d->form_->setUp(QString());
    return d;
}

TFormHY_DFD* TFormHY_DFD::CreateWithID(QWidget* owner, TFormDM& dm, const QString& id)
{
    auto* d = new TFormHY_DFD(owner, new THY_DFDForm(nullptr, dm, QString()));
    d->form_->setUp(id);
    return d;
}

TFormHY_DFD::~TFormHY_DFD() = default;

void RegisterRedemptionWindow()
{
    // Arguments: {number} or, for a member's new redemption, {"", member}.
    WindowRegistry::Register(QStringLiteral("TFormHY_DFD"), [](QWidget* owner, const QStringList& a) -> QWidget* {
        // value(1) gives an empty string when the list is shorter, so {number} alone is fine. If a
        // member is given it decides and the number is not looked at: {"", "0012"} starts a new
        // redemption for member 0012.
        if (!a.value(1).trimmed().isEmpty())
            return TFormHY_DFD::CreateForMember(owner, *FormDM, a.value(1));
        return TFormHY_DFD::CreateWithID(owner, *FormDM, a.value(0));
    });
    // Opened by number: made, then run, or approved or unapproved as asked; freed.
    WindowRegistry::RegisterBillOpener(QStringLiteral("TFormHY_DFD"), [](QWidget*, const QString& id, int action) {
        // The unique_ptr deletes the dialog on every way out; a deleted QObject removes itself
        // from its parent, so the active window does not delete it a second time.
        std::unique_ptr<TFormHY_DFD> d(TFormHY_DFD::CreateWithID(qApp->activeWindow(), *FormDM, id));
        WindowRegistry::RunBillDialog(*d, action);
    });
}
