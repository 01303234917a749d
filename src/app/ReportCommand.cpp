/*
 * Runs a report from the command line without a window. parseReportArguments turns the arguments
 * into a ReportRequest, chooseRoute picks the one print command whose template and key option fit,
 * and checkDates refuses dates that route does not take. runReportCommand then gets the password,
 * and ReportRun logs in to the registry and company database, looks up the given account, group or
 * invoice, and calls the same print code the screens use. A preview hook on the report module
 * turns the prepared report into an export to --out, and the run succeeds only when that hook
 * wrote something. Meanwhile CommandLineMessages turns boxes into lines on the error stream, and
 * every failure becomes exit code 1.
 */
#include "ReportCommand.h"

#include <termios.h>
#include <unistd.h>

#include <QFile>
#include <QTextStream>

#include "accounts/AccountReports.h"
#include "data/Frm_DataModule.h"
#include "data/Frm_DataModule_Firma.h"
#include "data/OpenFailure.h"
#include "data/Settings.h"
#include "db/DbError.h"
#include "db/Query.h"
#include "invoicing/InvoicePrint.h"
#include "jobs/JobReports.h"
#include "jobs/OpenJobCards.h"
#include "movements/LedgerReports.h"
#include "movements/OpenLedger.h"
#include "reports/Frm_DataModule_Rapor.h"
#include "reports/ReportExport.h"
#include "reports/TFrm_Rapor_Filtre.h"
#include "ui/MessageService.h"

namespace ortelan::app {

namespace {

using reports::ReportKey;

// The due list's single template, named once because routesFor, knownReports and printDueList all
// use it.
const QString kDueList = QStringLiteral("Vade_Listesi.fr3");

// Where a template's data comes from: the screen whose print command fills it.
enum class Source { AccountList, PeriodFilter, Ledger, DueList, Invoice, JobCards, JobReport };

// One way to produce a template: the screen that prints it, the caption when that screen picks
// among several print commands, and the kind for the period filter; info holds the template file
// and which key option (account, group, invoice or none) the route needs.
struct Route {
    Source source;
    QString item;  // the print command's caption
    int kind = 0;  // the period filter's report kind
    reports::ReportInfo info;
};

// Every print command that fills `name`: a template name (".fr3" may be left off, any
// letter case) or the caption of one of the account list's direct report items.
std::vector<Route> routesFor(const QString& name) {
    // Only the extension test ignores case, so "abc.FR3" is kept as given while "abc" becomes
    // "abc.fr3"; isFile then compares whole file names ignoring case.
    const QString file = name.endsWith(QStringLiteral(".fr3"), Qt::CaseInsensitive)
                             ? name
                             : name + QStringLiteral(".fr3");
    const auto isFile = [&](const QString& f) { return f.compare(file, Qt::CaseInsensitive) == 0; };
    std::vector<Route> routes;
    // Account list and invoice items also match by caption, with exact case. The dereference
    // relies on directReportInfo having an entry for every caption directReportCaptions returns.
    for (const QString& caption : accounts::directReportCaptions()) {
        const reports::ReportInfo info = *accounts::directReportInfo(caption);
        if (caption == name || isFile(info.templateFile))
            routes.push_back({Source::AccountList, caption, 0, info});
    }
    // Period reports are kinds 1 to 10. A template shared by several kinds yields one route per
    // kind, and chooseRoute takes the first whose key fits.
    for (int kind = 1; kind <= 10; ++kind)
        if (const reports::ReportInfo info = reports::periodReportInfo(kind);
            isFile(info.templateFile))
            routes.push_back({Source::PeriodFilter, {}, kind, info});
    // Ledger routes always need an account, whatever the item.
    for (const movements::LedgerReport& item : movements::ledgerReports())
        if (isFile(item.templateFile))
            routes.push_back(
                {Source::Ledger, item.caption, 0, {item.templateFile, ReportKey::Account}});
    // The due list takes no key option; it is narrowed by dates in printDueList instead.
    if (isFile(kDueList)) routes.push_back({Source::DueList, {}, 0, {kDueList, ReportKey::None}});
    for (const invoicing::InvoiceTemplate& item : invoicing::invoiceTemplates())
        if (item.caption == name || isFile(item.file))
            routes.push_back({Source::Invoice, item.caption, 0, {item.file, ReportKey::Invoice}});
    if (isFile(jobs::kJobCardsTemplate))
        routes.push_back({Source::JobCards, {}, 0, {jobs::kJobCardsTemplate, ReportKey::Account}});
    if (isFile(jobs::kJobReportTemplate))
        routes.push_back({Source::JobReport, {}, 0, {jobs::kJobReportTemplate, ReportKey::None}});
    // Routes come out in this fixed order, which decides the winner when several have the key the
    // request asks for.
    return routes;
}

// Every known template for the unknown-report message, duplicates removed and the last four
// characters chopped, so "Vade_Listesi.fr3" shows as "Vade_Listesi"; the chop relies on every name
// ending in ".fr3".
QString knownReports() {
    QStringList names;
    for (const QString& caption : accounts::directReportCaptions())
        names << accounts::directReportInfo(caption)->templateFile;
    for (int kind = 1; kind <= 10; ++kind) names << reports::periodReportInfo(kind).templateFile;
    for (const movements::LedgerReport& item : movements::ledgerReports())
        names << item.templateFile;
    names << kDueList << jobs::kJobCardsTemplate << jobs::kJobReportTemplate;
    for (const invoicing::InvoiceTemplate& item : invoicing::invoiceTemplates()) names << item.file;
    names.removeDuplicates();
    for (QString& n : names) n.chop(4);
    return names.join(QStringLiteral(", "));
}

// The option a route needs, as the refusal in chooseRoute words it; ReportKey::None breaks out of
// the switch to the text that asks for neither --account nor --group.
QString keyForm(ReportKey key) {
    switch (key) {
        case ReportKey::Account:
            return QStringLiteral("--account CARI_KODU ile");
        case ReportKey::Group:
            return QStringLiteral("--group GRUP_ADI ile");
        case ReportKey::Invoice:
            return QStringLiteral("--invoice EVRAK_NO ile");
        case ReportKey::None:
            break;
    }
    return QStringLiteral("--account ve --group olmadan");
}

// The one route the given options fit; otherwise the reason.
std::variant<Route, QString> chooseRoute(const ReportRequest& request) {
    // An unknown name is reported before any clash between options, and the message lists all
    // known templates.
    const std::vector<Route> routes = routesFor(request.templateName);
    if (routes.empty())
        return QStringLiteral("Bilinmeyen rapor: %1\nBilinen raporlar: %2")
            .arg(request.templateName, knownReports());
    if (!request.account.isEmpty() && !request.group.isEmpty())
        return QStringLiteral("--account ve --group birlikte verilemez.");
    if (!request.invoice.isEmpty() && (!request.account.isEmpty() || !request.group.isEmpty()))
        return QStringLiteral("--invoice, --account ya da --group ile birlikte verilemez.");
    // By this point at most one of the three options is set, so the order of the tests does not
    // matter.
    const ReportKey wanted = !request.invoice.isEmpty()   ? ReportKey::Invoice
                             : !request.account.isEmpty() ? ReportKey::Account
                             : !request.group.isEmpty()   ? ReportKey::Group
                                                          : ReportKey::None;
    QStringList forms;
    // The first route with the wanted key wins; the others only collect distinct option forms for
    // the refusal. Example: a template reached only from the ledger, asked for with no option:
    // wanted is None, the route's key is Account, so the answer is that the report is taken with
    // "--account CARI_KODU ile".
    for (const Route& r : routes) {
        if (r.info.key == wanted) return r;
        if (!forms.contains(keyForm(r.info.key))) forms << keyForm(r.info.key);
    }
    return QStringLiteral("\"%1\" raporu %2 alınır.")
        .arg(request.templateName, forms.join(QStringLiteral(" ya da ")));
}

// Period filter routes need both dates; account list, ledger, invoice and job card routes refuse
// any date; the due list and job report take either, both or none.
QString checkDates(const Route& route, const ReportRequest& request) {
    const bool dated = request.from.isValid() || request.to.isValid();
    switch (route.source) {
        case Source::PeriodFilter:
            if (!request.from.isValid() || !request.to.isValid())
                return QStringLiteral("\"%1\" raporu için --from ve --to gerekli.")
                    .arg(request.templateName);
            break;
        case Source::AccountList:
        case Source::Ledger:
        case Source::Invoice:
        case Source::JobCards:
            if (dated)
                return QStringLiteral("\"%1\" raporu tarih aralığı almaz.")
                    .arg(request.templateName);
            break;
        case Source::DueList:
        case Source::JobReport:
            break;
    }
    // Checked for every source once both dates are valid; a range where from equals to passes.
    if (request.from.isValid() && request.to.isValid() && request.from > request.to)
        return QStringLiteral("Başlangıç tarihi (--from) bitiş tarihinden (--to) sonra olamaz.");
    return {};
}

// Shows the program's boxes as lines on standard error: what would have stopped a screen's
// print command stops this one.
class CommandLineMessages : public ui::MessageService {
  public:
    // Installs itself as the message service and remembers the one before, which the destructor
    // puts back, so the replacement lasts exactly as long as this object.
    explicit CommandLineMessages(QTextStream& errors)
        : errors_(errors), previous_(&ui::messages()) {
        ui::setMessageService(this);
    }
    ~CommandLineMessages() override { ui::setMessageService(previous_); }

    // Ok boxes count as read, yes/no questions answer No and ok/cancel ones Cancel, so a step that
    // asks before going on stops as if the user had declined.
    ui::Answer show(QWidget*, const ui::Message& m) override {
        say(m.text, m.details);
        switch (m.buttons) {  // nobody to agree: a question is declined
            case ui::MessageButtons::Ok:
                return ui::Answer::Ok;
            case ui::MessageButtons::YesNo:
                return ui::Answer::No;
            case ui::MessageButtons::OkCancel:
                break;
        }
        return ui::Answer::Cancel;
    }
    // Input prompts give no text, and the save dialog gives an empty file name.
    std::optional<QString> input(QWidget*, const QString&, const QString&,
                                 const QString&) override {
        return std::nullopt;
    }
    QString saveFileName(QWidget*, const QString&, const QString&, const QString&) override {
        return {};
    }

    // Details follow the text on their own line; flushing each time keeps the lines in order with
    // anything else written to the same stream.
    void say(const QString& text, const QString& details = {}) {
        errors_ << text << '\n';
        if (!details.isEmpty()) errors_ << details << '\n';
        errors_.flush();
    }
    // Database errors get the same text and details the screens' boxes would show.
    void say(const db::DbError& error) {
        const ui::Message m = ui::databaseErrorMessage(error);
        say(m.text, m.details);
    }

  private:
    QTextStream& errors_;
    ui::MessageService* previous_;
};

// A failure that ends the command with its message.
struct Refusal {
    QString text;
};

// Binds the value to :V and needs exactly one row: none throws notFound and a second row throws
// several, each with %1 filled by the value. Returns the first column of that single row.
QVariant lookUpId(db::Transaction& transaction, const QString& sql, const QString& value,
                  const QString& notFound, const QString& several) {
    db::Query query(&transaction);
    query.setSql(sql);
    query.setParam(QStringLiteral("V"), value);
    query.execute();
    if (!query.next()) throw Refusal{notFound.arg(value)};
    const QVariant id = query.value(0);
    if (query.next()) throw Refusal{several.arg(value)};
    return id;
}

// Owns the registry and company data modules for one run, so everything they open lives until the
// run object goes out of scope. request_ and route_ are references, so both must outlive the run,
// as they do in runReportCommand.
class ReportRun {
  public:
    ReportRun(const ReportRequest& request, const Route& route, const QString& programFolder,
              CommandLineMessages& messages)
        : request_(request), route_(route), programFolder_(programFolder), messages_(messages) {}

    // True when the file is written.
    bool run(const QString& password) {
        // Login comes first: the lookups below query the company database it connects.
        login(password);
        const QVariant account =
            request_.account.isEmpty()
                ? QVariant()
                : lookUpId(dm_.IBTransaction,
                           QStringLiteral("select ID from CARI_KART where CARI_KODU = :V"),
                           request_.account, QStringLiteral("Cari bulunamadı: %1"),
                           QStringLiteral("Bu kodla birden çok cari var: %1"));
        const QVariant group =
            request_.group.isEmpty()
                ? QVariant()
                : lookUpId(dm_.IBTransaction,
                           QStringLiteral("select PR_ID from CARI_GRUP where PR_NAME = :V"),
                           request_.group, QStringLiteral("Cari grup bulunamadı: %1"),
                           QStringLiteral("Bu adda birden çok cari grup var: %1"));
        // parseReportArguments already refused an --out whose type is unknown, so the optional
        // format holds a value here.
        reports::Frm_DataModule_Rapor module;
        const auto format = *reports::exportFormatOf(request_.out);
        // Where a screen would open a preview, the hook exports instead. If the print path stops
        // before reaching a preview, the hook never runs, written_ stays empty and run returns
        // false.
        module.setPreviewHook([&](const reports::PreparedReport& prepared) {
            written_ = reports::exportReport(prepared, format, request_.out);
        });
        // Built from the same three parts as the main window's report access: report module,
        // company table of the registry, and the Rapor folder under the program folder.
        const reports::ReportAccess access{&module, &registry_.Tbl_Firmalar,
                                           programFolder_ + QStringLiteral("/Rapor")};
        print(access, module, account, group);
        return !written_.isEmpty();
    }

  private:
    // Follows the main window's login: settings file, database folder check, registry opened with
    // the administrator account from the settings, then the company, user and password check, then
    // the company database.
    void login(const QString& password) {
        const QString configFile = data::settings::configFile(programFolder_);
        const QString folder = data::settings::databaseFolder(configFile);
        if (const auto problem = data::databaseFolderProblem(folder, configFile))
            throw Refusal{*problem};
        const QString adminPassword = data::settings::adminPassword(configFile);
        const QString adminUser = data::settings::adminUser(configFile);
        try {
            registry_.openRegistry(folder, adminPassword, adminUser);
        } catch (const db::DbError& e) {
            throw Refusal{data::explainRegistryFailure(folder, configFile, e)};
        }
        using Login = data::Frm_DataModule_Firma::Login;
        // A refused login ends the command with the same refusal text the login panel shows.
        const Login login = registry_.checkLogin(request_.company, request_.user, password);
        if (login != Login::Accepted) throw Refusal{data::Frm_DataModule_Firma::refusalText(login)};
        try {
            // Failing to store the password hash only prints the error.
            registry_.storeHashIfLegacy(password);
        } catch (const db::DbError& e) {
            messages_.say(e);  // the login stands, as in the program
        }
        // The company file is read only after the accepted login, as the main window does.
        const QString companyFile = registry_.activeCompanyPath(folder);
        try {
            dm_.connectTo(companyFile, adminPassword, adminUser);
        } catch (const db::DbError& e) {
            throw Refusal{
                data::explainCompanyFailure(request_.company, companyFile, configFile, e)};
        }
    }

    // Each source calls its screen's print code with a null parent, after putting the datasets in
    // the state that screen keeps them in.
    void print(const reports::ReportAccess& access, reports::Frm_DataModule_Rapor& module,
               const QVariant& account, const QVariant& group) {
        switch (route_.source) {
            case Source::AccountList:
                accounts::runDirectReport(nullptr, dm_, access, route_.item, account, group);
                break;
            case Source::PeriodFilter: {
                // The templates read the range as the open filter window would give it.
                const QDate from = request_.from, to = request_.to;
                // The hook answers from for row 0 and to for any other row.
                module.setPeriodFilter(
                    [from, to](int row) { return QVariant(row == 0 ? from : to); });
                reports::runPeriodReport(nullptr, dm_, access, route_.kind,
                                         {account, group, from, to});
                break;
            }
            case Source::Ledger:
                // The ledger as it opens: every movement of the account in the order entered.
                movements::openLedgerAccount(dm_, account);
                // Opened and then sorted by ID ascending, so the printed movements follow the
                // order they were entered.
                dm_.Tbl_Cari_Hareket.open();
                dm_.Tbl_Cari_Hareket.setSort({{QStringLiteral("ID"), Qt::AscendingOrder, {}}});
                movements::printLedger(nullptr, dm_, access, route_.item);
                break;
            case Source::DueList:
                printDueList(access);
                break;
            case Source::Invoice:
                printInvoice(access);
                break;
            case Source::JobCards:
                // The job cards as they open: every job of the account in the order entered.
                data::openAccount(dm_.Tbl_Is_Karti_Cari, account);
                dm_.Tbl_Is_Karti.open();
                dm_.Tbl_Is_Karti.setSort({{QStringLiteral("ID"), Qt::AscendingOrder, {}}});
                jobs::printJobCards(nullptr, dm_, access);
                break;
            case Source::JobReport: {
                // Either date alone bounds the range on its side.
                jobs::JobReportFilter range;
                range.first = request_.from;
                range.last = request_.to;
                jobs::runJobReport(dm_, range);
                jobs::printJobReport(nullptr, dm_, access);
                break;
            }
        }
    }

    // The due list narrowed to a due-date range (today's, as the screen opens, without one).
    void printDueList(const reports::ReportAccess& access) {
        db::Dataset& list = dm_.Tbl_Vade_Listesi;
        list.open();
        const QString column = QStringLiteral("VADE_TARIHI");
        const QDate from = request_.from, to = request_.to;
        db::RowFilter filter;
        if (!from.isValid() && !to.isValid())
            filter.conditions.push_back(
                {column, db::FilterOp::Between, QDate::currentDate(), QDate::currentDate()});
        if (from.isValid())
            filter.conditions.push_back({column, db::FilterOp::GreaterOrEqual, from, {}});
        if (to.isValid()) filter.conditions.push_back({column, db::FilterOp::LessOrEqual, to, {}});
        list.setFilter(filter);
        if (list.isEmpty()) throw Refusal{QStringLiteral("Kayıt bulunamadı !")};
        reports::previewReport(access, nullptr, kDueList, &list, nullptr, nullptr);
    }

    // The invoice whose number was given, as saved.
    void printInvoice(const reports::ReportAccess& access) {
        const QVariant id =
            lookUpId(dm_.IBTransaction_Fatura,
                     QStringLiteral("select ID from SATIS_FATURASI_UST where EVRAK_NO = :V"),
                     request_.invoice, QStringLiteral("Fatura bulunamadı: %1"),
                     QStringLiteral("Bu numarayla birden çok fatura var: %1"));
        invoicing::printInvoice(nullptr, dm_, access, route_.info.templateFile, id);
    }

    const ReportRequest& request_;
    const Route& route_;
    QString programFolder_;
    CommandLineMessages& messages_;
    // Members are built in declaration order and destroyed in reverse, so dm_ is destroyed before
    // registry_.
    data::Frm_DataModule_Firma registry_;
    data::Frm_DataModule dm_;
    // Filled only by the preview hook; empty means nothing was exported.
    QStringList written_;
};

// dd.MM.yyyy needs two-digit day and month; d.M.yyyy also accepts one digit, so padded and
// unpadded forms both read. Both forms need a four-digit year.
std::optional<QDate> readDate(const QString& text) {
    for (const char* format : {"dd.MM.yyyy", "d.M.yyyy"})
        if (const QDate d = QDate::fromString(text, QString::fromLatin1(format)); d.isValid())
            return d;
    return std::nullopt;
}

}  // namespace

// Printed after every argument error and, on standard output, for --help.
QString reportUsage() {
    return QStringLiteral(
        "Kullanım: ortelan-report --company KOD --user AD --template RAPOR [--account CARI_KODU] "
        "[--group GRUP_ADI]\n"
        "                         [--invoice EVRAK_NO] [--from gg.aa.yyyy] [--to gg.aa.yyyy] --out "
        "DOSYA\n"
        "Dosya türü uzantıdan anlaşılır: .pdf .xlsx .xml (Excel XML) .rtf .csv .html .txt .png "
        ".jpg .bmp .tif\n"
        "Şifre ORTELAN_SIFRE ortam değişkeninden okunur, yoksa terminalden sorulur.\n");
}

// Accepts both "--name value" and "--name=value". A repeated option keeps its last value. --help
// returns as soon as it is reached, skipping the required and date checks, but an error in an
// earlier argument still comes first.
std::variant<ReportRequest, QString> parseReportArguments(const QStringList& arguments) {
    ReportRequest request;
    QString from, to;
    const std::pair<const char*, QString*> options[] = {
        {"--company", &request.company},
        {"--user", &request.user},
        {"--template", &request.templateName},
        {"--account", &request.account},
        {"--group", &request.group},
        {"--invoice", &request.invoice},
        {"--from", &from},
        {"--to", &to},
        {"--out", &request.out},
    };
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        QString name = arguments[i];
        if (name == u"--help" || name == u"-h") {
            request.help = true;
            return request;
        }
        std::optional<QString> value;
        // Split only at the first '=' and only for arguments starting with "--": "--out=a=b.pdf"
        // gives name "--out" and value "a=b.pdf".
        if (const qsizetype eq = name.indexOf(u'='); name.startsWith(u"--") && eq > 0) {
            value = name.mid(eq + 1);
            name.truncate(eq);
        }
        const auto option =
            std::find_if(std::begin(options), std::end(options),
                         [&](const auto& o) { return name == QLatin1String(o.first); });
        if (option == std::end(options))
            return QStringLiteral("Bilinmeyen seçenek: %1").arg(arguments[i]);
        // The next argument is taken whatever it is, so "--out --from" sets out to "--from".
        if (!value) {
            if (i + 1 >= arguments.size())
                return QStringLiteral("%1 için değer verilmedi.").arg(name);
            value = arguments[++i];
        }
        *option->second = *value;
    }
    const std::pair<const char*, const QString*> required[] = {
        {"--company", &request.company},
        {"--user", &request.user},
        {"--template", &request.templateName},
        {"--out", &request.out}};
    for (const auto& [name, value] : required)
        if (value->isEmpty()) return QStringLiteral("%1 verilmedi.").arg(QLatin1String(name));
    // Dates are read only after the required options are present; empty text means the option was
    // not given.
    const std::tuple<const char*, const QString*, QDate*> dates[] = {
        {"--from", &from, &request.from}, {"--to", &to, &request.to}};
    for (const auto& [name, text, date] : dates) {
        if (text->isEmpty()) continue;
        const auto d = readDate(*text);
        if (!d)
            return QStringLiteral("Geçersiz tarih: %1 %2 (gg.aa.yyyy yazın)")
                .arg(QLatin1String(name), *text);
        *date = *d;
    }
    // The file type comes from the extension of --out.
    if (!reports::exportFormatOf(request.out))
        return QStringLiteral(
                   "Bu dosya türüne yazılamaz: %1 (pdf, xlsx, xml, rtf, csv, html, txt, png, jpg, "
                   "bmp, tif)")
            .arg(request.out);
    return request;
}

// Opens the controlling terminal itself, so the prompt works even with standard input and output
// redirected; no terminal gives no password.
std::optional<QString> askPasswordOnTerminal() {
    QFile tty(QStringLiteral("/dev/tty"));
    if (!tty.open(QIODevice::ReadWrite | QIODevice::Unbuffered)) return std::nullopt;
    const int fd = tty.handle();
    termios saved{};
    // Echo is turned off only when the current settings could be read, and only then restored from
    // them after reading.
    const bool quiet = ::tcgetattr(fd, &saved) == 0;
    if (quiet) {
        termios silent = saved;
        silent.c_lflag &= ~tcflag_t(ECHO);
        ::tcsetattr(fd, TCSAFLUSH, &silent);
    }
    // The prompt is written after echo is off, so nothing typed after it shows.
    tty.write(QStringLiteral("Şifre: ").toUtf8());
    QByteArray line;
    char c = 0;
    while (tty.read(&c, 1) == 1 && c != '\n') line += c;
    // Reading stops at a newline or at end of input; whatever came before is the password, even
    // when empty.
    if (quiet) ::tcsetattr(fd, TCSAFLUSH, &saved);
    tty.write("\n");
    // A carriage return before the newline is not part of the password.
    if (line.endsWith('\r')) line.chop(1);
    return QString::fromUtf8(line);
}

// Exit codes: 2 for wrong arguments, route or dates; 1 for a missing password or a run that wrote
// nothing; 0 for a written file or --help.
int runReportCommand(const QStringList& arguments, const QString& programFolder,
                     QTextStream& errors, const PasswordPrompt& askPassword) {
    const auto parsed = parseReportArguments(arguments);
    if (const QString* problem = std::get_if<QString>(&parsed)) {
        errors << *problem << '\n' << reportUsage();
        errors.flush();
        return 2;
    }
    const ReportRequest& request = std::get<ReportRequest>(parsed);
    if (request.help) {
        QTextStream(stdout) << reportUsage();
        return 0;
    }
    const auto chosen = chooseRoute(request);
    if (const QString* problem = std::get_if<QString>(&chosen)) {
        errors << *problem << '\n';
        errors.flush();
        return 2;
    }
    const Route& route = std::get<Route>(chosen);
    // Installed before the date check, so from here on every message, including those from the
    // print code, reaches errors, and the previous service returns when the function does.
    CommandLineMessages messages(errors);
    if (const QString problem = checkDates(route, request); !problem.isEmpty()) {
        messages.say(problem);
        return 2;
    }
    // A set but empty ORTELAN_SIFRE still counts as given, and the terminal is then not asked.
    const std::optional<QString> password = qEnvironmentVariableIsSet("ORTELAN_SIFRE")
                                                ? qEnvironmentVariable("ORTELAN_SIFRE")
                                                : askPassword();
    if (!password) {
        messages.say(
            QStringLiteral("Şifre verilmedi: ORTELAN_SIFRE ortam değişkenine yazın ya da komutu "
                           "bir terminalden çalıştırın."));
        return 1;
    }
    // The run is built inside the try, so its data modules are destroyed before any handler prints
    // its message. The catches go from the most specific exception to std::exception, and each
    // prints its message and falls through to exit code 1.
    try {
        ReportRun run(request, route, programFolder, messages);
        return run.run(*password) ? 0 : 1;
    } catch (const Refusal& r) {
        messages.say(r.text);
    } catch (const db::DbError& e) {
        messages.say(e);
    } catch (const reports::ExportError& e) {
        messages.say(e.message());
    } catch (const reports::TemplateError& e) {
        messages.say(e.message());
    } catch (const std::exception& e) {
        messages.say(QString::fromUtf8(e.what()));
    }
    return 1;
}

}  // namespace ortelan::app
