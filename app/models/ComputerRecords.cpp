/*
 * Turns JSON maps into plain records of commands, files, saved tools and tool runs. Records
 * readable from both Json and json::Node share one template reader, so both forms follow the same
 * rules; the others use the same small helpers directly. Missing values do not fail: they become
 * empty text, zero, false or an unset optional.
 */
#include "ComputerRecords.h"

#include "base/TextCaps.h"

#include <type_traits>

namespace {

template <typename Map> QString textAt(const Map& map, const char* key) {
    return json::textOrNone(map, key).value_or(QString());
}

template <typename Map> std::optional<QString> optTextAt(const Map& map, const char* key) {
    return json::textOrNone(map, key);
}

// Only a JSON number counts; the text "5" gives nullopt. Callers decide whether nothing becomes 0
// or stays unset.
template <typename Map> std::optional<qint64> optWhole(const Map& map, const char* key) {
    const auto v = json::find(map, key);
    if (!v || !v->is_number()) return std::nullopt;
    return json::truncate(*v);
}

template <typename Map> bool isTrue(const Map& map, const char* key) {
    return json::onlyTrue(map, key);
}

template <typename Map> Receipt readReceipt(const Map& map) {
    Receipt r;
    // The command is cut to a cap, while the output texts below are kept whole.
    r.command = caps::cut(textAt(map, "command"), caps::paragraph);
    r.exitCode = optWhole(map, "exit_code").value_or(0);
    r.timedOut = isTrue(map, "timed_out");
    r.durationMs = optWhole(map, "duration_ms").value_or(0);
    if (map.is_object()) r.startedAt = json::dateOrNone(map, "started_at");
    r.stdoutText = textAt(map, "stdout");
    r.stderrText = textAt(map, "stderr");
    // Any other source, or none, counts as not coming from the user.
    r.fromUser = textAt(map, "source") == QLatin1String("user");
    return r;
}

template <typename Map> FileEntry readFileEntry(const Map& map) {
    FileEntry e;
    e.name = caps::cut(textAt(map, "name"), caps::line);
    e.path = textAt(map, "path");
    e.dir = isTrue(map, "dir");
    e.text = isTrue(map, "text");
    // Left unset when absent, so an unknown size differs from 0.
    e.size = optWhole(map, "size");
    return e;
}

// An argument's description: a text as it is, any other value in its shown form.
template <typename Value> QString aboutText(const Value& about) {
    return about.is_string() ? json::textOf(about) : json::valueText(about);
}

template <typename Map> SavedTool readSavedTool(const Map& map) {
    SavedTool t;
    t.name = caps::cut(textAt(map, "name"), caps::line);
    t.description = caps::cut(textAt(map, "description"), caps::paragraph);
    t.language = textAt(map, "language");
    t.uses = optWhole(map, "uses").value_or(0);
    t.lastRunAt = optTextAt(map, "last_run_at");
    // Left unset when absent, which keeps a tool without a recorded exit code apart from one that
    // ended with 0.
    t.lastExitCode = optWhole(map, "last_exit_code");
    const auto args = json::find(map, "args");
    if (args && args->is_object()) {
        // The two map types are walked through different members, so only the branch that fits Map
        // may be compiled.
        if constexpr (std::is_same_v<Map, Json>) {
            for (const auto& [name, about] : args->items())
                t.args.append({json::toQString(name), aboutText(about)});
        } else {
            for (const auto& [name, about] : args->fields())
                t.args.append({QString::fromUtf8(name.data(), qsizetype(name.size())), aboutText(about)});
        }
    }
    return t;
}

} // namespace

Receipt Receipt::fromJson(const Json& map) {
    return readReceipt(map);
}

Receipt Receipt::fromJson(const json::Node& map) {
    return readReceipt(map);
}

ComputerStatus ComputerStatus::fromJson(const Json& map) {
    ComputerStatus s;
    s.enabled = isTrue(map, "enabled");
    s.files = optWhole(map, "files").value_or(0);
    s.isolated = isTrue(map, "isolated");
    return s;
}

FileEntry FileEntry::fromJson(const Json& map) {
    return readFileEntry(map);
}

FileEntry FileEntry::fromJson(const json::Node& map) {
    return readFileEntry(map);
}

FileRecord FileRecord::fromJson(const Json& map) {
    // Members are filled by position, and textAt() gives both the same type, so swapped values
    // would still compile.
    return {textAt(map, "path"), textAt(map, "content")};
}

SavedTool SavedTool::fromJson(const Json& map) {
    return readSavedTool(map);
}

SavedTool SavedTool::fromJson(const json::Node& map) {
    return readSavedTool(map);
}

ToolScript ToolScript::fromJson(const Json& map) {
    return {textAt(map, "entry"), textAt(map, "script")};
}

// As in readReceipt(), absent numbers become 0 and the output is not cut.
ToolRun ToolRun::fromJson(const Json& map) {
    ToolRun r;
    r.exitCode = optWhole(map, "exit_code").value_or(0);
    r.durationMs = optWhole(map, "duration_ms").value_or(0);
    r.stdoutText = textAt(map, "stdout");
    r.stderrText = textAt(map, "stderr");
    return r;
}
