// The picker's page "电子处方" and its online sources: the national e-prescription taken step by
// step (each button enabled once the step before it succeeded), the 苓语堂 import, the 鹤汀云诊
// pictures fetched at choosing and 杏联's prescribing code.
#include "XS_CF_ChoiceForm.h"

#include "ClinicGrid.h"
#include "OutsidePrescriptions.h"
#include "PrescriptionPictures.h"
#include "XS_CF_Audit1Form.h"

#include "base/Prompter.h"
#include "db/Db.h"
#include "docs/Numbering.h"
#include "lists/Pickers.h"
#include "net/ApiService.h"
#include "session/DMForm.h"
#include "session/PrescriptionAssistant.h"
#include "ui/BLL_2.h"
#include "ui/DataGrid.h"
#include "ui/InputQueryText.h"
#include "ui/MsgUtils.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>
#include <iterator>

namespace clinic {

namespace {

const QString kNotice = QStringLiteral("提示：");
// Numbering gets this kind both when a number is drawn and when the counter is saved; the two must
// agree.
const QString kKind = QStringLiteral("CFD");

// Null becomes empty, but blanks are kept, so tokens and numbers go on exactly as they were
// stored.
QString text(const QVariant& v) { return v.isNull() ? QString() : v.toString(); }

QPushButton* button(const QString& caption, QWidget* parent)
{
    auto* b = new QPushButton(caption, parent);
    b->setAutoDefault(false);
    return b;
}

// Restores the cursor at the end of its block, early returns included. Qt stacks override cursors,
// so one inside another does no harm. The blocks below are kept small so that the cursor is normal
// again before a later message box.
struct BusyCursor {
    BusyCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~BusyCursor() { QApplication::restoreOverrideCursor(); }
};

// The authorisation list's fields in their order, with their display widths.
struct AuthField {
    const char* name;
    const char* caption;
    int width;
};
// btnQueryDzcfClick pairs its values with this table by position: kAuthFields[5], authRxno, takes
// values[5]. A field added or moved here needs the same change there.
const AuthField kAuthFields[] = {
    {"prscTime", "开方时间", 30},         {"fixmedinsName", "开方机构", 50}, {"deptName", "科室", 30},
    {"diseName", "病种", 30},             {"valiEndTime", "处方有效截止时间", 30},
    {"authRxno", "医保处方授权编号", 30}, {"epcToken", "电子处方访问令牌", 30}, {"expiresIn", "令牌过期时间", 30},
};

}  // namespace

void TFormXS_CF_Choice::buildElectronicPage(QWidget* page)
{
    auto* v = new QVBoxLayout(page);
    auto* top = new QHBoxLayout;
    auto* listBox = new QGroupBox(QStringLiteral("处方列表"), page);
    auto* listLayout = new QVBoxLayout(listBox);
    DBGridEh3 = new DataGrid(listBox);
    listLayout->addWidget(DBGridEh3);
    top->addWidget(listBox, 1);
    auto* buttons = new QVBoxLayout;
    btnQueryDzcf = button(QStringLiteral("查询"), page);
    btnDownloadDzcf = button(QStringLiteral("下载"), page);
    btnDownloadVerifyDzcf = button(QStringLiteral("核验"), page);
    // ReviewMode is read here for the caption, so it must be set before the page is built.
    btnAuthDzcf = button(ReviewMode == 0 ? QStringLiteral("提交") : QStringLiteral("审核"), page);
    btnSelectDzcf = button(QStringLiteral("选中"), page);
    for (QPushButton* b : {btnQueryDzcf, btnDownloadDzcf, btnDownloadVerifyDzcf, btnAuthDzcf, btnSelectDzcf}) {
        buttons->addWidget(b);
        // Leaves just the query button enabled; the steps below unlock the others as they succeed.
        b->setEnabled(b == btnQueryDzcf);
    }
    buttons->addStretch(1);
    top->addLayout(buttons);
    v->addLayout(top, 2);

    auto* linesBox = new QGroupBox(QStringLiteral(" 处方明细"), page);
    auto* linesLayout = new QVBoxLayout(linesBox);
    DBGridEh2 = new DataGrid(linesBox);
    linesLayout->addWidget(DBGridEh2);
    v->addWidget(linesBox, 2);

    auto* bottom = new QHBoxLayout;
    auto* pictureBox = new QGroupBox(QStringLiteral("处方图片"), page);
    auto* pictureLayout = new QVBoxLayout(pictureBox);
    // A plain label in spite of its name: it shows a scaled picture, or the file name when the
    // picture cannot be loaded.
    WebBrowser1 = new QLabel(pictureBox);
    WebBrowser1->setAlignment(Qt::AlignCenter);
    WebBrowser1->setMinimumSize(200, 150);
    pictureLayout->addWidget(WebBrowser1);
    bottom->addWidget(pictureBox, 1);
    // The pairs hold the addresses of the two members, so the loop can store the new editors in
    // Memo1 and Memo2 themselves.
    for (auto [memo, caption] : {std::pair{&Memo1, "处方基本信息"}, std::pair{&Memo2, "处方诊断信息"}}) {
        auto* box = new QGroupBox(QString::fromUtf8(caption), page);
        auto* layout = new QVBoxLayout(box);
        *memo = new QPlainTextEdit(box);
        (*memo)->setReadOnly(true);
        layout->addWidget(*memo);
        bottom->addWidget(box, 1);
    }
    v->addLayout(bottom, 3);

    SetupAuthListFields();
    connect(btnQueryDzcf, &QPushButton::clicked, this, &TFormXS_CF_Choice::btnQueryDzcfClick);
    connect(btnDownloadDzcf, &QPushButton::clicked, this, &TFormXS_CF_Choice::btnDownloadDzcfClick);
    connect(btnDownloadVerifyDzcf, &QPushButton::clicked, this, &TFormXS_CF_Choice::btnDownloadVerifyDzcfClick);
    connect(btnAuthDzcf, &QPushButton::clicked, this, &TFormXS_CF_Choice::btnAuthDzcfClick);
    connect(btnSelectDzcf, &QPushButton::clicked, this, &TFormXS_CF_Choice::btnSelectDzcfClick);
}

// CdsAuth is filled from the platform's answer, not by a query, so its columns are made by hand,
// all of them text. Needs DBGridEh3 to exist and runs once, when the page is built.
void TFormXS_CF_Choice::SetupAuthListFields()
{
    QList<ShownColumn> shown;
    for (const AuthField& f : kAuthFields) {
        RowSet::Column column;
        column.name = QLatin1String(f.name);
        column.LX = QStringLiteral("varchar");
        column.KD = 255;
        CdsAuth.AddColumn(column);
        CdsAuth.SetDisplay(CdsAuth.columnIndex(column.name), {QString::fromUtf8(f.caption), f.width, true, {}});
        // The access token is kept for the download, never shown.
        shown.append({f.name, f.caption, -1, false, QLatin1String(f.name) == QLatin1String("epcToken")});
    }
    authModel_ = new RowSetModel(CdsAuth, this);
    DBGridEh3->setModel(authModel_);
    DBGridEh3->view()->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ShowColumns(*DBGridEh3, shown, false);
}

// Asked anew at each step instead of being kept, so a module that has stopped is noticed. Gives
// null when RequireRunning refuses, and the callers then just leave.
InsuranceModule* TFormXS_CF_Choice::electronicModule()
{
    InsuranceModule* m = dm_.Insurance();
    if (!insurance::RequireRunning(this, dm_.Settings.InsuranceVendor, m, m && m->OffersElectronicPrescriptions(),
                                   QStringLiteral("电子处方")))
        return nullptr;
    return m;
}

// Either value is enough to go on, as RxAuthQuery is given both.
bool TFormXS_CF_Choice::QueryRxAuthByPerson(InsuranceModule& m, QString& token, QString& regSn)
{
    if (!m.ShowPersonInfo(this))
        return false;
    m.LastEcVoucher(token, regSn);
    return !token.isEmpty() || !regSn.isEmpty();
}

bool TFormXS_CF_Choice::QueryRxAuthByEcQrcode(InsuranceModule& m, QString& token)
{
    // On the GUI thread: the reading shows its own dialogs and boxes; the transport's time-outs
    // bound the wait.
    BusyCursor busy;
    // A reading that reports success but brings no token counts as failed.
    return m.ReadEcQrcode(this, token) && !token.isEmpty();
}

void TFormXS_CF_Choice::btnQueryDzcfClick()
{
    // Any vendor other than kNational ends the query here.
    if (!dm_.CheckInsuranceConfigured(this) || dm_.Settings.InsuranceVendor != insurance::kNational)
        return;
    InsuranceModule* m = electronicModule();
    if (!m)
        return;
    QString token, regSn;
    // Matched by contains, so any district text with 湖北 in it takes the way through the person's
    // data. In the other districts regSn stays empty.
    const bool read = dm_.Settings.YB_District.contains(QStringLiteral("湖北")) ? QueryRxAuthByPerson(*m, token, regSn)
                                                                                : QueryRxAuthByEcQrcode(*m, token);
    if (!read)
        return;
    QList<RxAuthorisation> found;
    {
        BusyCursor busy;
        // Leaves before the list is cleared, so a failed query keeps the previous authorisations
        // and the buttons as they were.
        if (!m->RxAuthQuery(this, token, regSn, found))
            return;
    }
    CdsAuth.RemoveFrom(0);
    for (const RxAuthorisation& a : found) {
        const int r = CdsAuth.Append();
        const QString values[] = {a.prscTime, a.fixmedinsName, a.deptName, a.diseName, a.valiEndTime,
                                  a.authRxno, a.epcToken,      QString::number(a.expiresIn)};
        for (int i = 0; i < int(std::size(kAuthFields)); ++i)
            CdsAuth.setValue(r, QLatin1String(kAuthFields[i].name), values[i]);
    }
    CdsAuth.MergeChangeLog();
    authModel_->refresh();
    // These steps belonged to a prescription of the former list; they stay locked until something
    // from the new list has been downloaded.
    for (QPushButton* b : {btnDownloadDzcf, btnDownloadVerifyDzcf, btnAuthDzcf, btnSelectDzcf})
        b->setEnabled(false);
    if (found.isEmpty()) {
        ShowMessageInfo(this, QStringLiteral("无电子处方"));
        return;
    }
    // Puts the grid on the first authorisation, the one a download takes if the operator picks no
    // other.
    DBGridEh3->view()->setCurrentIndex(authModel_->index(0, 0));
    btnDownloadDzcf->setEnabled(true);
}

// True only when the data and the pictures have both arrived. The header and lines are merely
// appended to their row sets here; SaveDownloadedPrescription writes them. The former download's
// rows and serials are dropped first, so none of them can go out with the new prescription.
bool TFormXS_CF_Choice::DownloadElectronicPrescription()
{
    SQL_CFD_ZB.Close();
    SQL_CFD_MX.Close();
    // The model works on SQL_CFD_MX, which has just been closed, so the grid has to learn that its
    // rows are gone.
    if (linesModel_)
        linesModel_->refresh();
    reviewAwaitingSave_ = false;
    RxSignVerifySn.clear();
    RxCheckBizSn.clear();
    const QModelIndex current = DBGridEh3->view()->currentIndex();
    // Without a current cell the first authorisation is taken.
    const int row = current.isValid() ? current.row() : 0;
    if (CdsAuth.count() == 0 || row >= CdsAuth.count())
        return false;
    InsuranceModule* m = electronicModule();
    if (!m)
        return false;
    // Kept in a member because the verification and the review upload send it again.
    EpcToken = text(CdsAuth.value(row, QStringLiteral("epcToken")));
    RxDownload d;
    {
        BusyCursor busy;
        if (!m->RxInfoDownload(this, EpcToken, text(CdsAuth.value(row, QStringLiteral("authRxno"))), d))
            return false;
    }
    // These three go back to the platform: all of them in the verification, HiRxNo also in the
    // review upload.
    HiRxNo = d.hiRxno;
    RxFile = d.rxFile;
    RxTraceCode = d.rxTraceCode;

    db::Connection& c = dm_.MainConnection;
    const db::Dialect& dialect = c.dialect();
    // A prescription the platform handed out once is kept once: its number is shown instead.
    const QString existing = PrescriptionOfPlatformNumber(c, d.hiRxno);
    if (!existing.isEmpty()) {
        ShowLongMessage(QStringLiteral("电子处方下载结果"), QStringLiteral("处方已存在，单号是："), existing);
        return false;
    }
    NumberingContext numbering{c, dm_.OperatorCode, dm_.OperatorId, dm_.MachineCode, dm_.SessionDate};
    const QString id = Numbering::NewBillNumber(numbering, kKind);
    // Normally finds nothing, which leaves an empty row set with the table's columns for
    // AppendDownloadedHeader to fill. A row found means the number is already in use.
    SQL_CFD_ZB.Open(QStringLiteral("select * from ") + db::Name("CFD_ZB").sql(dialect) + QStringLiteral(" where ID=:id"),
                    {{QStringLiteral("id"), id}}, db::Name("CFD_ZB"));
    if (SQL_CFD_ZB.count() > 0) {
        ShowLongMessage(QStringLiteral("电子处方下载结果"), QStringLiteral("处方已存在，单号是："), id);
        // Closed again so the stored prescription is not taken for the downloaded one: the later
        // buttons work on whatever SQL_CFD_ZB holds.
        SQL_CFD_ZB.Close();
        return false;
    }
    const LocalMaker maker{dm_.OperatorName, dm_.OperatorDept, GetNameByCode(c, QStringLiteral("BM_BM"), dm_.OperatorDept)};
    AppendDownloadedHeader(SQL_CFD_ZB, id, d, maker);
    SQL_CFD_MX.Open(QStringLiteral("select * from ") + db::Name("CFD_MX").sql(dialect) +
                        QStringLiteral(" where ID=:id order by NB"),
                    {{QStringLiteral("id"), id}}, db::Name("CFD_MX"));
    // The notices only inform; the download goes on after them.
    for (const QString& notice : AppendDownloadedLines(c, SQL_CFD_MX, id, d))
        ShowMessageInfo(this, notice);
    // SQL_CFD_MX is reopened and not replaced, so one model serves all downloads and later ones
    // just refresh it.
    if (!linesModel_) {
        linesModel_ = new RowSetModel(SQL_CFD_MX, this);
        DBGridEh2->setModel(linesModel_);
        DBGridEh2->view()->setEditTriggers(QAbstractItemView::NoEditTriggers);
    } else {
        linesModel_->refresh();
    }
    ShowColumns(*DBGridEh2,
                {{"XH", "序号"},
                 {"YPMC", "药品名称"},
                 {"YPGG", "规格"},
                 {"JXMC", "剂型"},
                 {"SCCJ", "生产厂家"},
                 {"JLDW", "单位"},
                 {"YL", "一次用量", 4},
                 {"DW", "用量单位"},
                 {"YF", "用法"},
                 {"PCMC", "频次"},
                 {"TS", "天数"},
                 {"ZL", "总量", 4},
                 {"hosp_appr_flag", "hosp_appr_flag"}},
                false);
    if (SQL_CFD_MX.count() > 0)
        DBGridEh2->view()->setCurrentIndex(linesModel_->index(0, 0));

    QStringList files;
    {
        BusyCursor busy;
        // A failure here leaves the header and lines in their row sets, but the caller sees false
        // and enables none of the following steps.
        if (!m->GenRxFile(this, 600, 1000, RxFile, files) || files.isEmpty())
            return false;
    }
    // Must come before RxImageFiles is overwritten, since that list is the only record of which
    // files to delete.
    removeRenderedPictures();
    RxImageFiles = files;
    showDownloadedPicture();
    Memo1->setPlainText(BasicInfoText(d));
    Memo2->setPlainText(DiagnosisInfoText(d));
    return true;
}

// Shows the last file of the list when there are several.
void TFormXS_CF_Choice::showDownloadedPicture()
{
    WebBrowser1->clear();
    if (RxImageFiles.isEmpty())
        return;
    const QPixmap picture(RxImageFiles.last());
    if (picture.isNull()) {
        WebBrowser1->setText(QFileInfo(RxImageFiles.last()).fileName());
        return;
    }
    // Scaled once to the label's present size with the proportions kept: a 600 by 1000 picture in
    // a 200 by 150 label is reduced by 0.15 to 90 by 150.
    WebBrowser1->setPixmap(picture.scaled(WebBrowser1->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
}

void TFormXS_CF_Choice::removeRenderedPictures()
{
    // Only the picture files the rendering named: nothing else is ever deleted from its answer.
    static const QStringList pictures{QStringLiteral("jpg"), QStringLiteral("jpeg"), QStringLiteral("png"),
                                      QStringLiteral("bmp"), QStringLiteral("gif")};
    for (const QString& file : std::as_const(RxImageFiles)) {
        const QFileInfo info(file);
        // page.JPG is deleted, as case does not count, while page.pdf or a folder stays. The list
        // is emptied either way, so a second call finds nothing to do.
        if (info.isFile() && pictures.contains(info.suffix(), Qt::CaseInsensitive))
            QFile::remove(file);
    }
    RxImageFiles.clear();
}

void TFormXS_CF_Choice::btnDownloadDzcfClick()
{
    // Locked before the download starts, so a failure cannot leave a button enabled for the
    // previous prescription.
    for (QPushButton* b : {btnDownloadVerifyDzcf, btnAuthDzcf, btnSelectDzcf})
        b->setEnabled(false);
    if (!DownloadElectronicPrescription() || SQL_CFD_ZB.count() == 0)
        return;
    // A prescription that arrives already approved skips verification and review and can be chosen
    // at once.
    if (text(SQL_CFD_ZB.value(0, QStringLiteral("SH"))) == QLatin1String("T"))
        btnSelectDzcf->setEnabled(true);
    else
        btnDownloadVerifyDzcf->setEnabled(true);
}

void TFormXS_CF_Choice::btnDownloadVerifyDzcfClick()
{
    InsuranceModule* m = electronicModule();
    if (!m || SQL_CFD_ZB.count() == 0)
        return;
    QString serial;
    {
        BusyCursor busy;
        // The outcome is judged by the serial alone. An empty one also replaces that of an earlier
        // try, which locks the review button again.
        m->RxInfoVerify(this, HiRxNo, RxTraceCode, RxFile, EpcToken, false, serial);
    }
    RxSignVerifySn = serial;
    btnAuthDzcf->setEnabled(!RxSignVerifySn.isEmpty());
}

// Writes header and lines together and returns false with a message if that fails. The row sets
// keep their data, so the step can be repeated. The counter is saved in either case, and an error
// there does not spoil a prescription that has been stored.
bool TFormXS_CF_Choice::SaveDownloadedPrescription()
{
    const QString id = text(SQL_CFD_ZB.value(0, QStringLiteral("ID")));
    const QString failure = SaveHeaderAndLines(SQL_CFD_ZB, SQL_CFD_MX);
    try {
        NumberingContext numbering{dm_.MainConnection, dm_.OperatorCode, dm_.OperatorId, dm_.MachineCode,
                                   dm_.SessionDate};
        Numbering::SaveBillNumber(numbering, kKind, id);
    } catch (const db::DbError&) {
        // The number was drawn for this prescription already; the counter only follows it.
    }
    if (!failure.isEmpty()) {
        ShowErrorBox(this, QStringLiteral("保存失败"), failure);
        return false;
    }
    return true;
}

void TFormXS_CF_Choice::SubmitForRemoteReview()
{
    // SFZT 2 marks the prescription as submitted; 4 and 5 are the verdicts ReviewAndUploadCheck
    // writes.
    SQL_CFD_ZB.setValue(0, QStringLiteral("SFZT"), QStringLiteral("2"));
    if (!SaveDownloadedPrescription())
        return;
    // Reached only after a successful save, so a failed submission can be sent again with the same
    // button.
    btnAuthDzcf->setEnabled(false);
    ShowMessageInfo(this, QStringLiteral("提交成功！"));
}

// Runs in a fixed order: verdict from the dialog, header fields, upload, local save. The upload
// comes before the save, so a verdict the platform gave no serial for is not stored here. When the
// save fails afterwards, reviewAwaitingSave_ remembers it for the next click.
void TFormXS_CF_Choice::ReviewAndUploadCheck()
{
    const auto afterSave = [this] {
        reviewAwaitingSave_ = false;
        // Only an approval unlocks choosing. A returned prescription, 5, is saved too but leaves
        // both buttons as they are.
        if (text(SQL_CFD_ZB.value(0, QStringLiteral("SFZT"))) == QLatin1String("4")) {
            btnAuthDzcf->setEnabled(false);
            btnSelectDzcf->setEnabled(true);
        }
    };
    // The platform holds the review already: only the local save is owed.
    if (reviewAwaitingSave_) {
        // If this fails again the flag stays set, and the next click repeats the save with the
        // verdict already in the header, without a second review or upload.
        if (SaveDownloadedPrescription())
            afterSave();
        return;
    }
    InsuranceModule* m = electronicModule();
    if (!m)
        return;
    QString result, note, reviewer, nationalCode, idNumber, ecToken;
    {
        // The fixed 1 is the credential flag: this review needs the pharmacist's e-voucher,
        // because the upload sends its token. The results are copied out before the block destroys
        // the dialog.
        std::unique_ptr<TFormXS_CF_Audit1> dialog(TFormXS_CF_Audit1::CreateFor(
            this, dm_, 1, text(SQL_CFD_ZB.value(0, QStringLiteral("BMBM"))),
            text(SQL_CFD_ZB.value(0, QStringLiteral("CFLX"))), VerifyMode));
        if (dialog->exec() != QDialog::Accepted)
            return;
        result = dialog->ReviewResult;
        note = dialog->ReviewNote;
        reviewer = dialog->ReviewerName;
        nationalCode = dialog->ReviewerNationalCode;
        idNumber = dialog->ReviewerIdNumber;
        ecToken = dialog->ReviewerEcToken;
    }
    // Filled in before the upload because RecordOf sends this very row along.
    SQL_CFD_ZB.setValue(0, QStringLiteral("SFZT"), result);
    SQL_CFD_ZB.setValue(0, QStringLiteral("PZ"), note);
    SQL_CFD_ZB.setValue(0, QStringLiteral("SFYS"), reviewer);
    SQL_CFD_ZB.setValue(0, QStringLiteral("GJBM"), nationalCode);
    SQL_CFD_ZB.setValue(0, QStringLiteral("SFRQ"), dm_.GetServerNow());
    // Must agree with SFZT: 4 gives T and 5 gives F. btnDownloadDzcfClick reads the same column to
    // decide whether a review is still due.
    SQL_CFD_ZB.setValue(0, QStringLiteral("SH"), result == QLatin1String("4") ? QStringLiteral("T") : QStringLiteral("F"));
    QString serial;
    {
        BusyCursor busy;
        m->RxCheckUpload(this, HiRxNo, EpcToken, ecToken, RxSignVerifySn, idNumber, insurance::RecordOf(SQL_CFD_ZB, 0),
                         serial);
    }
    RxCheckBizSn = serial;
    // Without a serial nothing is saved. The verdict stands only in the row set, and the next
    // click asks for a new review that overwrites it.
    if (RxCheckBizSn.isEmpty())
        return;
    // Set before the save, so a failed save is known to be owed.
    reviewAwaitingSave_ = true;
    if (SaveDownloadedPrescription())
        afterSave();
}

// Mode 0 hands the prescription to the remote reviewers, mode 1 reviews it on the spot; any other
// value leaves it untouched.
void TFormXS_CF_Choice::btnAuthDzcfClick()
{
    if (SQL_CFD_ZB.count() == 0)
        return;
    if (ReviewMode == 0)
        SubmitForRemoteReview();
    else if (ReviewMode == 1)
        ReviewAndUploadCheck();
}

void TFormXS_CF_Choice::btnSelectDzcfClick()
{
    if (SQL_CFD_ZB.count() > 0)
        ChoosePrescription(SQL_CFD_ZB, 0);
}

// True also when there is nothing to fetch: the prescription has another source, or its picture
// name is already stored. Each failure shows its reason and gives false.
bool TFormXS_CF_Choice::fetchPlatformPictures(RowSet& list, int row)
{
    if (text(list.value(row, QStringLiteral("CFLY"))) != QStringLiteral("鹤汀云诊") ||
        !text(list.value(row, QStringLiteral("image_files"))).isEmpty())
        return true;
    const QString failed = QStringLiteral("下载[鹤汀云诊]处方图片失败");
    std::unique_ptr<PrescriptionAssistant> assistant = PrescriptionAssistants::Require(this);
    if (!assistant)
        return false;
    AssistantAnswer answer;
    // The call can fail, or succeed with a refusal from the service; only code 0 counts as an
    // answer with a picture.
    if (!assistant->MiTrxDownloadImage(text(list.value(row, QStringLiteral("hi_rxno"))), answer) ||
        answer.code != QLatin1String("0")) {
        ShowErrorBox(this, failed, answer.message);
        return false;
    }
    // The name is opened later from the expander's download folder: only a plain picture name.
    const QString name = answer.data.toString();
    if (PlatformImagePath(dm_.ProgramFolder, name).isEmpty()) {
        ShowErrorBox(this, failed, QStringLiteral("图片文件名[") + name + QStringLiteral("]不是下载目录中的图片文件名"));
        return false;
    }
    const QString id = text(list.value(row, QStringLiteral("ID")));
    try {
        // The table is updated before the loaded row, so a failed update leaves the row without a
        // name and the next choice fetches the picture again.
        db::exec(dm_.MainConnection,
                 QStringLiteral("update ") + db::Name("CFD_ZB").sql(dm_.MainConnection.dialect()) +
                     QStringLiteral(" set image_files=:files where ID=:id"),
                 {{QStringLiteral("files"), name}, {QStringLiteral("id"), id}});
    } catch (const db::DbError& e) {
        ShowErrorBox(this, failed, e.message());
        return false;
    }
    // With the name in the row, choosing it a second time skips the download.
    list.SetStoredValue(row, QStringLiteral("image_files"), name);
    return true;
}

void TFormXS_CF_Choice::btShowImgClick()
{
    const int row = currentRow();
    if (row < 0)
        return;
    std::unique_ptr<PrescriptionAssistant> assistant = PrescriptionAssistants::Require(this);
    if (!assistant)
        return;
    AssistantAnswer answer;
    // Asks for a new code for the current prescription and its department; the answer's data is
    // what the image dialog shows.
    if (!assistant->MiTrxCreateQrcode(text(rows_.value(row, QStringLiteral("ID"))),
                                      text(rows_.value(row, QStringLiteral("BMBM"))), answer) ||
        answer.code != QLatin1String("0")) {
        ShowErrorBox(this, QStringLiteral("重新生成小程序码失败"), answer.message);
        return;
    }
    ShowImageDialog(QStringLiteral("扫码开方"), answer.data.toString());
}

void TFormXS_CF_Choice::btLoadLytClick()
{
    QString typed;
    if (!InputQueryText(QStringLiteral("提取处方"), QStringLiteral("请输入[苓语堂]处方编号："), false, typed))
        return;
    // Two forms of the number are in use: this one is the local ID for the duplicate test and the
    // save, while the service is asked with the number as typed, trimmed.
    const QString number = OnlineNumber(typed);
    db::Connection& c = dm_.MainConnection;
    RowSet header(c);
    // Serves twice: a row found means the prescription was imported before, and the empty row set
    // is then handed to SaveOnlinePrescription for the new header.
    header.Open(QStringLiteral("select * from ") + db::Name("CFD_ZB").sql(c.dialect()) + QStringLiteral(" where ID=:id"),
                {{QStringLiteral("id"), number}}, db::Name("CFD_ZB"));
    if (header.count() > 0) {
        MsgBox(this, QStringLiteral("该处方已存在！"), kNotice, mb::Ok | mb::IconWarning);
        return;
    }
    // Asked only after the duplicate test, so a prescription already held here costs no request.
    // Without data nothing is stored.
    const std::optional<QJsonObject> data = GetOnlinePrescription(typed.trimmed());
    if (!data)
        return;
    const LocalMaker maker{dm_.OperatorName, dm_.OperatorDept, GetNameByCode(c, QStringLiteral("BM_BM"), dm_.OperatorDept)};
    const QString failure = SaveOnlinePrescription(c, number, *data, header, maker);
    if (!failure.isEmpty()) {
        MsgBoxWithReason(this, QStringLiteral("保存处方失败！"), failure, kNotice, mb::Ok | mb::IconWarning);
        return;
    }
    MsgBox(this, QStringLiteral("提取成功！"), kNotice, mb::Ok);
    // The list has to be read again first, because standOn can only find the new prescription once
    // it is among the rows.
    btRetrieveClick();
    standOn(number);
}

}  // namespace clinic
