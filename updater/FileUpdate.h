// Puts one newer program file in place of the installed one. What it promises:
// - nothing downloaded is put in place, made executable or run before its detached Ed25519
//   signature (name + ".sig") checks out against the installation's public key;
// - at no moment is a partial or unchecked file under the program's name: the download goes to a
//   temporary file beside it, which is renamed over the name in one step, with the old file's mode;
// - the installed file is first kept as name + ".bak" (replaced in one step too), so a failed,
//   cut or killed update leaves the old program under its name and its last backup;
// - a leftover temporary file of an earlier run is removed by the next run.
// GUI-free: the window shows the outcome.
#pragma once

#include "net/Http.h"

#include <QByteArray>
#include <QString>

namespace updater {

struct FileOutcome {
    enum Kind { Done, Failed, BackupFailed } kind = Failed;
    QString reason;  // Failed: why; BackupFailed: the file that could not be kept
};

// A name without a folder part and not "." or "..": the only names the updater writes.
bool IsPlainFileName(const QString& name);

// The temporary files of this updater in the folder: what an interrupted run leaves.
QStringList LeftoverFiles(const QString& folder);
void RemoveLeftovers(const QString& folder);

// True when a process of the computer runs an executable of this file name (letter case aside).
bool FindRunningSoft(const QString& fileName);

// The public key of [Install] UpdateKey: base64 of the 32 raw bytes, or a PEM public key. Empty
// when the text is none of these.
QByteArray ReadPublicKey(const QString& text);
// True when sig (64 raw bytes, or their base64) is the key's Ed25519 signature of data.
bool VerifySignature(const QByteArray& data, const QByteArray& sig, const QByteArray& publicKey);

// Downloads url into folder/name with its signature url + ".sig", checks it and puts it in place.
FileOutcome UpdateFile(const QString& folder, const QString& name, const QString& url, const QByteArray& publicKey,
                       const net::DownloadProgress& progress = {});

}  // namespace updater
