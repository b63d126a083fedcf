/*
 * Edits one member and that member's cards as two row sets, with the boxes and the grid as views
 * on them. ShowMember loads both sets for a code; typing goes back through setField, and through
 * the grid model's check for cards, while showing_ keeps a refresh from being taken for typing.
 * Save stamps the member onto the cards and stores both sets. It returns true on failure, so card
 * writing, recharging and printing call it first and stop on true. The validity days are read from
 * the ini file, used for new cards, and written back in done.
 */
#include "HY_Card_SaleForm.h"

#include "devices/CardReader.h"

#include "base/IniFile.h"
#include "base/Prompter.h"
#include "db/Db.h"
#include "lists/ListPaging.h"
#include "lists/Pickers.h"
#include "lists/Pinyin.h"
#include "print/BillPrintValues.h"
#include "print/PrintFormat.h"
#include "print/PrintFormatForms.h"
#include "print/PreviewForm.h"
#include "session/DMForm.h"
#include "session/Rights.h"
#include "ui/BLL_2.h"
#include "ui/DataGrid.h"
#include "ui/WindowRegistry.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

const QString kTip = QStringLiteral("提示：");
// Joins the histories inside JWBS. WithoutHistory strips the same mark, so the two functions must
// keep sharing it.
const QString kSeparator = QStringLiteral("、");
// These captions are also the text stored in JWBS, and showFields finds them there again. Changing
// one leaves members saved with the old wording unticked.
const char* const kHistories[7] = {"糖尿病", "高血压", "心脏病", "皮肤病", "常用药", "保健品", "儿童用药"};

// Push buttons in a QDialog are auto-default unless told otherwise, so Enter in a text box would
// press one. Switching that off lets Enter just finish the edit, which Edit_BM relies on to look
// up a code.
QPushButton* button(QWidget* parent, const char* name, const QString& caption)
{
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(QLatin1String(name));
    b->setAutoDefault(false);
    return b;
}

QToolButton* toolButton(QWidget* parent, const char* name, const QString& caption)
{
    auto* b = new QToolButton(parent);
    b->setObjectName(QLatin1String(name));
    b->setText(caption);
    return b;
}

// Issue, expiry and registration dates are stored as date-times at 0:00, so they stand for whole
// days.
QDateTime midnight(const QDate& d) { return QDateTime(d, QTime(0, 0)); }

}  // namespace

QString WithHistory(const QString& jwbs, const QString& caption)
{
    // A caption already in the text is not added twice, so ticking a box for a history that was
    // typed by hand changes nothing.
    if (jwbs.contains(caption))
        return jwbs;
    return jwbs.isEmpty() ? caption : jwbs + kSeparator + caption;
}

QString WithoutHistory(const QString& jwbs, const QString& caption)
{
    // The caption goes together with the separator after it first, then alone for the case where
    // it stands last. Taking 高血压 out of "糖尿病、高血压" leaves "糖尿病、", and the closing check cuts that
    // trailing separator; taking it out of "高血压、心脏病" leaves "心脏病" at once.
    QString s = jwbs;
    s.remove(caption + kSeparator);
    s.remove(caption);
    if (s.endsWith(kSeparator))
        s.chop(kSeparator.size());
    return s;
}

TFormHY_Card_Sale* TFormHY_Card_Sale::CreateForMember(QWidget* owner, TFormDM& dm, const QString& memberCode)
{
    return new TFormHY_Card_Sale(owner, dm, memberCode);
}

TFormHY_Card_Sale::TFormHY_Card_Sale(QWidget* owner, TFormDM& dm, const QString& memberCode)
    : QDialog(owner), dm_(dm), member_(dm.MainConnection), cards_(dm.MainConnection)
{
    setObjectName(QStringLiteral("FormHY_Card_Sale"));
    setWindowTitle(QStringLiteral("发放会员卡"));
    build();

    // The default level, the edit right and the validity days must all be known before ShowMember
    // below: it puts the level into a new member, enables the boxes by the right, and may append a
    // card that uses the days.
    MemberLevel level;
    GetDefaultMemberLevel(dm_.MainConnection, level);
    defaultLevel_ = level.levelCode;
    loadFormat();
    // CheckOtherRight returns true when the operator is held back, hence the negation. Without the
    // right an existing member's boxes are disabled, while a new member can still be filled in.
    canEdit_ = !CheckOtherRight(dm_, nullptr, QStringLiteral("HY_BJ"));
    btRead->setVisible(dm_.Settings.CardType.startsWith(QLatin1String("DKQ")));
    // Without an ini file validDays_ keeps the 365 it was initialised with, the same number used
    // when the key is missing.
    if (dm_.IniDefault)
        validDays_ = dm_.IniDefault->ReadInteger(QStringLiteral("HY"), QStringLiteral("YXQX"), 365);

    ShowMember(memberCode);
    // When opened for a given code, the keyboard starts in the card grid instead of the member's
    // boxes.
    if (!memberCode.isEmpty())
        GridCards->view()->setFocus();
}

TFormHY_Card_Sale::~TFormHY_Card_Sale() = default;

void TFormHY_Card_Sale::build()
{
    // A limit of 0 or less would leave the box at Qt's own maximum length.
    const auto line = [this](const char* name, int maxLength) {
        auto* e = new QLineEdit(this);
        e->setObjectName(QLatin1String(name));
        if (maxLength > 0)
            e->setMaxLength(maxLength);
        return e;
    };
    Edit_BM = line("Edit_BM", 15);
    Edit_MC = line("Edit_MC", 50);
    Edit_DZ = line("Edit_DZ", 100);
    Edit_DH = line("Edit_DH", 30);
    Edit_SJ = line("Edit_SJ", 30);
    Edit_SYZK = line("Edit_SYZK", 12);
    Edit_SR = line("Edit_SR", 10);
    Edit_DWZY = line("Edit_DWZY", 50);
    Edit_JWBS = line("Edit_JWBS", 200);
    Edit_BZ = line("Edit_BZ", 200);
    btPickBM = toolButton(this, "btPickBM", QStringLiteral("..."));

    // The items show the name and carry the code as data. The member row stores the code, so
    // showFields selects by findData and HYJBChange reads currentData.
    Combo_HYJB = new QComboBox(this);
    Combo_HYJB->setObjectName(QStringLiteral("Combo_HYJB"));
    {
        db::Query q(dm_.MainConnection, QStringLiteral("select * from BM_HYJB order by BM"));
        q.exec();
        while (q.next())
            Combo_HYJB->addItem(q.value(QStringLiteral("MC")).toString(), q.value(QStringLiteral("BM")).toString());
    }
    Combo_SYJG = new QComboBox(this);
    Combo_SYJG->setObjectName(QStringLiteral("Combo_SYJG"));
    Combo_SYJG->addItems({QStringLiteral("批发价"), QStringLiteral("零售价"), QStringLiteral("会员价"), QStringLiteral("售价一"),
                          QStringLiteral("售价二"), QStringLiteral("售价三"), QStringLiteral("售价四"), QStringLiteral("售价五")});
    Combo_LB = new QComboBox(this);
    Combo_LB->setObjectName(QStringLiteral("Combo_LB"));
    {
        db::Query q(dm_.MainConnection,
                    QStringLiteral("select * from BM_DWLB where LX=3 and QY_FLAG='T' order by BM"));
        q.exec();
        // Four spaces for each step of CC indent the name, so a row with CC 2 starts after eight
        // spaces and the flat list reads like a tree. The code is kept as item data, untouched by
        // the indent.
        while (q.next())
            Combo_LB->addItem(QString(4 * q.value(QStringLiteral("CC")).toInt(), u' ') + q.value(QStringLiteral("MC")).toString(),
                              q.value(QStringLiteral("BM")).toString());
    }
    Combo_XB = new QComboBox(this);
    Combo_XB->setObjectName(QStringLiteral("Combo_XB"));
    Combo_XB->addItems({QStringLiteral("男"), QStringLiteral("女")});
    Check_SJ_FLAG = new QCheckBox(QStringLiteral("根据累计积分的多少自动升级"), this);
    Check_SJ_FLAG->setObjectName(QStringLiteral("Check_SJ_FLAG"));
    for (int i = 0; i < 7; ++i) {
        History[i] = new QCheckBox(QString::fromUtf8(kHistories[i]), this);
        History[i]->setObjectName(QStringLiteral("History%1").arg(i + 1));
        // Connected to clicked, which setChecked does not emit, so showFields can set the boxes
        // without changing JWBS. The combos use activated for the same reason.
        connect(History[i], &QCheckBox::clicked, this, [this, i] { HistoryClick(i); });
    }

    auto* fields = new QGridLayout;
    const auto add = [this, fields](int row, int col, const char* label, QWidget* w, int span = 1) {
        fields->addWidget(new QLabel(QString::fromUtf8(label), this), row, col);
        fields->addWidget(w, row, col + 1, 1, span);
    };
    auto* bm = new QHBoxLayout;
    bm->setContentsMargins(0, 0, 0, 0);
    bm->addWidget(Edit_BM, 1);
    bm->addWidget(btPickBM);
    fields->addWidget(new QLabel(QStringLiteral("会员编码"), this), 0, 0);
    fields->addLayout(bm, 0, 1);
    add(0, 2, "会员名称", Edit_MC);
    add(0, 4, "会员类别", Combo_LB);
    add(1, 0, "地址", Edit_DZ, 3);
    add(1, 4, "电话", Edit_DH);
    add(2, 0, "手机", Edit_SJ);
    add(2, 2, "会员级别", Combo_HYJB);
    auto* zk = new QHBoxLayout;
    zk->setContentsMargins(0, 0, 0, 0);
    zk->addWidget(Edit_SYZK, 1);
    zk->addWidget(new QLabel(QStringLiteral("%"), this));
    fields->addWidget(new QLabel(QStringLiteral("适用折扣"), this), 2, 4);
    fields->addLayout(zk, 2, 5);
    add(3, 0, "适用价格", Combo_SYJG);
    add(3, 2, "性别", Combo_XB);
    add(3, 4, "生日", Edit_SR);
    add(4, 0, "单位职业", Edit_DWZY, 3);
    add(4, 4, "备注", Edit_BZ);
    add(5, 0, "既往病史", Edit_JWBS, 5);
    auto* histories = new QHBoxLayout;
    for (QCheckBox* c : History)
        histories->addWidget(c);
    histories->addStretch(1);
    fields->addLayout(histories, 6, 1, 1, 5);
    fields->addWidget(Check_SJ_FLAG, 7, 1, 1, 5);

    GridCards = new DataGrid(this);
    GridCards->setObjectName(QStringLiteral("GridCards"));
    btAddCard = toolButton(this, "btAddCard", QStringLiteral("+"));
    btDeleteCard = toolButton(this, "btDeleteCard", QStringLiteral("-"));
    btPriorCard = toolButton(this, "btPriorCard", QStringLiteral("▲"));
    btNextCard = toolButton(this, "btNextCard", QStringLiteral("▼"));
    auto* navigator = new QHBoxLayout;
    navigator->addWidget(new QLabel(QStringLiteral("发卡记录："), this));
    navigator->addStretch(1);
    for (QToolButton* b : {btAddCard, btDeleteCard, btPriorCard, btNextCard})
        navigator->addWidget(b);

    btSave = button(this, "btSave", QStringLiteral("保存[&S]"));
    btRead = button(this, "btRead", QStringLiteral("读卡[&R]"));
    btWrite = button(this, "btWrite", QStringLiteral("写卡[&W]"));
    btFill = button(this, "btFill", QStringLiteral("充值[&C]"));
    btPrint = button(this, "btPrint", QStringLiteral("打印[&P]"));
    btFormat = button(this, "btFormat", QStringLiteral("格式[&G]"));
    btExit = button(this, "btExit", QStringLiteral("退出[&E]"));
    auto* toolbar = new QHBoxLayout;
    for (QPushButton* b : {btSave, btRead, btWrite, btFill, btPrint, btFormat, btExit})
        toolbar->addWidget(b);
    toolbar->addStretch(1);

    auto* top = new QVBoxLayout(this);
    top->addLayout(toolbar);
    top->addLayout(fields);
    top->addLayout(navigator);
    top->addWidget(GridCards, 1);
    resize(820, 560);

    // Edits go to the member row as they are made.
    const struct {
        QLineEdit* box;
        const char* column;
    } boxes[] = {{Edit_MC, "MC"}, {Edit_DZ, "DZ"},     {Edit_DH, "DH"},       {Edit_SJ, "SJ"},     {Edit_SYZK, "SYZK"},
                 {Edit_SR, "SR"}, {Edit_DWZY, "DWZY"}, {Edit_JWBS, "JWBS"}, {Edit_BZ, "BZ"}};
    for (const auto& b : boxes) {
        // Captured by value, because the boxes table lives only until build returns while the
        // handler lives as long as the dialog.
        const QString column = QString::fromLatin1(b.column);
        connect(b.box, &QLineEdit::textChanged, this, [this, column](const QString& text) {
            if (showing_)
                return;
            // JP follows the name: each change of MC recomputes its initials. Code that puts a
            // name straight into the member row has to do this itself, as btReadClick does.
            setField(column, text);
            if (column == QLatin1String("MC"))
                setField(QStringLiteral("JP"), PinyinInitials(text, &dm_.MainConnection));
        });
    }
    // editingFinished also fires when the box merely loses focus. Comparing with code_ keeps that
    // from loading the same member again and dropping unsaved edits.
    connect(Edit_BM, &QLineEdit::editingFinished, this, [this] {
        if (!showing_ && Edit_BM->text() != code_)
            ShowMember(Edit_BM->text());
    });
    connect(btPickBM, &QToolButton::clicked, this, [this] {
        QString code, name;
        if (PickPartner(code, name, QStringLiteral("KH")))
            ShowMember(code);
    });
    connect(Combo_LB, &QComboBox::activated, this, [this] { LBChange(); });
    connect(Combo_HYJB, &QComboBox::activated, this, [this] { HYJBChange(); });
    connect(Combo_SYJG, &QComboBox::activated, this, [this] { setField(QStringLiteral("SYJG"), Combo_SYJG->currentText()); });
    connect(Combo_XB, &QComboBox::activated, this, [this] { setField(QStringLiteral("XB"), Combo_XB->currentText()); });
    connect(Check_SJ_FLAG, &QCheckBox::clicked, this, [this](bool on) {
        setField(QStringLiteral("SJ_FLAG"), on ? QStringLiteral("T") : QStringLiteral("F"));
    });
    connect(btAddCard, &QToolButton::clicked, this, [this] { AppendCard(); });
    // The row leaves only the row set here; the table is changed when Save applies the updates.
    connect(btDeleteCard, &QToolButton::clicked, this, [this] {
        const int row = currentCardRow();
        if (row < 0)
            return;
        cards_.Remove(row);
        cardModel_->refresh();
    });
    // The target is checked against the row count, so moving up from the first row or down from
    // the last does nothing. With no cards the current row is -1, and one step down gives 0, which
    // is not below a count of 0. The column is kept, or 0 is used when no cell is current.
    const auto move = [this](int step) {
        const int to = currentCardRow() + step;
        if (to >= 0 && to < cards_.count())
            GridCards->view()->setCurrentIndex(cardModel_->index(to, std::max(0, GridCards->view()->currentIndex().column())));
    };
    connect(btPriorCard, &QToolButton::clicked, this, [move] { move(-1); });
    connect(btNextCard, &QToolButton::clicked, this, [move] { move(1); });
    connect(btSave, &QPushButton::clicked, this, [this] { Save(false); });
    connect(btRead, &QPushButton::clicked, this, [this] { btReadClick(); });
    connect(btWrite, &QPushButton::clicked, this, [this] { btWriteClick(); });
    connect(btFill, &QPushButton::clicked, this, [this] { btFillClick(); });
    connect(btPrint, &QPushButton::clicked, this, [this] { btPrintClick(); });
    connect(btFormat, &QPushButton::clicked, this, [this] { btFormatClick(); });
    connect(btExit, &QPushButton::clicked, this, &QDialog::close);
}

// Run at start and again after the format setup, since btPrintClick prints nothing while
// formatFile_ is empty and takes the preview choice from here.
void TFormHY_Card_Sale::loadFormat()
{
    const PrintFormats::Lookup l =
        PrintFormats::LookUp(PrintFormats::ContextOf(dm_), PrintFormats::Family::Bill, QStringLiteral("HYK"), formatFile_,
                             preview_);
    formatFile_ = l.fileName;
    preview_ = l.preview;
}

// Gives an empty text when no member row is loaded, so callers need no check of their own.
QString TFormHY_Card_Sale::memberText(const QString& column) const
{
    return member_.count() > 0 ? member_.value(0, column).toString() : QString();
}

// Does nothing when there is no member row or the table lacks the column, so the level's values
// can be copied without asking first whether each has a place.
void TFormHY_Card_Sale::setField(const QString& column, const QVariant& value)
{
    if (member_.count() > 0 && member_.columnIndex(column) >= 0)
        member_.setValue(0, column, value);
}

void TFormHY_Card_Sale::ShowMember(const QString& code)
{
    // Set before openCards runs, because AppendCard numbers the offered card from code_ and not
    // from a parameter.
    code_ = code;
    member_.Open(QStringLiteral("select * from BM_WLDW where BM=:bm"), {{QStringLiteral("bm"), code}},
                 db::Name("BM_WLDW"));
    // A code without a row, the empty one included, becomes a new member with the defaults below.
    // Nothing is stored until Save.
    isNew_ = member_.count() == 0;
    if (isNew_) {
        const int r = member_.Append();
        member_.setValue(r, QStringLiteral("BM"), code);
        // The category last chosen in this dialog carries over, so several members of one category
        // can be entered in a row. It is empty until LBChange has run once.
        member_.setValue(r, QStringLiteral("LB"), category_);
        member_.setValue(r, QStringLiteral("DH"), QString());
        member_.setValue(r, QStringLiteral("SJ"), QString());
        member_.setValue(r, QStringLiteral("LLBM"), dm_.OperatorDept);
        member_.setValue(r, QStringLiteral("LLR"), dm_.OperatorCode);
        member_.setValue(r, QStringLiteral("DWLX"), 3);
        member_.setValue(r, QStringLiteral("HYJB"), defaultLevel_);
        member_.setValue(r, QStringLiteral("DJRQ"), midnight(dm_.SessionDate));
        member_.setValue(r, QStringLiteral("XYTS"), 360);
        member_.setValue(r, QStringLiteral("SJ_FLAG"), QStringLiteral("T"));
        member_.setValue(r, QStringLiteral("QY_FLAG"), QStringLiteral("T"));
    }
    enableMemberFields(isNew_ || canEdit_);
    showFields();
    openCards(code);
}

void TFormHY_Card_Sale::enableMemberFields(bool on)
{
    for (QWidget* w : std::initializer_list<QWidget*>{Edit_MC, Edit_DZ, Edit_DH, Edit_SJ, Edit_SYZK, Edit_SR, Edit_DWZY,
                                                       Edit_JWBS, Edit_BZ, Combo_HYJB, Combo_SYJG, Combo_LB, Combo_XB,
                                                       Check_SJ_FLAG})
        w->setEnabled(on);
    for (QCheckBox* c : History)
        c->setEnabled(on);
}

void TFormHY_Card_Sale::showFields()
{
    // While this is set, the textChanged handlers ignore the setText calls below. Otherwise each
    // shown value would be written back as an edit, and a stored text longer than its box's limit
    // would be cut in the row just by being shown.
    showing_ = true;
    Edit_BM->setText(memberText(QStringLiteral("BM")));
    Edit_MC->setText(memberText(QStringLiteral("MC")));
    Edit_DZ->setText(memberText(QStringLiteral("DZ")));
    Edit_DH->setText(memberText(QStringLiteral("DH")));
    Edit_SJ->setText(memberText(QStringLiteral("SJ")));
    Edit_SYZK->setText(memberText(QStringLiteral("SYZK")));
    Edit_SR->setText(memberText(QStringLiteral("SR")));
    Edit_DWZY->setText(memberText(QStringLiteral("DWZY")));
    Edit_JWBS->setText(memberText(QStringLiteral("JWBS")));
    Edit_BZ->setText(memberText(QStringLiteral("BZ")));
    // A code or text not in the list gives index -1, which shows the combo empty and leaves the
    // value in the member row as it is.
    Combo_LB->setCurrentIndex(Combo_LB->findData(memberText(QStringLiteral("LB"))));
    Combo_HYJB->setCurrentIndex(Combo_HYJB->findData(memberText(QStringLiteral("HYJB"))));
    Combo_SYJG->setCurrentIndex(Combo_SYJG->findText(memberText(QStringLiteral("SYJG"))));
    Combo_XB->setCurrentIndex(Combo_XB->findText(memberText(QStringLiteral("XB"))));
    Check_SJ_FLAG->setChecked(memberText(QStringLiteral("SJ_FLAG")) == QLatin1String("T"));
    // The boxes only show what JWBS holds; their click handler stays out of it.
    const QString jwbs = memberText(QStringLiteral("JWBS"));
    for (QCheckBox* c : History)
        c->setChecked(jwbs.contains(c->text()));
    showing_ = false;
}

void TFormHY_Card_Sale::openCards(const QString& code)
{
    cards_.Open(QStringLiteral("select * from HY_CARD where KHBM=:khbm  order by CARD"), {{QStringLiteral("khbm"), code}},
                db::Name("HY_CARD"));
    // The model and the grid's columns are set up on the first call only. The model stays bound to
    // cards_, so later members need just a refresh after the set is reopened.
    if (!cardModel_) {
        cardModel_ = std::make_unique<RowSetModel>(cards_);
        // Checks a value typed in the grid before it reaches the row; false refuses it. Values set
        // on cards_ directly do not pass here, which is why SetCardNumber and SetValidUntil call
        // the same helpers themselves.
        cardModel_->beforeEdit = [this](int row, int column, const QVariant& value) {
            const QString name = cards_.columns().at(column).name.toUpper();
            if (name == QLatin1String("CARD"))
                return takeCardNumber(value.toString());
            // An unreadable date is refused. A good one also sets the validity days that the next
            // new card will get.
            if (name == QLatin1String("YXQZ")) {
                const QDateTime t = db::toDateTime(value);
                if (!t.isValid())
                    return false;
                keepValidity(row, t.date());
            }
            return true;
        };
        GridCards->setModel(cardModel_.get());
        const struct {
            const char *field, *caption;
        } captions[] = {{"CARD", "会员卡号"}, {"FKRQ", "发卡日期"}, {"YXQZ", "有效期至"}, {"STATE", "状态"},
                        {"BZ", "备注"},       {"CZY", "操作员"}};
        // Only the columns with a caption here are shown. The others stay in the row set, where
        // Save still fills KHBM and KHMC.
        for (GridColumn& c : GridCards->columns()) {
            c.visible = false;
            for (const auto& k : captions)
                if (c.field.compare(QLatin1String(k.field), Qt::CaseInsensitive) == 0) {
                    c.visible = true;
                    c.title = QString::fromUtf8(k.caption);
                }
        }
        GridCards->applyColumns();
    } else {
        cardModel_->refresh();
    }
    // A member without cards gets one offered at once, so the grid has a row to type in or to read
    // a card into.
    if (cards_.count() == 0)
        AppendCard();
    else
        GridCards->view()->setCurrentIndex(cardModel_->index(0, 0));
}

void TFormHY_Card_Sale::AppendCard()
{
    // Dates count from the session date, not the computer's clock: issued on 1 March with 30
    // validity days, the card runs until 31 March. KHBM is left open here and filled by Save, when
    // the member code is final.
    const int r = cards_.Append();
    cards_.setValue(r, QStringLiteral("CARD"), code_);
    const QDate today = dm_.SessionDate;
    cards_.setValue(r, QStringLiteral("FKRQ"), midnight(today));
    cards_.setValue(r, QStringLiteral("YXQZ"), midnight(today.addDays(validDays_)));
    cards_.setValue(r, QStringLiteral("STATE"), QStringLiteral("在用"));
    cards_.setValue(r, QStringLiteral("CZY"), dm_.OperatorName);
    if (cardModel_) {
        cardModel_->refresh();
        GridCards->view()->setCurrentIndex(cardModel_->index(r, 0));
    }
}

int TFormHY_Card_Sale::currentCardRow() const
{
    const int r = GridCards->view()->currentIndex().row();
    // With no current cell the first row stands in, so callers get -1 only when there are no cards
    // at all.
    return r >= 0 && r < cards_.count() ? r : (cards_.count() > 0 ? 0 : -1);
}

void TFormHY_Card_Sale::LBChange()
{
    category_ = Combo_LB->currentData().toString();
    setField(QStringLiteral("LB"), category_);
    // Only a new member gets a code from the category; a stored one keeps its code, since its
    // cards refer to it through KHBM.
    if (!isNew_ || category_.isEmpty())
        return;
    QString code = memberText(QStringLiteral("BM"));
    NextCode(dm_.MainConnection, code, category_, QStringLiteral("0001"), db::Name("BM_WLDW"), QStringLiteral("lb"));
    // code_ must follow the new code before openCards, so that the offered card is numbered by it,
    // and so that leaving Edit_BM does not look like a change of member.
    code_ = code;
    setField(QStringLiteral("BM"), code);
    showing_ = true;
    Edit_BM->setText(code);
    showing_ = false;
    openCards(code);
}

// Copies the level's discount, price and flags into the member row, replacing what was entered
// there. The copies belong to the member from then on and can be changed in the boxes.
void TFormHY_Card_Sale::HYJBChange()
{
    const QString level = Combo_HYJB->currentData().toString();
    setField(QStringLiteral("HYJB"), level);
    db::Query q(dm_.MainConnection, QStringLiteral("select ZK, JG, SB_FLAG, SJ_FLAG from BM_HYJB where BM=:bm"));
    q.bind(QStringLiteral("bm"), level).exec();
    // When the level has no row, just HYJB changes and the member keeps the former discount and
    // price.
    if (!q.next())
        return;
    setField(QStringLiteral("SYZK"), q.value(0));
    setField(QStringLiteral("SYJG"), q.value(1));
    setField(QStringLiteral("SB_FLAG"), q.value(2));
    setField(QStringLiteral("SJ_FLAG"), q.value(3));
    showFields();
}

void TFormHY_Card_Sale::HistoryClick(int box)
{
    if (box < 0 || box >= 7)
        return;
    const QString jwbs = memberText(QStringLiteral("JWBS"));
    const QString caption = History[box]->text();
    // The click has already switched the box, so isChecked is the new state. JWBS is rewritten
    // from it, and showFields then sets the text and the seven boxes from JWBS again, so they
    // agree.
    setField(QStringLiteral("JWBS"), History[box]->isChecked() ? WithHistory(jwbs, caption) : WithoutHistory(jwbs, caption));
    showFields();
}

bool TFormHY_Card_Sale::SetCardNumber(int row, const QString& number)
{
    // The range test comes first, so a bad row neither asks the user anything nor removes an
    // orphan card.
    if (row < 0 || row >= cards_.count() || !takeCardNumber(number))
        return false;
    cards_.setValue(row, QStringLiteral("CARD"), number);
    if (cardModel_)
        cardModel_->refresh();
    return true;
}

bool TFormHY_Card_Sale::takeCardNumber(const QString& number)
{
    // An empty number is refused here, although Save would drop a row that has none.
    if (number.isEmpty())
        return false;
    db::Query q(dm_.MainConnection, QStringLiteral("select KHBM from HY_CARD where CARD=:card"));
    q.bind(QStringLiteral("card"), number).exec();
    // A stored number is refused only while its member still exists; the message then names that
    // member by code and name.
    if (q.next()) {
        const QString owner = q.value(0).toString();
        db::Query m(dm_.MainConnection, QStringLiteral("select BM,MC from BM_WLDW where BM=:bm"));
        m.bind(QStringLiteral("bm"), owner).exec();
        if (m.next()) {
            MsgBox(this, QStringLiteral("该卡号已被[") + m.value(0).toString() + QStringLiteral("-") + m.value(1).toString() +
                             QStringLiteral("]使用!"),
                   kTip, mb::IconWarning);
            return false;
        }
        // The card's member is gone: the number is free again.
        db::exec(dm_.MainConnection, QStringLiteral("delete from HY_CARD where CARD=:card"), {{QStringLiteral("card"), number}});
    }
    return true;
}

void TFormHY_Card_Sale::SetValidUntil(int row, const QDate& date)
{
    if (row < 0 || row >= cards_.count() || !date.isValid())
        return;
    // Does for a caller what the model's check does for a typed date, so both ways change the
    // validity days alike.
    keepValidity(row, date);
    cards_.setValue(row, QStringLiteral("YXQZ"), midnight(date));
    if (cardModel_)
        cardModel_->refresh();
}

void TFormHY_Card_Sale::keepValidity(int row, const QDate& date)
{
    // The days run from this card's own issue date: issued 1 March and set to 31 March gives 30,
    // which the next appended card uses and done stores. Without a valid issue date the former
    // number stays.
    const QDateTime issued = db::toDateTime(cards_.value(row, QStringLiteral("FKRQ")));
    if (issued.isValid())
        validDays_ = int(issued.date().daysTo(date));
}

bool TFormHY_Card_Sale::Save(bool silent)
{
    if (member_.count() == 0)
        return true;
    GridCards->view()->setCurrentIndex(GridCards->view()->currentIndex());  // ends a cell edit
    struct Required {
        QWidget* box;
        const char* column;
        const char* label;
    };
    const Required required[] = {{Combo_LB, "LB", "会员类别"}, {Edit_BM, "BM", "会员编码"}, {Edit_MC, "MC", "会员名称"}};
    // Checks the member row, not the boxes, and counts spaces as empty. The first gap found gets
    // the message and the focus, and the cards are not yet touched.
    for (const Required& r : required)
        if (memberText(QLatin1String(r.column)).trimmed().isEmpty()) {
            MsgBox(this, QStringLiteral("当前行的[") + QString::fromUtf8(r.label) + QStringLiteral("]还没有填写呢！"), kTip,
                   mb::IconWarning);
            r.box->setFocus();
            return true;
        }
    const int current = currentCardRow();
    // Row numbers shift when empty cards are removed below, so the current card is remembered by
    // its serial and looked up again after the save.
    const quint64 serial = current >= 0 ? cards_.rowSerial(current) : 0;
    const QString bm = memberText(QStringLiteral("BM")), mc = memberText(QStringLiteral("MC"));
    // Runs from the last row to the first, because removing a row moves those after it and a
    // forward loop would skip one. Cards without a number are dropped; the others get the member's
    // code and name as they stand now, whatever they held before.
    for (int r = cards_.count() - 1; r >= 0; --r) {
        if (cards_.value(r, QStringLiteral("CARD")).toString().trimmed().isEmpty()) {
            cards_.Remove(r);
            continue;
        }
        cards_.setValue(r, QStringLiteral("KHBM"), bm);
        cards_.setValue(r, QStringLiteral("KHMC"), mc);
    }
    try {
        RowSet::ApplyUpdatesTogether({&cards_, &member_});
    } catch (const db::DbError& e) {
        // Rows without a number are already gone from the set even though the save failed, so the
        // grid must be refreshed here too.
        cardModel_->refresh();
        MsgBoxWithReason(this, QStringLiteral("保存失败！"), e.message(), kTip, mb::IconWarning);
        return true;
    }
    // From here on the member counts as stored: choosing a category no longer changes the code,
    // and an operator without the edit right finds the boxes disabled.
    isNew_ = false;
    code_ = bm;
    enableMemberFields(canEdit_);
    cardModel_->refresh();
    // If the remembered card was dropped for lacking a number, no serial matches and the selection
    // is left alone.
    for (int r = 0; r < cards_.count(); ++r)
        if (cards_.rowSerial(r) == serial)
            GridCards->view()->setCurrentIndex(cardModel_->index(r, 0));
    if (!silent)
        MsgBox(this, QStringLiteral("保存成功！"), kTip, mb::Ok);
    return false;
}

void TFormHY_Card_Sale::btReadClick()
{
    const QString type = dm_.Settings.CardType;
    // Reading works with these two reader types only, while the button is shown for each type
    // starting with DKQ.
    if (type != cardreaders::kDKQ_116D && type != cardreaders::kDKQ_A16D)
        return;
    // The reader fills an existing card row, so one is appended if all have been deleted.
    if (currentCardRow() < 0)
        AppendCard();
    const int row = currentCardRow();
    cardreaders::CardHelper reader(cardreaders::ReaderSettings::Of(dm_), this);
    const bool read = type == cardreaders::kDKQ_116D ? reader.ReadIDCard116D(member_, 0, &cards_, row, 0)
                                                     : reader.ReadIDCardA16D(member_, 0, &cards_, row, 0);
    if (!read)
        return;
    // The reader writes into the rows and not into the boxes, so no textChanged handler has
    // computed JP. It is done here before the new values are shown.
    setField(QStringLiteral("JP"), PinyinInitials(memberText(QStringLiteral("MC")), &dm_.MainConnection));
    showFields();
    cardModel_->refresh();
}

void TFormHY_Card_Sale::btWriteClick()
{
    // Saving first makes sure the number and member code put on the card are stored ones; Save is
    // also what fills the row's KHBM read below.
    if (Save(true))
        return;
    const int row = currentCardRow();
    if (row < 0)
        return;
    cardreaders::CardHelper(cardreaders::ReaderSettings::Of(dm_), this)
        .WriteMemberCard(cards_.value(row, QStringLiteral("CARD")).toString(),
                         cards_.value(row, QStringLiteral("KHBM")).toString());
}

void TFormHY_Card_Sale::btFillClick()
{
    if (Save(true))
        return;
    if (CheckOtherRight(dm_, this, QStringLiteral("HY_CZ")))
        return;
    const int row = currentCardRow();
    // With no card left, the code comes from the member row, so a member without cards can be
    // recharged too.
    const QString member = row >= 0 ? cards_.value(row, QStringLiteral("KHBM")).toString() : memberText(QStringLiteral("BM"));
    if (!WindowRegistry::RunModal(QStringLiteral("TFormJS_CZD"), this, {QString(), member}))
        WindowRegistry::SayMissing(this, QStringLiteral("会员充值单"));
}

void TFormHY_Card_Sale::btPrintClick()
{
    // Saves first, so the print shows stored data. An empty format file ends it after the save.
    if (Save(true) || formatFile_.isEmpty())
        return;
    const ChosenFormat chosen = ChoosePrintFormat(this, PrintFormats::ContextOf(dm_), PrintFormats::Family::Bill,
                                                  QStringLiteral("HYK"), report::ReportTemplate(), false);
    if (chosen.lookup.fileName.isEmpty())
        return;
    const BillPrintValues values(BillPrintContextOf(dm_), member_, 0, &cards_, QStringLiteral("会员卡"), 0);
    const QString levelName = Combo_HYJB->currentText();
    const report::VariableCallback bill = values.Callback();
    // The member row holds the level as a code, so HYJB is answered with the name shown in the
    // combo; other names go on to the bill's own values. Both are captured by value and do not
    // depend on later changes in the dialog.
    const report::VariableCallback callback = [levelName, bill](const report::VariableRequest& r) -> std::optional<QVariant> {
        if (r.name.compare(QLatin1String("HYJB"), Qt::CaseInsensitive) == 0)
            return QVariant(levelName);
        return bill(r);
    };
    QHash<QString, report::Dataset> datasets;
    datasets.insert(QStringLiteral("SQL_WLDW"), PrintDataset(member_, false, 0));
    // The card password's hash is no print's business.
    report::Dataset cardRows = PrintDataset(cards_, false);
    // The heading and the cell at the same position are removed together. Dropping only one of
    // them would shift the columns after it against their names.
    if (const int mm = cardRows.columnIndex(QStringLiteral("MM")); mm >= 0) {
        cardRows.columns.removeAt(mm);
        for (QVariantList& r : cardRows.rows)
            if (mm < r.size())
                r.removeAt(mm);
    }
    datasets.insert(QStringLiteral("SQL_CARD"), cardRows);
    report::ShowReport(this, chosen.report, datasets, callback, preview_, 1, chosen.rowsPerPage());
}

void TFormHY_Card_Sale::btFormatClick()
{
    OpenPrintFormatSetup(dm_, QStringLiteral("DJ"), QStringLiteral("HYK"));
    // The setup may have changed the format or the preview choice, so both are looked up again for
    // the next print.
    loadFormat();
}

bool TFormHY_Card_Sale::mayLeave()
{
    if (!member_.HasPendingUpdates() && !cards_.HasPendingUpdates())
        return true;
    // No is the default button, so a quick Enter keeps the dialog open with its edits.
    return MsgBox(this, QStringLiteral("数据还没有保存，您确信要退出吗？"), QStringLiteral("提示"),
                  mb::YesNo | mb::IconQuestion | mb::DefaultButton2) == mb::IdYes;
}

// Escape arrives here, while the Exit button and the window's close box go through closeEvent.
void TFormHY_Card_Sale::reject()
{
    if (mayLeave())
        QDialog::reject();
}

void TFormHY_Card_Sale::closeEvent(QCloseEvent* event)
{
    if (mayLeave()) {
        event->accept();
        // Calls done directly and not reject, which would ask the same question a second time.
        done(QDialog::Rejected);
        return;
    }
    event->ignore();
}

void TFormHY_Card_Sale::done(int result)
{
    // Stored on leaving even when the edits are dropped: the days are a setting for the next
    // cards, not part of this member.
    if (dm_.IniDefault)
        dm_.IniDefault->WriteInteger(QStringLiteral("HY"), QStringLiteral("YXQX"), validDays_);
    QDialog::done(result);
}

void RegisterCardSaleWindow()
{
    WindowRegistry::Register(QStringLiteral("TFormHY_Card_Sale"), [](QWidget* owner, const QStringList& a) -> QWidget* {
        // FormDM is read when the window is opened, not when it is registered, so it has to be set
        // only by then. A missing second argument gives an empty code, which starts a new member.
        return TFormHY_Card_Sale::CreateForMember(owner, *FormDM, a.value(1));
    });
}
