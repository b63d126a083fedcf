/*
 * Supplies the business checks and totals of sales documents as callbacks on a DocKind. The header
 * check runs against payment method and balance, the line check looks for missing or forbidden
 * values and may ask the operator, and the settlement check adds up payments and works out member
 * points. The callbacks share one SalesRules object: the totals fill its sums, from which the
 * settlement check later derives the points, and that check collects the voucher numbers in it.
 * The header check must come before the lines, because it empties the note text that TidySalesLine
 * builds up line by line.
 */
#include "SalesChecks.h"

#include "AutoPrescription.h"

#include "db/Db.h"
#include "db/DateTimeUtils.h"
#include "db/RowSet.h"
#include "docs/Rounding.h"
#include "print/BillPrintValues.h"

#include <cmath>

namespace sales {

namespace {

const QString kHint = QStringLiteral("提示：");

QString text(const QVariant& v) { return v.isNull() ? QString() : v.toString().trimmed(); }

// True for text beginning with T or Y in either case, such as "T", "true" or "yes"; null and empty
// text are false.
bool flag(const QVariant& v)
{
    const QString t = text(v);
    return t.startsWith(u'T', Qt::CaseInsensitive) || t.startsWith(u'Y', Qt::CaseInsensitive);
}

PendingMessage warning(const QString& message) { return PendingMessage{message, kHint, mb::IconWarning}; }

// A rules object without the member callback counts as an ordinary customer, so the member-only
// payment methods are refused.
bool isMember(const SalesRules& rules) { return rules.member && rules.member(); }

// Settlement method kinds (BM_JSFS.LX) the checks know.
constexpr int kStoredValue = 2;
constexpr int kVoucher = 4;
constexpr int kPointsToCash = 8;

const QString kStoredValueRefused = QStringLiteral("普通客户不能使用[储值卡]结算方式！");

// The second button is the default, so pressing Enter at once answers No and the line is not
// accepted by accident.
bool yes(QWidget* owner, const QString& question)
{
    return MsgBox(owner, question, QStringLiteral("提示"), mb::YesNo | mb::IconQuestion | mb::DefaultButton2) == mb::IdYes;
}

QDate dayOf(const QVariant& v) { return db::toDateTime(v).date(); }

// What a return of the note may still take back of the line's medicine and batch: what the note
// sold of it, less the approved returns of that note (other than this one) and this return's
// other lines of it.
double ReturnableOfNote(GoodsDocument& doc, int row, const QString& note)
{
    const RowSet& lines = doc.lines();
    const QString drug = text(lines.value(row, QStringLiteral("YPBM")));
    const QString batch = text(lines.value(row, QStringLiteral("SCPH")));
    const QString receipt = text(lines.value(row, QStringLiteral("RKPH")));
    db::Connection& c = doc.context().connection;
    QList<QPair<QString, QVariant>> key{{QStringLiteral("note"), note},
                                        {QStringLiteral("ypbm"), drug},
                                        {QStringLiteral("scph"), batch},
                                        {QStringLiteral("rkph"), receipt}};
    // The coalesce calls mirror text(), which turns a null batch into an empty string; without
    // them a line without SCPH or RKPH would find nothing sold.
    const double sold =
        db::scalar(c,
                   QStringLiteral("select coalesce(sum(SL),0) from XSD_MX where ID=:note and YPBM=:ypbm and "
                                  "coalesce(SCPH,'')=:scph and coalesce(RKPH,'')=:rkph"),
                   key)
            .toDouble();
    // Added only now, because the first statement has no :self parameter while the second needs it
    // to leave this return out of the sum.
    key.append({QStringLiteral("self"), text(doc.headerValue(QStringLiteral("ID")))});
    const double returned =
        db::scalar(c,
                   QStringLiteral("select coalesce(sum(M.SL),0) from XTD_MX M join XTD_ZB Z on Z.ID=M.ID where "
                                  "Z.ID_XSD=:note and Z.SH='T' and Z.ID<>:self and M.YPBM=:ypbm and "
                                  "coalesce(M.SCPH,'')=:scph and coalesce(M.RKPH,'')=:rkph"),
                   key)
            .toDouble();
    double others = 0;
    for (int r = 0; r < lines.count(); ++r)
        if (r != row && text(lines.value(r, QStringLiteral("YPBM"))) == drug &&
            text(lines.value(r, QStringLiteral("SCPH"))) == batch && text(lines.value(r, QStringLiteral("RKPH"))) == receipt)
            others += lines.value(r, QStringLiteral("SL")).toDouble();
    // With 10 sold, 3 returned earlier and 2 on this return's other lines, 5 remain for the line.
    // The result can be negative, so callers have to allow for that.
    return sold - returned - others;
}

}  // namespace

PendingMessage CheckSalesHeader(GoodsDocument& doc, const SalesRules& rules, QString& focusField)
{
    const QString& k = doc.kind().K;
    const bool note = k == QLatin1String("XSD"), ret = k == QLatin1String("XTD"), order = k == QLatin1String("XDD");
    if (!note && !ret && !order)
        return {};
    const QString method = text(doc.headerValue(QStringLiteral("JSFSBM")));
    if (method.isEmpty()) {
        focusField = QStringLiteral("JSFSBM");
        return warning(QStringLiteral("请先填写[结算方式]！"));
    }
    if ((note || ret) && !isMember(rules)) {
        db::Query q(doc.context().connection, QStringLiteral("select LX from BM_JSFS where BM=:bm"));
        q.bind(QStringLiteral("bm"), method).exec();
        // A method without a BM_JSFS row or with a null LX passes; only a known stored-value
        // method is refused.
        if (q.next() && !q.value(0).isNull() && q.value(0).toInt() == kStoredValue) {
            focusField = QStringLiteral("JSFSBM");
            return warning(kStoredValueRefused);
        }
    }
    // Rounding to cents first keeps a residue such as -0.004 from counting as overpayment, while
    // -0.01 still does.
    const bool open = RoundChecked(nullptr, 2, QString(), doc.headerValue(QStringLiteral("WJS")).toDouble()) < 0;
    if (ret && open) {
        focusField = QStringLiteral("XJS");
        return warning(QStringLiteral("[本次现付]不能大于[应付]！"));
    }
    if (order && open) {
        focusField = QStringLiteral("YJS");
        return warning(QStringLiteral("[预收]不能大于[总合计]！"));
    }
    // The line check writes the note's content text afresh.
    if (note && !text(doc.headerValue(QStringLiteral("NR"))).isEmpty())
        doc.setHeaderValue(QStringLiteral("NR"), QString());
    return {};
}

// The missing-field tests run in sequence and overwrite f.text, so with several gaps the last one
// found is reported. Kind 1 marks a text that is a complete reason, kind 2 a question the operator
// answered with No; otherwise the text is just the label of an empty field. Returns leave after
// their own block, so the medicine, expiry and price tests further down apply to a note being
// approved.
SalesLineFinding CheckSalesLine(GoodsDocument& doc, int row, const SalesRules& rules, QWidget* owner)
{
    SalesLineFinding f;
    const QString& k = doc.kind().K;
    const bool note = k == QLatin1String("XSD"), ret = k == QLatin1String("XTD");
    if (!note && !ret)
        return f;
    const RowSet& lines = doc.lines();
    auto value = [&](const char* c) { return lines.value(row, QString::fromLatin1(c)); };
    auto number = [&](const char* c) { return value(c).toDouble(); };
    const bool approving = doc.saveMode() == DocSaveMode::Approve;
    const QString cb = text(value("CB"));
    if (cb != QLatin1String("N") && text(value("CKBM")).isEmpty())
        f.text = QStringLiteral("仓库");
    if (cb != QLatin1String("N") && text(value("ZP")) == QLatin1String("F") && number("SL") == 0)
        f.text = QStringLiteral("数量");
    if (text(value("JG")) == QLatin1String("T") && text(value("UID")).isEmpty() && rules.options.traceCodesRequired)
        f.text = QStringLiteral("追溯码");
    if (cb == QLatin1String("A") && text(value("SCPH")).isEmpty())
        f.text = QStringLiteral("生产批号");
    // Goes through the whole list without stopping, so the last empty column in it supplies the
    // label.
    auto reviewFields = [&](std::initializer_list<std::pair<const char*, const char*>> fields) {
        for (const auto& [column, label] : fields)
            if (text(value(column)).isEmpty())
                f.text = QString::fromUtf8(label);
    };
    if (ret) {
        if (value("YXQX").toInt() > 0 && value("YXQZ").isNull())
            f.text = QStringLiteral("有效期至");
        if (approving && rules.options.reviewMode)
            reviewFields({{"YSJL", "验收结论"}, {"ZLZK", "质量状况"}, {"BZQK", "包装情况"}});
        // A return of a note gives back no more than the note sold, less what came back before.
        const QString note = text(doc.headerValue(QStringLiteral("ID_XSD")));
        if (approving && f.text.isEmpty() && !note.isEmpty()) {
            const double left = ReturnableOfNote(doc, row, note);
            // The small tolerance lets a return of exactly the remaining quantity pass despite
            // binary residue in the subtraction: with 5 left, 5 passes and 6 is refused.
            if (number("SL") > left + 1e-9) {
                f.kind = 1;
                // A negative remainder, possible when other lines already take more than is left,
                // is shown as 0.
                f.text = QStringLiteral("退货数量超过了参考出库单尚可退回的数量(") + FloatToGeneralText(left < 0 ? 0 : left) +
                         QStringLiteral(")");
            }
        }
        return f;
    }
    if (!approving)
        return f;
    // Lines filled from other documents passed no entry: the medicine's class is checked here.
    {
        db::Query drug(doc.context().connection,
                       QStringLiteral("select MC, YPLX, TSFL, QY_FLAG from BM_YP where BM=:bm"));
        const QString code = text(value("YPBM"));
        drug.bind(QStringLiteral("bm"), code).exec();
        const bool found = drug.next();
        // An imported code of no medicine in use stays on its line until the approval names it.
        if (!code.isEmpty() && (!found || text(drug.value(3)) != QLatin1String("T"))) {
            f.kind = 1;
            f.text = QStringLiteral("药品[") + code + QStringLiteral("]不存在或已停用");
            return f;
        }
        // Skipped when a field is already missing, since the line fails anyway and that label
        // should stay the one reported.
        if (found && f.text.isEmpty()) {
            if (rules.options.prescriptionRequired && text(drug.value(1)) == QStringLiteral("处方药") &&
                text(doc.headerValue(QStringLiteral("ID_CFD"))).isEmpty()) {
                f.kind = 1;
                f.text = QStringLiteral("[") + text(drug.value(0)) + QStringLiteral("]为处方药,必须凭处方才可调配、购买和使用");
                return f;
            }
            if (text(drug.value(2)) == QStringLiteral("含麻黄碱类复方制剂") &&
                text(doc.headerValue(QStringLiteral("SFZH"))).isEmpty()) {
                f.kind = 1;
                f.text = QStringLiteral("[") + text(drug.value(0)) + QStringLiteral("]属于") + text(drug.value(2)) +
                         QStringLiteral("，需实名登记");
                return f;
            }
        }
    }
    const QDate day = dayOf(doc.headerValue(QStringLiteral("RQ")));
    if (value("YXQX").toInt() > 0) {
        const QDate expiry = dayOf(value("YXQZ"));
        const int near = value("JXQX").toInt();
        // A medicine with YXQX above 0 must carry a date. One expiring on the document's own day
        // is not expired yet, because the comparison is strict.
        if (!expiry.isValid()) {
            f.text = QStringLiteral("有效期至");
        } else if (expiry < day) {
            f.kind = 1;
            f.text = QStringLiteral("药品已过期！");
        } else if (near > 0 && expiry.addDays(-near) < day) {
            // The count includes the document's day: from 1 March to an expiry on 10 March it
            // shows 10. With JXQX 30 the question comes for an expiry up to 30 March, while 31
            // March passes without it.
            const QString days = QString::number(day.daysTo(expiry) + 1);
            if (!yes(owner, QStringLiteral("当前行的药品") + days + QStringLiteral("天后即将过期！，您确信要落单吗？")))
                f.kind = 2;
        }
    }
    const double SL = number("SL"), JE = number("JE");
    if (SL > 0 && !flag(value("ZP"))) {
        // Compares whole line amounts, rounded to amountDecimals, because JE itself is a rounded
        // figure. At 2 decimals, 3 pieces for 10.00 against a price of 3.334 differ by -0.002,
        // which rounds to 0 and is not below.
        auto below = [&](double price) { return RoundChecked(nullptr, rules.options.amountDecimals, QString(), JE - SL * price); };
        const double lowest = number("DJ_ZDJ"), highest = number("DJ_ZGJ");
        // A limit price of 0 means none is set, here and for the highest price.
        if (lowest > 0 && below(lowest) < 0) {
            f.kind = 1;
            f.text = QStringLiteral("当前行药品的售价低于最低售价(") + FloatToGeneralText(lowest) + QStringLiteral(")！");
        }
        if (highest > 0 && below(highest) > 0) {
            f.kind = 1;
            f.text = QStringLiteral("当前行药品的售价高于最高售价(") + FloatToGeneralText(highest) + QStringLiteral(")！");
        }
        // Without mayBelowCost the line is refused outright; with it the operator is asked only if
        // askBelowCost is set, else the sale passes silently.
        if (below(number("CBJJ")) < 0) {
            if (!rules.options.mayBelowCost) {
                f.kind = 1;
                f.text = QStringLiteral("当前行药品的售价低于成本均价！");
            } else if (rules.options.askBelowCost &&
                       !yes(owner, QStringLiteral("当前行药品的售价低于成本均价，您确信要落单吗？"))) {
                f.kind = 2;
            }
        }
    }
    if (rules.options.reviewMode)
        reviewFields({{"FHJL", "复核结论"}, {"ZLZK", "质量状况"}, {"BZQK", "包装情况"}});
    return f;
}

// Kind 1 on a note or return is worded as a statement about the line; the rest goes into the
// pattern for an unfilled field, so the label 仓库 becomes "当前行的[仓库]还没有填写呢！". A finding without text
// gives an empty message.
PendingMessage SalesLineMessage(const QString& kind, const SalesLineFinding& finding)
{
    if (finding.text.isEmpty())
        return {};
    if (finding.kind == 1 && (kind == QLatin1String("XSD") || kind == QLatin1String("XTD")))
        return warning(QStringLiteral("当前行的") + finding.text + QStringLiteral("！"));
    return warning(QStringLiteral("当前行的[") + finding.text + QStringLiteral("]还没有填写呢！"));
}

// Runs once for each accepted line and appends to NR, so it relies on CheckSalesHeader having
// emptied that field; otherwise a repeated save would list the lines twice.
void TidySalesLine(GoodsDocument& doc, int row, const SalesRules& rules)
{
    const RowSet& lines = doc.lines();
    // The summary is made from the first line's name alone, so the other rows do not touch it.
    if (row == 0)
        FillBillSummary(doc.context().connection, doc.kind().K, doc.header(), 0, text(lines.value(0, QStringLiteral("YPMC"))));
    if (doc.kind().K != QLatin1String("XSD") || !rules.prescription || rules.prescription().isEmpty())
        return;
    auto value = [&](const char* c) { return text(lines.value(row, QString::fromLatin1(c))); };
    const QDate expiry = dayOf(lines.value(row, QStringLiteral("YXQZ")));
    const QString line = value("YPMC") + u' ' + FloatToGeneralText(lines.value(row, QStringLiteral("SL")).toDouble()) +
                         value("JLDW") + u' ' + value("SCPH") + u' ' +
                         (expiry.isValid() ? expiry.toString(QStringLiteral("yyyy-MM-dd")) : QString());
    const QString before = text(doc.headerValue(QStringLiteral("NR")));
    // The cut is applied to the joined text, not to the new piece, so the header value is cut
    // again after each added line.
    doc.setHeaderValue(QStringLiteral("NR"), CutNoteContent(before.isEmpty() ? line : before + u';' + line));
}

// Adds up the payment rows by kind, then writes stored value, redeemed points and earned points to
// the header. A refusal returns from inside the loop, before these header fields are written.
PendingMessage CheckSalesSettlement(GoodsDocument& doc, SalesRules& rules)
{
    const QString& k = doc.kind().K;
    const bool note = k == QLatin1String("XSD");
    if ((!note && k != QLatin1String("XTD")) || doc.sideCount() == 0)
        return {};
    const SalesCheckOptions& o = rules.options;
    const bool member = isMember(rules);
    // Emptied first, because the check can run several times on one note and would otherwise
    // collect the same voucher numbers again.
    if (note)
        rules.vouchers.clear();
    double storedValue = 0, vouchers = 0, pointsCash = 0, redeemed = 0;
    RowSet& settlement = doc.side(0);
    const bool keepsPoints = settlement.columnIndex(QStringLiteral("DXJF")) >= 0;
    for (int r = 0; r < settlement.count(); ++r) {
        const int lx = settlement.value(r, QStringLiteral("LX")).toInt();
        const double amount = settlement.value(r, QStringLiteral("JSJE")).toDouble();
        // Rows without an amount are passed over before the member tests, so an unused
        // stored-value row does not block an ordinary customer.
        if (amount == 0)
            continue;
        if (lx == kStoredValue) {
            storedValue += amount;
            if (!member)
                return warning(kStoredValueRefused);
        } else if (lx == kVoucher) {
            // Only vouchers that earn no points are summed, since this sum is later taken out of
            // the amount points are given for.
            if (!o.vouchersEarnPoints)
                vouchers += amount;
            const QString number = text(settlement.value(r, QStringLiteral("PH")));
            if (note && !number.isEmpty())
                rules.vouchers << number;
        } else if (lx == kPointsToCash) {
            if (!member)
                return warning(QStringLiteral("普通客户不能使用[积分兑现金]结算方式！"));
            // Also keeps a missing ratio from quietly turning the cash into 0 points.
            if (o.pointsPerCash <= 0)
                return warning(QStringLiteral("系统中没有设置积分兑现金的比例，不能使用[积分兑现金]结算方式！"));
            // Cut to whole points; the product is rounded first so 0.29 x 100 stays 29.
            const double points = std::trunc(RoundChecked(nullptr, 6, QString(), amount * o.pointsPerCash));
            double used = points;
            if (keepsPoints) {
                // Points already entered on the row win over the computed ones; only an empty or
                // zero DXJF is filled in. For an amount of 1.55 at 10 points per unit that is 15.
                if (settlement.value(r, QStringLiteral("DXJF")).toDouble() == 0)
                    settlement.setValue(r, QStringLiteral("DXJF"), points);
                used = settlement.value(r, QStringLiteral("DXJF")).toDouble();
            }
            pointsCash += amount;
            redeemed += used;
        }
    }
    // Sets a header field only when its number or its null state changes, so repeating the check
    // on unchanged payments writes nothing.
    auto put = [&doc](const char* column, const QVariant& v) {
        const QString c = QString::fromLatin1(column);
        const QVariant old = doc.headerValue(c);
        if (old.isNull() != v.isNull() || (!v.isNull() && old.toDouble() != v.toDouble()))
            doc.setHeaderValue(c, v);
    };
    put("CZJE", RoundChecked(nullptr, 2, QString(), storedValue));
    put("DXJF", redeemed);
    // Replaces an unset ratio of 0 by 1, which avoids a division by zero and gives one point per
    // unit of money.
    const double perPoint = o.amountPerPoint == 0 ? 1 : o.amountPerPoint;
    // With a base of 250, 20 paid from points, 30 in vouchers and 10 per point, this gives 20;
    // rulePoints of 5 are added after the rounding and make it 25.
    double points = RoundChecked(nullptr, o.pointsDecimals, QString(),
                                 (rules.sums.pointsBaseAmount - pointsCash - vouchers) / perPoint) +
                    rules.sums.rulePoints;
    double earned = 0;
    if (member && points > 0) {
        // The store's multiple applies to notes only and takes precedence: doublePoints is
        // consulted only when the multiple is 1, so the two never combine. The 25 points above
        // become 50 under either a multiple of 2 or doubling.
        const double multiple = note && rules.storePointsMultiple ? rules.storePointsMultiple() : 1;
        if (multiple != 1)
            points *= multiple;
        else if (rules.doublePoints && rules.doublePoints())
            points *= 2;
        earned = points;
    }
    put("BCJF", earned);
    return {};
}

// Each callback holds its own copy of the shared pointer, so the rules live as long as the kind
// uses them, and a change to the rules is seen by all of them.
void UseSalesRules(DocKind& kind, std::shared_ptr<SalesRules> rules)
{
    kind.totals = [rules](GoodsDocument& doc, int editedLine, QWidget* owner) {
        CalcSalesTotals(doc, editedLine, rules->lineRules, rules->options.pointsDecimals, rules->sums, owner);
    };
    const QString k = kind.K;
    if (k == QLatin1String("XSD") || k == QLatin1String("XTD") || k == QLatin1String("XDD"))
        kind.headerCheck = [rules](GoodsDocument& doc, QString& focus) { return CheckSalesHeader(doc, *rules, focus); };
    // Installed for every kind, though CheckSalesLine leaves its finding at the defaults for
    // anything but a note or return. TidySalesLine runs only after a pass, so a refused line never
    // reaches the summary or the note text.
    kind.askingLineCheck = [rules](GoodsDocument& doc, int row, QWidget* owner) {
        const SalesLineFinding f = CheckSalesLine(doc, row, *rules, owner);
        if (!f.passed()) {
            MsgBox(owner, SalesLineMessage(doc.kind().K, f));
            return false;
        }
        TidySalesLine(doc, row, *rules);
        return true;
    };
    // Points are derived from rules->sums, so the totals must have run on the current lines before
    // this check.
    if (k == QLatin1String("XSD") || k == QLatin1String("XTD"))
        kind.closingCheck = [rules](GoodsDocument& doc, QString&) { return CheckSalesSettlement(doc, *rules); };
}

}  // namespace sales
