// Prescription options (选项配置): the eight word lists that prescription entry offers (BM_CF, one
// list per code, ordered by XH) and the workstation's prescription devices and review settings in
// Default.ini. The save writes the settings first, then the list in one transaction.
#pragma once

#include "db/RowSet.h"

#include <QDialog>

class DataGrid;
class IniFile;
class QButtonGroup;
class QComboBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class TFormDM;

namespace masterdata {

struct WordList {
    QString caption;
    QString code;
};
// The lists in the order offered.
const QList<WordList>& PrescriptionWordLists();

// The workstation's settings the window keeps, as Default.ini holds them.
struct PrescriptionStation {
    QString captureDevice;  // [Public] CaptureDevice
    QString fingerprint;    // [Public] Fingerprint
    QString interval;       // [CFD] JGSJ, seconds as typed
    QString sound;          // [CFD] Sound, a wave file's full path
    QString readerModel;    // [CFD] XH
    QString readerPort;     // [CFD] DK
    int reviewMode = 1;     // [CFD] SFLX: 0 远程审方, 1 现场审方
    int verifyMode = 1;     // [CFD] YZLX: 0 指纹验证, 1 密码验证
    static PrescriptionStation Load(const IniFile& ini);
    // One write of all eight keys.
    void Save(IniFile& ini) const;
};

// The list of a code, by XH.
void OpenWordList(RowSet& words, const QString& code);
// A new word of the list at the end: BM the list's code, XH the number of rows + 1.
int AddWord(RowSet& words, const QString& code);
// A word typed: MC and its initials JP (cut to the column).
void SetWord(RowSet& words, int row, const QString& text);

}  // namespace masterdata

class TFormZL_CF : public QDialog {
    Q_OBJECT
public:
    TFormZL_CF(QWidget* owner, TFormDM& dm);

    RowSet& rows() { return rows_; }
    // The list of the radio button's index; unsaved edits of the list shown are dropped.
    void ListChosen(int index);
    QString ListCode() const;
    bool tbSaveClick();
    void tbDCClick();
    void tbPrintClick();
    void btBrowseClick();
    void AddRow();
    void DeleteRow();

    QButtonGroup* RadioGroup1;
    DataGrid* DBGridEh1;
    QComboBox* cbCaptureDevice;
    QComboBox* cbFingerprint;
    QLineEdit* Edit_JGSJ;
    QLineEdit* Edit_Sound;
    QPushButton* btBrowse;
    QComboBox* cbXH;
    QComboBox* cbDK;
    QButtonGroup* RadioGroup_SFLX;
    QButtonGroup* RadioGroup_YZLX;
    QPushButton* tbSave;
    QPushButton* tbDC;
    QPushButton* tbPrint;
    QPushButton* tbExit;
    QPushButton* nvFirst;
    QPushButton* nvPrior;
    QPushButton* nvNext;
    QPushButton* nvLast;
    QPushButton* nvInsert;
    QPushButton* nvDelete;

protected:
    void done(int result) override;

private:
    void showSettings();
    masterdata::PrescriptionStation settings() const;
    void setCurrentRow(int row);
    int currentRow() const;

    TFormDM& dm_;
    RowSet rows_;
    RowSetModel* model_;
};
