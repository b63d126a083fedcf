// Records the web addresses the program hands to the desktop (QDesktopServices::openUrl) while it
// lives, instead of starting a browser.
#pragma once

#include <QList>
#include <QObject>
#include <QUrl>

namespace testkit {

class OpenedUrls : public QObject {
    Q_OBJECT
public:
    OpenedUrls();
    ~OpenedUrls() override;
    QList<QUrl> urls;

public Q_SLOTS:
    void open(const QUrl& url);
};

}  // namespace testkit
