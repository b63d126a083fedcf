// The transaction language the 东软(兵团) and 东软(赤峰) modules share: a request is one line, the
// header "code^UserId^operator^sign-in number^serial^0000^", the input fields separated by "|" and
// the tail "^1^"; an answer is "^"-separated, its third item the output values separated by "|",
// by position. The modules differ only in the transport (Exchange) and in what their businesses
// send and read. The centre's sign-in ("9100") is made once per run, before the first business.
// GUI thread only; never while a transaction is open.
#pragma once

#include "session/InsuranceModules.h"

#include <QString>
#include <QStringList>
#include <optional>

class TFormDM;

namespace regional {

class NeuLayer : public InsuranceModule {
public:
    // How a request fared on the transport.
    enum class Delivery {
        Answered,  // the answer came back (it may be empty)
        Failed,    // not sent, or answered with a failure: told
        Lost,      // handed over and no answer within the time limit: not told
    };

    explicit NeuLayer(TFormDM& dm);

    void ClearMessage();
    // Value, then "|" unless it is the last field.
    void AddField(const QString& value, bool isLast = false);
    void AddRecordSeparator();        // "$" into the detail
    void AddDetailField(const QString& value);  // value and "|" into the detail
    QString MakeSerialNumber() const;
    QString BuildRequest(const QString& tradeCode) const;
    // A sign-in number for the run: made once, never cleared.
    bool SignIn(QWidget* owner);

    const QString& FieldBuffer() const { return fields_; }
    const QString& DetailBuffer() const { return detail_; }
    const QString& SignInNumber() const { return signIn_; }

    // The answer's items, split at "^" alone; the output values of its third item, split at "|"
    // alone (none when there are fewer than three items).
    static QStringList Items(const QString& answer);
    static std::optional<QStringList> Values(const QString& answer);

protected:
    virtual Delivery Exchange(QWidget* owner, const QString& request, QString& answer) = 0;

    // Moves the detail into the input as its last field, unchecked (it holds the separators).
    void AddDetailAsLastField();
    // A separator of the language appended as it is ("$" between catalogue records).
    void AddSeparator(const QString& separator);

    // The request of the current input (the caller signed in before building it): true with a
    // non-empty answer. A value that
    // holds one of the separators is refused before anything is sent (told). lost (when given)
    // tells a request that went out and got no answer in time; otherwise that is told here.
    bool Transact(QWidget* owner, const QString& tradeCode, QString& answer, bool* lost = nullptr);

    // The member holding the card number: its code and the number; none, the default customer.
    void FindMember(const QString& cardNumber, QString& memberCard, QString& cardNumberOut);
    // A value of the answer as an amount; an empty or non-numeric one is told and false.
    bool Amount(QWidget* owner, const QStringList& values, int index, double& amount) const;
    // The value at index, empty beyond the answer's end.
    static QString At(const QStringList& values, int index);
    // The sale's YB_JSXX row (DJLX "XSD"); empty when there is none.
    QVariantMap SaleRecord(const QString& saleId) const;
    // A value of a row as the request writes it: numbers in shortest form, dates as given.
    static QString Text(const QVariant& v);
    static QString Compact(const QVariant& dateTime);
    void Tell(QWidget* owner, const QString& text) const;
    int LimitSeconds() const;

    TFormDM& dm_;

private:
    QString fields_;
    QString detail_;
    QString signIn_;
    QString refusedValue_;  // the first value holding a separator, with its place
    bool hasRefused_ = false;
};

}  // namespace regional
