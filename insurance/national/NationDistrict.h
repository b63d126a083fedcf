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
};

const QList<DistrictProfile>& DistrictTable();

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
    // The districts of the table whose column holds, joined by the separator in the table's order:
    // the list text the among test of a column reads.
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
