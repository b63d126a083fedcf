// Fingerprints and picture stamps. The workstation's fingerprint device is Default.ini [Public]
// Fingerprint: "设备(1)" is the fingerprint dialog registered with the picker registry as
// TFormFingerprint, "设备(2)" the sibling program Ferrox, "Ferrox/ferrox" in the program folder,
// which answers through the exchange file "Fingerprint.dat" beside it; anything else is no device.
// Ferrox also stamps pictures. These routines block the GUI thread while the device works; never
// call them inside a database transaction.
//
// The dialog's contract: Request::args "Mode" "1" enrols (shown modally; it writes the captured
// template into Request::record "Template", empty when nothing was captured), "Mode" "2" with
// "Template" verifies (not shown; Run() is the verdict, true on a match).
#pragma once

#include <QString>

class TFormDM;

namespace ferrox {
// Where Ferrox and its exchange file are in a program folder.
QString ProgramPath(const QString& programFolder);
QString ExchangeFilePath(const QString& programFolder);
}  // namespace ferrox

// Enrols a finger: its template, or empty when nothing usable was captured (a template of 10
// characters or fewer counts as nothing). A missing Ferrox is told.
QString RegisterFingerprint(TFormDM& dm);
// True when the finger on the reader matches the stored template. A template shorter than 10
// characters is told to be enrolled first, whatever the device; a missing Ferrox is told. The
// template is handed to Ferrox in an owner-only exchange file, removed once the answer is read;
// no answer is no match. An exchange file that cannot be written throws std::runtime_error.
bool VerifyFingerprint(TFormDM& dm, const QString& storedTemplate);
// Has Ferrox stamp the picture file in place with the stamp picture: true when Ferrox was there
// and ran (its own success is not examined), false without a message when it is missing.
bool AddPictureWatermark(TFormDM& dm, const QString& picture, const QString& stamp);
