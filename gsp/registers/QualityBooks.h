// The quality officer's hand-kept books on the register frame: inspections, expired-drug
// recovery, adverse-reaction reports, staff health, training and pharmacists. No document feeds
// them, nothing posts and nothing reminds from them.
#pragma once

#include "RegisterForms.h"

#include <QList>
#include <QStringList>

namespace gsp {

const RegisterDescription& ForeignMatterRegister();     // 可见异物检查记录
const RegisterDescription& RulesInspectionRegister();   // 制度检查考核记录
const RegisterDescription& ExpiredRecoveryRegister();   // 过期药品回收登记表
const RegisterDescription& AdverseReactionRegister();   // 药品不良反应/事件报告
const RegisterDescription& HealthCheckRegister();       // 企业员工健康检查汇总表, 员工健康检查记录
const RegisterDescription& HealthFileRegister();        // 企业员工个人健康档案 (list only)
const RegisterDescription& TrainingPlanRegister();      // 员工培训计划一览表
const RegisterDescription& TrainingRecordRegister();    // 员工培训记录
const RegisterDescription& PharmacistRegister();        // 药师信息表, 药师信息
const RegisterDescription& OnDutyRegister();            // 药师在岗服务记录

// The list's shape most books share: "编辑[&E]" (Alt+E finds it before 退出[&E]) when asked, no
// 条件 button without a condition code, short dates in the period pickers when asked.
void BookListShape(TRegisterListForm& l, bool editE, bool shortDates);
// The plain text box "姓名：" (Edit1) a list carries on its period bar; null on another list.
QLineEdit* NameBox(const TRegisterListForm& l);

// Registers the books' list and edit classes (the personal health file: its list only) and the
// names they go by.
void RegisterQualityBookWindows();
QStringList QualityBookWindowClasses();

}  // namespace gsp
