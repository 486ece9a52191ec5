/*
 * Sends requests to the service and turns each outcome into an ApiResult for the caller. The verbs
 * build a Call and give it to start(), which refuses bad paths, holds requests back during a token
 * renewal, bounds the answer and retries once after a 401. The Call's `finish` then maps the
 * Response to a value or failure. Renewal is shared: tryRefresh() collects waiters, at most one
 * refresh request runs, and finishRefresh() releases them all. Large answers can be read on one
 * worker thread through readAway(), and run streams are opened apart from start().
 */
#include "api/KeltoApi.h"

#include "api/Endpoints.h"
#include "api/HttpBody.h"
#include "api/RunStream.h"
#include "api/Utf8Validator.h"
#include "base/ContextGuard.h"
#include "base/UrlJoin.h"

#include <QHttpMultiPart>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QRegularExpression>
#include <QThreadPool>
#include <QTimer>

namespace {

const QByteArray kJsonType = QByteArrayLiteral("application/json");

QByteArray bodyOf(const Json& value) {
    return QByteArray::fromStdString(value.dump());
}

// A Content-Disposition parameter value that cannot break out of its quotes or its line.
QByteArray dispositionValue(const QString& text) {
    QByteArray value = text.toUtf8();
    // A name such as `a"b` becomes `a%22b`, so the quote cannot end the parameter early. Bytes
    // beyond ASCII stay UTF-8.
    value.replace("\r\n", "%0D%0A").replace('\r', "%0D").replace('\n', "%0A").replace('"', "%22");
    return value;
}

// Anchored at both ends, so the whole text has to be a type, a slash and a subtype with optional
// parameters: "text/plain; charset=utf-8" passes, while "png" and an empty text fail.
bool isMediaType(const QString& text) {
    static const QRegularExpression pattern(QStringLiteral(
        R"(^[!#$%&'*+.^_`|~0-9A-Za-z-]+/[!#$%&'*+.^_`|~0-9A-Za-z-]+)"
        R"((\s*;\s*[!#$%&'*+.^_`|~0-9A-Za-z-]+=([!#$%&'*+.^_`|~0-9A-Za-z-]+|"([^"\\\r\n]|\\[^\r\n])*"))*\s*$)"));
    return pattern.match(text.trimmed()).hasMatch();
}

// A failure passes through unchanged. An empty body was read as null by jsonOf(), so it becomes a
// Format error here.
ApiResult<Json> requireMap(ApiResult<Json> result) {
    if (result && !result.value().is_object())
        return ApiException::format(QStringLiteral("The answer is not a JSON map"));
    return result;
}

} // namespace

// One request with its rules: how to (re)build it, whether a 401 may be refreshed, and what to do
// with the final answer.
struct KeltoApi::Response {
    std::optional<ApiException> failure; // the connection failed
    // Stays 0 when no HTTP head arrived; start() sets 401 itself for a request whose renewal was
    // refused.
    int status = 0;
    QByteArray contentType;
    QByteArray body;
};

// Held by shared pointer because the reply's handler, the refresh callback and the waiter list may
// each need it after start() has returned.
struct KeltoApi::Call {
    QString path;
    // Builds the request afresh each time it runs, so a second sending carries the token in force
    // at that moment.
    std::function<QNetworkReply*()> send;
    int limitMs = 0; // 0: no time limit
    bool refreshAllowed = true;
    // Raised before the one retry, so a second 401 is delivered as the answer instead of looping.
    bool retried = false;
    // May take the body: the answer's reader is done with it before its record is delivered.
    std::function<void(Response&)> finish;
};

KeltoApi::KeltoApi(QObject* parent)
    : QObject(parent)
    , m_baseUrl(defaultBaseUrl())
    , m_client(new QNetworkAccessManager(this))
    , m_readers(new QThreadPool(this)) {
    // Zero turns Qt's own transfer timeout off. A limit is set per call through Call::limitMs
    // instead.
    m_client->setTransferTimeout(0);
    // Each handler here frees its reply with deleteLater(), so the manager must not do it as well.
    m_client->setAutoDeleteReplies(false);
    // A single thread makes answers get read one after another, in the order they were queued;
    // more threads would break the order readAway() relies on.
    m_readers->setMaxThreadCount(1);
}

KeltoApi::~KeltoApi() {
    // A reading under way posts its record to this client: it has to end before the client does.
    m_readers->clear();
    // clear() drops the readings that have not begun, and their `done` does not run; the one under
    // way is waited for.
    m_readers->waitForDone();
}

// The address is fixed at build time: the macro has to expand to a string literal for
// QStringLiteral to accept it.
QString KeltoApi::defaultBaseUrl() {
    return QStringLiteral(MORVIK_SERVICE_URL);
}

// Replaces both tokens at once; an absent value means there is none. It does not call onTokens,
// which reports only pairs obtained by postRefresh().
void KeltoApi::setTokens(std::optional<QString> access, std::optional<QString> refresh) {
    m_accessToken = std::move(access);
    m_refreshToken = std::move(refresh);
}

// Escapes "/", "?" and "%", so "a/b c" becomes "a%2Fb%20c". Dots are left as they are, which is
// why sendablePath() has to catch "." and "..".
QString KeltoApi::segment(const QString& id) {
    return QString::fromLatin1(QUrl::toPercentEncoding(id));
}

// Looks only at the part before "?". An empty thread id gives "/api/threads/", whose last part is
// empty: refused, since it could otherwise reach the route of the whole list. Dot segments are
// refused because URL handling may fold them into another route.
bool KeltoApi::sendablePath(const QString& path) {
    const qsizetype query = path.indexOf(QLatin1Char('?'));
    const QStringView route = QStringView(path).left(query < 0 ? path.size() : query);
    const auto parts = route.split(QLatin1Char('/'));
    // The path begins with "/", so the first part is always empty.
    for (qsizetype i = 1; i < parts.size(); ++i) {
        const QStringView part = parts[i];
        if (part.isEmpty() || part == QLatin1String(".") || part == QLatin1String("..")) return false;
    }
    return true;
}

ApiException KeltoApi::unsendablePath() {
    return ApiException::format(QStringLiteral("The request path holds an empty, \".\" or \"..\" id"));
}

ApiException KeltoApi::unreadable() {
    return ApiException::format(QStringLiteral("The answer could not be read"));
}

ApiException KeltoApi::answerTooLarge() {
    return ApiException::format(QStringLiteral("The answer is larger than 32 MB"));
}

// Keeps the order of the pairs and escapes both sides: q = "a b" and n = "1" give "q=a%20b&n=1".
// No pairs give an empty text.
QByteArray KeltoApi::encodeQuery(const ApiQuery& query) {
    QByteArray out;
    for (const auto& [key, value] : query) {
        if (!out.isEmpty()) out += '&';
        out += QUrl::toPercentEncoding(key) + '=' + QUrl::toPercentEncoding(value);
    }
    return out;
}

// A given query replaces the one in the path, even when it is empty; with none given, the path
// keeps its own. So "/api/me/analytics?days=30" with days = 7 ends in "?days=7".
QUrl KeltoApi::url(const QString& path, const std::optional<ApiQuery>& query) const {
    QByteArray text = (m_baseUrl + path).toUtf8();
    if (query) {
        // The search starts after the base address, so only a "?" from the path can be cut.
        const qsizetype cut = text.indexOf('?', m_baseUrl.toUtf8().size());
        if (cut >= 0) text.truncate(cut);
        const QByteArray encoded = encodeQuery(*query);
        if (!encoded.isEmpty()) text += '?' + encoded;
    }
    // The text is already percent-encoded. fromEncoded keeps a "%2F" inside an id as it is, where
    // treating it as decoded text could escape it again.
    return QUrl::fromEncoded(text, QUrl::TolerantMode);
}

QUrl KeltoApi::resolve(const QUrl& baseUrl, const QString& relativeOrAbsolute) {
    return joinUnderBase(baseUrl, relativeOrAbsolute);
}

// Reads the current token each time it is called; signed out, the Authorization header is left out
// rather than sent empty.
QList<QPair<QByteArray, QByteArray>> KeltoApi::headers() const {
    QList<QPair<QByteArray, QByteArray>> out;
    out.append(qMakePair(QByteArrayLiteral("Content-Type"), kJsonType));
    if (m_accessToken)
        out.append(qMakePair(QByteArrayLiteral("Authorization"), "Bearer " + m_accessToken->toUtf8()));
    if (m_clientTag && !m_clientTag->isEmpty())
        out.append(qMakePair(QByteArrayLiteral("X-Kelto-Client"), m_clientTag->toUtf8()));
    return out;
}

QNetworkRequest KeltoApi::jsonRequest(const QUrl& url) const {
    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
    for (const auto& [name, value] : headers())
        request.setRawHeader(name, value);
    return request;
}

// Runs a call to its end: `finish` is reached from a queued call, from a finished reply or from a
// refresh waiter, not from inside this function's first pass. It may run twice for one call, the
// second time for the retry, and then passes through the same checks again.
void KeltoApi::start(const std::shared_ptr<Call>& call) {
    if (!sendablePath(call->path)) {
        // Answered on the next turn like every other outcome.
        QMetaObject::invokeMethod(
            this,
            [call] {
                Response refused;
                refused.failure = unsendablePath();
                call->finish(refused);
            },
            Qt::QueuedConnection);
        return;
    }
    // Sent during a renewal of the tokens, the request would carry the token being replaced: it
    // waits, then goes out with the new one, or fails as unauthorised when the renewal is refused.
    if (m_refreshing && call->refreshAllowed) {
        // On success the call starts over from the top. On refusal it ends as a 401 with an empty
        // body, so its caller sees an Http failure without any request having been sent.
        m_refreshWaiters.push_back([this, call](bool renewed) {
            if (renewed) return start(call);
            Response refused;
            refused.status = 401;
            call->finish(refused);
        });
        return;
    }
    // Kept to compare later: a different current token on a 401 means a renewal happened while
    // this request was away.
    const std::optional<QString> sentToken = m_accessToken;
    QNetworkReply* reply = call->send();
    // The body is gathered as it arrives through a bounded read buffer, so an oversized answer is
    // stopped at the cap whether or not it declares its length, before Qt holds more of it.
    auto* body = new BoundedBody(reply, kMaxAnswerBytes);
    // Shared by the timer and the finished handler, so that an abort by the deadline can be told
    // from any other broken connection.
    auto timedOut = std::make_shared<bool>(false);
    if (call->limitMs > 0) {
        // A timer of the reply's own: it goes with the reply, and tests reach it by its name.
        auto* deadline = new QTimer(reply);
        deadline->setObjectName(QStringLiteral("answerDeadline"));
        deadline->setSingleShot(true);
        connect(deadline, &QTimer::timeout, reply, [reply, timedOut] {
            // A finished reply keeps its outcome. Otherwise the flag has to be up before abort(),
            // because abort() emits finished() and the handler below reads the flag.
            if (reply->isFinished()) return;
            *timedOut = true;
            reply->abort();
        });
        // Counts from this sending, so a retry gets the full limit again and time spent waiting
        // for a renewal is not included.
        deadline->start(call->limitMs);
    }
    connect(reply, &QNetworkReply::finished, this, [this, call, reply, sentToken, timedOut, body] {
        reply->deleteLater();
        Response response;
        // Asked before the other causes, so the caller learns that the answer was too large and
        // not merely which error the reply ended with.
        if (body->tooLarge()) {
            response.failure = answerTooLarge();
            return call->finish(response);
        }
        if (*timedOut) {
            response.failure = ApiException::network(QNetworkReply::TimeoutError,
                                                     QStringLiteral("The service did not answer in time"));
            return call->finish(response);
        }
        response.failure = httpbody::transportFailure(reply);
        response.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        response.contentType = reply->rawHeader("Content-Type");
        response.body = body->take();
        // Asked again because the cap may be passed only when take() collects the remainder.
        if (body->tooLarge()) {
            response.failure = answerTooLarge();
            return call->finish(response);
        }
        // A retry needs all of these: the service really answered 401, this is the first sending,
        // the path is not a sign-in route, and there is a refresh token to use.
        if (!response.failure && response.status == 401 && !call->retried && call->refreshAllowed &&
            m_refreshToken) {
            call->retried = true;
            // Another request refreshed while this one was on its way: its one retry needs no
            // refresh of its own.
            if (m_accessToken != sentToken) return start(call);
            // The callback keeps a copy of the response, so when the renewal fails the caller gets
            // the original 401 with the service's own detail.
            tryRefresh(this, [this, call, response](bool ok) mutable {
                if (ok)
                    start(call);
                else
                    call->finish(response);
            });
            return;
        }
        call->finish(response);
    });
}

std::shared_ptr<KeltoApi::Call> KeltoApi::jsonCall(const QByteArray& method, const QString& path,
                                                   const std::optional<ApiQuery>& query,
                                                   const std::optional<Json>& body, int limitMs) {
    auto call = std::make_shared<Call>();
    call->path = path;
    call->refreshAllowed = !path.startsWith(endpoints::authPrefix());
    call->limitMs = limitMs;
    // Serialised once, so the first sending and the retry carry the same bytes.
    const std::optional<QByteArray> payload = body ? std::optional(bodyOf(*body)) : std::nullopt;
    call->send = [this, method, path, query, payload] {
        const QNetworkRequest request = jsonRequest(url(path, query));
        return payload ? m_client->sendCustomRequest(request, method, *payload)
                       : m_client->sendCustomRequest(request, method);
    };
    return call;
}

// The connection is judged before the status, since an answer that broke off may still show a 200.
// From 300 on, redirects that reach this point included, the answer is a failure.
std::optional<ApiException> KeltoApi::failureOf(const Response& r) {
    if (r.failure) return r.failure;
    if (r.status >= 300) return ApiException(r.status, httpbody::detailOf(r.body, r.contentType));
    return std::nullopt;
}

// The common route of the JSON verbs. `done` is tied to `context`, and a `limitMs` of 0 sets no
// deadline.
void KeltoApi::json(const QByteArray& method, const QString& path, const std::optional<ApiQuery>& query,
                    const std::optional<Json>& body, QObject* context, JsonCallback done, int limitMs) {
    auto deliver = whileAlive<ApiResult<Json>>(context, std::move(done));
    auto call = jsonCall(method, path, query, body, limitMs);
    call->finish = [deliver](Response& r) {
        if (auto failure = failureOf(r)) return deliver(*failure);
        ApiResult<Json> answer = httpbody::jsonOf(r.body, r.contentType);
        // The value holds all the reader needs: the body is given back before the record is read.
        r.body = QByteArray();
        deliver(std::move(answer));
    };
    start(call);
}

// `read` runs on the worker thread and must not touch objects that belong to this client's thread;
// `done` runs afterwards on the client's own thread and is the place to use what was read.
void KeltoApi::readAway(const QString& path, const std::optional<ApiQuery>& query,
                        std::function<void(const ApiResult<json::Answer>&)> read,
                        std::function<void()> done) {
    auto call = jsonCall("GET", path, query, std::nullopt, 0);
    call->finish = [this, read = std::move(read), done = std::move(done)](Response& r) {
        // Failures go through the reading thread too, so every answer keeps its place in line.
        std::optional<ApiException> failure = failureOf(r);
        // Taking the body out of the response leaves one holder of the bytes, the queued reading,
        // which frees them when it ends.
        m_readers->start([this, failure = std::move(failure), body = std::exchange(r.body, {}),
                          contentType = r.contentType, read, done] {
            json::keepParserRoom();
            try {
                if (failure)
                    read(*failure);
                else
                    httpbody::answerOf(body, contentType, read);
            } catch (...) {
                // Out of memory while parsing: `done` reports the answer unread.
            }
            // Posted after success, failure and exception alike, so `done` cannot assume that
            // `read` ran to its end.
            QMetaObject::invokeMethod(this, done, Qt::QueuedConnection);
        });
    };
    start(call);
}

void KeltoApi::get(const QString& path, QObject* context, JsonCallback done) {
    json("GET", path, std::nullopt, std::nullopt, context, std::move(done));
}

// This query replaces any that `path` already holds; the overload without one leaves the path's
// query in place.
void KeltoApi::get(const QString& path, const ApiQuery& query, QObject* context, JsonCallback done) {
    json("GET", path, query, std::nullopt, context, std::move(done));
}

void KeltoApi::post(const QString& path, QObject* context, JsonCallback done) {
    json("POST", path, std::nullopt, std::nullopt, context, std::move(done));
}

void KeltoApi::post(const QString& path, const Json& body, QObject* context, JsonCallback done) {
    json("POST", path, std::nullopt, body, context, std::move(done));
}

// When `limitMs` milliseconds pass without a full answer, `done` gets a Network failure with
// TimeoutError.
void KeltoApi::postWithin(const QString& path, const Json& body, int limitMs, QObject* context,
                          JsonCallback done) {
    json("POST", path, std::nullopt, body, context, std::move(done), limitMs);
}

void KeltoApi::put(const QString& path, const Json& body, QObject* context, JsonCallback done) {
    json("PUT", path, std::nullopt, body, context, std::move(done));
}

void KeltoApi::patch(const QString& path, const Json& body, QObject* context, JsonCallback done) {
    json("PATCH", path, std::nullopt, body, context, std::move(done));
}

// Passes no query, so one written into the path, such as "?permanent=true", is sent as it stands.
void KeltoApi::del(const QString& path, QObject* context, JsonCallback done) {
    json("DELETE", path, std::nullopt, std::nullopt, context, std::move(done));
}

void KeltoApi::deleteWithBody(const QString& path, const Json& body, QObject* context, JsonCallback done) {
    json("DELETE", path, std::nullopt, body, context, std::move(done));
}

// Unlike the JSON verbs this ignores the charset of the content type: a body that is not strict
// UTF-8 is a Format error, and nothing is replaced silently.
void KeltoApi::getText(const QString& path, QObject* context, Callback<QString> done) {
    auto deliver = whileAlive<ApiResult<QString>>(context, std::move(done));
    auto call = std::make_shared<Call>();
    call->path = path;
    call->send = [this, path] { return m_client->get(jsonRequest(url(path))); };
    call->finish = [deliver](const Response& r) {
        if (r.failure) return deliver(*r.failure);
        if (r.status >= 300)
            return deliver(ApiException(r.status, httpbody::detailOf(r.body, r.contentType)));
        if (!Utf8Validator::isValid(r.body))
            return deliver(ApiException::format(QStringLiteral("The answer is not valid UTF-8")));
        deliver(QString::fromUtf8(r.body));
    };
    start(call);
}

void KeltoApi::uploadTo(const QString& path, const QString& fileName, const QByteArray& bytes,
                        const QString& contentType, QObject* context, JsonCallback done) {
    auto deliver = whileAlive<ApiResult<Json>>(context, std::move(done));
    if (!isMediaType(contentType)) {
        // Answered on the next turn like every other outcome.
        QMetaObject::invokeMethod(
            this, [deliver] { deliver(ApiException::format(QStringLiteral("Invalid media type"))); },
            Qt::QueuedConnection);
        return;
    }
    const QByteArray disposition = "form-data; name=\"file\"; filename=\"" + dispositionValue(fileName) + '"';
    const QByteArray type = contentType.trimmed().toUtf8();
    auto call = std::make_shared<Call>();
    call->path = path;
    call->send = [this, path, disposition, type, bytes] {
        // Built anew for each sending, because the parts belong to one reply and are freed with
        // it.
        auto* multi = new QHttpMultiPart(QHttpMultiPart::FormDataType);
        QHttpPart part;
        part.setRawHeader("Content-Disposition", disposition);
        part.setRawHeader("Content-Type", type);
        part.setBody(bytes);
        multi->append(part);
        // Does not use jsonRequest(): its JSON content type would take the place of the multipart
        // type and boundary that Qt sets for this post.
        QNetworkRequest request(url(path));
        request.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
        if (m_accessToken) request.setRawHeader("Authorization", "Bearer " + m_accessToken->toUtf8());
        QNetworkReply* reply = m_client->post(request, multi);
        // The reply reads the parts while it sends, so they have to live as long as it does.
        multi->setParent(reply);
        return reply;
    };
    call->finish = [deliver](const Response& r) {
        if (r.failure) return deliver(*r.failure);
        if (r.status >= 300)
            return deliver(ApiException(r.status, httpbody::detailOf(r.body, r.contentType)));
        // Read as UTF-8 JSON whatever type the answer declares.
        deliver(requireMap(httpbody::jsonOf(r.body, kJsonType)));
    };
    start(call);
}

void KeltoApi::uploadFile(const QString& threadId, const QString& fileName, const QByteArray& bytes,
                          const std::optional<QString>& contentType, QObject* context, JsonCallback done) {
    uploadTo(endpoints::threadFiles(threadId), fileName, bytes,
             contentType.value_or(QStringLiteral("application/octet-stream")), context, std::move(done));
}

void KeltoApi::authMethods(QObject* context, JsonCallback done) {
    auto deliver = whileAlive<ApiResult<Json>>(context, std::move(done));
    get(endpoints::authMethods(), context,
        [deliver](ApiResult<Json> r) { deliver(requireMap(std::move(r))); });
}

// The path lies under authPrefix(), so a 401 for a wrong code comes straight back and does not
// trigger a token refresh.
void KeltoApi::mfaVerify(const QString& mfaToken, const QString& code, QObject* context, JsonCallback done) {
    auto deliver = whileAlive<ApiResult<Json>>(context, std::move(done));
    const Json body = {{"mfa_token", json::toStd(mfaToken)}, {"code", json::toStd(code)}};
    post(endpoints::authMfa(), body, context,
         [deliver](ApiResult<Json> r) { deliver(requireMap(std::move(r))); });
}

void KeltoApi::shareThread(const QString& threadId, QObject* context, JsonCallback done) {
    auto deliver = whileAlive<ApiResult<Json>>(context, std::move(done));
    post(endpoints::threadShare(threadId), context,
         [deliver](ApiResult<Json> r) { deliver(requireMap(std::move(r))); });
}

void KeltoApi::sendFeedback(const QString& threadId, const QString& runId, const QString& rating,
                            const std::optional<QString>& comment, QObject* context, JsonCallback done) {
    Json body = {{"rating", json::toStd(rating)}};
    // A missing comment and one of only spaces end the same way: the body then holds the rating
    // alone.
    const QString trimmed = comment ? comment->trimmed() : QString();
    if (!trimmed.isEmpty()) body["comment"] = json::toStd(trimmed);
    post(endpoints::runFeedback(threadId, runId), body, context, std::move(done));
}

void KeltoApi::cancelRun(const QString& threadId, const QString& runId, QObject* context, JsonCallback done) {
    post(endpoints::runCancel(threadId, runId), context, std::move(done));
}

// Accepts a bare array or a map with a "commands" array; any other shape gives an empty list, not
// a failure.
void KeltoApi::commands(qsizetype keep, QObject* context, Callback<std::vector<Json>> done) {
    getRecord<std::vector<Json>>(
        endpoints::commands(), std::nullopt, context,
        [keep](const json::Answer& answer) {
            const auto firstMaps = [keep](const auto& list) {
                std::vector<Json> out;
                if (!list.is_array()) return out;
                for (const auto& item : json::elements(list)) {
                    // Counts kept maps, not visited items: with `keep` 2, the list [1, {a}, {b},
                    // {c}] gives {a} and {b}. A `keep` of 0 or less gives none.
                    if (qsizetype(out.size()) >= keep) break;
                    if (item.is_object()) out.push_back(json::keptJson(item, std::size_t(keep)));
                }
                return out;
            };
            return answer.read([&firstMaps](const auto& root) {
                if (root.is_array()) return firstMaps(root);
                if (root.is_object())
                    if (const auto list = json::find(root, "commands")) return firstMaps(*list);
                return std::vector<Json>();
            });
        },
        std::move(done));
}

// Tells the service only: the tokens held here stay until setTokens() is called. `done` carries no
// result because it runs whether the request succeeded or failed.
void KeltoApi::logout(QObject* context, std::function<void()> done) {
    auto finished = whileAlive<bool>(context, [done = std::move(done)](bool) {
        if (done) done();
    });
    if (!m_refreshToken) {
        QMetaObject::invokeMethod(
            this, [finished] { finished(true); }, Qt::QueuedConnection);
        return;
    }
    // Posted directly, not through start(), so it neither waits for a renewal nor is retried.
    QNetworkRequest request(url(endpoints::authLogout()));
    request.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
    request.setRawHeader("Content-Type", kJsonType);
    QNetworkReply* reply =
        m_client->post(request, bodyOf(Json{{"refresh_token", json::toStd(*m_refreshToken)}}));
    connect(reply, &QNetworkReply::finished, this, [reply, finished] {
        reply->deleteLater();
        finished(true);
    });
}

void KeltoApi::tryRefresh(QObject* context, std::function<void(bool)> done) {
    auto deliver = whileAlive<bool>(context, std::move(done));
    if (!m_refreshToken) {
        QMetaObject::invokeMethod(
            this, [deliver] { deliver(false); }, Qt::QueuedConnection);
        return;
    }
    // Queued before the check below, so late callers share the renewal under way: three requests
    // failing together lead to one refresh request and three answers.
    m_refreshWaiters.push_back(std::move(deliver));
    if (m_refreshing) return;
    m_refreshing = true;
    if (!readStoredTokens) {
        postRefresh();
        return;
    }
    // The hook may answer after this client is gone, hence the guarded pointer.
    QPointer<KeltoApi> self(this);
    auto answered = std::make_shared<bool>(false);
    readStoredTokens([self, answered](std::optional<QString> access, std::optional<QString> refresh) {
        // Only the first answer counts; a second would otherwise start another refresh request.
        if (!self || *answered) return;
        *answered = true;
        self->continueRefresh(access, refresh);
    });
}

void KeltoApi::continueRefresh(const std::optional<QString>& access, const std::optional<QString>& refresh) {
    if (!m_refreshToken) return finishRefresh(false); // signed out meanwhile
    // With R1 held here and R2 stored, the stored pair is adopted without asking the service. An
    // incomplete pair or the same refresh token goes on to postRefresh().
    if (access && refresh && *refresh != *m_refreshToken) {
        // Another running copy refreshed already; its pair is the current one.
        setTokens(access, refresh);
        return finishRefresh(true);
    }
    postRefresh();
}

// Needs m_refreshToken to be set; tryRefresh() and continueRefresh() check it before coming here.
void KeltoApi::postRefresh() {
    QNetworkRequest request(url(endpoints::authRefresh()));
    request.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
    request.setRawHeader("Content-Type", kJsonType);
    QNetworkReply* reply =
        m_client->post(request, bodyOf(Json{{"refresh_token", json::toStd(*m_refreshToken)}}));
    connect(reply, &QNetworkReply::finished, this, [this, reply] {
        reply->deleteLater();
        // A lost connection says nothing about the token, so the pair is kept, onLoggedOut is not
        // called and a later request may try again.
        if (httpbody::transportFailure(reply)) return finishRefresh(false);
        if (reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() > 299) {
            // Lowered before the hook, so a request the hook starts is not parked behind a renewal
            // that is already over.
            m_refreshing = false;
            if (onLoggedOut) onLoggedOut();
            return finishRefresh(false);
        }
        const ApiResult<Json> answer = httpbody::jsonOf(reply->readAll(), kJsonType);
        if (!answer || !answer.value().is_object()) return finishRefresh(false);
        const Json& map = answer.value();
        const auto access = map.find("access_token");
        const auto refresh = map.find("refresh_token");
        // Both tokens must be strings, otherwise the old pair stays whole; half a pair is not
        // taken over.
        if (access == map.end() || refresh == map.end() || !access->is_string() || !refresh->is_string())
            return finishRefresh(false);
        const QString newAccess = json::toQString(access->get<std::string>());
        const QString newRefresh = json::toQString(refresh->get<std::string>());
        setTokens(newAccess, newRefresh);
        m_refreshing = false;
        // The new pair is in place and reported before finishRefresh() lets the waiting requests
        // go out with it.
        if (onTokens) onTokens(newAccess, newRefresh);
        finishRefresh(true);
    });
}

void KeltoApi::finishRefresh(bool ok) {
    // Has to be down before the waiters run: each may call start(), which would otherwise queue
    // the same request again.
    m_refreshing = false;
    // Taken out of the member first, since a waiter can add new ones while the loop runs.
    const auto waiters = std::exchange(m_refreshWaiters, {});
    for (const auto& waiter : waiters)
        waiter(ok);
}

const QStringList& KeltoApi::clientTools() {
    static const QStringList tools = {
        QStringLiteral("open_url"),   QStringLiteral("navigate"),      QStringLiteral("set_appearance"),
        QStringLiteral("copy_text"),  QStringLiteral("download_text"), QStringLiteral("highlight_category"),
        QStringLiteral("read_aloud"), QStringLiteral("scroll_to"),     QStringLiteral("show_toast")};
    return tools;
}

// Optional fields are left out rather than sent as null or false: without attachments, time zone
// or flags the body holds input, mind, context and client_tools only.
Json KeltoApi::runBody(const QString& input, const QStringList& attachments, const Json& context,
                       const QString& mind, const std::optional<QString>& timeZone, bool regenerate,
                       bool edited) {
    Json body = Json::object();
    body["input"] = json::toStd(input);
    body["mind"] = json::toStd(mind);
    if (!attachments.isEmpty()) {
        Json ids = Json::array();
        for (const QString& id : attachments)
            ids.push_back(json::toStd(id));
        body["attachments"] = std::move(ids);
    }
    if (timeZone) body["tz"] = json::toStd(*timeZone);
    body["context"] = context;
    Json tools = Json::array();
    for (const QString& tool : clientTools())
        tools.push_back(json::toStd(tool));
    body["client_tools"] = std::move(tools);
    if (regenerate) body["regenerate"] = true;
    if (edited) body["edited"] = true;
    return body;
}

// A null `body` sends no body at all. The reply is returned unfreed, and the manager does not
// delete replies itself, so its receiver has to.
QNetworkReply* KeltoApi::sendStreamRequest(const QByteArray& method, const QString& path,
                                           const QByteArray* body) {
    QNetworkRequest request = jsonRequest(url(path));
    request.setRawHeader("Accept", "text/event-stream");
    QNetworkReply* reply = body ? m_client->sendCustomRequest(request, method, *body)
                                : m_client->sendCustomRequest(request, method);
    BoundedBody::limitReadBuffer(reply);
    return reply;
}

RunStream* KeltoApi::stream(const QByteArray& method, const QString& path, const std::optional<Json>& body) {
    return new RunStream(this, method, path, body ? std::optional(bodyOf(*body)) : std::nullopt);
}

RunStream* KeltoApi::streamRun(const QString& threadId, const QString& input, const QStringList& attachments,
                               const Json& context, const QString& mind,
                               const std::optional<QString>& timeZone, bool regenerate, bool edited) {
    return stream("POST", endpoints::runStream(threadId),
                  runBody(input, attachments, context, mind, timeZone, regenerate, edited));
}

// `after` travels in the path's query, which url() keeps because no separate query is given.
RunStream* KeltoApi::replayRun(const QString& threadId, const QString& runId, qint64 after) {
    return stream("GET", endpoints::runEvents(threadId, runId, after));
}

// The braces build a map with the single key "decisions", whose value is the given JSON unchanged.
RunStream* KeltoApi::resumeRun(const QString& threadId, const QString& runId, const Json& decisions) {
    return stream("POST", endpoints::runResume(threadId, runId), Json{{"decisions", decisions}});
}
