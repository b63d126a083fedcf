// The fixed-asset card without its window: the figures that follow an edit, the checks of an
// addition in their order, the life of an asset from its addition to its deletion, the refusals
// of a deletion, the lock of a depreciated asset and two cards saving one asset.
#include "assets/AssetCard.h"

#include "DataModuleTest.h"
#include "db/Db.h"

#include <gtest/gtest.h>

#include <functional>

using namespace assets;

namespace {

// A fixed session date keeps the results independent of the clock. The expected "2026-03-15"
// further down is this day.
const QDate kToday(2026, 3, 15);

class AssetCardTest : public testkit::DataModuleTest {
protected:
    // The parameter c is passed along even when the statement does not name it, as with the plain
    // count of FA_Info in the test of the check order.
    int count(const char* sql)
    {
        return db::scalar(conn(), QString::fromUtf8(sql), {{"c", QStringLiteral("A001")}}).toInt();
    }
    // The first column of every row of the asset A001.
    QStringList values(const char* sql)
    {
        QStringList list;
        db::Query q(conn(), QString::fromUtf8(sql));
        q.bind("c", QStringLiteral("A001")).exec();
        while (q.next())
            list << q.value(0).toString();
        return list;
    }
    // A new asset in mode "增加" that passes every check.
    void fill(AssetCard& card)
    {
        // These values are the base of later figures: 10000 less the residual of 400 over 60
        // months is 160 a month. The tests that need an audited asset build on that amount. The
        // account codes join the role's class with "601", so a class of "1" gives "1601".
        card.setValue("Name", QStringLiteral("货车"));
        card.setValue("TypeCode", "01");
        card.setValue("UseDept", QStringLiteral("总店"));
        for (const AccountRole& role : AccountRoles())
            card.setAccount(role, role.accountClass + "601", role.searchText);
        card.setValue("OrgValue", 10000.0);
        card.setValue("NetValue", 400.0);
        card.setValue("LifeSpan", 60.0);
    }
    // Stores A001 through the card itself, so its FA_Change row exists as well. A failed ASSERT
    // leaves only this helper and not the test that called it.
    void addAsset()
    {
        AssetCard card(conn(), CardMode::Add);
        ASSERT_EQ(card.load("A001", kToday), "");
        fill(card);
        ASSERT_FALSE(card.prepareSave({kToday, kToday, {}}, QStringLiteral("车辆")));
        card.write();
    }
};

// A stored date-time's day as text, alike on both kinds.
QString day(const QVariant& v)
{
    // The date is the first ten characters, whatever separator and time follow it.
    return v.toString().left(10);
}

// A null shows as "-", so a figure that was not computed cannot pass for 0.00.
QString money(const QVariant& v)
{
    return v.isNull() ? QStringLiteral("-") : QString::number(v.toDouble(), 'f', 2);
}

}  // namespace

TEST_P(AssetCardTest, TheFiguresFollowTheOriginalValueThePreEntryDepreciationTheResidualAndTheLife)
{
    struct Case {
        const char* name;
        double org, lastDep, residual, life;
        const char* remainder;
        const char* perValue;
        const char* perRate;
        const char* netRate;
        const char* method = nullptr;  // the new asset's own when none
    };
    // The second row by hand: the remainder is 10000 − 2000 = 8000, the monthly value (8000 − 400)
    // / 60 = 126.67, the monthly rate 100 / 60 = 1.67 and the residual rate 400 / 10000 = 4.00
    // percent. The monthly rate therefore does not move with the earlier depreciation. With no
    // life, or nothing left above the residual, both monthly figures must be null.
    const Case cases[] = {
        {"straight line", 10000, 0, 400, 60, "10000.00", "160.00", "1.67", "4.00"},
        {"pre-entry depreciation", 10000, 2000, 400, 60, "8000.00", "126.67", "1.67", "4.00"},
        {"life 0", 10000, 0, 400, 0, "10000.00", "-", "-", "4.00"},
        {"residual equal to the net value", 10000, 2000, 8000, 60, "8000.00", "-", "-", "80.00"},
        {"residual above the net value", 10000, 2000, 9000, 60, "8000.00", "-", "-", "90.00"},
        // The rule holds whatever the method: a non-depreciating asset shows the same figures.
        {"none method", 10000, 0, 400, 60, "10000.00", "160.00", "1.67", "4.00", "不计提折旧"},
        {"none method, life 0", 10000, 2000, 400, 0, "8000.00", "-", "-", "4.00", "不计提折旧"},
    };
    for (const Case& c : cases) {
        AssetCard card(conn(), CardMode::Add);
        ASSERT_EQ(card.load("A001", kToday), "");
        if (c.method) {
            ASSERT_TRUE(card.setValue("DepMode", QString::fromUtf8(c.method)));
        }
        // Life and residual go in while there is no original value yet, and the earlier
        // depreciation comes last. The figures have to be right after the final edit even though
        // the first edits lacked their other inputs.
        card.setValue("LifeSpan", c.life);
        card.setValue("NetValue", c.residual);
        card.setValue("OrgValue", c.org);
        card.setValue("LastDepPerid", 12.0);
        card.setValue("LastDepValue", c.lastDep);
        const QString got = QStringList{money(card.value("RemainderValue")), money(card.value("PerValue")),
                                        money(card.value("PerRate")), money(card.value("NetRate"))}
                                .join(' ');
        EXPECT_EQ(got, QStringList({c.remainder, c.perValue, c.perRate, c.netRate}).join(' ')) << c.name;
        // On a new asset the accumulated depreciation starts with what was taken before entry, in
        // value and in number of periods.
        EXPECT_EQ(money(card.value("AccDepValue")), money(c.lastDep)) << c.name;
        EXPECT_EQ(card.number("AccDepPerid"), 12) << c.name;
    }
    // An original value of 0 leaves the residual rate as it was.
    AssetCard card(conn(), CardMode::Add);
    card.load("A001", kToday);
    card.setValue("OrgValue", 1000.0);
    card.setValue("NetValue", 50.0);
    // 50 of 1000 made the rate 5.00. An original value of 0 gives nothing to divide by, so the
    // card has to keep that rate and not show a null or 0.
    card.setValue("OrgValue", 0.0);
    EXPECT_EQ(money(card.value("NetRate")), "5.00");
}

TEST_P(AssetCardTest, AnAdditionIsCheckedInOrderAndWritesNothingUntilEveryCheckPasses)
{
    AssetCard card(conn(), CardMode::Add);
    ASSERT_EQ(card.load("A001", kToday), "");
    // A new asset's defaults, the category of none yet.
    EXPECT_EQ(card.value("AddMode").toString() + card.value("UseState").toString() + card.value("InState").toString() +
                  card.value("DepMode").toString(),
              QStringLiteral("购入使用中在册平均年限法"));
    EXPECT_EQ(card.dates().inDate, kToday);
    EXPECT_EQ(card.dates().useDate, kToday);
    // Both fields have defaults on a new asset; they are emptied here because their checks could
    // not be reached otherwise.
    card.setValue("AddMode", QVariant());
    card.setValue("UseState", QVariant());
    // One expected refusal: the page and field the window should turn to, the message, and the
    // edit that clears it. An empty focus means that the check names no field, as with the
    // accounts.
    struct Step {
        const char* page;
        const char* focus;
        QString message;
        std::function<void()> fix;
    };
    // Each fix clears just its own refusal, so the next message proves which check follows. The
    // life appears twice: its first fix switches to the work-volume method and leaves the life
    // empty, so the same field is refused again with the wording for a volume. The lambdas work on
    // the card above by reference.
    const Step steps[] = {
        {"基本信息", "TypeCode", QStringLiteral("还没有填写[资产类别]呢！"), [&] { card.setValue("TypeCode", "01"); }},
        {"基本信息", "AddMode", QStringLiteral("还没有填写[增加方式]呢！"), [&] { card.setValue("AddMode", QStringLiteral("自建")); }},
        {"折旧信息", "UseState", QStringLiteral("还没有填写[使用情况]呢！"), [&] { card.setValue("UseState", QStringLiteral("未使用")); }},
        {"折旧信息", "UseDept", QStringLiteral("还没有填写[使用部门]呢！"), [&] { card.setValue("UseDept", QStringLiteral("总店")); }},
        {"基本信息", "", QStringLiteral("还没有填写[固定资产科目]呢！"), [&] { card.setAccount(AccountRoles()[0], "1601", "固定资产"); }},
        {"基本信息", "", QStringLiteral("还没有填写[固累计折旧科目]呢！"), [&] { card.setAccount(AccountRoles()[1], "1602", "累计折旧"); }},
        {"基本信息", "", QStringLiteral("还没有填写[折旧费用科目]呢！"), [&] { card.setAccount(AccountRoles()[2], "5501", "营业费用"); }},
        {"折旧信息", "OrgValue", QStringLiteral("还没有填写[原值]呢！"), [&] { card.setValue("OrgValue", 10000.0); }},
        {"折旧信息", "LifeSpan", QStringLiteral("还没有填写[从入账日期起预计使用期间数]呢！"),
         [&] { card.setValue("DepMode", QStringLiteral("工作量法")); }},
        {"折旧信息", "LifeSpan", QStringLiteral("还没有填写[从入账日期起预计使用工作量]呢！"), [&] { card.setValue("LifeSpan", 500.0); }},
    };
    for (const Step& s : steps) {
        const std::optional<CardCheck> check = card.prepareSave({kToday, kToday, {}}, QStringLiteral("车辆"));
        // An empty optional means that the card passed; stopping here keeps the next lines from
        // reading a check that is not there.
        ASSERT_TRUE(check) << s.message.toStdString();
        EXPECT_EQ(check->message, s.message);
        EXPECT_EQ(check->page, QString::fromUtf8(s.page)) << s.message.toStdString();
        EXPECT_EQ(check->focus, QString::fromUtf8(s.focus)) << s.message.toStdString();
        // Repeated after every refusal, so a check that wrote something before failing would show
        // up at its own step.
        EXPECT_EQ(count("SELECT COUNT(*) FROM FA_Info"), 0);
        s.fix();
    }
    // Entry and use date differ by a day, so the assertions below can tell whether the two were
    // swapped.
    ASSERT_FALSE(card.prepareSave({QDate(2026, 3, 1), QDate(2026, 3, 2), {}}, QStringLiteral("车辆")));
    card.write();
    db::Query q(conn(), "SELECT ChangeType, ChangeDate, FaName, TypeName, OrgValueDedit, AccDepDedit, DepMode, LifeSpan "
                        "FROM FA_Change WHERE FaCode=:c");
    q.bind("c", QStringLiteral("A001")).exec();
    ASSERT_TRUE(q.next());
    // The change type joins the kind of change with the add mode, here the "自建" set by the second
    // fix.
    EXPECT_EQ(q.value(0).toString(), QStringLiteral("增加:自建"));
    EXPECT_EQ(day(q.value(1)), "2026-03-01");
    EXPECT_EQ(q.value(3).toString(), QStringLiteral("车辆"));
    EXPECT_EQ(q.value(4).toDouble(), 10000);
    EXPECT_EQ(q.value(6).toString(), QStringLiteral("工作量法"));
    EXPECT_EQ(q.value(7).toDouble(), 500);
    EXPECT_EQ(day(db::scalar(conn(), "SELECT UseDate FROM FA_Info")), "2026-03-02");

    // A non-depreciating asset needs neither the depreciation accounts nor a value or a life.
    AssetCard none(conn(), CardMode::Add);
    ASSERT_EQ(none.load("A002", kToday), "");
    none.setValue("TypeCode", "01");
    none.setValue("UseDept", QStringLiteral("总店"));
    none.setValue("DepMode", QStringLiteral("不计提折旧"));
    none.setAccount(AccountRoles()[0], "1601", "固定资产");
    // The two other accounts, the original value and the life are all left unset, yet the card
    // passes.
    EXPECT_FALSE(none.prepareSave({kToday, kToday, {}}, QString()));
    // The category last chosen is the next new asset's.
    ASSERT_EQ(none.load("A003", kToday), "");
    // The same card object is loaded again and carries "01" over, although A002 was only checked
    // and never written.
    EXPECT_EQ(none.value("TypeCode").toString(), "01");
}

TEST_P(AssetCardTest, AnAssetIsAddedRetiredTakenBackAndDeletedWithItsChangesAndEquipment)
{
    {
        AssetCard card(conn(), CardMode::Add);
        ASSERT_EQ(card.load("A001", kToday), "");
        fill(card);
        for (const char* name : {"备胎", "工具箱"}) {
            const int r = card.addAttachment();
            card.attachments().setValue(r, "Name", QString::fromUtf8(name));
        }
        ASSERT_FALSE(card.prepareSave({kToday, kToday, {}}, QStringLiteral("车辆")));
        card.write();
        // After a successful write the card must hold no changes, or closing or saving again would
        // treat it as edited.
        EXPECT_FALSE(card.hasPendingUpdates());
    }
    // The equipment rows got their numbers without the test setting them, counted from 1.
    EXPECT_EQ(db::scalar(conn(), "SELECT COUNT(*) FROM FA_Attachment WHERE FaCode='A001' AND SN IN (1, 2)").toInt(), 2);

    // Loading refusals, each leaving the card blank.
    struct Refusal {
        CardMode mode;
        const char* code;
        QString message;
    };
    // Adding needs a free code, while retiring and editing need a stored one, so the same lookup
    // is refused for opposite reasons.
    for (const Refusal& r : {Refusal{CardMode::Add, "A001", QStringLiteral("该[固定资产编号]已存在！")},
                             Refusal{CardMode::Cut, "B9", QStringLiteral("该[固定资产编号]不存在！")},
                             Refusal{CardMode::Edit, "B9", QStringLiteral("该[固定资产编号]不存在！")}}) {
        AssetCard card(conn(), r.mode);
        EXPECT_EQ(card.load(r.code, kToday), r.message);
        EXPECT_FALSE(card.loaded());
    }

    AssetCard cut(conn(), CardMode::Cut);
    // In this mode only the reduction part is open. Name and equipment are locked, and the
    // reduction date starts as today until the save passes another one.
    ASSERT_EQ(cut.load("A001", kToday), "");
    EXPECT_TRUE(cut.reductionPart());
    EXPECT_FALSE(cut.editable("Name"));
    EXPECT_FALSE(cut.attachmentsEditable());
    EXPECT_EQ(cut.dates().cutDate, kToday);
    const std::optional<CardCheck> missing = cut.prepareSave({kToday, kToday, QDate(2026, 4, 30)}, {});
    ASSERT_TRUE(missing);
    EXPECT_EQ(missing->message, QStringLiteral("还没有填写[减少方式]呢！"));
    // Only the addition's row is there: the refused retirement left no change row behind.
    EXPECT_EQ(count("SELECT COUNT(*) FROM FA_Change WHERE FaCode=:c"), 1);
    ASSERT_TRUE(cut.setValue("CutMode", QStringLiteral("报废")));
    ASSERT_FALSE(cut.prepareSave({kToday, kToday, QDate(2026, 4, 30)}, {}));
    cut.write();
    EXPECT_EQ(db::scalar(conn(), "SELECT InState FROM FA_Info").toString(), kRetired);
    // The reduction credits the same 10000 that the addition debited.
    EXPECT_EQ(db::scalar(conn(), "SELECT OrgValueCredit FROM FA_Change WHERE ChangeType=:t", {{"t", QStringLiteral("减少:报废")}})
                  .toDouble(),
              10000);
    EXPECT_EQ(AssetCard(conn(), CardMode::Cut).load("A001", kToday), QStringLiteral("该[固定资产编号]已退役！"));
    {
        // A retired asset in mode "修改": only its reduction may change.
        AssetCard edit(conn(), CardMode::Edit);
        ASSERT_EQ(edit.load("A001", kToday), "");
        // The stored state decides the kind of change, not the mode: a retired asset opened for
        // editing presents its reduction row and the stored reduction date.
        EXPECT_EQ(edit.changeKind(), ChangeKind::Cut);
        EXPECT_EQ(edit.dates().cutDate, QDate(2026, 4, 30));
        EXPECT_EQ(edit.change().value(0, "ChangeType").toString(), QStringLiteral("减少:报废"));
        EXPECT_FALSE(edit.setValue("OrgValue", 1.0));
        EXPECT_TRUE(edit.editable("CutMode"));
    }

    // Taken back in the window that retired it.
    EXPECT_EQ(cut.deleteRefusal(), "");
    EXPECT_EQ(cut.deleteQuestion(), QStringLiteral("您确信要删除该固定资产的减少记录吗?"));
    // Removing in mode Cut undoes only the retirement. The asset returns to the register, its
    // CutMode is null again, and of the two change rows the addition's stays.
    cut.remove();
    EXPECT_EQ(db::scalar(conn(), "SELECT InState FROM FA_Info").toString(), kInRegister);
    EXPECT_TRUE(db::scalar(conn(), "SELECT CutMode FROM FA_Info").isNull());
    EXPECT_EQ(count("SELECT COUNT(*) FROM FA_Change WHERE FaCode=:c"), 1);

    AssetCard edit(conn(), CardMode::Edit);
    ASSERT_EQ(edit.load("A001", kToday), "");
    // With the retirement gone, the same mode now works on the addition, and its question is about
    // the whole asset.
    EXPECT_EQ(edit.changeKind(), ChangeKind::Add);
    EXPECT_EQ(edit.attachments().count(), 2);
    EXPECT_EQ(edit.deleteQuestion(), QStringLiteral("您确信要删除该固定资产吗?"));
    EXPECT_EQ(edit.deleteRefusal(), "");
    // A generated, unaudited month goes with the asset; another asset's row stays.
    db::exec(conn(), "INSERT INTO FA_Depreciation (Period, FaCode, Audit) VALUES ('202605', 'A001', 'F'), ('202605', 'A002', 'F')");
    edit.remove();
    EXPECT_FALSE(edit.loaded());
    for (const char* sql : {"SELECT COUNT(*) FROM FA_Info WHERE Code=:c", "SELECT COUNT(*) FROM FA_Change WHERE FaCode=:c",
                            "SELECT COUNT(*) FROM FA_Attachment WHERE FaCode=:c",
                            "SELECT COUNT(*) FROM FA_Depreciation WHERE FaCode=:c"})
        EXPECT_EQ(count(sql), 0) << sql;
    EXPECT_EQ(db::scalar(conn(), "SELECT COUNT(*) FROM FA_Depreciation").toInt(), 1);
    // A new asset of the same code starts without the old one's equipment.
    AssetCard again(conn(), CardMode::Add);
    // Equipment left behind under the old code would appear here as the new asset's own.
    ASSERT_EQ(again.load("A001", kToday), "");
    EXPECT_EQ(again.attachments().count(), 0);
}

TEST_P(AssetCardTest, AVoucherOrADepreciationKeepsTheAssetAndADepreciatedAssetKeepsItsFigures)
{
    addAsset();
    // A voucher number whose voucher is gone does not count.
    db::exec(conn(), "UPDATE FA_Change SET VoucherNumber='V1' WHERE FaCode='A001'");
    {
        AssetCard edit(conn(), CardMode::Edit);
        edit.load("A001", kToday);
        EXPECT_EQ(edit.deleteRefusal(), "");
    }
    db::exec(conn(), "INSERT INTO JZPZ_ZB (ID, PZZ, SH, DJLX) VALUES ('V1', :w, 'F', 'SG')", {{"w", QStringLiteral("记")}});
    {
        AssetCard edit(conn(), CardMode::Edit);
        edit.load("A001", kToday);
        EXPECT_EQ(edit.deleteRefusal(), QStringLiteral("该固定资产已生成记账凭证，不能删除！"));
    }
    // Removing the voucher leaves depreciation as the sole reason for the next refusal.
    db::exec(conn(), "DELETE FROM JZPZ_ZB");
    // Two months audited since entry.
    db::exec(conn(), "UPDATE FA_Info SET AccDepValue=320, AccDepPerid=2, RemainderValue=9680 WHERE Code='A001'");
    AssetCard edit(conn(), CardMode::Edit);
    ASSERT_EQ(edit.load("A001", kToday), "");
    EXPECT_EQ(edit.deleteRefusal(), QStringLiteral("该固定资产已计提折旧，不能删除！"));
    EXPECT_TRUE(edit.financialLocked());
    for (const QString& column : FinancialColumns())
        EXPECT_FALSE(edit.editable(column)) << column.toStdString();
    // A refused edit returns false; the figures, the accounts and the fields listed by
    // FinancialColumns are all closed, while the name remains open.
    EXPECT_FALSE(edit.setValue("LastDepValue", 0.0));
    EXPECT_FALSE(edit.setAccount(AccountRoles()[0], "1699", "x"));
    EXPECT_TRUE(edit.setValue("Name", QStringLiteral("新货车")));
    // The save is handed an entry date of 2020 on purpose: it must pass the checks and still not
    // reach the stored row.
    ASSERT_FALSE(edit.prepareSave({QDate(2020, 1, 1), kToday, {}}, QStringLiteral("车辆")));
    edit.write();
    db::Query q(conn(), "SELECT AccDepValue, AccDepPerid, InDate, Name FROM FA_Info");
    q.exec();
    ASSERT_TRUE(q.next());
    // Writing a changed name must not reset the accumulated figures, which the card could
    // otherwise recompute as for a new asset.
    EXPECT_EQ(q.value(0).toDouble(), 320);
    EXPECT_EQ(q.value(1).toDouble(), 2);
    EXPECT_EQ(day(q.value(2)), "2026-03-15") << "the entry date stays with the audited months";
    EXPECT_EQ(q.value(3).toString(), QStringLiteral("新货车"));
    // The new name is carried into the change row too, so both tables agree.
    EXPECT_EQ(db::scalar(conn(), "SELECT FaName FROM FA_Change").toString(), QStringLiteral("新货车"));
}

TEST_P(AssetCardTest, OfTwoCardsSavingOneAssetTheSecondFailsWholly)
{
    // Two additions of one new code.
    {
        AssetCard first(conn(), CardMode::Add);
        AssetCard second(conn(), CardMode::Add);
        // Both cards load before either writes, so each finds the code free and passes its checks.
        // The conflict can only surface in the write.
        for (AssetCard* card : {&first, &second}) {
            ASSERT_EQ(card->load("A001", kToday), "");
            fill(*card);
            card->attachments().setValue(card->addAttachment(), "Name", card == &first ? "first" : "second");
            ASSERT_FALSE(card->prepareSave({kToday, kToday, {}}, {}));
        }
        first.write();
        EXPECT_THROW(second.write(), db::DbError);
        // The failed card keeps its changes, so the input is not lost with the error.
        EXPECT_TRUE(second.hasPendingUpdates());
        EXPECT_EQ(count("SELECT COUNT(*) FROM FA_Change WHERE FaCode=:c"), 1);
        // The second card's equipment must not remain either; a write that stopped halfway would
        // have left its row behind.
        EXPECT_EQ(db::scalar(conn(), "SELECT Name FROM FA_Attachment").toString(), "first");
    }
    // Two edits of the stored asset.
    AssetCard first(conn(), CardMode::Edit);
    AssetCard second(conn(), CardMode::Edit);
    // Again both cards read the same stored state first. The second then holds outdated values
    // when it writes, and that write has to fail.
    for (AssetCard* card : {&first, &second}) {
        ASSERT_EQ(card->load("A001", kToday), "");
        card->setValue("Name", card == &first ? "first" : "second");
        card->attachments().setValue(card->addAttachment(), "Name", card == &first ? "first" : "second");
        ASSERT_FALSE(card->prepareSave({kToday, kToday, {}}, {}));
    }
    first.write();
    EXPECT_THROW(second.write(), db::DbError);
    EXPECT_EQ(db::scalar(conn(), "SELECT Name FROM FA_Info").toString(), "first");
    EXPECT_EQ(db::scalar(conn(), "SELECT FaName FROM FA_Change").toString(), "first");
    // One row comes from the addition and one from the first edit; the second card's row would
    // make three.
    EXPECT_EQ(count("SELECT COUNT(*) FROM FA_Attachment WHERE FaCode=:c"), 2);
}

TEST_P(AssetCardTest, ARetirementIsKeptOnlyByTheVoucherOfItsOwnReductionRow)
{
    addAsset();
    // The addition's voucher exists: it keeps the asset, not the retirement.
    db::exec(conn(), "UPDATE FA_Change SET VoucherNumber='V1' WHERE FaCode='A001'");
    db::exec(conn(), "INSERT INTO JZPZ_ZB (ID, PZZ, SH, DJLX) VALUES ('V1', :w, 'F', 'SG')", {{"w", QStringLiteral("记")}});
    AssetCard cut(conn(), CardMode::Cut);
    ASSERT_EQ(cut.load("A001", kToday), "");
    ASSERT_TRUE(cut.setValue("CutMode", QStringLiteral("报废")));
    ASSERT_FALSE(cut.prepareSave({kToday, kToday, kToday}, {}));
    cut.write();
    // V1 exists but belongs to the addition's row, so taking back the retirement is still allowed.
    // Deleting the whole asset would be refused by the same voucher.
    EXPECT_EQ(cut.deleteRefusal(), "");
    // The reduction's voucher, made from this card: only while it exists is the retirement kept.
    cut.change().setValue(0, "VoucherNumber", "V2");
    cut.write();
    EXPECT_EQ(cut.deleteRefusal(), "") << "a voucher number whose voucher is gone";
    db::exec(conn(), "INSERT INTO JZPZ_ZB (ID, PZZ, SH, DJLX) VALUES ('V2', :w, 'F', 'SG')", {{"w", QStringLiteral("记")}});
    // The card was not loaded again, so the refusal comes from a fresh look at the voucher table.
    EXPECT_EQ(cut.deleteRefusal(), QStringLiteral("该固定资产已生成记账凭证，不能删除！"));
    EXPECT_EQ(db::scalar(conn(), "SELECT InState FROM FA_Info").toString(), kRetired);
}

TEST_P(AssetCardTest, InModeEditTheChangeTypeIsRewrittenOnItsOwnRowAndARetiredAssetIsDeletedWhole)
{
    addAsset();
    db::exec(conn(), "INSERT INTO FA_Attachment (FaCode, SN, Name) VALUES ('A001', 1, :a), ('A001', 2, :b)",
             {{"a", QStringLiteral("备胎")}, {"b", QStringLiteral("工具箱")}});
    // Sorted, so the comparison does not depend on the order in which the database returns the
    // rows; "减少" sorts before "增加".
    auto changeTypes = [this] {
        QStringList types = values("SELECT ChangeType FROM FA_Change WHERE FaCode=:c");
        types.sort();
        return types.join(' ');
    };
    // Each edit changes the key of the loaded row: the row is found by the key it was read with.
    struct Edit {
        // An edit without a change function stands for the retirement, which needs a card in mode
        // Cut.
        const char* name;
        std::function<void(AssetCard&)> change;
        QString types;  // sorted
    };
    // The edits build on one another and must stay in this order: the third can change the
    // reduction way only because the second retired the asset. In each result the row that was not
    // edited has to stay as it was.
    const Edit edits[] = {
        {"add mode of an asset in the register", [](AssetCard& c) { ASSERT_TRUE(c.setValue("AddMode", QStringLiteral("自建"))); },
         QStringLiteral("增加:自建")},
        {"retirement", nullptr, QStringLiteral("减少:报废 增加:自建")},
        {"reduction way of a retired asset", [](AssetCard& c) { ASSERT_TRUE(c.setValue("CutMode", QStringLiteral("出售"))); },
         QStringLiteral("减少:出售 增加:自建")},
    };
    for (const Edit& e : edits) {
        AssetCard card(conn(), e.change ? CardMode::Edit : CardMode::Cut);
        ASSERT_EQ(card.load("A001", kToday), "") << e.name;
        if (e.change) {
            e.change(card);
        } else {
            card.setValue("CutMode", QStringLiteral("报废"));
        }
        ASSERT_FALSE(card.prepareSave({kToday, kToday, QDate(2026, 4, 30)}, QStringLiteral("车辆"))) << e.name;
        card.write();
        EXPECT_EQ(changeTypes(), e.types) << e.name;
    }
    EXPECT_EQ(db::scalar(conn(), "SELECT CutMode FROM FA_Info").toString(), QStringLiteral("出售"));

    // A retired asset deleted in mode "修改": the asset, both change rows and its equipment.
    AssetCard edit(conn(), CardMode::Edit);
    ASSERT_EQ(edit.load("A001", kToday), "");
    ASSERT_EQ(edit.changeKind(), ChangeKind::Cut);
    // The kind is Cut, yet in mode Edit the question concerns the whole asset. Mode Cut would take
    // back just the reduction.
    EXPECT_EQ(edit.deleteQuestion(), QStringLiteral("您确信要删除该固定资产吗?"));
    EXPECT_EQ(edit.deleteRefusal(), "");
    edit.remove();
    for (const char* sql : {"SELECT COUNT(*) FROM FA_Info WHERE Code=:c", "SELECT COUNT(*) FROM FA_Change WHERE FaCode=:c",
                            "SELECT COUNT(*) FROM FA_Attachment WHERE FaCode=:c"})
        EXPECT_EQ(count(sql), 0) << sql;
}

TEST_P(AssetCardTest, ANewAttachmentTakesANumberNoOtherRowHasHad)
{
    AssetCard card(conn(), CardMode::Add);
    ASSERT_EQ(card.load("A001", kToday), "");
    fill(card);
    for (int i = 0; i < 3; ++i)
        card.attachments().setValue(card.addAttachment(), "Name", QString::number(i + 1));
    ASSERT_FALSE(card.prepareSave({kToday, kToday, {}}, {}));
    card.write();
    // Read from the table and not from the card, so the numbers compared are the ones really
    // stored.
    auto stored = [this] { return values("SELECT SN FROM FA_Attachment WHERE FaCode=:c ORDER BY SN").join(','); };
    ASSERT_EQ(stored(), "1,2,3");
    // A row removed, one added, saved: the new row never takes a number still stored or just freed.
    struct Step {
        // The row index counts what the card shows at that moment, so it has to be read against
        // the result of the step before.
        int removed;  // the row shown
        int sn;
        const char* after;
    };
    AssetCard edit(conn(), CardMode::Edit);
    ASSERT_EQ(edit.load("A001", kToday), "");
    // The card starts with 1, 2, 3. Removing row 0 and adding gives 4, so 2, 3, 4 are stored. Row
    // 2 is now number 4; once it is removed the new row gets 5, though 4 is free again. One card
    // runs both steps, so it must not fall back to the highest number left plus one.
    for (const Step& s : {Step{0, 4, "2,3,4"}, Step{2, 5, "2,3,5"}}) {
        edit.attachments().Remove(s.removed);
        const int r = edit.addAttachment();
        EXPECT_EQ(edit.attachments().value(r, "SN").toInt(), s.sn) << s.after;
        ASSERT_FALSE(edit.prepareSave({kToday, kToday, {}}, {}));
        // A reused number could collide with the stored row that is being deleted in the same
        // write.
        ASSERT_NO_THROW(edit.write()) << s.after;
        EXPECT_EQ(stored(), s.after);
    }
}

// TEST_P bodies run only for an instantiated suite, so this line is what makes the tests above
// run.
INSTANTIATE_BOTH_KINDS(AssetCardTest);
