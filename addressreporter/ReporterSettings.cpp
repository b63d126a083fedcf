#include "ReporterSettings.h"

#include "base/IniFile.h"
#include "base/Passwords.h"
#include "session/SystemSettings.h"

#include <QNetworkInterface>

QString ScramblePassword(const QString& text, int mode)
{
    if (mode != 0 && mode != 1)
        return {};
    QString out = text;
    for (qsizetype i = 0; i < out.size(); ++i)
        out[i] = QChar(char16_t(out[i].unicode() ^ ((i + 1) & 0xFF)));
    return out;
}

ReporterSettings LoadReporterSettings(const IniFile& ini)
{
    const QString brenlow = QStringLiteral("Brenlow");
    const QString backup = QStringLiteral("Backup");
    ReporterSettings s;
    s.Account = ini.ReadString(brenlow, QStringLiteral("Account"), QString());
    s.AccountName = ini.ReadString(brenlow, QStringLiteral("AccountName"), QString());
    QString stored;
    const QString opened = ReadSecretKey(ini, brenlow, QStringLiteral("Password"), &stored);
    s.Password = SecretBox::IsSealed(stored) ? opened : ScramblePassword(stored, 1);
    s.LineNo = ini.ReadInteger(brenlow, QStringLiteral("LineNo"), 1);
    s.Interval = ini.ReadInteger(brenlow, QStringLiteral("Interval"), 5);
    s.BackupTime = ini.ReadString(backup, QStringLiteral("Time"), QStringLiteral("23:00"));
    s.BackupAuto = ini.ReadBool(backup, QStringLiteral("Auto"), false);
    return s;
}

bool HasInternetConnection()
{
    for (const QNetworkInterface& i : QNetworkInterface::allInterfaces()) {
        const auto flags = i.flags();
        if (!(flags & QNetworkInterface::IsUp) || !(flags & QNetworkInterface::IsRunning) ||
            (flags & QNetworkInterface::IsLoopBack))
            continue;
        for (const QNetworkAddressEntry& e : i.addressEntries())
            if (!e.ip().isLoopback() && !e.ip().isLinkLocal())
                return true;
    }
    return false;
}

AddressReporter::Result AddressReporter::Check()
{
    Result r{{}, {}, -1};
    if (settings.Account.isEmpty()) {
        r.status = QStringLiteral("请先设置ZIvur账号!");
        return r;
    }
    if (!online_()) {
        r.nextIntervalMs = 1000;
        r.status = QStringLiteral("网络不通!");
        return r;
    }
    r.nextIntervalMs = std::max(0, settings.Interval) * 60000;
    r.address = net_.GetUserInternetIp();
    if (r.address.isEmpty()) {
        LastIp.clear();
        r.status = QStringLiteral("没有获取到本机互联网IP！");
        return r;
    }
    if (r.address == LastIp)
        return r;
    const TErpReply name = net_.GetUserName(settings.Account);
    if (name.Code == 0) {
        settings.AccountName.clear();
        r.status = QStringLiteral("检测到伺服器") + name.Message + QStringLiteral("！");
        return r;
    }
    settings.AccountName = name.Data;
    const TErpReply written = net_.WriteServerDynIp(settings.Account, settings.Password, r.address);
    if (written.Code != 0) {
        LastIp = r.address;
        r.status = QStringLiteral("更新IP成功！");
    } else {
        r.status = QStringLiteral("更新IP失败,原因:") + written.Message + QStringLiteral("！");
    }
    return r;
}
