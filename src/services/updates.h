#pragma once
#include <QDateTime>
#include <QObject>
#include <QString>
#include <QUrl>
#include <functional>

class QNetworkAccessManager;
class QNetworkReply;

namespace quillet {

// The running program as the update check sees it: the version people read and the build
// number that is compared.
struct RunningVersion {
    QString version;
    qint64 build = 0;
};

// A build number written as text: an optional "+" or "-", then decimal digits and nothing else,
// within the range of a 64-bit integer. Anything else reads as 0.
qint64 parseBuildNumber(const QString& text);

// One alert of the update check, in plain text.
struct UpdateAlert {
    enum class Kind {
        available, // a newer build: "Download" and "Later"
        upToDate,  // one default button
        failed,    // one default button
    };
    Kind kind;
    QString message;
    QString informative;
};

// Where the update check shows its alerts and opens the download address.
class UpdatePrompter {
public:
    virtual ~UpdatePrompter() = default;
    // Shows the alert and waits for the answer; true when "Download" was pressed (only an
    // `available` alert offers it).
    virtual bool present(const UpdateAlert& alert) = 0;
    // Hands the address to the user's web browser.
    virtual void openUrl(const QUrl& url) = 0;
};

// Asks the release endpoint's "version.json" whether a newer build exists and tells the user.
// Automatic checks run at most once a day and stay quiet unless a newer build exists; a check
// from the menu always answers. All on the main thread; the request itself never blocks it.
class Updates : public QObject {
    Q_OBJECT
public:
    // More than this many seconds since the last automatic check makes the next one due.
    static constexpr double checkInterval = 86400;
    // A request idle for this long fails.
    static constexpr int timeoutMs = 60000;
    // A longer answer cannot be a version file; reading stops there.
    static constexpr qint64 maxAnswerBytes = 64 * 1024;

    // `baseUrl` is the release endpoint and ends with a slash; the version file and the download
    // (`downloadPath`) lie under it. An empty base, or one that is not an absolute http or https
    // address, switches every check off (isAvailable() is false).
    explicit Updates(UpdatePrompter& prompter, const QString& baseUrl = defaultBaseUrl(),
                     const QString& downloadPath = defaultDownloadPath(),
                     QObject* parent = nullptr);
    ~Updates() override;

    static QString defaultBaseUrl();
    static QString defaultDownloadPath();

    bool isAvailable() const { return versionUrl_.isValid(); }
    // Whether a base address and download path form usable addresses (see the constructor).
    static bool isConfigured(const QString& baseUrl = defaultBaseUrl(),
                             const QString& downloadPath = defaultDownloadPath());
    QUrl versionUrl() const { return versionUrl_; }
    QUrl downloadUrl() const { return downloadUrl_; }

    // The automatic check: unless "checkForUpdates" holds a stored false, and when more than
    // checkInterval seconds passed since "lastUpdateCheck", stores the current time there (before
    // asking, so a failed check also waits a day) and starts a silent check. Returns at once.
    void checkIfDue();

    // Starts one check. Silent: only a newer build is shown. Otherwise a failure and "up to
    // date" are shown too. Returns at once; finished() follows once the alert is answered.
    void check(bool silent);

    // The version and build number this program was built with.
    static RunningVersion currentVersion();

    // Whether automatic checks are on: only a stored Boolean false turns them off.
    static bool automaticChecksOn();

    // For tests: the clock read by checkIfDue and the running version read by each check.
    void setClock(std::function<QDateTime()> clock) { clock_ = std::move(clock); }
    void setRunningVersion(std::function<RunningVersion()> running) {
        running_ = std::move(running);
    }

signals:
    // One check ended, after its alert (if any) was answered.
    void finished();

private:
    void answered(QNetworkReply* reply, bool silent, bool tooLarge);
    void report(const UpdateAlert& alert);

    UpdatePrompter& prompter_;
    QNetworkAccessManager* network_;
    QUrl versionUrl_;
    QUrl downloadUrl_;
    std::function<QDateTime()> clock_;
    std::function<RunningVersion()> running_;
};

} // namespace quillet
