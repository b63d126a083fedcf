// The Halvyn file exchange of the 东软(兵团) and 华倍 modules: the request goes into "input.txt"
// (GBK, no line break), the sibling program "<install folder>/<word>/Halvyn" is run with the folder
// word as its one argument, and the answer is the JSON object on the first line of "output.txt"
// ({"retCode", "retMessage", "retData"}; "retCode" "1" is a refusal). Every run has a time limit:
// a program still running then is killed. GUI thread only; never while a transaction is open.
#pragma once

#include <QString>

class QWidget;
class TFormDM;

namespace regional {

class HalvynExchange {
public:
    enum class Outcome {
        Answered,  // retData in the answer (it may be empty)
        NotSent,   // the program is missing or the request could not be written: told
        Refused,   // the program answered a failure, or nothing usable: told
        Lost,      // killed at the time limit after the request was handed over: not told
    };

    // word: "Army" or "HuaBei"; programFolder: where the word's folder lies.
    HalvynExchange(QString programFolder, QString word);
    // The folder Halvyn is installed under: [YB] HalvynFolder of Default.ini, else the program's.
    static QString InstallFolder(const TFormDM& dm);

    QString folder() const;
    QString program() const;
    QString inputFile() const;
    QString outputFile() const;

    // secret: the request carries a key, so "input.txt" goes once the program has read it.
    // limitSeconds below 1 counts as 1. The busy cursor is shown while the program runs.
    Outcome Exchange(QWidget* owner, const QString& request, QString& answer, int limitSeconds, bool secret = false);

    static QString TimeOutText();  // "调用医保接口超时！"

private:
    QString programFolder_;
    QString word_;
};

}  // namespace regional
