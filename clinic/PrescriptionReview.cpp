/*
 * Moves a prescription through its review states in CFD_ZB.SFZT: "1" or "5" is submitted to "2",
 * "2" is accepted to "3", and a review ends in "4" or "5". Each write names the loaded state in
 * its where clause and goes through claim(), which reads the number of changed rows as the
 * verdict. Callers therefore pass the SFZT they loaded, not one read again just before the write.
 */
#include "PrescriptionReview.h"

#include "db/Db.h"

namespace clinic {

namespace {

const QString kChanged = QStringLiteral("当前处方的审方状态已经发生变化，不能再执行该操作，请重新打开处方再试！");

// Submitted, accepted and approved; in these states the remote store window hides its submit
// button.
bool locked(const QString& s) { return s == QLatin1String("2") || s == QLatin1String("3") || s == QLatin1String("4"); }

// Runs one claiming update; a row not matched means someone else moved the state first.
ReviewOutcome claim(db::Connection& c, const QString& sql, const QList<QPair<QString, QVariant>>& params)
{
    // Three results are possible: one row changed is ok, any other count is lost with kChanged,
    // and a database error leaves both flags false with the database's message.
    ReviewOutcome out;
    try {
        out.ok = db::exec(c, sql, params) == 1;
        out.lost = !out.ok;
        if (out.lost)
            out.message = kChanged;
    } catch (const db::DbError& e) {
        out.message = e.message();
    }
    return out;
}

}  // namespace

// In remote mode the store's window offers submission unless the state is locked, while a window
// opened from the queue shows its button in every state. On site the button shows for "1", "2",
// "3" and "5", so it disappears for "4" and for an empty state.
ReviewButton ReviewButtonFor(int reviewMode, int windowMode, const QString& sfzt)
{
    const QString s = sfzt.trimmed();
    if (reviewMode == kRemoteReview) {
        if (windowMode == 0)
            return {QStringLiteral("提交[&S]"), !locked(s)};
        return {QStringLiteral("审批意见[&A]"), true};
    }
    const bool open = s == QLatin1String("1") || s == QLatin1String("2") || s == QLatin1String("3") ||
                      s == QLatin1String("5");
    return {QStringLiteral("审方[&A]"), open};
}

bool CanSubmit(const QString& sfzt)
{
    const QString s = sfzt.trimmed();
    return s == QLatin1String("1") || s == QLatin1String("5");
}

ReviewOutcome SubmitPrescription(db::Connection& c, const QString& id, const QString& asLoaded)
{
    // Refused without touching the database, yet reported as lost, so the caller handles it like a
    // claim that failed in the store. In the update below, coalesce makes a null YY count as
    // unused; a bare comparison with null would match no row.
    if (!CanSubmit(asLoaded))
        return {false, kChanged, true};
    return claim(c,
                 QStringLiteral("update CFD_ZB set SFZT=:to where ID=:id and SFZT=:from and coalesce(YY,'F')<>'T'"),
                 {{QStringLiteral(":to"), QStringLiteral("2")},
                  {QStringLiteral(":id"), id},
                  {QStringLiteral(":from"), asLoaded.trimmed()}});
}

ReviewOutcome AcceptPrescription(db::Connection& c, const QString& id, const QString& asLoaded,
                                 const QString& pharmacist)
{
    if (asLoaded.trimmed() != QLatin1String("2"))
        return {false, kChanged, true};
    return claim(c, QStringLiteral("update CFD_ZB set SFZT=:to, SFYS=:sfys where ID=:id and SFZT=:from"),
                 {{QStringLiteral(":to"), QStringLiteral("3")},
                  {QStringLiteral(":sfys"), pharmacist},
                  {QStringLiteral(":id"), id},
                  {QStringLiteral(":from"), QStringLiteral("2")}});
}

ReviewOutcome WriteReview(db::Connection& c, const QString& id, const QString& asLoaded, const ReviewResult& r,
                          const QDateTime& serverNow)
{
    // Only "4" and "5" end a review. Any other result is refused with lost false, since the stored
    // state was never compared.
    const bool approved = r.result == QLatin1String("4");
    if (!approved && r.result != QLatin1String("5"))
        return {false, kChanged, false};
    const QString from = asLoaded.trimmed();
    // An empty stored state matches only a null or empty column.
    const QString stateTest = from.isEmpty() ? QStringLiteral("coalesce(SFZT,'')=:from") : QStringLiteral("SFZT=:from");
    // The optional columns are added to the text here and their values to params below under the
    // same conditions, so both must change together. An approval with a national code sets GJBM
    // and SH as well; a return with "5" leaves SH as it is.
    QString sql = QStringLiteral("update CFD_ZB set SFZT=:to, PZ=:pz, SFYS=:sfys, SFRQ=:sfrq");
    if (r.writesNationalCode)
        sql += QStringLiteral(", GJBM=:gjbm");
    if (approved)
        sql += QStringLiteral(", SH=:sh");
    sql += QStringLiteral(" where ID=:id and ") + stateTest + QStringLiteral(" and coalesce(YY,'F')<>'T'");
    QList<QPair<QString, QVariant>> params{{QStringLiteral(":to"), r.result},
                                           {QStringLiteral(":pz"), r.note},
                                           {QStringLiteral(":sfys"), r.reviewer},
                                           {QStringLiteral(":sfrq"), serverNow},
                                           {QStringLiteral(":id"), id},
                                           {QStringLiteral(":from"), from}};
    if (r.writesNationalCode)
        params.append({QStringLiteral(":gjbm"), r.nationalCode});
    if (approved)
        params.append({QStringLiteral(":sh"), QStringLiteral("T")});
    return claim(c, sql, params);
}

}  // namespace clinic
