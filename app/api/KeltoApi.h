#pragma once

#include "api/ApiException.h"
#include "api/ApiResult.h"
#include "base/BoundedBody.h"
#include "base/ContextGuard.h"
#include "base/Json.h"
#include "base/JsonNode.h"

#include <QList>
#include <QObject>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QNetworkAccessManager;
class QNetworkReply;
class QNetworkRequest;
class QThreadPool;
class RunStream;

// Query parameters in the order they are sent. Keys and values are percent-encoded on sending
// ("+", "&", "=" and "#" included).
using ApiQuery = QList<QPair<QString, QString>>;

// The one client of the assistant service.
//
// Every call is asynchronous and answers through a callback bound to a context object: when the
// context is destroyed before the answer arrives the callback never runs (pass nullptr for no
// context; the callback then runs while the client lives). Callbacks run on the event loop and must
// not throw. No request has a time-out.
//
// Headers, rebuilt for every attempt (so a retry carries the new token): "Content-Type:
// application/json"; "Authorization: Bearer <access>" while a token is held; "X-Kelto-Client" with
// the client tag while one is held (never sent empty). Uploads carry only the bearer; the refresh
// and sign-out requests carry only the content type.
//
// A 401 triggers one shared token refresh (see tryRefresh) and one more attempt: on JSON requests
// outside "/api/auth/", and on every text download, upload and run stream.
//
// Paths are given already encoded; they come from the endpoint functions (api/Endpoints.h), which
// put ids in through segment():
//     api->get(endpoints::threadHistory(id), this, ...);
class KeltoApi : public QObject {
    Q_OBJECT
public:
    template <typename T> using Callback = std::function<void(ApiResult<T>)>;
    using JsonCallback = Callback<Json>;
    using StoredTokens = std::function<void(std::optional<QString> access, std::optional<QString> refresh)>;

    explicit KeltoApi(QObject* parent = nullptr);
    ~KeltoApi() override;

    // The service endpoint, from the MORVIK_SERVICE_URL build setting.
    static QString defaultBaseUrl();

    QString baseUrl() const { return m_baseUrl; }
    void setBaseUrl(const QString& url) { m_baseUrl = url; }
    std::optional<QString> accessToken() const { return m_accessToken; }
    std::optional<QString> refreshToken() const { return m_refreshToken; }
    void setTokens(std::optional<QString> access, std::optional<QString> refresh);
    void clearTokens() { setTokens(std::nullopt, std::nullopt); }
    std::optional<QString> clientTag() const { return m_clientTag; }
    void setClientTag(std::optional<QString> tag) { m_clientTag = std::move(tag); }
    QNetworkAccessManager* client() const { return m_client; }

    // Called after each successful refresh request with the new pair (not on adoption of a stored
    // pair). Not awaited.
    std::function<void(const QString& access, const QString& refresh)> onTokens;
    // Called once when the service refuses the refresh token. Not awaited.
    std::function<void()> onLoggedOut;
    // Reads the pair stored on the device now and hands it to the given function (at once or
    // later; it must answer, since the refresh waits for it). Consulted at the start of every
    // refresh.
    std::function<void(StoredTokens)> readStoredTokens;
    // True while a refresh is in flight.
    bool refreshing() const { return m_refreshing; }

    // A JSON or text answer larger than this is refused (the transfer is aborted): 32 MiB, by its
    // declared length or by the bytes received. Failure bodies of run streams share the cap.
    static constexpr qint64 kMaxAnswerBytes = 32 * 1024 * 1024;
    // What Qt may hold of an answer before it is read: answers and streams are read as they
    // arrive, so the network stops when the client stops taking.
    static constexpr qint64 kReadBufferBytes = BoundedBody::kReadBufferBytes;

    // One path segment, percent-encoded so that "/", "?", "#", "%" and blanks stay inside it.
    // The ids "", "." and ".." stay as they are and would be resolved away by URL normalisation;
    // every request whose path holds such a segment fails without being sent (see sendablePath).
    static QString segment(const QString& id);
    // False when a segment of the path (before its query) is empty, "." or "..".
    static bool sendablePath(const QString& path);
    // "k=v&k2=v2", keys and values percent-encoded.
    static QByteArray encodeQuery(const ApiQuery& query);
    // Base URL followed by the path. A given query replaces the path's own query; without one a
    // query written into the path stays.
    QUrl url(const QString& path, const std::optional<ApiQuery>& query = std::nullopt) const;
    // An address the service handed out (a file, a logo, a picture) as a full URL. An absolute one
    // must be http or https. A relative one only ever becomes a path (and query) under the base
    // URL, keeping its scheme, host and port; an empty URL when it would leave the base.
    static QUrl resolve(const QUrl& baseUrl, const QString& relativeOrAbsolute);
    QUrl resolve(const QString& relativeOrAbsolute) const {
        return resolve(QUrl(m_baseUrl), relativeOrAbsolute);
    }
    // The headers of the next JSON request or stream, in order.
    QList<QPair<QByteArray, QByteArray>> headers() const;

    // JSON verbs. They resolve to the decoded JSON value of the answer (any JSON value; null for an
    // empty body).
    void get(const QString& path, QObject* context, JsonCallback done);
    void get(const QString& path, const ApiQuery& query, QObject* context, JsonCallback done);
    void post(const QString& path, QObject* context, JsonCallback done); // no body
    void post(const QString& path, const Json& body, QObject* context, JsonCallback done);
    // post() that fails as a network timeout when the whole answer has not arrived within
    // `limitMs` (the request is aborted): for calls a user waits on, which a service that accepts
    // the connection but never answers would hold forever.
    void postWithin(const QString& path, const Json& body, int limitMs, QObject* context, JsonCallback done);
    void put(const QString& path, const Json& body, QObject* context, JsonCallback done);
    void patch(const QString& path, const Json& body, QObject* context, JsonCallback done);
    void del(const QString& path, QObject* context, JsonCallback done); // DELETE
    void deleteWithBody(const QString& path, const Json& body, QObject* context, JsonCallback done);
    // get() for answers that can be long lists. The answer is parsed, and `read` makes its record,
    // on a worker thread, so a long answer never holds up the window; the record reaches `done`
    // here. `read` gets the root read in place (json::Answer, valid while it runs), so the records
    // are read without building the generic value of the whole answer first, and gives an
    // ApiResult<T> or a T. It runs beside the event loop: it may only read the answer. Answers are
    // read one at a time, in the order they arrived. A failed call reaches `done` as it is; a reader
    // that throws fails it as a format error.
    template <typename T, typename Read>
    void getRecord(const QString& path, const std::optional<ApiQuery>& query, QObject* context, Read read,
                   Callback<T> done) {
        auto record = std::make_shared<std::optional<ApiResult<T>>>();
        readAway(
            path, query,
            [record, read = std::move(read)](const ApiResult<json::Answer>& answer) {
                if (!answer.ok()) {
                    record->emplace(answer.error());
                    return;
                }
                try {
                    record->emplace(read(answer.value()));
                } catch (const std::exception&) {
                    record->emplace(unreadable());
                }
            },
            whileAlive<>(context, [record, done = std::move(done)] {
                if (done) done(record->has_value() ? std::move(**record) : ApiResult<T>(unreadable()));
            }));
    }

    // The body as UTF-8 text, whatever the content type says.
    void getText(const QString& path, QObject* context, Callback<QString> done);
    // Multipart POST with one part "file". Resolves to the answer's JSON map.
    void uploadTo(const QString& path, const QString& fileName, const QByteArray& bytes,
                  const QString& contentType, QObject* context, JsonCallback done);
    // uploadTo "/api/threads/<thread>/files"; no content type means application/octet-stream.
    void uploadFile(const QString& threadId, const QString& fileName, const QByteArray& bytes,
                    const std::optional<QString>& contentType, QObject* context, JsonCallback done);

    // Dedicated calls. Those that promise a map fail with a Format error for any other answer.
    void authMethods(QObject* context, JsonCallback done);
    void mfaVerify(const QString& mfaToken, const QString& code, QObject* context, JsonCallback done);
    void shareThread(const QString& threadId, QObject* context, JsonCallback done);
    void sendFeedback(const QString& threadId, const QString& runId, const QString& rating,
                      const std::optional<QString>& comment, QObject* context, JsonCallback done);
    void cancelRun(const QString& threadId, const QString& runId, QObject* context, JsonCallback done);
    // The first `keep` command maps (from "commands" of a map answer, or a list answer; other
    // elements dropped), read off the window's thread, each map's own lists cut to `keep` too.
    void commands(qsizetype keep, QObject* context, Callback<std::vector<Json>> done);
    // Remote sign-out with the refresh token, only while one is held. Never fails; `done` runs
    // when it is over (at once when nothing is sent).
    void logout(QObject* context = nullptr, std::function<void()> done = {});

    // The single-flight refresh: true when a new usable pair is held. Callers while one runs share
    // its outcome. A stored pair with another refresh token is adopted without a request. Only a
    // refused refresh (status above 299) calls onLoggedOut.
    void tryRefresh(QObject* context, std::function<void(bool)> done);

    // Run streams. Returned at once; nothing is sent until RunStream::follow. The stream belongs to
    // this client and deletes itself after it ended; hold it in a QPointer.
    static Json runBody(const QString& input, const QStringList& attachments, const Json& context,
                        const QString& mind, const std::optional<QString>& timeZone, bool regenerate = false,
                        bool edited = false);
    RunStream* streamRun(const QString& threadId, const QString& input, const QStringList& attachments,
                         const Json& context, const QString& mind, const std::optional<QString>& timeZone,
                         bool regenerate = false, bool edited = false);
    RunStream* replayRun(const QString& threadId, const QString& runId, qint64 after);
    RunStream* resumeRun(const QString& threadId, const QString& runId, const Json& decisions);
    // Any streamed request (GET or POST with a JSON body).
    RunStream* stream(const QByteArray& method, const QString& path,
                      const std::optional<Json>& body = std::nullopt);

    // The nine client actions the client can run, in the order sent with a run.
    static const QStringList& clientTools();

private:
    friend class RunStream;
    struct Call;
    struct Response;

    static ApiException unsendablePath();
    static ApiException answerTooLarge();
    static ApiException unreadable();
    // The untyped core of getRecord: `read` runs on the reading thread, then `done` here.
    void readAway(const QString& path, const std::optional<ApiQuery>& query,
                  std::function<void(const ApiResult<json::Answer>&)> read, std::function<void()> done);
    std::shared_ptr<Call> jsonCall(const QByteArray& method, const QString& path,
                                   const std::optional<ApiQuery>& query, const std::optional<Json>& body,
                                   int limitMs);
    // The failure of an answer: the connection broke, or a status of 300 and above.
    static std::optional<ApiException> failureOf(const Response& r);
    void json(const QByteArray& method, const QString& path, const std::optional<ApiQuery>& query,
              const std::optional<Json>& body, QObject* context, JsonCallback done, int limitMs = 0);
    void start(const std::shared_ptr<Call>& call);
    QNetworkRequest jsonRequest(const QUrl& url) const;
    QNetworkReply* sendStreamRequest(const QByteArray& method, const QString& path, const QByteArray* body);
    void continueRefresh(const std::optional<QString>& access, const std::optional<QString>& refresh);
    void postRefresh();
    void finishRefresh(bool ok);

    QString m_baseUrl;
    std::optional<QString> m_accessToken;
    std::optional<QString> m_refreshToken;
    std::optional<QString> m_clientTag;
    QNetworkAccessManager* m_client;
    // One thread that parses and reads long answers (getRecord), in the order they arrived. Its
    // parser keeps its room between answers; the thread ends after a while without work, and the
    // room with it.
    QThreadPool* m_readers;
    bool m_refreshing = false;
    std::vector<std::function<void(bool)>> m_refreshWaiters;
};
