// The workstation's card reader: reads a member card number, writes one onto a card, and reads a
// resident identity card into a person. One model per workstation ([Public] CardType, exact
// names below; anything else: no reader) on the port [Public] CardPort. Every operation opens
// the reader, works and closes it again; every device failure is told in a message box, never
// logged. GUI thread only: the vendor calls block until the device answers.
//
// The codes the cards are read and written with are installation settings of [Install], never
// part of the program: CardCode4442 (the SLE4442 security code, 6 hexadecimal characters),
// CardSectorKey (the contactless sector key, 12 hexadecimal characters), CardCodeSure (the SURE
// card code, 4 hexadecimal characters) and CardClockCode (the 6 digits the card clock registers
// a card with). Unset, an empty text is presented and the card decides.
#pragma once

#include "devices/IdentityCards.h"

#include <QString>
#include <QWidget>
#include <QPointer>

class RowSet;
class TFormDM;

namespace cardreaders {

// The reader models by their type names.
inline const QString kHCE300 = QStringLiteral("HCE300");
inline const QString kYLE300 = QStringLiteral("YLE300");
inline const QString kYLE4442 = QStringLiteral("YLE4442");
inline const QString kURF_R330 = QStringLiteral("URF-R330");
inline const QString kSURE_7AS = QStringLiteral("SURE_7AS");
// kDKQ_116D and kDKQ_A16D, the identity-card readers, are core's (devices/IdentityCards.h).
inline const QString kJBC2900 = QStringLiteral("JBC2900");

struct ReaderSettings {
    QString type;           // [Public] CardType
    QString port;           // [Public] CardPort, normally "COM" + number
    QString programFolder;  // where the vendor libraries are
    QString code4442, sectorKey, codeSure, clockCode;  // [Install]

    // The data module's loaded CardType and CardPort and the [Install] codes of its Default.ini.
    static ReaderSettings Of(const TFormDM& dm);
};

class CardHelper {
public:
    CardHelper(ReaderSettings settings, QWidget* owner = nullptr);

    // Loads the library and opens the reader. True when opening FAILED (told, except when the port
    // is empty, "COM" is followed by no whole number, or the type is none of the models).
    bool OpenCardReader();
    void CloseCardReader();

    // Opens, reads the number as the model stores it (the card clock: a member code), closes.
    // Empty on any failure.
    QString ReadMemberCard();
    // Opens, writes, closes, and tells "写卡成功！" or "写卡失败！" (a failed preparatory step tells
    // its own message instead).
    void WriteMemberCard(const QString& cardNumber, const QString& memberCode);

    // Core's identity-card reads (devices/IdentityCards.h) on this helper's port and folder.
    bool ReadIDCard116D(RowSet& person, int personRow, RowSet* card, int cardRow, int layout);
    bool ReadIDCardA16D(RowSet& person, int personRow, RowSet* card, int cardRow, int layout);

    // The state of an open reader.
    int deviceHandle() const { return handle_; }
    int portNumber() const { return port_; }

private:
    void tell(const QString& text, const QString& caption, bool warning = false);

    ReaderSettings s_;
    QPointer<QWidget> owner_;
    int handle_ = 0;
    int port_ = 0;
};

// ReadMemberCard with the data module's reader settings.
QString ReadMemberCard(const TFormDM& dm, QWidget* owner);

}  // namespace cardreaders
