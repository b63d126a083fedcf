// Opening a newly created account set after the login, on each kind: from the login button to the
// main window shown and painted, as the back office runs it (every subsystem's windows registered,
// as Tessaro's main() does). The goal is under 150 ms. The cases of each kind:
//   - Window (as admin) and WindowClerk (an operator holding every menu item): the login window's
//     button pressed, then the back office's main-window step up to its event loop; counters
//     login_ms (the button: connection, operator check, remembered login, settings), main_ms
//     (the entry logged, the main window made, shown and painted).
//   - Steps: the same work step by step, each a counter in ms: connect, server_time, operator
//     (the password check), remember (the login in the list file), ini (Default.ini), settings,
//     insurance, log, menu (the main window made: menu, tool bar, rights), show (shown and
//     painted); reminder (the reminder window made and its counts, which come after the main
//     window is shown) is reported beside, not in the total.
// Run by hand: build/bin/bench_account_set_open (PostgreSQL through PHARMA_TEST_PG*).
#include "AccountSetMaintenance.h"
#include "AdminWindows.h"
#include "BenchDatabase.h"
#include "BookkeepingWindows.h"
#include "ClinicWindows.h"
#include "InventoryWindows.h"
#include "MasterDataWindows.h"
#include "PosWindows.h"
#include "PurchasingWindows.h"
#include "ReportWindows.h"
#include "SalesWindows.h"
#include "SettlementWindows.h"
#include "app/Login.h"
#include "app/LoginForm.h"
#include "app/MainForm.h"
#include "app/MainSequence.h"
#include "app/RemindForm.h"
#include "base/Passwords.h"
#include "catalogue/AccountSetBuilder.h"
#include "session/AccountSetFiles.h"
#include "session/AccountSetList.h"
#include "session/DMForm.h"
#include "session/Rights.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <benchmark/benchmark.h>
#include <chrono>
#include <fstream>
#include <map>

namespace {

const QString kPassword = QStringLiteral("open-bench-1");
const QString kBackOffice = QStringLiteral("后台");

// The settings file of a shop some weeks in use: what the options window, the login and the
// reminders leave behind.
const QByteArray kDefaultIni = R"([Public]
SoftType=1
SoftName1=药店管理系统
RememberUser=1
LoginName=admin
LoginZT=基准账套
JSFS=现金
FS=0
QXFS=无
QXBTL=9600
GXType=无顾显
CardType=
JD=2
SeparatorL=[
SeparatorR=]
Allow_Beep=0
PH_Auto=1
RKPH_Auto=1
Stock_Alert_Days=30
Unsalable_Alert_Days=30
Certificates_Alert_Days_QY=30
Certificates_Alert_Days_BM=30
Birthdy_Alert_Days=3
[YB]
InterfaceType=无
District=
WriteLog=1
[POS]
PrintTicket=1
TicketCopies=1
OpenDrawer=1
[GSP]
ExecuteRepairPlan=0
ExecuteRepair=0
ExecuteCheckPlan=0
ExecuteCheck=0
[SMS]
msgCz=0
msgXf=0
[Remind]
Show=1
[Update1]
Path=
FileName3=Resources.dll
[Update2]
Path=
FileName3=Resources.dll
)";

double loadAverage()
{
    std::ifstream in("/proc/loadavg");
    double load = 0;
    in >> load;
    return load;
}

// The program's registrations, once per run as main() does them before the start-up.
void registerWindows()
{
    static const bool once = [] {
        RegisterAdminWindows();
        RegisterMasterDataWindows();
        RegisterPurchasingWindows();
        RegisterReportWindows();
        RegisterSalesWindows();
        RegisterClinicWindows();
        RegisterPosWindows();
        RegisterInventoryWindows();
        RegisterSettlementWindows();
        RegisterBookkeepingWindows();
        return true;
    }();
    (void)once;
}

// A program folder whose account-set list holds one newly built set of the kind, the default
// row, with the administrator's password set.
struct NewSet : BenchDatabase {
    QTemporaryDir program, locks, keys;
    explicit NewSet(db::Kind kind) : BenchDatabase(kind)
    {
        if (!ok)
            return;
        ok = false;
        AccountSetBuilder builder(conn, Catalogue::builtIn(), [](const QString&) { return false; });
        if (!builder.CreateSystemTables() || !builder.LoadBaseData(false))
            return;
        QFile ini(QDir(program.path()).filePath("Default.ini"));
        if (!ini.open(QIODevice::WriteOnly) || ini.write(kDefaultIni) < 0)
            return;
        ini.close();
        db::exec(conn, "UPDATE GG_XTBL SET AdminPassword=:h", {{"h", Passwords::Hash(kPassword)}});
        // A clerk of the set's first department holding every menu item, as a shop's operators do.
        QStringList items;
        for (const MenuEntry& e : MainMenuEntries())
            items << e.Item;
        db::exec(conn,
                 "INSERT INTO BM_YG (BM, ID, MC, DLMC, BMBM, QY_FLAG, MM, QX_CD, QX_QT) VALUES ('0001', '1', '营业员', "
                 "'clerk', (SELECT MIN(BM) FROM BM_BM), 'T', :mm, :cd, :qt)",
                 {{"mm", Passwords::Hash(kPassword)}, {"cd", BuildRightsText(items)}, {"qt", BuildRightsText({"SEE_CB"})}});
        SecretBox::SetKeyFile(QDir(keys.path()).filePath("secret.key"));
        QDir().mkpath(AccountSetFiles::DataFolder(program.path()));
        db::Connection zt;
        zt.open(AccountSetFiles::FileParams(AccountSetFiles::ZtFileName(program.path())));
        AccountSetMaintenance::CreateZtDatabase(zt, Catalogue::builtIn());
        AccountSetList list(zt);
        list.Load();
        list.Append(QDate::currentDate());
        AccountSetRow r = list.row(0);
        r.MC = QStringLiteral("基准账套");
        r.Default = 1;
        if (kind == db::Kind::SQLite) {
            r.DBType = 0;
            r.DBName1 = conn.params().file;
        } else {
            r.DBType = 1;
            r.ServerName = conn.params().host + "," + QString::number(conn.params().port);
            r.UserID = conn.params().user;
            r.DBName2 = conn.params().database;
        }
        list.Update(0, r);
        row = r;
        zt.close();
        registerWindows();
        ok = true;
    }
    // The data module as main() makes it before the login window.
    std::unique_ptr<TFormDM> dataModule() const
    {
        auto dm = std::make_unique<TFormDM>(program.path());
        dm->LockFolder = locks.path();
        if (dm->InitAppConfig(kBackOffice) != TFormDM::StartResult::Ok)
            return nullptr;
        return dm;
    }
    AccountSetRow row;
};

using Clock = std::chrono::steady_clock;
double msSince(Clock::time_point start) { return std::chrono::duration<double, std::milli>(Clock::now() - start).count(); }

// The back office's main-window step up to its event loop (RunBackOfficeMainWindow before exec).
std::unique_ptr<TFormMain> showMainWindow(TFormDM& dm)
{
    dm.WriteSystemLog(QStringLiteral("进入[") + kBackOffice + u']');
    auto main = std::make_unique<TFormMain>(kBackOffice);
    main->CreateNavigator();
    QApplication::processEvents();
    main->showMaximized();
    QApplication::processEvents();
    return main;
}

void window(benchmark::State& state, db::Kind kind, const QString& loginName)
{
    NewSet& set = bench::shared<NewSet>(kind);
    if (!set.ok) {
        state.SkipWithError("no PostgreSQL server (PHARMA_TEST_PGPORT), or the set was not built");
        return;
    }
    double login = 0, main = 0;
    for (auto _ : state) {
        state.PauseTiming();
        std::unique_ptr<TFormDM> dm = set.dataModule();
        auto form = std::make_unique<TFormLogin>();
        form->show();
        QApplication::processEvents();
        form->DBLookupComboboxEh_LoginName->setEditText(loginName);
        form->Edit_Password->setText(kPassword);
        state.ResumeTiming();
        auto start = Clock::now();
        form->btLogin->click();
        login += msSince(start);
        if (form->result() != QDialog::Accepted) {
            state.SkipWithError("the login was refused");
            return;
        }
        form.reset();
        start = Clock::now();
        dm->StartInsuranceModule();
        std::unique_ptr<TFormMain> shown = showMainWindow(*dm);
        main += msSince(start);
        state.PauseTiming();
        shown.reset();
        dm->CloseAllConnections();
        dm.reset();
        state.ResumeTiming();
    }
    const double n = double(state.iterations());
    state.counters["login_ms"] = login / n;
    state.counters["main_ms"] = main / n;
    state.counters["load"] = loadAverage();
}

void steps(benchmark::State& state, db::Kind kind)
{
    NewSet& set = bench::shared<NewSet>(kind);
    if (!set.ok) {
        state.SkipWithError("no PostgreSQL server (PHARMA_TEST_PGPORT), or the set was not built");
        return;
    }
    std::map<std::string, double> ms;
    for (auto _ : state) {
        state.PauseTiming();
        std::unique_ptr<TFormDM> dm = set.dataModule();
        // What the login window has done when it shows: the machine's name and address, the
        // account-set list open.
        dm->GetLocalIP();
        dm->ZTConnection.open(AccountSetFiles::FileParams(AccountSetFiles::ZtFileName(set.program.path())));
        LoginService service(*dm);
        state.ResumeTiming();
        auto step = [&ms](const char* name, auto&& f) {
            const auto start = Clock::now();
            f();
            ms[name] += msSince(start);
        };
        bool ok = true;
        std::optional<LoginService::ConnectFailure> failure;
        step("connect", [&] { failure = service.ConnectAccountSet(set.row, 0); });
        if (failure) {
            const std::string why = ("the set did not open: " + failure->text + u' ' + failure->reason).toStdString();
            state.SkipWithError(why.c_str());
            return;
        }
        step("server_time", [&] { dm->GetServerNow(); });
        step("operator", [&] { ok = ok && service.CheckOperator(QStringLiteral("admin"), kPassword).result == LoginService::Check::Ok; });
        step("remember", [&] { service.RememberLogin(false, kPassword); });
        step("ini", [&] { service.RememberInSettings(true); });
        step("settings", [&] { dm->LoadSystemSettings(); });
        step("insurance", [&] { dm->StartInsuranceModule(); });
        step("log", [&] { dm->WriteSystemLog(QStringLiteral("进入[") + kBackOffice + u']'); });
        std::unique_ptr<TFormMain> main;
        step("menu", [&] {
            main = std::make_unique<TFormMain>(kBackOffice);
            main->CreateNavigator();
        });
        step("show", [&] {
            QApplication::processEvents();
            main->showMaximized();
            QApplication::processEvents();
        });
        state.PauseTiming();
        if (!ok) {
            state.SkipWithError("the set did not open");
            return;
        }
        step("reminder", [&] {
            TFormRemind remind(main.get(), *dm);
            remind.btRefreshClick();
        });
        main.reset();
        dm->CloseAllConnections();
        dm.reset();
        state.ResumeTiming();
    }
    const double n = double(state.iterations());
    for (const auto& [name, total] : ms)
        state.counters[name + "_ms"] = total / n;
    state.counters["load"] = loadAverage();
}

void BM_WindowSQLite(benchmark::State& s) { window(s, db::Kind::SQLite, QStringLiteral("admin")); }
void BM_WindowClerkSQLite(benchmark::State& s) { window(s, db::Kind::SQLite, QStringLiteral("clerk")); }
void BM_StepsSQLite(benchmark::State& s) { steps(s, db::Kind::SQLite); }
void BM_WindowPostgreSQL(benchmark::State& s) { window(s, db::Kind::PostgreSQL, QStringLiteral("admin")); }
void BM_WindowClerkPostgreSQL(benchmark::State& s) { window(s, db::Kind::PostgreSQL, QStringLiteral("clerk")); }
void BM_StepsPostgreSQL(benchmark::State& s) { steps(s, db::Kind::PostgreSQL); }

}  // namespace

BENCHMARK(BM_WindowSQLite)->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_WindowClerkSQLite)->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_StepsSQLite)->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_WindowPostgreSQL)->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_WindowClerkPostgreSQL)->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_StepsPostgreSQL)->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(20);
