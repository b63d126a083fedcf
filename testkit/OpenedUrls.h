// Records the web addresses the program hands to the desktop (QDesktopServices::openUrl) while it
// lives, instead of starting a browser; given the scheme "file", the files it would open.
#pragma once

#include <QList>
#include <QObject>
#include <QStringList>
#include <QUrl>

namespace testkit {

class OpenedUrls : public QObject {
    Q_OBJECT
public:
    explicit OpenedUrls(QStringList schemes = {QStringLiteral("http"), QStringLiteral("https")});
    ~OpenedUrls() override;
    QList<QUrl> urls;

public Q_SLOTS:
    void open(const QUrl& url);

private:
    QStringList schemes_;
};

}  // namespace testkit
