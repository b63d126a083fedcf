// The SQL analyser (迷你分析器): "admin" types SQL and reads the result as text. The runs are
// SqlAnalyser.h's, on a connection of the window's own; every run is logged.
#pragma once

#include "db/Db.h"
#include "ui/ChildForm.h"

class QPlainTextEdit;
class QPushButton;
class TFormDM;

class TFormFxq : public TChildForm {
    Q_OBJECT
public:
    TFormFxq(QWidget* owner, TFormDM& dm);
    ~TFormFxq() override;

    void tbOpenClick();
    void tbSaveClick();
    void tbRunClick();
    void tbDeleteClick();
    // Loads or writes the SQL box (the remembered file); false after a message when it could not.
    bool LoadFile(const QString& fileName);
    bool SaveFile(const QString& fileName);
    const QString& FileName() const { return fileName_; }

    QPushButton *tbOpen, *tbSave, *tbRun, *tbDelete, *tbExit;
    QPlainTextEdit* Memo1;  // SQL
    QPlainTextEdit* Memo2;  // result

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QString askFile(const QString& title, bool save);

    TFormDM& dm_;
    db::Connection own_;
    QString fileName_;
    QPlainTextEdit* focusedBox_ = nullptr;
};
