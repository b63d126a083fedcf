/*
 * Shows the owner code and starts either full synchronisation with the warehouse service. Both
 * buttons pass their action name and the code to RunSync, which makes the blocking call, reads the
 * envelope and shows the outcome. The code comes from the settings at opening and is written back
 * in done, so a run uses the text as it stands in the field, saved or not.
 */
#include "net/WmsSyncForm.h"

#include "session/DMForm.h"
#include "net/ApiService.h"
#include "ui/BLL_2.h"
#include "ui/WaitCursor.h"

#include <QApplication>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {
const QString kSection = QStringLiteral("WMS");
const QString kKey = QStringLiteral("owner_id");
const QString kCaption = QStringLiteral("提示：");
}  // namespace

TFormWmsSync::TFormWmsSync(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FormWmsSync"));
    setWindowTitle(QStringLiteral("仓储系统(WMS)数据同步"));
    Label1 = new QLabel(QStringLiteral("WMS中货主编码："), this);
    edt_owner_id = new QLineEdit(this);
    edt_owner_id->setObjectName(QStringLiteral("edt_owner_id"));
    BtnErp2Wms = new QPushButton(QStringLiteral("ERP到WMS数据同步"), this);
    BtnErp2Wms->setObjectName(QStringLiteral("BtnErp2Wms"));
    BtnWms2Erp = new QPushButton(QStringLiteral("WMS到ERP数据同步"), this);
    BtnWms2Erp->setObjectName(QStringLiteral("BtnWms2Erp"));
    auto* grid = new QGridLayout(this);
    grid->addWidget(Label1, 0, 0);
    grid->addWidget(edt_owner_id, 0, 1);
    grid->addWidget(BtnErp2Wms, 1, 0);
    grid->addWidget(BtnWms2Erp, 1, 1);
    connect(BtnErp2Wms, &QPushButton::clicked, this, &TFormWmsSync::BtnErp2WmsClick);
    connect(BtnWms2Erp, &QPushButton::clicked, this, &TFormWmsSync::BtnWms2ErpClick);

    // Without a data module or settings the field starts empty, and done then writes nothing
    // either.
    if (FormDM && FormDM->IniDefault)
        FOwnerIdAtOpen = FormDM->IniDefault->ReadString(kSection, kKey, QString());
    edt_owner_id->setText(FOwnerIdAtOpen);
}

void TFormWmsSync::RunSync(const QString& action, const QString& query)
{
    // The request built by WmsApiGet carries the AppId, so an empty one stops here with a hint on
    // where to enter it.
    if (!FormDM || FormDM->Settings.AppId.isEmpty()) {
        MsgBox(this, QStringLiteral("请先在[帐套选项-常规]中填写[应用账号]"), kCaption, mb::IconWarning);
        return;
    }
    try {
        QString reply;
        {
            // The inner block ends busy before any message box opens, and also when the call
            // throws.
            WaitCursor busy;
            reply = WmsApiGet(action, query);
        }
        const EnvelopeB b = ReadEnvelopeB(reply, QStringLiteral("wms/") + action);
        if (b.is200())
            MsgBox(this, QStringLiteral("同步成功"), kCaption, mb::Ok);
        else
            MsgBox(this, QStringLiteral("同步失败,原因:") + b.retmsg(), kCaption, mb::Ok);
    } catch (const net::HttpError& e) {
        // Escaping the click handler would end the program.
        MsgBox(this, QStringLiteral("同步失败,原因:") + e.message(), kCaption, mb::Ok);
    }
}

void TFormWmsSync::BtnErp2WmsClick()
{
    // Encoding keeps an "&" or "=" in the code from splitting the query.
    RunSync(QStringLiteral("Erp2WmsSyncALL"), QStringLiteral("owner_id=") + net::UrlEncodeUtf8(edt_owner_id->text()));
}

void TFormWmsSync::BtnWms2ErpClick()
{
    RunSync(QStringLiteral("Wms2ErpSyncALL"), QStringLiteral("owner_id=") + net::UrlEncodeUtf8(edt_owner_id->text()));
}

void TFormWmsSync::done(int result)
{
    // QDialog routes accept, reject and the window's close button through done, so every one of
    // these ways saves. An unchanged code is not written, and a failed write is reported but does
    // not keep the window open.
    if (edt_owner_id->text() != FOwnerIdAtOpen && FormDM && FormDM->IniDefault) {
        try {
            FormDM->IniDefault->WriteString(kSection, kKey, edt_owner_id->text());
        } catch (const IniError& e) {
            MsgBoxWithReason(this, QStringLiteral("保存失败！"), QString::fromUtf8(e.what()), kCaption, mb::IconWarning);
        }
    }
    QDialog::done(result);
}
