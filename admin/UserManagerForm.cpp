/*
 * Creates PostgreSQL login roles for a set and changes their passwords, through a dialog with one
 * tab for each task. A button handler checks its fields, derives the server password through
 * LoginService and calls CreateLogin or ChangePassword, which turn it into a SCRAM verifier and
 * run a DO block on the administrator's connection. CreateLogin runs GrantLoginRights first,
 * because a new role gets its rights on the tables through membership of the set's login group.
 * Failures travel as exceptions up to the handlers, which show them in a message box.
 */
#include "UserManagerForm.h"

#include "session/DMForm.h"
#include "app/Login.h"
#include "db/Db.h"
#include "ui/BLL_2.h"
#include "ui/HotKeys.h"

#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTabWidget>
#include <QVBoxLayout>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/rand.h>

namespace DatabaseLogins {

namespace {

// The password as the server and libpq both prepare it (SASLprep): ASCII stays as it is; other
// text is mapped and NFKC-normalised, and a text with prohibited characters is used unchanged.
QByteArray prepared(const QString& password)
{
    // The result goes into the key derivation, so it must match byte for byte what the client
    // library computes at login; a difference here gives a role whose correct password is refused.
    const QByteArray raw = password.toUtf8();
    bool ascii = true;
    for (char ch : raw)
        ascii = ascii && static_cast<unsigned char>(ch) < 0x80;
    if (ascii)
        return raw;
    QString mapped;
    for (QChar ch : password) {
        const char16_t u = ch.unicode();
        if (u == 0x00AD || u == 0x034F || u == 0x1806 || u == 0x180B || u == 0x180C || u == 0x180D ||
            (u >= 0x200B && u <= 0x200D) || u == 0x2060 || (u >= 0xFE00 && u <= 0xFE0F) || u == 0xFEFF)
            continue;  // mapped to nothing
        mapped += (ch.category() == QChar::Separator_Space) ? QChar(u' ') : ch;
    }
    // NFKC folds compatibility forms together: a full-width "Ａ" (U+FF21) becomes a plain "A", so
    // both spellings give the same key. The prohibited characters are looked for after this step,
    // in the normalised text, and finding one drops all the mapping done so far.
    mapped = mapped.normalized(QString::NormalizationForm_KC);
    for (QChar ch : mapped) {
        const QChar::Category c = ch.category();
        if (c == QChar::Other_Control || c == QChar::Other_PrivateUse || c == QChar::Other_NotAssigned)
            return raw;
    }
    return mapped.toUtf8();
}

// HMAC-SHA-256 as 32 raw bytes, not hex. The length comes back from the library because the buffer
// is sized for the longest digest it supports.
QByteArray hmac(const QByteArray& key, const QByteArray& data)
{
    unsigned char out[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    HMAC(EVP_sha256(), key.constData(), key.size(), reinterpret_cast<const unsigned char*>(data.constData()),
         size_t(data.size()), out, &length);
    return QByteArray(reinterpret_cast<const char*>(out), int(length));
}

// Plain SHA-256, also as raw bytes; ScramVerifier encodes the results as base64 only at the end.
QByteArray sha256(const QByteArray& data)
{
    unsigned char out[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_Digest(data.constData(), size_t(data.size()), out, &length, EVP_sha256(), nullptr);
    return QByteArray(reinterpret_cast<const char*>(out), int(length));
}

// The names and the secret reach the server as bound values; format() quotes them there.
void runWithValues(db::Connection& c, const QString& role, const QString& secret, const QString& body)
{
    const QString database = c.params().database;
    // A DO block takes no parameters, so the values travel as settings that the block reads back.
    // The last argument, true, makes each setting local to the current transaction: the caller
    // must have one open, or the settings would be gone before the DO statement runs. It also
    // means that the secret does not stay in the session afterwards.
    db::Query set(c, QStringLiteral("select set_config('pharmacy.login_role', :role, true), "
                                    "set_config('pharmacy.login_secret', :secret, true), "
                                    "set_config('pharmacy.login_group', :grp, true), "
                                    "set_config('pharmacy.owner_group', :old, true)"));
    set.bind(QStringLiteral("role"), role)
        .bind(QStringLiteral("secret"), secret)
        .bind(QStringLiteral("grp"), LoginGroup(database))
        .bind(QStringLiteral("old"), OwnerGroup(database))
        .exec();
    c.execute(QStringLiteral("DO $body$\nDECLARE\n"
                             "  r text := current_setting('pharmacy.login_role');\n"
                             "  s text := current_setting('pharmacy.login_secret');\n"
                             "  g text := current_setting('pharmacy.login_group');\n"
                             "  old text := current_setting('pharmacy.owner_group');\n"
                             "  m record;\n"
                             "BEGIN\n") +
              body + QStringLiteral("\nEND\n$body$"));
}

void requireServer(db::Connection& c)
{
    // Roles exist only on a server, so a set kept in a file is turned away before a query touches
    // pg_roles.
    if (c.kind() != db::Kind::PostgreSQL)
        throw db::DbError(QStringLiteral("文件账套没有数据库登录用户。"));
}

void requireRoleName(const QString& role)
{
    if (!IsValidRoleName(role))
        throw db::DbError(QStringLiteral("[用户名]只能由字母、数字和下划线组成，且不能以数字开头！"));
}

}  // namespace

// Builds the text PostgreSQL stores for a SCRAM password, so that the password itself never
// appears in a statement: the server recognises the form and keeps it as it is. An empty salt asks
// for 16 random bytes; a given salt makes the result repeatable.
QString ScramVerifier(const QString& password, const QByteArray& givenSalt, int iterations)
{
    QByteArray salt = givenSalt;
    if (salt.isEmpty()) {
        salt.resize(16);
        if (RAND_bytes(reinterpret_cast<unsigned char*>(salt.data()), salt.size()) != 1)
            throw std::runtime_error("no random bytes for the salt");
    }
    // The salted password is 32 bytes, the length of a SHA-256 digest. From it come two keys: the
    // stored key is the hash of the client key, and the server key is kept directly. Changing
    // either label text would make the verifier useless for logging in.
    const QByteArray pw = prepared(password);
    QByteArray salted(32, Qt::Uninitialized);
    PKCS5_PBKDF2_HMAC(pw.constData(), pw.size(), reinterpret_cast<const unsigned char*>(salt.constData()), salt.size(),
                      iterations, EVP_sha256(), salted.size(), reinterpret_cast<unsigned char*>(salted.data()));
    const QByteArray storedKey = sha256(hmac(salted, "Client Key"));
    const QByteArray serverKey = hmac(salted, "Server Key");
    // With 4096 iterations the text reads "SCRAM-SHA-256$4096:salt$storedKey:serverKey", the last
    // three in base64. The separators are part of the format the server parses.
    return QStringLiteral("SCRAM-SHA-256$%1:%2$%3:%4")
        .arg(iterations)
        .arg(QString::fromLatin1(salt.toBase64()), QString::fromLatin1(storedKey.toBase64()),
             QString::fromLatin1(serverKey.toBase64()));
}

bool IsValidRoleName(const QString& name)
{
    // One leading letter or underscore and up to 62 more characters make 63, the longest name
    // PostgreSQL keeps by default. "clerk_1" passes; "1clerk", an empty name and a name with a
    // hyphen do not.
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]{0,62}$"));
    return plain.match(name).hasMatch();
}

QString LoginGroup(const QString& database)
{
    // The suffix has 6 characters, so cutting the database name at 57 keeps the whole within 63. A
    // 60-character ASCII name gives 57 + 6 = 63; uncut it would be 66, the server would shorten
    // it, and lookups in pg_roles by the full text would find nothing.
    return database.left(57) + QStringLiteral("_users");
}

QString OwnerGroup(const QString& database)
{
    // The same cut as in LoginGroup, as this suffix is also 6 characters long. GrantLoginRights
    // looks for this group only to dissolve its hold on the set.
    return database.left(57) + QStringLiteral("_owner");
}

bool HasLoginGroup(db::Connection& admin)
{
    requireServer(admin);
    const QString database = admin.params().database;
    // Either group counts, so a set that still has just the owner group is reported as having one.
    // Only the presence of a row matters, not its value.
    return db::scalar(admin, QStringLiteral("SELECT 1 FROM pg_roles WHERE rolname IN (:g, :o)"),
                      {{QStringLiteral("g"), LoginGroup(database)}, {QStringLiteral("o"), OwnerGroup(database)}})
        .isValid();
}

bool IsAdministrator(db::Connection& c)
{
    requireServer(c);
    // A superuser or a role that may create roles counts as administrator; the attribute is read
    // for current_user itself, not for groups it belongs to.
    return db::scalar(c, QStringLiteral("SELECT rolsuper OR rolcreaterole FROM pg_roles WHERE rolname = current_user")).toBool();
}

// Brings the login group to its full set of rights, and can be run again on a set that already has
// it. The old group's objects are reassigned before DROP OWNED, which would otherwise drop the
// tables themselves; after that it only removes leftover grants. For bm_yg and gg_xtbl the
// table-wide rights are revoked before columns are granted, because a table-wide right covers
// every column and would make the column lists meaningless. The default privileges reach only
// objects later created by the role that runs this.
void GrantLoginRights(db::Connection& admin)
{
    // A login of an earlier version was a member of the owner group too: it must not take the set.
    if (!IsAdministrator(admin))
        throw db::DbError(QStringLiteral("只有数据库管理员才能为登录用户授权。"));
    // The two password functions run with their owner's rights, since the group cannot read the
    // columns they use. pharma_password_form cuts off the fourth part:
    // "pbkdf2-sha256$1000$abc$xyz" has 26 characters, 26 - 3 - 1 = 22 remain, giving
    // "pbkdf2-sha256$1000$abc". It returns NULL for an unknown code, '' for no password and
    // 'clear' for another form. pharma_password_set locks the row, so comparison and replacement
    // are one step; a NULL p_new only checks. EXECUTE is revoked from PUBLIC because PostgreSQL
    // grants it there on every new function.
    db::Transaction t(admin);
    // Rows and sequences only: no login may change, drop or hand on what the program works in.
    runWithValues(admin, QString(), QString(), QStringLiteral(R"(
  IF NOT EXISTS (SELECT 1 FROM pg_roles WHERE rolname = g) THEN
    EXECUTE format('CREATE ROLE %I NOLOGIN NOSUPERUSER NOCREATEDB NOCREATEROLE', g);
  END IF;
  IF EXISTS (SELECT 1 FROM pg_roles WHERE rolname = old) THEN
    EXECUTE format('REASSIGN OWNED BY %I TO %I', old, current_user);
    EXECUTE format('DROP OWNED BY %I', old);
    FOR m IN SELECT u.rolname FROM pg_auth_members a JOIN pg_roles u ON u.oid = a.member
             WHERE a.roleid = (SELECT oid FROM pg_roles WHERE rolname = old) AND u.rolcanlogin
               AND u.rolname <> current_user LOOP
      EXECUTE format('GRANT %I TO %I', g, m.rolname);
      EXECUTE format('REVOKE %I FROM %I', old, m.rolname);
    END LOOP;
  END IF;
  EXECUTE format('GRANT CONNECT ON DATABASE %I TO %I', current_database(), g);
  EXECUTE format('GRANT USAGE ON SCHEMA %I TO %I', current_schema(), g);
  EXECUTE format('GRANT SELECT, INSERT, UPDATE, DELETE ON ALL TABLES IN SCHEMA %I TO %I', current_schema(), g);
  EXECUTE format('GRANT USAGE, SELECT ON ALL SEQUENCES IN SCHEMA %I TO %I', current_schema(), g);
  EXECUTE format('ALTER DEFAULT PRIVILEGES IN SCHEMA %I GRANT SELECT, INSERT, UPDATE, DELETE ON TABLES TO %I',
                 current_schema(), g);
  EXECUTE format('ALTER DEFAULT PRIVILEGES IN SCHEMA %I GRANT USAGE, SELECT ON SEQUENCES TO %I', current_schema(), g);
  -- The set's database is its logins' only, and none of them makes temporary tables.
  EXECUTE format('REVOKE CONNECT, TEMPORARY ON DATABASE %I FROM PUBLIC', current_database());
  EXECUTE format('REVOKE TEMPORARY ON DATABASE %I FROM %I', current_database(), g);
  -- Passwords and rights: a login reads no stored password and writes neither passwords nor
  -- rights; the system variables' one row is neither removed nor doubled (an empty
  -- administrator's password would be set anew by whoever came first).
  FOR m IN SELECT c.relname::text AS t,
                  CASE c.relname WHEN 'bm_yg' THEN ARRAY['mm'] ELSE ARRAY['adminpassword'] END AS unread,
                  CASE c.relname WHEN 'bm_yg' THEN ARRAY['mm', 'qx_cd', 'qx_dj', 'qx_bm', 'qx_qt', 'qxz']
                                 ELSE ARRAY['adminpassword'] END AS unwritten
           FROM pg_class c WHERE c.relnamespace = current_schema()::regnamespace AND c.relkind = 'r'
             AND c.relname IN ('bm_yg', 'gg_xtbl') LOOP
    EXECUTE format('REVOKE SELECT, INSERT, UPDATE ON %I FROM %I', m.t, g);
    IF m.t = 'gg_xtbl' THEN
      EXECUTE format('REVOKE DELETE ON %I FROM %I', m.t, g);
    END IF;
    EXECUTE format('GRANT SELECT (%s) ON %I TO %I',
      (SELECT string_agg(quote_ident(a.attname), ', ') FROM pg_attribute a
       WHERE a.attrelid = format('%I.%I', current_schema(), m.t)::regclass AND a.attnum > 0 AND NOT a.attisdropped
         AND NOT a.attname = ANY (m.unread)), m.t, g);
    EXECUTE format(CASE WHEN m.t = 'gg_xtbl' THEN 'GRANT UPDATE (%1$s) ON %2$I TO %3$I'
                        ELSE 'GRANT INSERT (%1$s), UPDATE (%1$s) ON %2$I TO %3$I' END,
      (SELECT string_agg(quote_ident(a.attname), ', ') FROM pg_attribute a
       WHERE a.attrelid = format('%I.%I', current_schema(), m.t)::regclass AND a.attnum > 0 AND NOT a.attisdropped
         AND NOT a.attname = ANY (m.unwritten)), m.t, g);
  END LOOP;
  -- The password checks a login may make: the salt of a stored hash, and a comparison of the
  -- key derived from the typed password that also stores a new hash when it matches.
  EXECUTE format($f$CREATE OR REPLACE FUNCTION %I.pharma_password_form(p_admin boolean, p_code text) RETURNS text
    LANGUAGE plpgsql STABLE SECURITY DEFINER SET search_path = %I, pg_temp AS $fn$
    DECLARE s text;
    BEGIN
      IF p_admin THEN
        SELECT AdminPassword INTO s FROM GG_XTBL LIMIT 1;
      ELSE
        SELECT MM INTO s FROM BM_YG WHERE BM = p_code;
        IF NOT FOUND THEN RETURN NULL; END IF;
      END IF;
      s := coalesce(s, '');
      IF s = '' THEN RETURN ''; END IF;
      IF split_part(s, '$', 1) = 'pbkdf2-sha256' AND array_length(string_to_array(s, '$'), 1) = 4 THEN
        RETURN left(s, length(s) - length(split_part(s, '$', 4)) - 1);
      END IF;
      RETURN 'clear';
    END $fn$$f$, current_schema(), current_schema());
  EXECUTE format($f$CREATE OR REPLACE FUNCTION %I.pharma_password_set(p_admin boolean, p_code text, p_proof text, p_new text)
    RETURNS boolean LANGUAGE plpgsql VOLATILE SECURITY DEFINER SET search_path = %I, pg_temp AS $fn$
    DECLARE s text; ok boolean;
    BEGIN
      IF p_new IS NOT NULL AND NOT (split_part(p_new, '$', 1) = 'pbkdf2-sha256'
                                    AND array_length(string_to_array(p_new, '$'), 1) = 4) THEN
        RETURN false;
      END IF;
      IF p_admin THEN
        SELECT AdminPassword INTO s FROM GG_XTBL LIMIT 1 FOR UPDATE;
      ELSE
        SELECT MM INTO s FROM BM_YG WHERE BM = p_code FOR UPDATE;
      END IF;
      IF NOT FOUND THEN RETURN false; END IF;
      s := coalesce(s, '');
      IF s = '' THEN
        -- no administrator's password matches: it can only be set, once
        ok := CASE WHEN p_admin THEN p_proof IS NULL AND p_new IS NOT NULL ELSE coalesce(p_proof, '') = '' END;
      ELSIF split_part(s, '$', 1) = 'pbkdf2-sha256' AND array_length(string_to_array(s, '$'), 1) = 4 THEN
        ok := split_part(s, '$', 4) = p_proof;
      ELSE
        ok := s = p_proof;
      END IF;
      ok := coalesce(ok, false);
      IF ok AND p_new IS NOT NULL THEN
        IF p_admin THEN
          UPDATE GG_XTBL SET AdminPassword = p_new;
        ELSE
          UPDATE BM_YG SET MM = p_new WHERE BM = p_code;
        END IF;
      END IF;
      RETURN ok;
    END $fn$$f$, current_schema(), current_schema());
  EXECUTE format('REVOKE ALL ON FUNCTION %I.pharma_password_form(boolean, text) FROM PUBLIC', current_schema());
  EXECUTE format('REVOKE ALL ON FUNCTION %I.pharma_password_set(boolean, text, text, text) FROM PUBLIC', current_schema());
  EXECUTE format('GRANT EXECUTE ON FUNCTION %I.pharma_password_form(boolean, text) TO %I', current_schema(), g);
  EXECUTE format('GRANT EXECUTE ON FUNCTION %I.pharma_password_set(boolean, text, text, text) TO %I', current_schema(), g);)"));
    t.commit();
}

void CreateLogin(db::Connection& admin, const QString& role, const QString& serverPassword)
{
    requireServer(admin);
    requireRoleName(role);
    // Computed before the transaction opens, so the slow key derivation does not hold it open and
    // a failure there leaves the database untouched.
    const QString verifier = ScramVerifier(serverPassword);
    db::Transaction t(admin);
    // Must come before CREATE ROLE, which names the group in IN ROLE and fails if it does not
    // exist. It also throws when the connection's user is no administrator. It opens a
    // db::Transaction of its own inside this one.
    GrantLoginRights(admin);
    runWithValues(admin, role, verifier, QStringLiteral(
        "  EXECUTE format('CREATE ROLE %I LOGIN NOSUPERUSER NOCREATEDB NOCREATEROLE PASSWORD %L IN ROLE %I', r, s, g);"));
    t.commit();
}

// The administrator's connection could set a password without knowing the old one, so the old one
// is proved first by logging in with it. Only when that succeeds is the new verifier written,
// through the administrator's connection.
void ChangePassword(db::Connection& admin, const QString& role, const QString& oldServerPassword,
                    const QString& newServerPassword)
{
    requireServer(admin);
    requireRoleName(role);
    try {
        // A copy of the administrator's parameters with only user and password replaced, so the
        // probe goes to the same server and database. The probe is local to the try block and is
        // gone before the password changes.
        db::ConnectParams asRole = admin.params();
        asRole.user = role;
        asRole.password = oldServerPassword;
        db::Connection probe;
        probe.open(asRole);
    } catch (const db::DbError& e) {
        // A db::DbError from the probe may have another cause than a wrong password, such as a
        // missing right to connect, so the server's own message is appended.
        throw db::DbError(QStringLiteral("原密码不正确，或该用户不能连接本账套数据库！") + e.message());
    }
    // No salt is passed, so each change gets a fresh one, and even an unchanged password yields a
    // different verifier.
    const QString verifier = ScramVerifier(newServerPassword);
    db::Transaction t(admin);
    runWithValues(admin, role, verifier, QStringLiteral("  EXECUTE format('ALTER ROLE %I PASSWORD %L', r, s);"));
    t.commit();
}

}  // namespace DatabaseLogins

namespace {

const QString kNotice = QStringLiteral("提示：");

void notice(QWidget* owner, const QString& text)
{
    MsgBox(owner, text, kNotice, mb::Ok);
}

QString reasonOf(const std::exception& e)
{
    // A db::DbError carries its message as a QString; other exceptions, such as the one
    // ScramVerifier throws when no random bytes are to be had, are read from what() as UTF-8.
    const auto* dbError = dynamic_cast<const db::DbError*>(&e);
    return dbError ? dbError->message() : QString::fromUtf8(e.what());
}

// The first empty field, in the order given, is reported.
bool missing(QWidget* owner, const QList<QPair<QLineEdit*, QString>>& fields)
{
    // The text is not trimmed, so a field holding just a space counts as filled. The focus moves
    // to the reported field and later ones are not looked at.
    for (const auto& [edit, label] : fields)
        if (edit->text().isEmpty()) {
            notice(owner, u'[' + label + QStringLiteral("]还没有填写呢！"));
            edit->setFocus();
            return true;
        }
    return false;
}

}  // namespace

TFormUserManager::TFormUserManager(QWidget* parent, db::Connection& connection) : QDialog(parent), connection_(connection)
{
    setObjectName(QStringLiteral("FormUserManager"));
    setWindowTitle(QStringLiteral("PostgreSQL数据库登录用户维护"));
    auto* top = new QVBoxLayout(this);
    top->addWidget(new QLabel(QStringLiteral("建议不要用数据库管理员登录使用本系统，请在这里为账套新建专用的登录用户。\n"
                                             "用户名中含有\"md5\"的用户，服务器保存的是其密码的摘要。"),
                              this));
    PageControl1 = new QTabWidget(this);
    top->addWidget(PageControl1);
    // Builds one tab. The callers pass the addresses of the member pointers, which stay unset
    // until this has run; naming and connecting the widgets must therefore follow both calls. The
    // first field is taken as the user name and the rest as passwords, so the order of the list
    // matters.
    auto page = [&](const char* title, const QList<QPair<const char*, QLineEdit**>>& fields, const char* action,
                    QPushButton** actionButton, QPushButton** exitButton) {
        auto* tab = new QWidget;
        auto* grid = new QGridLayout(tab);
        int row = 0;
        for (const auto& [label, edit] : fields) {
            grid->addWidget(new QLabel(QString::fromUtf8(label), tab), row, 0);
            *edit = new QLineEdit(tab);
            // A name as long as the server takes one; a password whole, however long.
            if (row == 0) {
                (*edit)->setMaxLength(63);
            } else {
                (*edit)->setEchoMode(QLineEdit::Password);
                (*edit)->setStyleSheet(QStringLiteral("lineedit-password-character: 42"));
            }
            grid->addWidget(*edit, row++, 1);
        }
        *actionButton = new QPushButton(QString::fromUtf8(action), tab);
        *exitButton = new QPushButton(QStringLiteral("退出[&E]"), tab);
        // After the loop row equals the number of fields, so the buttons land just below them: row
        // 3 on the first tab, row 4 on the second.
        grid->addWidget(*actionButton, row, 0);
        grid->addWidget(*exitButton, row, 1);
        PageControl1->addTab(tab, QString::fromUtf8(title));
    };
    page("新建用户", {{"用户名：", &Edit11}, {"密  码：", &Edit12}, {"验证密码：", &Edit13}}, "新建[&N]", &BitBtn11, &BitBtn12);
    page("修改密码", {{"用户名：", &Edit21}, {"原密码：", &Edit22}, {"新密码：", &Edit23}, {"验证密码：", &Edit24}}, "修改[&M]",
         &BitBtn21, &BitBtn22);
    // The counter numbers the fields from 1 on each tab, giving Edit11 to Edit13 and Edit21 to
    // Edit24, the same as the member names.
    int n = 1;
    for (QLineEdit* e : {Edit11, Edit12, Edit13})
        e->setObjectName(QStringLiteral("Edit1%1").arg(n++));
    n = 1;
    for (QLineEdit* e : {Edit21, Edit22, Edit23, Edit24})
        e->setObjectName(QStringLiteral("Edit2%1").arg(n++));
    BitBtn11->setObjectName(QStringLiteral("BitBtn11"));
    BitBtn21->setObjectName(QStringLiteral("BitBtn21"));
    connect(BitBtn11, &QPushButton::clicked, this, &TFormUserManager::BitBtn11Click);
    connect(BitBtn21, &QPushButton::clicked, this, &TFormUserManager::BitBtn21Click);
    connect(BitBtn12, &QPushButton::clicked, this, &QDialog::reject);
    connect(BitBtn22, &QPushButton::clicked, this, &QDialog::reject);
}

// The two entries are compared before anything reaches the server. On failure the fields keep
// their text, so the user can correct and try again.
void TFormUserManager::BitBtn11Click()
{
    if (missing(this, {{Edit11, QStringLiteral("用户名")}, {Edit12, QStringLiteral("密码")}, {Edit13, QStringLiteral("验证密码")}}))
        return;
    if (Edit12->text() != Edit13->text()) {
        notice(this, QStringLiteral("[密码]与[验证密码]不一致，请重新填写！"));
        Edit13->setFocus();
        return;
    }
    const QString role = Edit11->text();
    try {
        // The typed password is not what the server gets: ServerLoginPassword derives it from the
        // role name and the text. A login must go through the same derivation to match.
        DatabaseLogins::CreateLogin(connection_, role, LoginService(*FormDM).ServerLoginPassword(role, Edit12->text()));
    } catch (const std::exception& e) {
        notice(this, QStringLiteral("新建用户失败！原因：") + reasonOf(e));
        return;
    }
    // Only the passwords are cleared; the user name stays to show whom the message is about.
    Edit12->clear();
    Edit13->clear();
    notice(this, QStringLiteral("新建用户成功！"));
}

void TFormUserManager::BitBtn21Click()
{
    if (missing(this, {{Edit21, QStringLiteral("用户名")},
                       {Edit22, QStringLiteral("原密码")},
                       {Edit23, QStringLiteral("新密码")},
                       {Edit24, QStringLiteral("验证密码")}}))
        return;
    if (Edit23->text() != Edit24->text()) {
        notice(this, QStringLiteral("[新密码]与[验证密码]不一致，请重新填写！"));
        Edit24->setFocus();
        return;
    }
    const QString role = Edit21->text();
    // One service derives both the old and the new password for the same role. The old one must be
    // derived too, since ChangePassword logs in to the server with it.
    const LoginService login(*FormDM);
    try {
        DatabaseLogins::ChangePassword(connection_, role, login.ServerLoginPassword(role, Edit22->text()),
                                       login.ServerLoginPassword(role, Edit23->text()));
    } catch (const std::exception& e) {
        notice(this, QStringLiteral("修改密码失败！原因：") + reasonOf(e));
        return;
    }
    for (QLineEdit* e : {Edit22, Edit23, Edit24})
        e->clear();
    notice(this, QStringLiteral("修改密码成功！"));
}

void TFormUserManager::keyPressEvent(QKeyEvent* event)
{
    // Escape is handled before the Enter handling, so it closes the dialog from whichever field
    // passes the key on.
    if (event->key() == Qt::Key_Escape) {
        reject();
        return;
    }
    // When EnterToNextControl reports the key as handled, the event stops here; passed on, QDialog
    // would also let Enter press the default button.
    if (EnterToNextControl(this, focusWidget(), event->key(), FormDM->HotKeyCommand))
        return;
    QDialog::keyPressEvent(event);
}
