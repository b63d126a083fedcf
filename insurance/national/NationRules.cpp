// The platform's rule analysis of a visit (3102), its warnings shown to the operator, and the
// operator's choice sent back (3103). The two rule objects hold strings only.
#include "YB_NationService.h"

#include "NationHttp.h"
#include "YB_ShowWarnsForm.h"

#include "session/DMForm.h"

#include <QJsonArray>
#include <memory>

using nation::TextOf;

namespace {
// Gathers the person, the settlement amounts and the encounter into PatientDto and EncounterDto,
// sends them for analysis and returns the operator's decision on the warnings. The two objects are
// filled over several calls and keep their values until ResetRuleDtos. The amounts must be in
// place before RunRuleAnalysis, which completes the encounter and nests a copy of it in the
// patient. Its result is -1 when there was nothing to analyse or report, 0 when a step failed, and
// 1 when the feedback went through.
const QString kWarnsCaption = QStringLiteral("[明细审核事中分析服务]违规信息(3102)");
}  // namespace

// Inserting replaces only the keys it names, so without this a visit that skips a fill step would
// carry the previous visit's values.
void TYB_NationService::ResetRuleDtos()
{
    PatientDto = QJsonObject();
    EncounterDto = QJsonObject();
}

// An absent baseinfo reads as an empty object, so the keys are still written and an earlier
// person's values do not survive.
void TYB_NationService::FillPatientDto(const QJsonObject& person)
{
    const QJsonObject base = person.value(QStringLiteral("baseinfo")).toObject();
    PatientDto.insert(QStringLiteral("patn_id"), TextOf(base.value(QStringLiteral("psn_no"))));
    PatientDto.insert(QStringLiteral("patn_name"), TextOf(base.value(QStringLiteral("psn_name"))));
    PatientDto.insert(QStringLiteral("gend"), TextOf(base.value(QStringLiteral("gend"))));
    PatientDto.insert(QStringLiteral("brdy"), TextOf(base.value(QStringLiteral("brdy"))));
}

// The names differ on the two sides: a psn_part_amt of 12.5 is stored as ownpay_amt "12.5".
void TYB_NationService::FillEncounterAmounts(const QJsonObject& setlInfo)
{
    // Numbers become text with up to 15 significant digits, which hides binary rounding: 0.1 + 0.2
    // gives "0.3", and 80.00 gives "80".
    const auto amount = [&setlInfo](const char* from) {
        const QJsonValue v = setlInfo.value(QLatin1String(from));
        return v.isDouble() ? QString::number(v.toDouble(), 'g', 15) : TextOf(v);
    };
    EncounterDto.insert(QStringLiteral("medfee_sumamt"), amount("medfee_sumamt"));
    EncounterDto.insert(QStringLiteral("ownpay_amt"), amount("psn_part_amt"));
    EncounterDto.insert(QStringLiteral("selfpay_amt"), amount("psn_cash_pay"));
    EncounterDto.insert(QStringLiteral("acct_payamt"), amount("acct_pay"));
    EncounterDto.insert(QStringLiteral("ma_amt"), amount("maf_pay"));
    EncounterDto.insert(QStringLiteral("hifp_payamt"), amount("hifp_pay"));
}

// Runs last of the fill steps, because it closes the encounter by copying it into PatientDto.
void TYB_NationService::BuildEncounterDto()
{
    const SystemSettings& s = dm_.Settings;
    // Every user type but "0" counts as a clinic here, an empty setting included.
    const bool clinic = s.YB_UserType != QLatin1String("0");
    const QString id = TFormDM::NewLogId();
    EncounterDto.insert(QStringLiteral("mdtrt_id"), id);
    EncounterDto.insert(QStringLiteral("medins_id"), s.YB_UserId);
    EncounterDto.insert(QStringLiteral("medins_name"), s.YB_UserName);
    EncounterDto.insert(QStringLiteral("medins_admdvs"), Api->MdtrtareaAdmvs);
    // Two code sets exist for the same choice: a clinic is D211 in the listed districts and 2
    // elsewhere, the other kind P939 or 1.
    QString type;
    if (District().Among(nation::lists::InstitutionTypes))
        type = clinic ? QStringLiteral("D211") : QStringLiteral("P939");
    else
        type = clinic ? QStringLiteral("2") : QStringLiteral("1");
    EncounterDto.insert(QStringLiteral("medins_type"), type);
    EncounterDto.insert(QStringLiteral("medins_lv"), s.YB_UserLevel);
    EncounterDto.insert(QStringLiteral("med_mdtrt_type"), clinic ? QStringLiteral("1") : QStringLiteral("3"));
    EncounterDto.insert(QStringLiteral("med_type"), MedType);
    EncounterDto.insert(QStringLiteral("matn_stas"), QStringLiteral("0"));
    EncounterDto.insert(QStringLiteral("setl_totlnum"), QStringLiteral("1"));
    EncounterDto.insert(QStringLiteral("insutype"), Insutype);
    EncounterDto.insert(QStringLiteral("reim_flag"), QStringLiteral("1"));
    EncounterDto.insert(QStringLiteral("out_setl_flag"), QStringLiteral("1"));

    // InsuplcAdmdvs is kept on Api from identifying the person, so that has to happen before the
    // analysis.
    PatientDto.insert(QStringLiteral("poolarea"), Api->InsuplcAdmdvs);
    PatientDto.insert(QStringLiteral("curr_mdtrt_id"), id);
    const QString key = District().PlainEncounterKey() ? QStringLiteral("encounter_dtos") : QStringLiteral("fsi_encounter_dtos");
    // The array holds a copy: a later change to EncounterDto does not reach the patient already
    // built. The visit id is the same in both objects.
    PatientDto.insert(key, QJsonArray{EncounterDto});
}

// The operator is asked only when the reply holds warnings; the answer then goes straight to
// SendRuleFeedback, whose result is returned.
int TYB_NationService::RunRuleAnalysis(QWidget* owner, const QString& trigScen)
{
    if (!IsLocalInsured() || !District().Among(nation::lists::RuleAnalysis))
        return -1;
    BuildEncounterDto();
    QJsonObject data;
    data.insert(QStringLiteral("syscode"), QStringLiteral("krvn"));
    data.insert(QStringLiteral("patient_dtos"), QJsonArray{PatientDto});
    data.insert(QStringLiteral("rule_ids"), QJsonArray());
    data.insert(QStringLiteral("task_id"), TFormDM::NewLogId());
    data.insert(QStringLiteral("trig_scen"), trigScen);
    QJsonObject answer;
    if (!Api->AnalyseDetails3102(owner, QJsonObject{{QStringLiteral("data"), data}}, answer))
        return 0;
    // A missing or non-array result also reads as empty and so counts as no warnings.
    const QJsonArray result = answer.value(QStringLiteral("result")).toArray();
    if (result.isEmpty())
        return -1;
    WarnChoice choice;
    // A set AskWarnings takes the place of the dialog and supplies both the decision and the
    // reason.
    if (AskWarnings) {
        choice = AskWarnings(owner, answer, kWarnsCaption);
    } else {
        std::unique_ptr<QDialog> dialog(CreateDialog(QStringLiteral("TFormYB_ShowWarns"), owner));
        auto* warns = qobject_cast<TFormYB_ShowWarns*>(dialog.get());
        // Without the dialog nobody chose: nothing goes back as the operator's choice.
        if (!warns)
            return 0;
        warns->Fill(answer, kWarnsCaption);
        // Closing the window counts as not continuing, the same as a refusal; the reason is copied
        // out before the dialog is destroyed.
        choice.continued = warns->exec() == QDialog::Accepted;
        choice.reason = warns->FeedbackReason;
    }
    // The feedback is sent for either decision, "1" to continue and "2" not to, so a return of 1
    // speaks of the sending and not of what was chosen.
    return SendRuleFeedback(owner, answer, QStringLiteral("2"), choice.continued ? QStringLiteral("1") : QStringLiteral("2"),
                            choice.reason);
}

// One decision and one reason cover the whole reply: three warnings give three entries that differ
// only in warn_rslt_id.
int TYB_NationService::SendRuleFeedback(QWidget* owner, const QJsonObject& analysis, const QString& warnType,
                                        const QString& dspoWay, const QString& dspoWayRea)
{
    // This district gets no 3103, and the caller sees the same -1 as for a visit without warnings.
    if (District().Among(QStringLiteral("陕西")))
        return -1;
    QJsonArray warns;
    for (const QJsonValue& v : analysis.value(QStringLiteral("result")).toArray()) {
        const QJsonObject e = v.toObject();
        // Each warning carries its own id; one without any gets an empty id, never its neighbour's.
        const QString id = e.contains(QStringLiteral("jrId")) ? TextOf(e.value(QStringLiteral("jrId")))
                                                               : TextOf(e.value(QStringLiteral("jr_id")));
        warns.append(QJsonObject{{QStringLiteral("warn_rslt_id"), id},
                                 {QStringLiteral("dspo_way"), dspoWay},
                                 {QStringLiteral("dspo_way_rea"), dspoWayRea}});
    }
    const QJsonObject data{{QStringLiteral("warn_type"), warnType}, {QStringLiteral("warns"), warns}};
    return Api->Feedback3103(owner, QJsonObject{{QStringLiteral("data"), data}}) ? 1 : 0;
}
