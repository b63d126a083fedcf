// Text messages to mobiles through one of two SMS providers over HTTP: the account settings of the
// workstation ([SMS] of Default.ini, the password sealed like [Public] AppKey), the top-up and
// purchase template messages, the sending in batches, and the provider functions the bulk SMS
// window offers (balance, sent count, password change, length check).
// The providers' base addresses are [Install] SmsAddressA and SmsAddressB; an empty one is told,
// naming its setting, and nothing is sent. Every variable field of a request is form-encoded over
// its GBK bytes. The password is never written to a log or shown. Everything runs on the GUI
// thread and blocks while a request is under way; net::Http refuses a request inside a transaction.
#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

struct DataRow;

namespace db {
class Connection;
}

namespace sms {

// What the service holds for the rest of the run (loaded by LoadSMSSettings).
struct SmsState {
    QString userId;
    QString userName;
    QString password;  // type A: as stored; type B: its MD5 digest, 32 upper-case digits
    int providerType = 0;  // 0 type A, 1 type B
    QString baseUrl;       // the provider's [Install] address, no trailing slash
    QString baseSetting;   // the name of that setting ("SmsAddressA" …)
    QString content1, content2;  // top-up, purchase templates
    int sendWay1 = 0, sendWay2 = 0;  // 0: templates not loaded yet; -1 never; 1 at once; 2 after asking
};
SmsState& State();

// Reads the account; mode 1 also the templates and their send modes (a mode becomes -1 when its
// template is empty or its setting 0).
void LoadSMSSettings(int mode);
// TFormSendSMS_Option modally, then the account again (without templates).
void ShowSMSOption();

// The texts of the templates.
QString DefaultRechargeTemplate();
QString DefaultConsumeTemplate();
QStringList TemplatePlaceholders();  // the thirteen, in order

// 11 characters, beginning 13..19.
bool MobileAccepted(const QString& mobile);
// The first two GBK bytes of a name, as text (the surname's character).
QString GbkSurname(const QString& name);
// A number as the templates write it: up to 15 significant digits, no thousands separator.
QString PlainNumber(double value);

// The values a template is filled from.
struct TemplateValues {
    QString cardNumber;  // empty: the member's code
    double amount = 0;
    double points = 0;
    QString company;
    QDateTime now;
};
// The template with every placeholder of its kind replaced, in the table's order.
QString FillTemplate(const QString& templ, bool recharge, const DataRow& member, const TemplateValues& values);

// The template messages; never raise, and whatever happens the caller's document is not affected.
void SendRechargeSMS(db::Connection& connection, const DataRow& member, double amount);
void SendConsumeSMS(const DataRow& member, const QString& cardNumber, double amount, double points);

// False when the settings are incomplete, a provider refused a batch or a request failed.
bool SendSmsText(const QStringList& mobiles, const QString& text, const QString& sendTime = {});
bool SendSMSByCorpId(const QStringList& mobiles, const QString& text, const QString& sendTime);
bool SendSMSByUid(const QStringList& mobiles, const QString& text, const QString& sendTime);
// One request, GET for type A, POST with an empty form body for type B. A failure is told
// ("提交数据失败！原因：") and leaves reply empty.
void PostSMSRequest(const QString& url, QString& reply);

// The form encoding of the provider requests, byte by byte over the text's GBK bytes.
QString GbkFormEncode(const QString& text);
// The reason of a type B code (101..114); empty for any other.
QString ProviderBReason(int code);
// Items of a type A reply: split at ":", blanks and control characters; double quotes group.
QStringList SplitReplyA(const QString& reply);

void QuerySMSBalance();
void QuerySMSSentCount();
void ChangeSMSPassword();
// The length check's notice text (empty text: empty notice); CheckSMSLength shows it.
QString SmsLengthText(const QString& text);
void CheckSMSLength(const QString& text);

// The purchase message as the delivery note's approval sender, and the settings window in the
// window registry.
void RegisterSmsService();

}  // namespace sms
