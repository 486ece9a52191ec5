#pragma once

#include "base/Json.h"

#include <QByteArray>
#include <QString>
#include <functional>

// The demo's answers to every endpoint (tests/fakeservice/demo-routes.json), rewritten the ways a
// broken or hostile service could send them, for the checks and benchmarks that open every screen.
// Streams and generated answers are left out: the conversation's own checks cover them.
namespace hostile {

// Where a text goes: in every string of every answer, or only in the strings that read as texts
// (so the kinds, states and dates that pick what a screen builds stay as the service sends them).
enum class Spread { everyString, textsOnly };

// `value` with its strings replaced by `text` as `spread` says; numbers, flags and shape kept.
Json spreadText(const Json& value, const QString& text, Spread spread);

// `value` with every list holding `count` elements, the given ones repeated in turn. A repeated
// map gets its own "id", so lists keyed by id show each. Lists inside a list are lengthened in its
// first element only, so the whole grows with `count`, not with a power of it.
Json lengthenLists(const Json& value, qsizetype count);

// The demo routes with each answer's body rewritten by `rewrite`.
QByteArray rewriteRoutes(const std::function<Json(const Json&)>& rewrite);
// The demo routes as they are.
QByteArray demoRoutes();
// The demo routes with every answer's texts replaced by `text`.
QByteArray routesWithTexts(const QString& text, Spread spread);
// The demo routes with every list of every answer holding `count` elements.
QByteArray routesWithLists(qsizetype count);

} // namespace hostile
