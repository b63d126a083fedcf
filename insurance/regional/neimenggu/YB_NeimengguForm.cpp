#include "YB_NeimengguForm.h"

#include "RegionalText.h"

#include "base/Prompter.h"
#include "db/Db.h"
#include "db/RowSet.h"
#include "lists/ListPaging.h"
#include "lists/Pickers.h"
#include "net/Http.h"
#include "session/DMForm.h"
#include "ui/WaitCursor.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QUrl>
#include <QJsonArray>

#include <stdexcept>

namespace {

const QString kNoBridge = QStringLiteral("连接医保Api桥接器失败");

QString textOf(const QJsonValue& v)
{
    if (v.isString())
        return v.toString();
    if (v.isDouble())
        return regional::ShortNumber(v.toDouble());
    if (v.isObject())
        return QString::fromUtf8(QJsonDocument(v.toObject()).toJson(QJsonDocument::Compact));
    if (v.isArray())
        return QString::fromUtf8(QJsonDocument(v.toArray()).toJson(QJsonDocument::Compact));
    return {};
}

// True when something answers HTTP at the address (any status).
bool answers(const QString& address)
{
    net::HttpRequest r;
    r.url = address;
    r.timeoutMs = 2000;
    try {
        net::Send(r);
        return true;
    } catch (const net::HttpError& e) {
        return e.cause().startsWith(QLatin1String("HTTP "));
    }
}

}  // namespace

QString TFormYB_Neimenggu::BridgeProgram(const QString& programFolder)
{
    return QDir(QDir(programFolder).filePath(QStringLiteral("Cordabel"))).filePath(QStringLiteral("Cordabel"));
}

TFormYB_Neimenggu::TFormYB_Neimenggu(TFormDM& dm) : NeuLayer(dm)
{
    address_ = dm.Settings.YB_ServiceAddress.trimmed();
    if (address_.isEmpty())
        address_ = QStringLiteral("http://127.0.0.1:9117");
    // A running bridge is known by its address answering; a missing program is passed over.
    const QString program = BridgeProgram(dm.ProgramFolder);
    if (QFileInfo(program).isFile() && !answers(address_))
        QProcess::startDetached(program, {QStringLiteral("-s")}, QFileInfo(program).absolutePath());
}

regional::NeuLayer::Delivery TFormYB_Neimenggu::Exchange(QWidget* owner, const QString& request, QString& answer)
{
    net::HttpRequest r;
    r.method = "POST";
    r.url = address_ + QStringLiteral("/webService/MI_Neu?departmentCode=") +
            QString::fromLatin1(QUrl::toPercentEncoding(dm_.Settings.YB_UserId));
    r.body = request.toUtf8();
    r.headers = {{"Content-Type", ""}};  // the bridge takes the body as it is
    r.timeoutMs = LimitSeconds() * 1000;
    QByteArray body;
    {
        WaitCursor busy;
        try {
            body = net::Send(r).body;
        } catch (const net::HttpError& e) {
            if (e.mayHaveReached() && !e.cause().startsWith(QLatin1String("HTTP ")))
                return Delivery::Lost;
            body.clear();
        }
    }
    if (body.isEmpty()) {
        Tell(owner, kNoBridge);
        return Delivery::Failed;
    }
    const QJsonDocument doc = QJsonDocument::fromJson(body);
    if (!doc.isObject() || !doc.object().contains(QStringLiteral("retcode"))) {
        Tell(owner, QStringLiteral("医保Api桥接器的应答无法识别！"));
        return Delivery::Failed;
    }
    const QJsonObject o = doc.object();
    if (textOf(o.value(QStringLiteral("retcode"))) == QLatin1String("0")) {
        Tell(owner, textOf(o.value(QStringLiteral("retmsg"))));
        return Delivery::Failed;
    }
    answer = textOf(o.value(QStringLiteral("retdata")));
    if (answer.isEmpty())
        answer = QStringLiteral("{}");
    return Delivery::Answered;
}

bool TFormYB_Neimenggu::ReadCard(QWidget* owner, QString& memberCard, QString& cardNumber, int mode)
{
    if (!SignIn(owner))
        return false;
    ClearMessage();
    QString answer;
    if (!Transact(owner, QStringLiteral("2100"), answer))
        return false;
    const std::optional<QStringList> values = Values(answer);
    if (!values)
        return false;
    double balance = 0;
    if (!Amount(owner, *values, 16, balance))
        return false;
    InsuredPerson& p = dm_.InsuredPerson;
    p.PersonCode = At(*values, 30);
    // The card number (社会保障卡卡号), so that the member is found by the card just read.
    p.PersonNumber = At(*values, 8);
    p.PersonName = At(*values, 3);
    p.PersonSex = At(*values, 4);
    p.PersonType = At(*values, 9);
    p.PersonUnit = At(*values, 12);
    p.AreaCode = At(*values, 35);
    p.AccountBalance = balance;
    FindMember(p.PersonNumber, memberCard, cardNumber);
    if (mode == 1)
        MsgBox(owner,
               QStringLiteral("持卡人姓名：") + p.PersonName + QLatin1Char('\r') + QStringLiteral("账户余额：") +
                   regional::ShortNumber(p.AccountBalance),
               QStringLiteral("提示"), mb::IconWarning);
    return true;
}

bool TFormYB_Neimenggu::BuildSettleInput(QWidget* owner, const RowSet& header, const RowSet& lines)
{
    const QString rx = Text(header.value(0, QStringLiteral("ID_CFD")));
    if (rx.isEmpty()) {
        Tell(owner, QStringLiteral("请先选择处方"));
        return false;
    }
    ClearMessage();
    AddField(Text(header.value(0, QStringLiteral("ID"))));
    AddField(QString());
    AddField(Compact(header.value(0, QStringLiteral("RQ"))));
    AddField(Text(header.value(0, QStringLiteral("JBRMC"))));
    AddField(QStringLiteral("12"));
    db::Query head(dm_.MainConnection, QStringLiteral("select RQ,JBBM,ZDJG,CFYS,SFYS,BMMC from CFD_ZB where ID=:id"));
    head.bind(QStringLiteral("id"), rx).exec();
    QString when, pharmacist, department, diagnosisCode, diagnosis;
    if (head.next()) {
        when = Compact(head.value(0));
        diagnosisCode = Text(head.value(1));
        diagnosis = Text(head.value(2));
        pharmacist = Text(head.value(4));
        department = Text(head.value(5));
    }
    AddField(diagnosisCode);
    AddField(diagnosis);
    AddField(QString());
    AddField(dm_.InsuredPerson.PersonCode);
    AddField(QStringLiteral("1"));
    RowSet rxLines(dm_.MainConnection);
    rxLines.Open(QStringLiteral("select * from CFD_MX where ID=:id"), {{QStringLiteral("id"), rx}});
    for (int i = 0; i < lines.count(); ++i) {
        const QString code = Text(lines.value(i, QStringLiteral("YPBM")));
        int at = -1;
        for (int r = 0; r < rxLines.count() && at < 0; ++r)
            if (Text(rxLines.value(r, QStringLiteral("YPBM"))).compare(code, Qt::CaseInsensitive) == 0)
                at = r;
        if (at < 0) {
            // Another line's dosage would go with this medicine.
            Tell(owner, QStringLiteral("药品[") + Text(lines.value(i, QStringLiteral("YPMC"))) +
                            QStringLiteral("]不在所选处方中，不能医保结算！"));
            return false;
        }
        db::Query drug(dm_.MainConnection,
                       QStringLiteral("select Y.YBBM,Y.JXBM,X.YbType from BM_YP Y,YB_YPXX X where Y.YBBM=X.YbCode "
                                      "and Y.BM=:bm"));
        drug.bind(QStringLiteral("bm"), code).exec();
        QString ybCode, form, kind;
        if (drug.next()) {
            ybCode = Text(drug.value(0));
            form = Text(drug.value(1));
            kind = Text(drug.value(2));
        }
        const auto rxValue = [&](const char* column) { return Text(rxLines.value(at, QLatin1String(column))); };
        AddRecordSeparator();
        AddDetailField(QStringLiteral("1"));
        AddDetailField(kind);
        AddDetailField(rx);
        AddDetailField(when);
        AddDetailField(code);
        AddDetailField(ybCode);
        AddDetailField(Text(lines.value(i, QStringLiteral("YPMC"))));
        AddDetailField(Text(lines.value(i, QStringLiteral("DJ"))));
        AddDetailField(Text(lines.value(i, QStringLiteral("SL"))));
        AddDetailField(form);
        AddDetailField(Text(lines.value(i, QStringLiteral("YPGG"))));
        AddDetailField(rxValue("YL"));
        AddDetailField(rxValue("PL"));
        AddDetailField(pharmacist);
        AddDetailField(pharmacist);
        AddDetailField(rxValue("YF"));
        AddDetailField(rxValue("JLDW"));
        AddDetailField(department);
        AddDetailField(rxValue("TS"));
        AddDetailField(QStringLiteral("0"));
        AddDetailField(dm_.OperatorName);
        AddDetailField(rxValue("DW"));
    }
    AddDetailAsLastField();
    return true;
}

bool TFormYB_Neimenggu::SettleAtCheckout(QWidget* owner, const RowSet& header, const RowSet& lines,
                                         const RowSet* /*traceCodes*/, InsuredPerson& person,
                                         CheckoutSettlement& result)
{
    if (header.count() < 1 || !SignIn(owner))
        return false;
    if (!BuildSettleInput(owner, header, lines))
        return false;
    QString answer;
    bool lost = false;
    if (!Transact(owner, QStringLiteral("2610"), answer, &lost)) {
        if (lost) {
            result.unknown = true;
            Tell(owner, QStringLiteral("调用医保接口超时！"));
        }
        return false;
    }
    const std::optional<QStringList> values = Values(answer);
    if (!values)
        return false;
    InsuranceShares s = result.shares;
    if (!Amount(owner, *values, 5, s.GRZF) || !Amount(owner, *values, 6, s.TCZF) ||
        !Amount(owner, *values, 10, s.ZFZF) || !Amount(owner, *values, 36, s.GRZHYE)) {
        result.unknown = true;
        return false;
    }
    result.shares = s;
    result.SettlementNumber = At(*values, 0);
    result.SettlementDate = QDateTime::currentDateTime();
    result.settledAtVendor = true;
    person.AccountBalance = s.GRZHYE;
    return true;
}

bool TFormYB_Neimenggu::Refund(QWidget* owner, const QVariantMap& /*returnRecord*/, const QString& saleId,
                               SettlementOutcome& /*out*/)
{
    const QVariantMap sale = SaleRecord(saleId);
    const QString number = Text(sale.value(QStringLiteral("SettlementNumber")));
    if (number.isEmpty()) {
        Tell(owner, QStringLiteral("销售单[") + saleId + QStringLiteral("]没有医保结算单据号，不能医保退费！"));
        return false;
    }
    if (!SignIn(owner))
        return false;
    ClearMessage();
    AddField(number);
    AddField(number);
    AddField(dm_.OperatorName);
    AddField(QStringLiteral("0"));
    AddField(Compact(sale.value(QStringLiteral("SettlementDate"))));
    QString answer;
    bool lost = false;
    if (!Transact(owner, QStringLiteral("2430"), answer, &lost)) {
        if (lost)  // the till keeps the refund asked, for reconciliation
            throw std::runtime_error(QStringLiteral("调用医保接口超时！").toStdString());
        return false;
    }
    return true;
}

bool TFormYB_Neimenggu::MatchCataloguePage(QWidget* owner, const RowSet& page)
{
    if (!SignIn(owner))
        return false;
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddhhmmss"));
    ClearMessage();
    for (int i = 0; i < page.count(); ++i) {
        const auto v = [&](const char* column) { return Text(page.value(i, QLatin1String(column))); };
        db::Query q(dm_.MainConnection, QStringLiteral("select * from YB_YPXX where YbCode=:ybcode"));
        q.bind(QStringLiteral("ybcode"), v("YBBM")).exec();
        QString name, form, unit, package;
        if (q.next()) {
            name = Text(q.value(QStringLiteral("YbName")));
            form = Text(q.value(QStringLiteral("YbForm")));
            unit = Text(q.value(QStringLiteral("YbUnit")));
            package = Text(q.value(QStringLiteral("YbPackage")));
        }
        const auto either = [](const QString& a, const QString& b) { return a.isEmpty() ? b : a; };
        AddField(QStringLiteral("1"));
        AddField(v("YBBM"));
        AddField(v("BM"));
        AddField(name);
        AddField(either(form, v("JXBM")));
        AddField(either(unit, GetNameByCode(dm_.MainConnection, QStringLiteral("BM_JLDW"), v("JLDW"))));
        AddField(either(package, v("GG")));
        AddField(either(v("LSJ"), QStringLiteral("0")));
        AddField(v("CDMC"));
        AddField(dm_.OperatorName);
        AddField(stamp);
        AddField(stamp);
        AddField(QString());
        AddField(QStringLiteral("无"));
        AddField(QStringLiteral("无"));
        AddField(QStringLiteral("无"));
        AddField(either(v("ZCZH"), v("PZWH")));
        AddField(v("PZWH"));
        AddField(QString());
        AddField(QString());
        if (i + 1 < page.count())
            AddSeparator(QStringLiteral("$"));
    }
    QString answer;
    return Transact(owner, QStringLiteral("3130"), answer);
}

bool TFormYB_Neimenggu::MatchCatalogue(QWidget* owner, const QString& drugCode)
{
    SqlFilter where{QStringLiteral("QY_FLAG=:on and exists(select 1 from YB_YPXX where YbCode=BM_YP.YBBM)"),
                    {{QStringLiteral("on"), QStringLiteral("T")}}};
    if (!drugCode.isEmpty()) {
        where.sql += QStringLiteral(" and BM=:bm");
        where.params.append({QStringLiteral("bm"), drugCode});
    }
    RowSet page(dm_.MainConnection);
    int pageCount = 1, recordCount = 0;
    bool ok = true;
    for (int n = 1; n <= pageCount; ++n) {
        OpenPagedQuery(page, db::Name("BM_YP"), db::Name("BM"), QStringLiteral("*"), where, 50, n, pageCount,
                       recordCount);
        if (page.count() == 0)
            break;
        if (!MatchCataloguePage(owner, page)) {
            ok = false;
            break;
        }
    }
    MsgBox(owner, QStringLiteral("目录对照完成！"), QStringLiteral("提示"), mb::IconWarning);
    return ok;
}

QString TFormYB_Neimenggu::Download(QWidget* owner, const QString& kind)
{
    if (!SignIn(owner))
        return {};
    ClearMessage();
    AddField(kind);
    AddField(QStringLiteral("20200101000000"));
    QString answer;
    if (!Transact(owner, QStringLiteral("1300"), answer) || answer.size() < 3)
        return {};
    return answer.mid(2, answer.size() - 3);
}

void TFormYB_Neimenggu::DownloadCatalogue(QWidget* owner)
{
    const QString file = Download(owner, QStringLiteral("01"));
    if (!file.isEmpty())
        MsgBox(owner, QStringLiteral("医保中心目录存放位置：") + file, QStringLiteral("提示"), mb::IconWarning);
}

bool TFormYB_Neimenggu::DownloadApprovals(QWidget* owner)
{
    const QString file = Download(owner, QStringLiteral("07"));
    if (file.isEmpty())
        return false;
    if (MsgBox(owner,
               QStringLiteral("定点目录对照审批信息存放位置：") + file + QLatin1Char('\r') +
                   QStringLiteral("是否清空未审批通过的药品的医保编码?"),
               QStringLiteral("提示："), mb::YesNo | mb::IconQuestion | mb::DefaultButton2) != mb::IdYes)
        return false;
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly)) {
        Tell(owner, QLatin1Char('[') + file + QStringLiteral("]文件无法读取：") + f.errorString());
        return false;
    }
    QStringList refused;
    for (const QString& line : regional::FromGbk(f.readAll()).split(QLatin1Char('\n'))) {
        if (!line.contains(QStringLiteral("审批不通过")))
            continue;
        const QStringList fields = line.split(QLatin1Char('\t'));
        if (fields.size() > 1 && !fields[1].trimmed().isEmpty())
            refused << fields[1].trimmed();
    }
    try {
        // All refused medicines lose their code together, or none does.
        db::Transaction t(dm_.MainConnection);
        for (const QString& code : refused)
            db::exec(dm_.MainConnection, QStringLiteral("update BM_YP set YBBM=null where BM=:bm"),
                     {{QStringLiteral("bm"), code}});
        t.commit();
    } catch (const db::DbError& e) {
        Tell(owner, e.message());
        return false;
    }
    return true;
}
