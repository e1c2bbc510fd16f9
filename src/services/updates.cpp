#include "services/updates.h"
#include "build_settings.h"
#include "model/settings.h"
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRegularExpression>
#include <cmath>
#include <limits>
#include <memory>
#include <optional>

namespace quillet {

namespace {

// The newest release as "version.json" names it.
struct Latest {
    QString version;
    qint64 build = 0;
};

// A version file, or the reason the answer is not one.
struct Decoded {
    std::optional<Latest> latest;
    QString error;
};

// The largest magnitude a JSON number holds exactly as a double.
constexpr double exactIntegerLimit = 9007199254740992.0; // 2^53

// "build" as a JSON integer: a number without a fractional part (JSON does not tell 43 from
// 43.0) that fits a 64-bit integer exactly. A string, a fraction or a huge number is not one.
std::optional<qint64> integerOf(const QJsonValue& value) {
    if (!value.isDouble()) return std::nullopt;
    const QVariant v = value.toVariant();
    if (v.typeId() == QMetaType::LongLong) return v.toLongLong();
    const double d = value.toDouble();
    if (!std::isfinite(d) || std::trunc(d) != d || std::abs(d) > exactIntegerLimit)
        return std::nullopt;
    return qint64(d);
}

// Reads "version.json": an object with the text "version" and the integer "build"; other keys
// are ignored.
Decoded decodeLatest(const QByteArray& body) {
    QJsonParseError parseError;
    const QJsonDocument doc = QJsonDocument::fromJson(body, &parseError);
    if (parseError.error != QJsonParseError::NoError || !doc.isObject())
        return {std::nullopt, QStringLiteral("The answer isn't a version file.")};
    const QJsonObject object = doc.object();
    const QJsonValue version = object.value(QLatin1String("version"));
    if (!version.isString())
        return {std::nullopt, QStringLiteral("The version file has no \"version\" text.")};
    const std::optional<qint64> build = integerOf(object.value(QLatin1String("build")));
    if (!build)
        return {std::nullopt,
                QStringLiteral("The version file's \"build\" is not a whole number.")};
    return {Latest{version.toString(), *build}, QString()};
}

// Whether a reply's error still carries an HTTP answer whose body is to be read: the status
// code is never looked at, an error page simply fails to decode. Transport, proxy and protocol
// errors (no usable answer) are not.
bool hasAnswer(QNetworkReply::NetworkError error) {
    const int code = int(error);
    return error == QNetworkReply::NoError || (code >= 201 && code <= 299) ||
           (code >= 401 && code <= 499);
}

double secondsSince1970(const QDateTime& time) {
    return double(time.toMSecsSinceEpoch()) / 1000.0;
}

// An absolute http or https address, or an invalid one.
QUrl endpointUrl(const QString& base, const QString& path) {
    if (base.isEmpty()) return QUrl();
    const QUrl url(base + path, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || url.isRelative() || url.host().isEmpty() ||
        (scheme != QLatin1String("http") && scheme != QLatin1String("https")))
        return QUrl();
    return url;
}

QString describe(const QString& version, qint64 build) {
    return version + QStringLiteral(" (") + QString::number(build) + QLatin1Char(')');
}

} // namespace

qint64 parseBuildNumber(const QString& text) {
    static const QRegularExpression form(QStringLiteral("^[+-]?[0-9]+$"));
    if (!form.match(text).hasMatch()) return 0;
    bool ok = false;
    const qint64 value = text.toLongLong(&ok);
    return ok ? value : 0;
}

QString Updates::defaultBaseUrl() {
    return QString::fromUtf8(build::releaseBaseUrl);
}

QString Updates::defaultDownloadPath() {
    return QString::fromUtf8(build::releaseDownloadPath);
}

Updates::Updates(UpdatePrompter& prompter, const QString& baseUrl, const QString& downloadPath,
                 QObject* parent)
    : QObject(parent), prompter_(prompter), network_(new QNetworkAccessManager(this)),
      versionUrl_(endpointUrl(baseUrl, QStringLiteral("version.json"))),
      downloadUrl_(endpointUrl(baseUrl, downloadPath)),
      clock_([] { return QDateTime::currentDateTimeUtc(); }), running_(&Updates::currentVersion) {
    if (!downloadUrl_.isValid()) versionUrl_ = QUrl(); // nothing to offer: no check
}

Updates::~Updates() = default;

bool Updates::isConfigured(const QString& baseUrl, const QString& downloadPath) {
    return endpointUrl(baseUrl, QStringLiteral("version.json")).isValid() &&
           endpointUrl(baseUrl, downloadPath).isValid();
}

RunningVersion Updates::currentVersion() {
    const QString version = QString::fromUtf8(build::version);
    return {version.isEmpty() ? QStringLiteral("?") : version,
            parseBuildNumber(QString::fromUtf8(build::buildNumber))};
}

bool Updates::automaticChecksOn() {
    return Settings::shared().checkForUpdates();
}

void Updates::checkIfDue() {
    if (!isAvailable() || !automaticChecksOn()) return;
    Settings& settings = Settings::shared();
    double last = settings.lastUpdateCheck();
    if (!std::isfinite(last)) last = 0;
    if (secondsSince1970(clock_()) - last > checkInterval) {
        settings.setLastUpdateCheck(secondsSince1970(clock_()));
        check(true);
    }
}

void Updates::check(bool silent) {
    if (!isAvailable()) {
        QMetaObject::invokeMethod(
            this, [this] { emit finished(); }, Qt::QueuedConnection);
        return;
    }
    QNetworkRequest request(versionUrl_);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute,
                         QNetworkRequest::AlwaysNetwork);
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    request.setTransferTimeout(timeoutMs);
    QNetworkReply* reply = network_->get(request);
    auto tooLarge = std::make_shared<bool>(false);
    connect(reply, &QNetworkReply::downloadProgress, this, [reply, tooLarge](qint64 received) {
        if (received > maxAnswerBytes && !*tooLarge) {
            *tooLarge = true;
            reply->abort();
        }
    });
    connect(reply, &QNetworkReply::finished, this,
            [this, reply, silent, tooLarge] { answered(reply, silent, *tooLarge); });
}

void Updates::answered(QNetworkReply* reply, bool silent, bool tooLarge) {
    reply->deleteLater();
    const QString failed = QStringLiteral("Couldn't check for updates");
    const RunningVersion running = running_();

    Decoded decoded;
    if (tooLarge) {
        decoded.error = QStringLiteral("The answer is too large to be a version file.");
    } else if (!hasAnswer(reply->error())) {
        if (!silent) report({UpdateAlert::Kind::failed, failed, reply->errorString()});
        emit finished();
        return;
    } else {
        decoded = decodeLatest(reply->readAll());
    }
    if (!decoded.latest) {
        if (!silent) report({UpdateAlert::Kind::failed, failed, decoded.error});
        emit finished();
        return;
    }

    const Latest& latest = *decoded.latest;
    if (running.build < latest.build) {
        // Shown also when silent: a newer build is worth an interruption.
        report({UpdateAlert::Kind::available,
                QStringLiteral("Quillet ") + describe(latest.version, latest.build) +
                    QStringLiteral(" is available"),
                QStringLiteral("You have ") + describe(running.version, running.build) +
                    QStringLiteral(". Download it and install it to replace this version. "
                                   "Your tasks stay as they are.")});
    } else if (!silent) {
        report({UpdateAlert::Kind::upToDate, QStringLiteral("Quillet is up to date"),
                QStringLiteral("You have the latest version, ") +
                    describe(running.version, running.build) + QLatin1Char('.')});
    }
    emit finished();
}

void Updates::report(const UpdateAlert& alert) {
    const bool download = prompter_.present(alert);
    if (download && alert.kind == UpdateAlert::Kind::available) prompter_.openUrl(downloadUrl_);
}

} // namespace quillet
