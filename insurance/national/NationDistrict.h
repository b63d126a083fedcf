// The district setting ([YB] District) of the national platform client and what each district
// needs. Every district branch of the client goes through this one type: the three tests
// (is, among, contains) and the table of per-district data, never a string test of its own.
#pragma once

#include <QList>
#include <QString>

namespace nation {

// How a message built by the client itself leaves (the client-built route).
enum class TransportKind { Ferrox, Hubei, Chongqing, Jiangxi };

// What InitInterface opens for a district, in the order it tests them.
enum class ReaderKind {
    None,              // ready without opening anything
    ChongqingLibrary,  // SiInterface_hsf.dll, then its INIT
    JiangxiLibrary,    // fsiapidll.dll
    HubeiServer,       // the 湖北 COM server (only on the client-built route)
    GuangxiReader,
    SichuanReader,
    ShanxiReader,
    ShaanxiLibrary,    // readcard.dll
    HeilongjiangReader,
    NeimengguLibrary,  // HeaSecReadInfo.dll with its Init text
    CardDriver,        // SSCardDriver.dll, driver entries
    CardDriverModes,   // SSCardDriver.dll, mode entries
    CardLibrary,       // SSCard.dll with [YB] CardAddress and CenterCode
};

// Which settings the settings check asks for besides the institution's.
enum class SettingsRule {
    AppKeys,          // [YB] AppId and Secret
    SecretOnly,       // [YB] Secret only, then the e-voucher address check
    NoAppKeys,        // nothing more, then the e-voucher address check
    NoAppKeysButCard, // no keys; the card-reader address check still applies
};

// What a district adds to the input of its settlement messages (2101, 2102, 2103, 2206, 2207, 2208).
enum class SettleExtra {
    None,
    SignedCertNo,   // mdtrt_cert_no = the credential of the password check (2102, 2207)
    BusinessToken,  // exp_content = the JSON text {"business_token": …} (2102, 2103, 2207, 2208)
    QrCode,         // exp_content = the QR code + "|||" (2102, 2207)
    CardToken,      // expContent = {"card_token": …} (2102, 2207)
    EmptyKeys,      // exp_content of empty keys: in druginfo (2101, 2102), beside data (2206, 2207)
};

// The check that runs before a settlement (2102, 2207) is sent.
enum class PasswordCheck { None, Gansu, Guangdong, Shaanxi, Hebei, Anhui, Guangxi, Sichuan };

// When the visit upload goes out as 2203A.
enum class VisitLetter { Never, Always, PharmacyType11 };

// How a district names the batch of a stock line in 3501 and 3502, and what else it adds.
enum class StockLineVariant {
    IdXh,      // fixmedins_bchno = ID-XH
    Shandong,  // the inbound batch and the supplier's fields
    Shanxi,    // quantities and prices per smallest unit (the factor from BZGG), the catalogue type
    Hunan,     // fixmedins_bchno = the inbound batch
};

// How a district recognises the outpatient chronic or special-disease medical type.
enum class ChronicRule {
    Fourteen,           // the type "14"
    AmongHeilongjiang,  // the type occurs in the text "140201,140104" (so "14" does too)
    Prefix14,           // the first two characters are "14"
    Type9929,           // the type "9929"
};

// One row of the table. A district not named in the table takes the Ferrox transport and the
// SSCard.dll reader and needs the application keys.
struct DistrictProfile {
    const char* name;
    TransportKind transport;
    ReaderKind reader;
    bool readerAlways;       // opened also when the caller needs no card reader
    SettingsRule settings;
    bool needsCardAddress;   // [YB] CardAddress asked for
    bool needsECCode;        // [YB] ECCodeAddress asked for
    bool batch;              // the uploads send by batch (IsBatchDistrict)
    SettleExtra settleExtra;
    PasswordCheck password;
    bool pharmacySettleB;    // the pharmacy settlement goes out as 2102B
    VisitLetter visitLetter;
    StockLineVariant stockLine;
    bool ruleAnalysis;       // visits of local persons are analysed against the platform's rules (3102)
    ChronicRule chronic;
    bool provincialCodes;    // list levels "1"/"2"/"3" and institution types "P939"/"D211"
    bool plainEncounterKey;  // the rule analysis's encounters under "encounter_dtos", not "fsi_…"
};

const QList<DistrictProfile>& DistrictTable();

// The list texts the among tests read, each exactly as the platform's rules write it: the test
// searches the text, so its order and separators are part of the rule (a setting spanning a
// separator is among exactly the lists that hold that span). Each names the districts whose
// column in the table holds.
namespace lists {
extern const QString ReadyAlways;       // reader None, opened also without a card reader
extern const QString CardDriver;        // SSCardDriver.dll with its driver entries
extern const QString NoAppKeys;         // settings NoAppKeys
extern const QString NoAppKeysButCard;  // settings NoAppKeysButCard
extern const QString CardAddress;       // needsCardAddress, with full-width commas
extern const QString ECCodeAddress;     // needsECCode
extern const QString Batch;             // batch
extern const QString RuleAnalysis;      // ruleAnalysis
extern const QString ListLevels;        // provincialCodes, for the list level
extern const QString InstitutionTypes;  // provincialCodes, for the rule analysis's institution type
}  // namespace lists

class District {
public:
    District() = default;
    explicit District(QString text) : text_(std::move(text)) {}

    const QString& text() const { return text_; }
    bool isEmpty() const { return text_.isEmpty(); }
    // The setting up to its first "-" ("湖南" of "湖南-停用"), or all of it.
    QString Key() const;
    // The whole setting equals name.
    bool Is(const QString& name) const { return text_ == name; }
    // The setting occurs in the list text ("山西,湖北,湖南"); an empty setting is among none.
    bool Among(const QString& listText) const;
    // name occurs in the setting.
    bool Contains(const QString& name) const { return text_.contains(name); }

    // The row whose name the setting equals; null when the table has none.
    const DistrictProfile* Profile() const;
    TransportKind Transport() const;
    SettleExtra Extra() const;
    PasswordCheck Password() const;
    bool PharmacySettleB() const;
    VisitLetter Visit() const;
    StockLineVariant StockLine() const;
    ChronicRule Chronic() const;
    bool PlainEncounterKey() const;
    // The districts of the table whose column holds, joined by the separator in the table's order.
    template <typename Pred>
    static QString ListOf(Pred pred, QChar separator = u',');

private:
    QString text_;
};

template <typename Pred>
QString District::ListOf(Pred pred, QChar separator)
{
    QString out;
    for (const DistrictProfile& p : DistrictTable())
        if (pred(p)) {
            if (!out.isEmpty())
                out += separator;
            out += QString::fromUtf8(p.name);
        }
    return out;
}

}  // namespace nation
