#include "CX_JZPZForm.h"

#include "DataModuleTest.h"
#include "Modal.h"
#include "db/Db.h"
#include "lists/Pickers.h"
#include "ui/DataGrid.h"

#include <QComboBox>
#include <QDialog>
#include <QTableView>
#include <QTest>
#include <gtest/gtest.h>

namespace {

struct Line {
    const char* kmbm;
    double debit, credit;
};

class VoucherViewsTest : public testkit::DataModuleTest {
protected:
    void prepare() override
    {
        DataModuleTest::prepare();
        dm->OperatorName = "张三";
        dm->OperatorCode = "OP0123";
        dm->SessionDate = QDate(2024, 5, 20);
    }
    void voucher(const char* id, const char* pzh, const QDate& day, const char* pzz, const char* sh, const char* zdr,
                 const QList<Line>& lines, const char* djmc = "", const char* djid = "")
    {
        db::exec(conn(),
                 "insert into JZPZ_ZB (ID, PZH, RQ, PZZ, FJS, ZDR, SH, DJLX, DJMC, DJID) values "
                 "(:id, :pzh, :rq, :pzz, 1, :zdr, :sh, 'SG', :djmc, :djid)",
                 {{"id", id}, {"pzh", pzh}, {"rq", QDateTime(day, QTime(9, 0))}, {"pzz", pzz}, {"zdr", zdr}, {"sh", sh},
                  {"djmc", djmc}, {"djid", djid}});
        int xh = 0;
        // Stored in reverse: the viewer orders by XH.
        for (auto l = lines.crbegin(); l != lines.crend(); ++l) {
            xh = int(lines.size()) - int(l - lines.crbegin());
            db::exec(conn(),
                     "insert into JZPZ_MX (ID, XH, ZY, KM1BM, KMBM, KMQC, JFJE, DFJE) values "
                     "(:id, :xh, :zy, :km, :km, :km, :jf, :df)",
                     {{"id", id}, {"xh", xh}, {"zy", QString("第%1行").arg(xh)}, {"km", l->kmbm}, {"jf", l->debit}, {"df", l->credit}});
        }
    }
};

}  // namespace

TEST_P(VoucherViewsTest, TheViewerListsTheDocumentsVouchersAndFollowsTheChoice)
{
    voucher("XS0001-2", "XS0001", QDate(2024, 5, 3), "记", "T", "张三", {{"5401", 60, 0}, {"1243", 0, 60}});
    voucher("XS0001-1", "XS0001", QDate(2024, 5, 3), "记", "T", "张三", {{"1131", 100, 0}, {"5101", 0, 90}, {"2171", 0, 10}});
    voucher("RK0001", "RK0001", QDate(2024, 5, 4), "记", "T", "张三", {{"1243", 5, 0}, {"2121", 0, 5}});

    RegisterVoucherViewer();
    ASSERT_TRUE(Pickers::Has("TFormCX_JZPZ"));
    struct Case {
        const char* pzh;
        QStringList ids;
        QStringList lines;  // of the first voucher
        QString debit, credit;
    } cases[] = {
        {"XS0001", {"XS0001-1", "XS0001-2"}, {"第1行 1131 100/0", "第2行 5101 0/90", "第3行 2171 0/10"}, "100.00", "100.00"},
        {"RK0001", {"RK0001"}, {"第1行 1243 5/0", "第2行 2121 0/5"}, "5.00", "5.00"},
        {"", {}, {}, "0.00", "0.00"},
        {"XX9999", {}, {}, "0.00", "0.00"},
    };
    for (const Case& c : cases) {
        QStringList ids, lines;
        QString debit, credit, total;
        bool refused = false;
        testkit::onNextModal([&](QWidget* m) {
            auto* w = qobject_cast<TFormCX_JZPZ*>(m);
            ASSERT_NE(w, nullptr);
            EXPECT_EQ(w->windowTitle(), "调阅记账凭证");
            for (int i = 0; i < w->ComboBox_ID->count(); ++i)
                ids << w->ComboBox_ID->itemText(i);
            const ResultTable& t = w->frame->table();
            for (int i = 0; i < t.count(); ++i)
                lines << QString("%1 %2 %3/%4")
                             .arg(t.value(i, "ZY").toString(), t.value(i, "KMBM").toString())
                             .arg(t.value(i, "JFJE").toDouble())
                             .arg(t.value(i, "DFJE").toDouble());
            DataGrid& g = *w->frame->grid;
            debit = g.footerText(g.columnOf("JFJE"));
            credit = g.footerText(g.columnOf("DFJE"));
            total = g.footerText(g.columnOf("ZY"));
            // Typing into a line's amount changes nothing.
            const QVariant before = t.count() ? t.value(0, "JFJE") : QVariant();
            if (t.count()) {
                g.view()->setCurrentIndex(g.view()->model()->index(0, g.columnOf("JFJE")));
                QTest::keyClicks(g.view(), "7");
                QTest::keyClick(g.view(), Qt::Key_Return);
            }
            refused = g.view()->editTriggers() == QAbstractItemView::NoEditTriggers &&
                      (t.count() == 0 || t.value(0, "JFJE") == before);
            static_cast<QDialog*>(m)->reject();
        });
        Pickers::Request request{{{"VoucherNumber", c.pzh}}};
        Pickers::Run("TFormCX_JZPZ", request);
        EXPECT_EQ(ids, c.ids) << c.pzh;
        EXPECT_EQ(lines, c.lines) << c.pzh;
        EXPECT_EQ(debit, c.debit) << c.pzh;
        EXPECT_EQ(credit, c.credit) << c.pzh;
        EXPECT_EQ(total, "合  计") << c.pzh;
        EXPECT_TRUE(refused) << c.pzh;
    }

    // The second voucher of the note: lines and footers follow the choice.
    std::unique_ptr<TFormCX_JZPZ> w(TFormCX_JZPZ::CreateForVoucher(nullptr, *dm, "XS0001"));
    w->ComboBox_ID->setCurrentIndex(1);
    ASSERT_EQ(w->frame->table().count(), 2);
    EXPECT_EQ(w->frame->table().value(0, "KMBM").toString(), "5401");
    EXPECT_EQ(w->frame->grid->footerText(w->frame->grid->columnOf("JFJE")), "60.00");
    EXPECT_EQ(w->frame->grid->footerText(w->frame->grid->columnOf("DFJE")), "60.00");
    EXPECT_EQ(db::scalar(conn(), "select count(*) from JZPZ_MX").toInt(), 7) << "nothing written";
}

INSTANTIATE_BOTH_KINDS(VoucherViewsTest);
