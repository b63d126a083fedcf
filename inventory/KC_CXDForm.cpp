/*
 * Runs the promotion price document on top of the pricing frame, whose header gains a period, a
 * free text and a list of departments. The constructor hooks the defaults of a new document,
 * builds the boxes and calls start() last. From then on documentLoaded moves the stored values
 * into the boxes and writeHeader moves the boxes back into the header, so between the two the
 * boxes are the working copy. The department picker changes the memo box alone; its choice reaches
 * the document with the next writeHeader.
 */
#include "KC_CXDForm.h"
#include "FormHelpers.h"

#include "PricingDocuments.h"

#include "db/Db.h"
#include "lists/Pickers.h"
#include "session/DMForm.h"
#include "ui/HotKeys.h"

#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

namespace inventory {

namespace {

using namespace helpers;

QDateEdit* dateBox(const char* name)
{
    auto* box = new QDateEdit;
    box->setObjectName(QString::fromLatin1(name));
    box->setCalendarPopup(true);
    box->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    return box;
}

// A day of the period as stored: the date at midnight.
QVariant day(const QDate& d) { return QDateTime(d, QTime(0, 0)); }

}  // namespace

TFormKC_CXD::TFormKC_CXD(QWidget* owner, TFormDM& dm, bool asTab)
    : TPricingDocumentForm(owner, dm, QStringLiteral("FormKC_CXD"), PromotionKind(), true, asTab)
{
    // The period a new document gets is what the boxes show.
    doc_->kind().defaults = [this, shared = doc_->kind().defaults](GoodsDocument& d) {
        // The shared defaults run first, so the period is written over whatever they leave in
        // these two columns. The boxes are read when a document is created, not when this function
        // is installed, which is why it may be set before they exist.
        shared(d);
        d.setHeaderValue(QStringLiteral("SSSJ1"), day(DateTimePicker1->date()));
        d.setHeaderValue(QStringLiteral("SSSJ2"), day(DateTimePicker2->date()));
    };
    DateTimePicker1 = dateBox("DateTimePicker1");
    DateTimePicker2 = dateBox("DateTimePicker2");
    DateTimePicker1->setProperty("Tag", 9);
    DateTimePicker2->setProperty("Tag", 9);
    // A window starts with the session date and the day 30 days later: a session on 1 March gives
    // 1 March to 31 March.
    DateTimePicker1->setDate(dm.SessionDate);
    DateTimePicker2->setDate(dm.SessionDate.addDays(30));
    auto* period = new QWidget;
    period->setObjectName(QStringLiteral("Period"));
    auto* row = new QHBoxLayout(period);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(DateTimePicker1);
    row->addWidget(new QLabel(QStringLiteral("至")));
    row->addWidget(DateTimePicker2);
    DBEdit3 = new QLineEdit;
    DBEdit3->setObjectName(QStringLiteral("DBEdit3"));
    DBEdit3->setToolTip(QStringLiteral("特定日期(具体哪一天)"));
    DBMemo_SYBM = new QPlainTextEdit;
    DBMemo_SYBM->setObjectName(QStringLiteral("DBMemo_SYBM"));
    DBMemo_SYBM->setMaximumHeight(48);
    DBMemo_SYBM->setToolTip(QStringLiteral("Ctrl+Enter 换行"));
    MemoEnterKeys(DBMemo_SYBM);
    btChoiceDepartment = new QPushButton(QStringLiteral("..."));
    btChoiceDepartment->setObjectName(QStringLiteral("btChoiceDepartment"));
    addHeaderField(2, 2, QStringLiteral("生效日期："), period, 9);
    addHeaderField(2, 3, QString(), DBEdit3, 1);
    addHeaderField(4, 0, QStringLiteral("适用部门："), DBMemo_SYBM, 9);
    addHeaderField(4, 1, QString(), btChoiceDepartment, 9);
    connect(btChoiceDepartment, &QPushButton::clicked, this, [this] { btChoiceDepartmentClick(); });
    // Last, because the overrides below use the boxes built above without testing them.
    start();
}

QList<QVariant> TFormKC_CXD::startingPrices(const QString& drug, const QList<QVariant>& catalogue)
{
    QList<QVariant> own;
    // "%" has no department list to ask. 'own' is used only when departmentPrices reports success,
    // otherwise the catalogue's prices stand.
    if (StockDept != QLatin1String("%") && departmentPrices(drug, own))
        return own;
    return catalogue;
}

void TFormKC_CXD::documentLoaded(GoodsDocument::LoadResult result)
{
    if (doc_->isOpen()) {
        // A stored document shows its period; a new one keeps what the boxes show.
        if (result != GoodsDocument::LoadResult::Created) {
            const QDateTime first = db::toDateTime(doc_->headerValue(QStringLiteral("SSSJ1")));
            const QDateTime last = db::toDateTime(doc_->headerValue(QStringLiteral("SSSJ2")));
            // A stored date that cannot be read leaves the box at its former day.
            if (first.isValid())
                DateTimePicker1->setDate(first.date());
            if (last.isValid())
                DateTimePicker2->setDate(last.date());
        }
        DBEdit3->setText(text(doc_->headerValue(QStringLiteral("TS"))));
        DBMemo_SYBM->setPlainText(doc_->headerValue(QStringLiteral("SYBM")).toString());
    }
    TPricingDocumentForm::documentLoaded(result);
}

void TFormKC_CXD::writeHeader()
{
    TPricingDocumentForm::writeHeader();
    if (!doc_->isOpen())
        return;
    const auto put = [this](const char* column, const QVariant& value) {
        const QString c = QString::fromLatin1(column);
        if (doc_->headerValue(c) != value)
            doc_->setHeaderValue(c, value);
    };
    // Period and department list are written only before approval. TS stands outside this test and
    // is written in either state.
    if (!doc_->approved()) {
        // Compared as days: a stored value on the same day as the box is no change, whatever its
        // time part, and the header stays untouched.
        const auto stored = [this](const char* column) { return db::toDateTime(doc_->headerValue(QString::fromLatin1(column))).date(); };
        if (stored("SSSJ1") != DateTimePicker1->date())
            doc_->setHeaderValue(QStringLiteral("SSSJ1"), day(DateTimePicker1->date()));
        if (stored("SSSJ2") != DateTimePicker2->date())
            doc_->setHeaderValue(QStringLiteral("SSSJ2"), day(DateTimePicker2->date()));
        if (DBMemo_SYBM->toPlainText() != doc_->headerValue(QStringLiteral("SYBM")).toString())
            put("SYBM", DBMemo_SYBM->toPlainText());
    }
    if (DBEdit3->text() != text(doc_->headerValue(QStringLiteral("TS"))))
        put("TS", DBEdit3->text());
}

void TFormKC_CXD::btChoiceDepartmentClick()
{
    if (!doc_->isOpen() || doc_->approved())
        return;
    Pickers::Request request;
    request.args[QStringLiteral("Codes")] = DBMemo_SYBM->toPlainText();
    QVariantMap result;
    if (!Pickers::Run(QStringLiteral("TFormChoiceDepartment"), request, &result))
        return;
    const QString codes = result.value(QStringLiteral("Codes")).toString();
    // An empty choice keeps the departments already in the memo.
    if (!codes.isEmpty())
        DBMemo_SYBM->setPlainText(codes);
}

bool TFormKC_CXD::RunCommand(int command)
{
    if (command == 184) {
        if (doc_->isOpen() && !doc_->approved())
            DateTimePicker1->setFocus();
        // The command counts as handled even when the document does not let the period be edited,
        // so the frame never sees it.
        return true;
    }
    return TPricingDocumentForm::RunCommand(command);
}

}  // namespace inventory
