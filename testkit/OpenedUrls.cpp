/*
 * Registers the object as the desktop's URL handler for each given scheme, so that openUrl ends in
 * open() here, and unregisters the same schemes on destruction.
 */
#include "OpenedUrls.h"

#include <QDesktopServices>

#include <utility>

namespace testkit {

OpenedUrls::OpenedUrls(QStringList schemes) : schemes_(std::move(schemes))
{
    for (const QString& scheme : schemes_)
        QDesktopServices::setUrlHandler(scheme, this, "open");
}

OpenedUrls::~OpenedUrls()
{
    for (const QString& scheme : schemes_)
        QDesktopServices::unsetUrlHandler(scheme);
}

void OpenedUrls::open(const QUrl& url) { urls << url; }

}  // namespace testkit
