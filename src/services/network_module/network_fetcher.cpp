// The network module: fetches through Qt Network. Built as a module of its own and loaded by
// loadFetcher() at the first fetch, so the program starts without the network libraries.
#include "services/fetcher.h"
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

namespace quillet {

namespace {

// Whether a reply's error still carries an HTTP answer whose body is to be read.
bool hasAnswer(QNetworkReply::NetworkError error) {
    const int code = int(error);
    return error == QNetworkReply::NoError || (code >= 201 && code <= 299) ||
           (code >= 401 && code <= 499);
}

class NetworkFetcher : public Fetcher {
public:
    void get(const QUrl& url, int timeoutMs, qint64 maxBytes,
             std::function<void(const FetchResult&)> done) override {
        QNetworkRequest request(url);
        request.setAttribute(QNetworkRequest::CacheLoadControlAttribute,
                             QNetworkRequest::AlwaysNetwork);
        request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
        request.setTransferTimeout(timeoutMs);
        QNetworkReply* reply = network_.get(request);
        auto tooLarge = std::make_shared<bool>(false);
        QObject::connect(reply, &QNetworkReply::downloadProgress, reply,
                         [reply, tooLarge, maxBytes](qint64 received) {
                             if (received > maxBytes && !*tooLarge) {
                                 *tooLarge = true;
                                 reply->abort();
                             }
                         });
        QObject::connect(reply, &QNetworkReply::finished, reply,
                         [reply, tooLarge, done = std::move(done)] {
                             reply->deleteLater();
                             FetchResult result;
                             result.tooLarge = *tooLarge;
                             result.answered = !result.tooLarge && hasAnswer(reply->error());
                             if (result.answered)
                                 result.body = reply->readAll();
                             else
                                 result.error = reply->errorString();
                             done(result);
                         });
    }

private:
    QNetworkAccessManager network_;
};

} // namespace

} // namespace quillet

extern "C" Q_DECL_EXPORT quillet::Fetcher* quilletMakeFetcher() {
    return new quillet::NetworkFetcher;
}
