// Employees (BM_YG), who are also the operators: by department, with their GSP posts and login
// names. Passwords, fingerprints and rights are never read here; "指纹[&F]" stores an enrolled
// fingerprint at once.
#pragma once

#include "CodeTableForm.h"

class QLabel;
class QListWidget;

namespace masterdata {

// The posts of the check list, in its order; a post's name is its text before "(".
const QStringList& StaffPosts();
QString PostName(const QString& post);
// GW from the ticked posts (names in list order joined by ","), and whether a post is in GW.
QString PostsText(const QList<bool>& ticked);
bool HasPost(const QString& gw, const QString& post);
CodeTableDescription StaffDescription(const TFormDM& dm);
// A login name refused for the employee of code: "admin", another employee's login name or
// code. The message, or empty when free.
QString LoginNameTaken(db::Connection& c, const QString& code, const QString& loginName);

}  // namespace masterdata

class TFormZL_YG : public masterdata::TCodeTableForm {
    Q_OBJECT
public:
    TFormZL_YG(QWidget* owner, TFormDM& dm);

    QPushButton* tbQX;
    QPushButton* tbFingerprint;
    QPushButton* btYBBA;
    QLabel* lbPosts;
    QListWidget* CheckListBox1;

protected:
    void currentMoved(int row) override;
    void layoutChanged() override;

private:
    void postsTicked();
    void enrolFingerprint();
    bool showing_ = false;
};
