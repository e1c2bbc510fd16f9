#pragma once
#include <QByteArray>
#include <QString>
#include <QUrl>
#include <functional>
#include <memory>

namespace quillet {

// What one fetch of a small document brought.
struct FetchResult {
    // The answer grew past the size limit and was cut off.
    bool tooLarge = false;
    // An HTTP answer whose body is to be read arrived: a success, another 2xx status or a 4xx
    // (an error page then simply fails to decode). Transport, proxy and protocol errors bring
    // none.
    bool answered = false;
    QByteArray body;
    // Why nothing was answered, as the network layer words it.
    QString error;
};

// Fetches small documents over HTTP(S), each once, past any cache. The work lies in a module of
// its own (the network libraries), loaded at the first fetch rather than with the program.
class Fetcher {
public:
    virtual ~Fetcher() = default;
    // Starts a GET of `url` and returns at once; `done` is called once, on this thread, when it
    // ends. An answer idle for `timeoutMs` fails; one longer than `maxBytes` is cut off.
    virtual void get(const QUrl& url, int timeoutMs, qint64 maxBytes,
                     std::function<void(const FetchResult&)> done) = 0;
};

// The name of the network module's file, and the function it exports that makes a Fetcher.
inline constexpr const char* fetcherModuleName = "quillet-network";
inline constexpr const char* makeFetcherSymbol = "quilletMakeFetcher";
using MakeFetcher = Fetcher* (*)();

// A fetcher from the network module beside the program or in its installed module folder; null
// with `why` set when the module can't be loaded.
std::unique_ptr<Fetcher> loadFetcher(QString* why);

} // namespace quillet
