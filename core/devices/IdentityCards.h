// The resident identity-card readers (DKQ-116D, DKQ-A16D) and their vendor libraries, for every
// window that reads an identity card: the till's members, the prescription, the registrations.
// The reader opens, reads and closes again for each card; every device failure is told in a
// message box. GUI thread only: the vendor calls block until the device answers. The tests build
// a simulator of each library (core/tests/sim/).
#pragma once

#include <QByteArray>
#include <QString>

class QWidget;
class RowSet;

namespace cardreaders {

inline const QString kDKQ_116D = QStringLiteral("DKQ-116D");
inline const QString kDKQ_A16D = QStringLiteral("DKQ-A16D");

// The text fields of an identity-card record, each within its offsets, GBK, up to its first zero.
struct IdentityRecord {
    QString name, sex, birth, address, number;
    static IdentityRecord Parse(const QByteArray& record);
};

// Syn_IDCardRead (DKQ-116D) and SynIDCardAPI (DKQ-A16D). The record Syn_ReadMsg fills is
// kIdentityRecordSize bytes. Syn_FindReader answers the port (0: none). 0 is success.
class SynIdCardApi {
public:
    static constexpr int kIdentityRecordSize = 547;
    virtual ~SynIdCardApi() = default;
    virtual int Syn_OpenPort(int port) = 0;
    virtual int Syn_ClosePort(int port) = 0;
    virtual int Syn_StartFindIDCard(int port, unsigned char* buffer, int ifOpen) = 0;
    virtual int Syn_SelectIDCard(int port, unsigned char* buffer, int ifOpen) = 0;
    virtual int Syn_ReadMsg(int port, int ifOpen, char* record) = 0;
    virtual int Syn_SendSound(int kind) = 0;
    virtual int Syn_SetMaxRFByte(int port, unsigned char bytes, int ifOpen) = 0;
    virtual int Syn_FindReader() = 0;
    virtual int Syn_SetSexType(int kind) = 0;
    virtual int Syn_SetNationType(int kind) = 0;
    virtual int Syn_SetBornType(int kind) = 0;
    virtual int Syn_SetUserLifeBType(int kind) = 0;
    virtual int Syn_SetUserLifeEType(int kind, int format) = 0;
};

// The loaded library from the model's subfolder of the program folder, loading it on the first
// call; null when it cannot be loaded (the next call tries again). Nothing is shown here.
SynIdCardApi* LoadSyn116D(const QString& programFolder);
SynIdCardApi* LoadSynA16D(const QString& programFolder);
// Forgets both loaded libraries (tests that load from program folders of their own).
void FreeIdentityCardLibraries();

// The port number of a reader's port setting: "COM" + a whole number, or any other text (0).
// False for an empty setting and for "COM" followed by no whole number.
bool CardPortNumber(const QString& port, int& number);

// Opens the reader of the model on the port number: true when opening FAILED (told); port is
// then what the reader works on (the A16D finds its own).
bool OpenIdentityReader(const QString& model, int portNumber, const QString& programFolder, QWidget* owner, int& port);
void CloseIdentityReader(const QString& model, const QString& programFolder, int port);
// Reads the card on the open reader; false when the reader read nothing (not told).
bool ReadIdentityRecord(const QString& model, const QString& programFolder, int port, IdentityRecord& record);

// Opens the reader of the model on the port setting, reads a card and closes the reader. False
// when nothing was read: the reader's own messages are told ("读取会员身份证失败！" for a card not
// read); a model other than the two, an empty port or a port "COM" without a number read nothing
// without a word.
bool ReadIdentityCard(const QString& model, const QString& port, const QString& programFolder, QWidget* owner,
                      IdentityRecord& record);

// Reads an identity card with the DKQ-116D or DKQ-A16D reader on the port setting (whatever model
// the workstation has) into a row of person (and of card, when given: CARD := the identity
// number) by layout: 0 MC; 1 XM (and SFZ on 116D); 2 MC and SFZ; always XB, SR (without "."),
// DZ. Columns the set lacks are left out; nothing is saved. False when nothing was read (told as
// ReadIdentityCard tells it).
bool ReadIDCard116D(const QString& port, const QString& programFolder, QWidget* owner, RowSet& person, int personRow,
                    RowSet* card, int cardRow, int layout);
bool ReadIDCardA16D(const QString& port, const QString& programFolder, QWidget* owner, RowSet& person, int personRow,
                    RowSet* card, int cardRow, int layout);

}  // namespace cardreaders
