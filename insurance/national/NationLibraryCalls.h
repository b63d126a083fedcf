// What the calls into the province libraries share: the hourglass while a device blocks, the GBK
// arguments, and the message for a reader that is not open.
#pragma once

#include "ProvinceLibraries.h"

#include "ui/MsgUtils.h"

#include <QApplication>
#include <QCursor>
#include <QList>

namespace nation {

// The hourglass while a device or server call blocks the GUI thread.
class Hourglass {
public:
    Hourglass()
    {
        if (qobject_cast<QApplication*>(QCoreApplication::instance()))
            QApplication::setOverrideCursor(Qt::WaitCursor), on_ = true;
    }
    ~Hourglass()
    {
        if (on_)
            QApplication::restoreOverrideCursor();
    }
    Hourglass(const Hourglass&) = delete;
    Hourglass& operator=(const Hourglass&) = delete;

private:
    bool on_ = false;
};

// GBK arguments of a library call; the first text that has no GBK form is named in the failure.
// The bytes are wiped when the arguments go, since some of them are passwords.
struct GbkArgs {
    QList<QByteArray> bytes;
    QString bad;
    GbkArgs() = default;
    GbkArgs(const GbkArgs&) = delete;
    GbkArgs& operator=(const GbkArgs&) = delete;
    ~GbkArgs()
    {
        for (QByteArray& b : bytes)
            b.fill('\0');
    }
    const char* add(const QString& text, const QString& name)
    {
        const std::optional<QByteArray> b = ToGbk(text);
        if (!b && bad.isEmpty())
            bad = name;
        bytes.append(b.value_or(QByteArray()));
        return bytes.back().constData();
    }
};

// A reader whose library is not open: named to the user, never a silent refusal.
inline bool notOpen(QWidget* owner, const QString& failure, ReaderKind reader)
{
    ShowErrorBox(owner, failure, QStringLiteral("医保读卡接口(") + ProvinceInterfaces::LibraryOf(reader) +
                                     QStringLiteral(")尚未打开"));
    return false;
}

}  // namespace nation
