// The national medical-insurance platform's transaction object: one per run after login. Every
// platform transaction leaves through CallTrans, which chooses the route (Ferrox's Dispatcher,
// Ferrox's "/MI_NationTrans", or a province's own client), builds the message envelope when the
// client builds it, and turns every reply into one answer shape: `code` "1" or "0", `message` on a
// failure, the platform's result in `output` (a Ferrox helper's in `data`). Nothing raises to the
// caller; beside the answer the object tells whether the message left and whether an answer came
// back, so a settlement whose reply was lost is an unknown outcome, never a refusal.
// No call leaves while the calling thread has a database transaction open.
#pragma once

#include "NationDistrict.h"

#include <QDate>
#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>


class QWidget;
class RowSet;
class TFormDM;
class TYB_NationApi;
namespace db {
class Connection;
}

namespace nation {

// What became of the last call's message.
enum class Delivery {
    NotSent,       // never left: no connection, settings or initialisation refused, a transaction open
    SentNoAnswer,  // may have reached the platform, but no usable answer came back
    Answered,      // an answer came back (a refusal too)
};

// What a settling message became: the transaction number and message id it went out under, and
// whether it reached the platform. A lost answer (SentNoAnswer) is an unknown outcome: the caller
// reverses exactly this number and id, or asks the platform, never treats it as a refusal.
struct SentTrans {
    QString infno;
    QString msgid;  // empty when nothing was drawn (a transaction was open)
    Delivery delivery = Delivery::NotSent;
    QString refusal;  // why nothing went out when no box could say it (a transaction was open)
};

// One line of an opening-stock or stock-change document, as the invoicing uploads read it (the
// caller's query gives the columns; BMBM, BMMC and CKMC are read by 3501, JBRMC by 3502).
struct StockLine {
    QString ID;
    QDateTime RQ;
    int XH = 0;
    QString UID, YBBM, CL_FLAG, YPBM, YPMC, YPLX, BZGG;
    double SL = 0;
    QString SCPH, RKPH;
    QDate SCRQ, YXQZ;  // invalid: sent as today
    double DJ = 0;
    QString BMBM, BMMC, CKMC;
    QString JBRMC;
};

// A stock row of the drug-stock uploads (3568, 3501C, drugListBatchSync).
struct StockListRow {
    QString YBBM, YPBM, YPMC;
    double LSJ = 0, KCSL = 0;
};

// The YB_JSXX row of a settled document, as the settlement list (4101a) reads it.
struct SettlementListRow {
    QString PersonCode, VisitNumber, SettlementNumber, DJLX, DJID, BMBM, DiseaseName, DiseaseCode;
    QDateTime SettlementDate;
};

// One line of a settled sale joined with its header, settlement row and medicine (4201).
struct FeeDetailRow {
    QString VisitNumber, ID, MedicalType, PersonNumber, PersonName;
    int XH = 0;
    QDateTime RQ;
    double SL = 0, DJ = 0, HJ = 0;
    QString YBBM, YPBM, YPMC, TYMC, BMBM, BMMC, doctor_certno, doctor_name;
};

// A sale line whose trace codes go with the fee details.
struct SaleLineCodes {
    QString ID, UID, SCPH;
    int XH = 0;
    double KCSL = 0;
};

class SSCardApi;
class HeaSecReadInfoApi;
class SSCardDriverApi;
class ReadCardApi;
class FsiApi;
class SichuanServer;
class GuangxiServer;
class ShanxiServer;
class HeilongjiangServer;

// The province client libraries and COM servers ("loaded by name"). This default opens none and
// answers every message with the interface it could not open; ProvinceLibraries
// (ProvinceLibraries.h) opens them for real.
class ProvinceInterfaces {
public:
    // How a failed opening is told: a library that is not there is a notice; a server that
    // cannot be created, or a device that refuses its initialisation, an error box.
    enum class Box { Notice, Error };
    struct Opened {
        bool ok = false;
        QString message;  // the notice, or the error box's text
        QString detail;   // the error box's detail
        Box box = Box::Notice;
    };
    virtual ~ProvinceInterfaces() = default;
    // Opens a district's reader or transport; initText is the 内蒙古 reader's initialisation text.
    virtual Opened Open(ReaderKind reader, const QString& initText);
    // Sends one message on a province transport and answers in the answer shape.
    virtual QJsonObject Call(TransportKind transport, const QString& infno, const QJsonObject& message,
                             Delivery& delivery);
    // The client object the interfaces serve (its settings, program folder, log and helper calls).
    virtual void Attach(TYB_NationApi& /*api*/) {}
    // The opened readers; null while not opened.
    virtual SSCardApi* SSCard() { return nullptr; }
    virtual HeaSecReadInfoApi* HeaSec() { return nullptr; }
    virtual SSCardDriverApi* CardDriver() { return nullptr; }
    virtual ReadCardApi* ReadCard() { return nullptr; }
    virtual FsiApi* Fsi() { return nullptr; }
    virtual SichuanServer* Sichuan() { return nullptr; }
    virtual GuangxiServer* Guangxi() { return nullptr; }
    virtual ShanxiServer* Shanxi() { return nullptr; }
    virtual HeilongjiangServer* Heilongjiang() { return nullptr; }
    // Destroys the 四川 server and forgets it; errors are ignored.
    virtual void ReleaseSichuan() {}
    // The library or server a reader or transport opens, as its messages name it.
    static QString LibraryOf(ReaderKind reader);
    static QString LibraryOf(TransportKind transport);
};

// The texts every route shares.
extern const QString kConnectFailed;  // "连接[澜衡企业管理信息系统功能扩展器]失败"
extern const QString kInitFailed;     // "初始化api失败"

// The trace codes of one document line (JG_JGDTB by DJLX, DJID and UID, every value bound), on
// the account set's connection; prepared by InitInterface, read by the uploads.
class TraceCodeQuery {
public:
    explicit TraceCodeQuery(db::Connection& connection) : connection_(connection) {}
    static const QString kSql;
    // The codes (CODE) of the line, in the table's order (NB).
    QStringList Codes(const QString& DJLX, const QString& DJID, const QString& UID) const;

private:
    db::Connection& connection_;
};

}  // namespace nation

class TYB_NationApi {
public:
    explicit TYB_NationApi(TFormDM& dm, std::shared_ptr<nation::ProvinceInterfaces> province = {});
    ~TYB_NationApi();
    TYB_NationApi(const TYB_NationApi&) = delete;
    TYB_NationApi& operator=(const TYB_NationApi&) = delete;

    // Sends one transaction (an infno, or an e-prescription action name) and answers in the one
    // shape. Empty area codes take the defaults; isRoot: input already is the whole message.
    QJsonObject CallTrans(const QString& infno, const QJsonObject& input, const QString& mdtrtArea = {},
                          const QString& insuplcArea = {}, bool isRoot = false);
    // A helper action of Ferrox; its reply comes back unchanged.
    QJsonObject CallHelper(const QString& action, const QJsonObject& params);
    // An e-voucher call.
    QJsonObject CallECCode(const QString& transType, QJsonObject data);

    // The message header of the client-built route under the current message id (without `input`).
    QJsonObject Envelope(const QString& infnoKey, const QString& infno, const QString& insuplcArea,
                         const QString& mdtrtArea, const QString& recerSysCode) const;
    // [YB] UserId + "yyyyMMddhhmmss" + the counter's last four digits.
    void NewMsgId();
    // The transaction log, when [YB] WriteLog is set: a message or answer always as Redacted
    // gives it, indented; a text that is no message (a library's error) as given.
    void WriteTransLog(const QString& infno, const QString& title, const QJsonObject& message);
    void WriteTransLog(const QString& infno, const QString& title, const QString& text);
    // The message as the log holds it: no secret, signature, card password or database password.
    static QJsonObject Redacted(const QJsonObject& message);
    // A library's answer text as the log holds it: a message redacted and indented, any other
    // text cut to its first kLoggedTextLength characters.
    static QString LoggedAnswer(const QString& answer);
    static constexpr int kLoggedTextLength = 2000;
    static bool IsRxAction(const QString& infno);
    static QString MapRxAction(const nation::District& district, const QString& action);

    // [YB] District occurs in "内蒙古,陕西,湖南".
    bool IsBatchDistrict() const;
    bool CheckSettings(QWidget* owner);
    bool InitInterface(QWidget* owner, bool needCardReader);
    bool EnsureSignedIn(QWidget* owner);
    void SignOut();

    // Readers of the insured person's card, ID card or e-voucher (true: values produced). Each
    // shows its own failure; in test mode ([YB] IsTest) the marked ones answer the settings.
    bool ReadSocialCard(QWidget* owner, QString& certNo, QString& cardNo, QString& cardSn, QString& psnName);
    bool ReadIdCard(QWidget* owner, QString& certNo);
    bool ReadEcVoucher(QWidget* owner, QString& code);
    bool GetCertJiangxi(QWidget* owner, const QString& certType, QString& mdtrtCertNo, QString& certNo,
                        QString& psnName, QString& cardSn);
    bool ReadCard1199(QWidget* owner, QString& certNo, QString& cardSn, QString& cardNo, QString& psnName);
    bool ReadIdCardHeaSec(QWidget* owner, QString& certNo, QString& psnName);
    bool ReadSocialCardSSCardDriver(QWidget* owner, QString& certNo, QString& cardNo, QString& cardSn);
    void ReadSocialCardShaanxi(QWidget* owner, QString& cardText);
    void ReadEcVoucherShaanxi(QWidget* owner, QString& text);
    bool ReadSocialCardHeilongjiang(QWidget* owner, QString& certNo, QString& cardNo, QString& cardSn,
                                    QString& psnName);
    bool SichuanReadCard(QWidget* owner, const QString& infno, QString& mdtrtCertType, QString& mdtrtCertNo,
                         QString& psnCertType, QString& certNo, QString& psnName, QString& cardSn);
    bool GuangxiReadCard(QWidget* owner, QString& mdtrtCertType, QString& mdtrtCertNo, QString& psnCertType,
                         QString& certNo, QString& psnName, QString& cardNo, QString& cardSn);
    bool ShanxiReadCard(QWidget* owner, const QString& readWay, QString& mdtrtCertType, QString& mdtrtCertNo,
                        QJsonObject& output);
    void ReleaseComServer();

    // Person transactions; output is left as passed on failure or cancel.
    bool ReadCard1161(QWidget* owner, QString& psnCertType, QString& certNo, QString& cardNo, QString& cardSn,
                      QJsonObject& output);
    bool ReadEcVoucher1162(QWidget* owner, QString& psnCertType, QString& ecToken, QJsonObject& output);
    bool AuthenticateAccount(QWidget* owner, const QString& mdtrtCertType, const QString& psnCertType,
                             const QString& certNo, const QString& cardNo, const QString& cardSn,
                             const QString& psnName, QJsonObject& output);
    bool QueryPersonInfo(QWidget* owner, const QString& mdtrtCertType, const QString& mdtrtCertNo,
                         const QString& psnCertType, const QString& certNo, const QString& psnName,
                         const QString& cardSn, const QString& insuredArea, QJsonObject& output);

    // Settlement, registration and reversal transactions. Each shows its failure in the error box
    // (its own text and the answer's message) and leaves its out argument as passed; an answer
    // without a code is a failure. The province extras go into the caller's input, which the
    // caller sees afterwards. The settling ones tell in `sent` what went out and what became of it.
    bool PharmacyPreSettle2101(QWidget* owner, QJsonObject& input, QJsonObject& output);
    bool PharmacySettle2102(QWidget* owner, const QString& certType, const QString& certNo, const QString& cardNo,
                            const QString& psnNo, const QString& psnName, const QString& medfeeSumamt,
                            const QString& fundPaySumamt, const QString& acctPay, QJsonObject& input,
                            QJsonObject& output, nation::SentTrans* sent = nullptr);
    bool PharmacyCancel2103(QWidget* owner, const QString& regionCode, const QString& areaCode, QJsonObject& input,
                            QJsonObject& output, nation::SentTrans* sent = nullptr);
    bool Register2201(QWidget* owner, const QJsonObject& input, QJsonObject& output);
    bool CancelRegister2202(QWidget* owner, const QJsonObject& input, const QString& regionCode,
                            const QString& areaCode);
    bool UploadVisit2203(QWidget* owner, const QString& medType, const QJsonObject& input);
    bool UploadOutpatientFees2204(QWidget* owner, const QJsonObject& input);
    bool CancelOutpatientFees2205(QWidget* owner, const QJsonObject& input);
    bool OutpatientPreSettle2206(QWidget* owner, QJsonObject& input, QJsonObject& output);
    bool OutpatientSettle2207(QWidget* owner, const QString& certType, const QString& certNo, const QString& cardNo,
                              const QString& psnNo, const QString& psnName, const QString& medfeeSumamt,
                              const QString& fundPaySumamt, const QString& acctPay, QJsonObject& input,
                              QJsonObject& output, nation::SentTrans* sent = nullptr);
    bool OutpatientCancel2208(QWidget* owner, const QString& regionCode, const QString& areaCode,
                              QJsonObject& input, QJsonObject& output, nation::SentTrans* sent = nullptr);
    // Reverses the transaction of message id oMsgId and number oInfNo (not checked here).
    bool Reverse2601(QWidget* owner, const QString& psnNo, const QString& oMsgId, const QString& oInfNo,
                     nation::SentTrans* sent = nullptr);
    bool QueryInstitution1201(QWidget* owner, const QString& fixmedinsType, const QString& fixmedinsName,
                              const QString& fixmedinsCode, QJsonObject& info);
    bool QueryDictionary1901(QWidget* owner, const QString& dicType, const QString& parentValue, const QString& date,
                             const QString& valiFlag, QJsonArray& list);
    bool CheckTreatment2001(QWidget* owner, const QString& psnNo, const QString& insutype, const QString& medType,
                            const QString& begntime, QJsonValue& trtInfo);
    bool FileChronicDisease2503(QWidget* owner, const QJsonObject& input, QJsonValue& result);
    bool CancelChronicDisease2504(QWidget* owner, const QString& trtDclaDetlSn, const QString& psnNo,
                                  const QString& memo);
    bool AnalyseDetails3102(QWidget* owner, const QJsonObject& input, QJsonObject& output);
    bool Feedback3103(QWidget* owner, const QJsonObject& input);

    // Catalogue matches, departments, the platform's queries and the file transfer. Each sends one
    // input through CallTrans, shows its failure in the error box (its own text, "，" and the
    // answer's message; nothing without an owner) and returns false; its out arguments are then
    // left as they were. A node the answer lacks comes back null. Rows are read by column name
    // from the given row of the set; a column the set lacks goes out empty.
    // 3301: the row's medicine (BM_YP's columns plus YbType) in a one-element `data` array.
    bool UploadCatalogueMatch(QWidget* owner, const QString& beginDate, const QString& endDate, const RowSet& drugs,
                              int row);
    // 3302.
    bool RevokeCatalogueMatch(QWidget* owner, const QString& hilistId, const QString& medListCodg,
                              const QString& listType);
    // 3401, 3402 and 3403 of the row's department (BM, LB, MC), dated today.
    bool UploadDepartment(QWidget* owner, const RowSet& departments, int row);
    bool ChangeDepartment(QWidget* owner, const RowSet& departments, int row);
    bool RevokeDepartment(QWidget* owner, const RowSet& departments, int row);
    // 5101 to 5302; the period queries ask from the first day's start to the last day's end.
    bool QueryDepartments(QWidget* owner, QJsonValue& output);
    bool QueryPractitioners(QWidget* owner, const QString& pracPsnType, const QString& certno,
                            const QString& pracPsnName, const QString& pracPsnCode, QJsonValue& output);
    bool QueryVisits(QWidget* owner, const QString& psnNo, const QDate& beginDate, const QDate& endDate,
                     const QString& medType, const QString& mdtrtId, QJsonValue& output);
    bool QueryDiagnoses(QWidget* owner, const QString& psnNo, const QString& mdtrtId, QJsonValue& output);
    bool QuerySettlements(QWidget* owner, const QString& psnNo, const QString& mdtrtId, QJsonValue& output);
    bool QueryFeeDetails(QWidget* owner, const QString& psnNo, const QString& mdtrtId, const QString& setlId,
                         QJsonValue& output);
    bool QueryChronicDrugRecords(QWidget* owner, const QString& psnNo, const QDate& beginDate, const QDate& endDate,
                                 QJsonValue& output);
    bool QueryCumulative(QWidget* owner, const QString& psnNo, const QString& cumYm, QJsonValue& output);
    // Sent as the whole message, without the envelope.
    bool QueryChronicBalance(QWidget* owner, const QString& insutype, const QString& diseNo, const QString& psnNo,
                             QJsonValue& output);
    // The caller's input unchanged; its failure is one text, "查询失败" and the message.
    bool QueryRemoteSettlements(QWidget* owner, const QJsonObject& input, QJsonValue& output);
    bool QueryChronicFilings(QWidget* owner, const QString& psnNo, QJsonValue& output);
    bool QueryDesignatedInstitutions(QWidget* owner, const QString& psnNo, const QString& bizAppyType,
                                     QJsonValue& output);
    // 9101. In the districts whose Ferrox reads the file itself ("GetZipFileBytes") its bytes go
    // out as `in`; a failed helper sends nothing.
    bool UploadFile(QWidget* owner, const QString& fileName, QString& fileQueryNo);
    // 9102 (3262 of the file name in 黑龙江); localFile is the answer's path with single native
    // separators.
    bool DownloadFile(QWidget* owner, const QString& fileQueryNo, const QString& fileName, QString& localFile);
    // infno of `ver` ("0" when empty), then the file "plc" of its answer.
    bool DownloadCatalogue(QWidget* owner, const QString& infno, const QString& ver, QString& localFile);
    bool QueryCatalogue(QWidget* owner, const QString& infno, const QJsonObject& data, QJsonValue& output);
    // 湖北's settlement notice; sent nowhere else, its answer not looked at.
    void SendYH03(QWidget* owner, const QString& regionCode, const QString& areaCode, const QString& mdtrtId,
                  const QString& setlId, const QString& psnNo, const QString& medType);

    // Reconciliation and clearing. District tests here are "contains" ("甘肃-兰州" is 甘肃).
    // Amounts go out as numbers, counts as integers. 3201 shows nothing: a failure comes back as
    // stmtinfo {stmt_rslt "-1", stmt_rslt_dscr message}, so the caller shows it as a result.
    bool ReconcileTotals3201(QWidget* owner, const QString& regionCode, const QString& setlOptins,
                             const QString& clrType, const QString& insutype, const QString& stmtBegndate,
                             const QString& stmtEnddate, double medfeeSumamt, double fundPaySumamt, double acctPay,
                             double wltFeeSumamt, int fixmedinsSetlCnt, bool useRegional, QJsonObject& stmtinfo);
    // 3261 in 黑龙江 (the whole output), the caller's number in 湖北 (output.result), else 3202 of
    // the uploaded file's query number (output.fileinfo).
    bool ReconcileDetails3202(QWidget* owner, const QString& number, const QString& regionCode,
                              const QString& setlOptins, const QString& clrType, const QString& medType,
                              const QString& stmtBegndate, const QString& stmtEnddate, double medfeeSumamt,
                              double fundPaySumamt, double cashPayamt, double wltFeeSumamt, int fixmedinsSetlCnt,
                              bool ydflag, QJsonValue& output);
    bool ApplySettlement3202a(QWidget* owner, const QJsonObject& input, const QString& regionCode);
    bool CancelSettlementApply3204a(QWidget* owner, const QJsonObject& input, const QString& regionCode);
    // resultText: the answer's output as text; empty on failure.
    bool ApplySettlement1608(QWidget* owner, const QJsonObject& input, QString& resultText);
    bool CancelSettlementApply1618(QWidget* owner, const QJsonObject& input);
    // clrAppySn, clrAppyEvtId: empty on failure.
    bool ApplyClearing3261(QWidget* owner, const QString& clrType, const QString& clrYm, QString& clrAppySn);
    bool CancelClearing3262(QWidget* owner, const QString& clrAppySn);
    // The message has no place for insuAdmdvs: it is taken and not sent.
    bool ApplyMonthlySettlement2701A(QWidget* owner, const QString& clrType, const QString& insuAdmdvs,
                                     const QString& begndate, const QString& enddate, QString& clrAppyEvtId);
    bool CancelMonthlySettlement2702A(QWidget* owner, const QString& clrAppyEvtId);

    // The district's check before a settlement (transNo "2102" or "2207A"): true lets it go ahead;
    // false stops it, the reason shown already (a cancelled prompt says nothing). Typed passwords
    // live only for the call and are never logged.
    bool CheckSettlementPassword(QWidget* owner, const QString& transNo, const QString& certType,
                                 const QString& certNo, const QString& cardNo, const QString& psnNo,
                                 const QString& psnName, const QString& medfeeSumamt, const QString& fundPaySumamt,
                                 const QString& acctPay);
    bool VerifyVoucherPasswordGansu(QWidget* owner, const QString& certType, const QString& certNo);
    bool VerifyPassword90991(QWidget* owner, const QString& certType, const QString& psnNo, const QString& cardNo);
    bool SignCertShaanxi(QWidget* owner, const QString& certType, const QString& certNo, const QString& psnName,
                         const QString& medfeeSumamt, const QString& fundPaySumamt, const QString& acctPay);
    bool PrepareCaInfoHebei(QWidget* owner, const QString& certType);
    bool VerifyPinAnhui(QWidget* owner, const QString& certType);
    bool RereadCardGuangxi(QWidget* owner);
    bool RereadCardSichuan(QWidget* owner, const QString& transNo);
    // The card-password changes of the districts.
    void SendYH04(QWidget* owner);
    void ChangePassword1163(QWidget* owner);
    void ChangePasswordHeilongjiang(QWidget* owner);
    void ChangePasswordSSCardDriver(QWidget* owner);
    void ChangeVoucherPassword(QWidget* owner, const QString& number, const QString& psnName);

    // The trace codes of a document line (JG_JGDTB), in the table's order: as objects with the one
    // member `drug_trac_codg`, or joined by ",".
    QJsonArray GetTraceCodes(const QString& docKind, const QString& docId, const QString& lineUid);
    QString GetTraceCodeText(const QString& docKind, const QString& docId, const QString& lineUid);
    // Sets yb_upload of one line. table is a document kind of the uploads or its line table
    // ("QCKCD" or "QCKCD_MX"; DBD, BSD, BYD, PDD; RKD, THD, XSD, XTD only for the invoicing window's
    // correction, since the local service uploads those); nothing else is written. A transfer line keeps
    // one mark per direction (1 out, 2 in, 3 both): its flag is added to the mark it has. False
    // with the database's (or the refusal's) text in error.
    bool FlagLineUploaded(const QString& table, const QString& id, int xh, int flag, QString* error = nullptr);
    // 3501 (3501A in the batch districts): the lines from the first to the last, each flagged
    // once accepted (a batch last to first after the one message was accepted). With traceCodes
    // only the first line is sent and nothing is flagged. False with the platform's message, or
    // the database's when a flag could not be written, in errorMsg; nothing is shown.
    bool UploadInventoryCount(const QList<nation::StockLine>& lines, const QJsonArray* traceCodes,
                              QString& errorMsg);
    // 3502 (3502A): the lines of one document kind; mode "1" sends no trace codes, "2" stops after
    // the first accepted line; see UploadInventoryCount for the flags. flag: the mark each
    // accepted line gets (a transfer's direction, see FlagLineUploaded).
    bool UploadStockChange(const QList<nation::StockLine>& lines, const QString& invChgType, const QString& docKind,
                           const QString& mode, QString& errorMsg, int flag = 1);
    // The trace codes of a sale line for the fee details: 山西 writes "batch|quantity|code";
    // with dismantleFlag "0" count grows by one per code.
    QJsonArray GetSaleLineTraceCodes(const QString& docKind, const QString& dismantleFlag, double factor,
                                     const nation::SaleLineCodes& line, double& count);
    // 3500 from GG_XTBL and the [YB] keys PhacTime, DelCost, ContactName, Longitude, Latitude;
    // shows its own result.
    void UploadInstitutionInfo(QWidget* owner);
    // 3507 (3507A in 内蒙古, 陕西); errorMsg empty on success.
    void DeleteInvoicingData(const QString& fixmedinsBchno, const QString& invDataType, QString& errorMsg);
    bool UploadDrugStock(const nation::StockListRow& row, QString& errorMsg);
    bool UploadDrugStockList(const QList<nation::StockListRow>& rows, QString& errorMsg);
    // Up to kSyncBatchRows rows from position on (only catalogue codes beginning X, T or Z are
    // sent); position is left on the first row not taken.
    bool SyncDrugListBatch(const QList<nation::StockListRow>& rows, int& position, QString& errorMsg);
    static constexpr int kSyncBatchRows = 1000;
    bool UploadSupplierInfo(const QString& BM, const QString& MC, QString& errorMsg);
    bool UploadSettlementList(QWidget* owner, const nation::SettlementListRow& row, QString& errorMsg);
    bool UploadFeeDetail(QWidget* owner, const nation::FeeDetailRow& row, QString& errorMsg);

    // The platform's object of one stock line (3501, or 3502 with its change type and kind).
    QJsonObject StockLineObject(const nation::StockLine& line, bool change, const QString& invChgType,
                                const QString& docKind, const QString& mode, const QJsonArray* traceCodes);

    // Ferrox's helper actions: result (or data) from the reply's `data`, left as passed on failure.
    bool EncryptSM3(QWidget* owner, const QString& text, QString& result);
    bool EncryptRSA(QWidget* owner, const QString& text, const QString& publicKey, QString& result);
    bool ToBase64Str(QWidget* owner, const QString& text, QString& result);
    bool FileToBase64Str(QWidget* owner, const QString& fileName, QString& result);
    bool GenRxFile(QWidget* owner, int width, int height, const QString& rxFile, QJsonValue& data);

    // E-prescription transactions: output is the reply's `output` (null on failure).
    bool RxUploadChk(QWidget* owner, const QJsonObject& input, QJsonValue& output);
    bool RxFixmedinsSign(QWidget* owner, const QJsonObject& input, QJsonValue& output);
    bool RxFileUpld(QWidget* owner, const QJsonObject& input, QJsonValue& output);
    bool RxAuthQuery(QWidget* owner, const QString& psnName, const QString& psnCertType, const QString& certno,
                     const QString& ecToken, const QString& regSn, QJsonValue& output);
    bool RxInfoDld(QWidget* owner, const QString& epcToken, const QString& authRxno, QJsonValue& output);
    void RxInfoVerify(QWidget* owner, const QString& hiRxno, const QString& rxTraceCode, const QString& rxFile,
                      const QString& epcToken, QString& rxSignVerifySn);
    void RxChkUpld(QWidget* owner, const QString& hiRxno, const QString& epcToken, const QString& ecToken,
                   const QString& rxSignVerifySn, const QString& rxChkStasCodg, const QString& rxChkTime,
                   const QString& pharCertType, const QString& pharCertno, const QString& pharName,
                   const QString& pharCode, const QString& rxChkOpnn, QString& rxChkBizSn);
    bool RxSelDrugUpld(QWidget* owner, const QJsonObject& input);

    // E-voucher transactions.
    bool EcQuery(QWidget* owner, QString& ecToken, QString& idType, QString& idNo, QString& userName);
    bool EcFaceAuth(QWidget* owner, QString& ecToken, QString& idType, QString& idNo, QString& userName);
    bool EcPasswordCheck(QWidget* owner, const QString& ecToken, const QString& idType, const QString& idNo,
                         const QString& userName);
    // The settlement notice of a sale: its header (doctor_name) and its YB_JSXX row, by column.
    struct SaleHeader {
        QString doctor_name;
    };
    struct SettlementRow {
        QString Status, PersonNumber, PersonName, SettlementNumber;
        QDateTime SettlementDate;
        double HJ = 0, ZFZF = 0, TCZF = 0, GRZF = 0, JBTC = 0, DEZF = 0, GWYBZ = 0, YLJZ = 0, GRZHYE = 0;
    };
    static SaleHeader ReadSaleHeader(db::Connection& connection, const QString& ID);
    static SettlementRow ReadSettlementRow(db::Connection& connection, const QString& DJLX, const QString& DJID);
    void NotifyEcSettle(QWidget* owner, const SaleHeader& header, const SettlementRow& jsxx);

    // The masked password prompt (caption, prompt, typed value; false: cancelled). Tests may drive
    // the real dialog or put their own.
    std::function<bool(const QString&, const QString&, QString&)> AskPassword;

    nation::District District() const;
    TFormDM& dm() const { return dm_; }
    // The account set's database password, opened from its sealed copy; empty when there is none.
    QString OpenDbPassword(QString* error = nullptr) const;

    // While set, CallTrans runs it for each message once that message's final id is drawn and
    // before it leaves (a journal commits the id first); false: that message is not sent.
    std::function<bool(const QString& infno, const QString& msgid)> BeforeSend;

    // What became of the last call's message (CallTrans, CallHelper, CallECCode and the routines).
    nation::Delivery LastDelivery = nation::Delivery::NotSent;
    // Off the GUI thread no box may be built: there CheckSettings, InitInterface and
    // EnsureSignedIn keep the text of their refusal here instead of showing it.
    QString QuietMessage;

    // Set while a helper call or a transaction carries a secret (a card password, or the text to
    // digest or encrypt): Ferrox is told not to log it.
    bool QuietHelper = false;
    // Ferrox keeps no log of this call: a quiet helper call, or any message (and the dispatcher's
    // initialisation before it) while 河北's encrypted card password is held.
    bool QuietLog() const { return QuietHelper || !CaInfo.isEmpty(); }
    std::unique_ptr<nation::TraceCodeQuery> TraceCodeQuery;
    bool SettingsChecked = false;
    bool InterfaceReady = false;
    bool IsTest = false;
    QString MsgId;
    int CardKind = 0;
    QString BusinessToken;
    QString BillId;
    QString MdtrtareaAdmvs;
    QString InsuplcAdmdvs;
    QString SignNo;
    int MsgSeq = 0;
    QString CardToken;
    QString QrCode;
    QString CaInfo;
    QString SignType;
    QString SignedCertNo;
    QString EcOutBizNo;
    QString EcAuthNo;
    // The preset prescription's doctor and pharmacist (the service loads them from [YB] PreId).
    QString DoctorCertType, DoctorCertNo, DoctorCode, DoctorName;
    QString PharmacistCertType, PharmacistCertNo, PharmacistCode, PharmacistName;
    // The local division codes, each followed by ",", then [YB] CenterCode: set by the service
    // when it creates this object.
    QString LocalAdmdvs;

private:
    // Sends one settling message and tells what became of it; a failure is shown under failure,
    // except the refusal inside an open transaction, which goes back in sent->refusal.
    bool settleCall(QWidget* owner, const QString& infno, const QString& failure, const QJsonObject& input,
                    const QString& regionCode, const QString& areaCode, nation::SentTrans* sent,
                    QJsonObject* output);
    bool settle(QWidget* owner, bool pharmacy, const QStringList& check, QJsonObject& input, QJsonObject& output,
                nation::SentTrans* sent);
    // A helper action's `data` as text (false: the failure box shown).
    bool helperText(QWidget* owner, const QString& action, const QJsonObject& request, const QString& failure,
                    QString& result);
    bool rxCall(QWidget* owner, const QString& action, const QJsonObject& request, const QString& failure,
                QJsonValue& output);
    bool ecIdentity(const QJsonObject& out, QString& ecToken, QString& idType, QString& idNo, QString& userName);
    QJsonObject clientBuilt(QString infno, const QJsonObject& input, QString mdtrtArea, const QString& insuplcArea,
                            bool isRoot);
    QJsonObject provinceCall(nation::TransportKind transport, const QString& infno, const QJsonObject& message);
    QJsonObject ferroxTrans(const QString& infno, const QJsonObject& message);
    // Runs BeforeSend when set; false when it refused (nothing may be sent).
    bool beforeSend(const QString& infno);
    // The refusals' boxes, or QuietMessage off the GUI thread.
    void notice(QWidget* owner, const QString& text);
    void errorBox(QWidget* owner, const QString& text, const QString& detail);
    void longMessage(const QString& caption, const QString& heading, const QString& text);

    TFormDM& dm_;
    std::shared_ptr<nation::ProvinceInterfaces> province_;
    QString dbPasswordSealed_;
    QString dbPasswordError_;
};
