/*
 * Checks the line review panel of the delivery note and of the return inside their own windows,
 * running the same steps for both kinds with only column names and texts exchanged. Each kind is
 * first opened plainly, where the panel is hidden, and then for review. The review steps share one
 * open document and build on each other: the signature made on the third line must survive the
 * all-passed button and be found in the database after the save, so their order matters. A dialog
 * registered under the signing window's name supplies the signer.
 */
#include "LineReviewPanel.h"
#include "XS_THDForm.h"
#include "XS_XSDForm.h"

#include "DataModuleTest.h"
#include "Modal.h"
#include "SellerLogin.h"
#include "db/Db.h"
#include "ui/WindowRegistry.h"

#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>

namespace {

using namespace sales;

// A delivery note and a return of five lines each, made in the clinic section S1K of store S1; line 2
// failed its review before, and no line is dated yet.
class SalesReviewPanelTest : public testkit::DataModuleTest {
protected:
    void prepare() override
    {
        DataModuleTest::prepare();
        LogInAsSeller(*dm);
        sql("insert into BM_BM (BM, MC, FL, CC, LX, QY_FLAG, JYFW) values ('S1', '一店', '*', 0, '自营', 'T', ''), "
            "('S1K', '门诊', 'S1', 1, '科室', 'T', '')");
        sql("insert into BM_YG (BM, MC, QY_FLAG, BMBM, GW) values ('E0', '张三', 'T', 'S1', '销售岗')");
        sql("insert into BM_WLDW (BM, MC, DWLX, QY_FLAG, LLBM, LLR, YUFYE, YINFYE, YINSYE, YUSYE, WLYE, LJXF, LJJF, "
            "DXJF, SYJF, CARD_YE) values ('K1', '甲客户', 4, 'T', 'S1', 'E0', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0)");
        sql("insert into BM_JSFS (BM, MC, LX, QY_FLAG, KMBM, KMQC, KM1BM) values ('01', '现金', 0, 'T', '1001', "
            "'库存现金', '1001')");
        sql("insert into BM_YP (BM, MC, QY_FLAG, LSJ, JJ, RT, MJSL, CB_FLAG) values ('Y1', '阿莫西林', 'T', 2, 1, 0, 0, "
            "'M')");
        // The two kinds' tables differ in their prefix and in the column that holds the
        // conclusion, so one pair of statements fills both.
        for (const char* k : {"XSD", "XTD"}) {
            const QString kind = QString::fromLatin1(k);
            const QString conclusion = kind == "XSD" ? "FHJL" : "YSJL";
            sql(QString("insert into %1_ZB (ID, RQ, DWBM, DWMC, BMBM, BMMC, JBRBM, JBRMC, JSFSBM, JSFSMC, SH) values ('R1', :rq, "
                        "'K1', '甲客户', 'S1K', '门诊', 'E0', '张三', '01', '现金', 'F')")
                    .arg(kind),
                {{"rq", QDateTime(QDate::currentDate(), QTime(9, 0))}});
            // The line number goes into both XH and NB. Only n = 2 gets the failed conclusion,
            // which gives the all-passed step a stored failure to overwrite.
            for (int n = 1; n <= 5; ++n)
                sql(QString("insert into %1_MX (ID, XH, NB, YPBM, YPMC, XS, SL, DJ, DJ_HS, ZK, RT, JE, HJ, CB, CKBM, CKMC, BZQK, "
                            "ZLZK, %2) values ('R1', :xh, :xh, 'Y1', '阿莫西林', 1, 1, 2, 2, 100, 0, 2, 2, 'M', 'S101', "
                            "'一号库', '合格', '合格', :verdict)")
                        .arg(kind, conclusion),
                    {{"xh", n}, {"verdict", n == 2 ? QStringLiteral("不合格") : QStringLiteral("合格")}});
        }
    }
    void sql(const QString& statement, const QList<QPair<QString, QVariant>>& params = {})
    {
        db::exec(conn(), statement, params);
    }
    // One column of every line, in line order.
    static QStringList column(GoodsDocument& d, const QString& name)
    {
        // A null shows as "-", so a signer that was never written can be told from one that holds
        // blank text.
        QStringList out;
        for (int r = 0; r < d.lines().count(); ++r) {
            const QVariant v = d.lines().value(r, name);
            out << (v.isNull() ? QStringLiteral("-") : v.toString().trimmed());
        }
        return out;
    }
};

}  // namespace

// Opened for review, the note's and the return's panel edits the current line: a quality change
// sets no date, a changed conclusion dates the line; a signature of the stock department's post
// (the store above the clinic section) signs the current line only, a cancelled one nothing; all
// passed sets every line, the failed one too, dates them and stands on the first, signatures
// kept; the next save stores it. Outside the review window the panel stays hidden.
TEST_P(SalesReviewPanelTest, TheReviewPanelPassesDatesAndSignsTheCurrentLine)
{
    // What differs between the two kinds: the panel's heading, the columns of conclusion, date and
    // signer, and the post that is handed to the signing window.
    struct Case {
        const char* kind;
        const char* heading;
        const char* conclusion;
        const char* date;
        const char* signer;
        const char* post;
    };
    const Case cases[] = {
        {"XSD", "当前行药品复核情况：", "FHJL", "FHRQ", "FHR2", "复核岗"},
        {"XTD", "当前行药品验收情况：", "YSJL", "YSRQ", "YSR2", "验收岗"},
    };
    // The creator registered below writes here through a reference, so this list has to outlive
    // the registration.
    QStringList signedFor;
    // The signer is put on the dialog as properties before anyone accepts or rejects it. The name
    // is therefore there after a cancel too, and only the dialog's result can tell the panel
    // whether to sign.
    WindowRegistry::Register("TFormSign", [&signedFor](QWidget* owner, const QStringList& args) -> QWidget* {
        signedFor = args;
        auto* d = new QDialog(owner);
        d->setProperty("SignerCode", "E9");
        d->setProperty("SignerName", "王五");
        return d;
    });
    // This also runs when a failed ASSERT leaves the test early. If the creator stayed registered,
    // it would refer to a list that no longer exists.
    const auto unregister = qScopeGuard([] { WindowRegistry::Unregister("TFormSign"); });
    // The expected date is the session's day at midnight, not the clock's time. Both sides are
    // compared as text.
    const QString today = QDateTime(dm->SessionDate, QTime(0, 0)).toString();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        const bool note = QLatin1String(c.kind) == QLatin1String("XSD");
        {
            // The plain window lives in its own block and is gone before the same return or note
            // is opened for review.
            std::unique_ptr<TSalesDocumentForm> plain;
            if (note)
                plain = std::make_unique<TFormXS_XSD>(nullptr, *dm, false);
            else
                plain = std::make_unique<TFormXS_THD>(nullptr, *dm, false);
            plain->OpenNumber("R1");
            ASSERT_NE(plain->Panel_FH, nullptr);
            EXPECT_TRUE(plain->Panel_FH->isHidden()) << "only the review window shows it";
        }
        std::unique_ptr<TSalesDocumentForm> w;
        if (note)
            w.reset(TFormXS_XSD::CreateForCheck(nullptr, *dm, "R1"));
        else
            w.reset(TFormXS_THD::CreateForCheck(nullptr, *dm, "R1"));
        // The document and the panel belong to the window, so both references are good only as
        // long as w is.
        GoodsDocument& d = w->document();
        ASSERT_TRUE(d.isOpen());
        ASSERT_EQ(d.lines().count(), 5);
        LineReviewPanel& panel = *w->Panel_FH;
        EXPECT_FALSE(panel.isHidden());
        QStringList labels;
        for (const QLabel* l : panel.findChildren<QLabel*>())
            labels << l->text();
        EXPECT_TRUE(labels.contains(QString::fromUtf8(c.heading))) << labels.join('|').toStdString();
        EXPECT_EQ(panel.conclusionBox->objectName(), QStringLiteral("DBComboBox_") + c.conclusion);
        EXPECT_TRUE(panel.btSign->isEnabled());
        EXPECT_EQ(panel.conclusionBox->count(), 2);

        w->setCurrentLine(1);
        EXPECT_EQ(panel.conclusionBox->currentText(), "不合格") << "the current line shown";
        // QComboBox emits activated when a user picks an entry, not on setCurrentIndex, so the
        // signal is sent by hand to act like a real choice.
        const auto choose = [](QComboBox* box, const QString& value) {
            box->setCurrentIndex(box->findText(value));
            Q_EMIT box->activated(box->currentIndex());
        };
        w->setCurrentLine(0);
        choose(panel.DBComboBox_ZLZK, "不合格");
        EXPECT_EQ(d.lines().value(0, "ZLZK").toString(), "不合格");
        EXPECT_TRUE(d.lines().value(0, c.date).isNull()) << "quality sets no date";
        choose(panel.conclusionBox, "不合格");
        EXPECT_EQ(d.lines().value(0, c.conclusion).toString(), "不合格");
        EXPECT_EQ(d.lines().value(0, c.date).toDateTime().toString(), today);

        w->setCurrentLine(2);
        // The answer is arranged before the click, because a modal dialog holds up the click until
        // it is closed.
        testkit::onNextModal([](QWidget* dialog) { qobject_cast<QDialog*>(dialog)->accept(); });
        panel.btSign->click();
        // The document was made in S1K, yet the signing window is asked for S1, the department
        // above it.
        EXPECT_EQ(signedFor, (QStringList{"S1", QString::fromUtf8(c.post)}));
        EXPECT_EQ(column(d, c.signer), (QStringList{"-", "-", "王五", "-", "-"}));
        EXPECT_EQ(panel.signerBox->text(), "王五");
        w->setCurrentLine(3);
        testkit::onNextModal([](QWidget* dialog) { qobject_cast<QDialog*>(dialog)->reject(); });
        panel.btSign->click();
        EXPECT_EQ(column(d, c.signer), (QStringList{"-", "-", "王五", "-", "-"})) << "cancelled";

        w->setCurrentLine(4);
        panel.btAllPassed->click();
        for (const char* verdict : {"BZQK", "ZLZK", c.conclusion})
            EXPECT_EQ(column(d, verdict), QStringList(5, "合格")) << verdict;
        QStringList dates;
        for (int r = 0; r < 5; ++r)
            dates << d.lines().value(r, c.date).toDateTime().toString();
        EXPECT_EQ(dates, QStringList(5, today));
        EXPECT_EQ(w->currentLine(), 0);
        EXPECT_EQ(column(d, c.signer), (QStringList{"-", "-", "王五", "-", "-"}));

        prompter.clear();
        const DocResult saved = d.Save(GoodsDocument::SaveMode::Print, w.get());
        ASSERT_TRUE(saved.ok) << prompter.texts().join('|').toStdString();
        QStringList stored;
        // The lines are read back from the table, not from the open document, to prove that the
        // save wrote them. An empty signer counts as "-" here just like a null.
        db::Query q(conn(), QString("select %1, %2 from %3_MX where ID='R1' order by XH").arg(c.signer, c.conclusion, c.kind));
        q.exec();
        while (q.next())
            stored << (q.value(0).toString().trimmed().isEmpty() ? QStringLiteral("-") : q.value(0).toString().trimmed()) +
                          " " + q.value(1).toString().trimmed();
        EXPECT_EQ(stored, (QStringList{"- 合格", "- 合格", "王五 合格", "- 合格", "- 合格"}));

        // The state changes only in the open document, after the save, and the panel learns of it
        // through the explicit refresh.
        d.setHeaderValue("SH", "T");
        panel.refresh();
        EXPECT_FALSE(panel.btAllPassed->isEnabled()) << "approved: the panel rests";
    }
}

INSTANTIATE_BOTH_KINDS(SalesReviewPanelTest);
