#include "ComputerRecords.h"

#include "base/TextCaps.h"

namespace {

const Json& valueAt(const Json& map, const char* key) {
    static const Json none;
    if (!map.is_object()) return none;
    const auto it = map.find(key);
    return it == map.end() ? none : *it;
}

QString textAt(const Json& map, const char* key) {
    const Json& v = valueAt(map, key);
    return v.is_string() ? json::toQString(v.get<std::string>()) : QString();
}

std::optional<QString> optTextAt(const Json& map, const char* key) {
    const Json& v = valueAt(map, key);
    if (!v.is_string()) return std::nullopt;
    return json::toQString(v.get<std::string>());
}

std::optional<qint64> optWhole(const Json& map, const char* key) {
    const Json& v = valueAt(map, key);
    if (!v.is_number()) return std::nullopt;
    return json::truncate(v);
}

bool isTrue(const Json& map, const char* key) {
    const Json& v = valueAt(map, key);
    return v.is_boolean() && v.get<bool>();
}

} // namespace

Receipt Receipt::fromJson(const Json& map) {
    Receipt r;
    r.command = caps::cut(textAt(map, "command"), caps::paragraph);
    r.exitCode = optWhole(map, "exit_code").value_or(0);
    r.timedOut = isTrue(map, "timed_out");
    r.durationMs = optWhole(map, "duration_ms").value_or(0);
    if (map.is_object()) r.startedAt = json::dateOrNone(map, "started_at");
    r.stdoutText = textAt(map, "stdout");
    r.stderrText = textAt(map, "stderr");
    r.fromUser = textAt(map, "source") == QLatin1String("user");
    return r;
}

ComputerStatus ComputerStatus::fromJson(const Json& map) {
    ComputerStatus s;
    s.enabled = isTrue(map, "enabled");
    s.files = optWhole(map, "files").value_or(0);
    s.isolated = isTrue(map, "isolated");
    return s;
}

FileEntry FileEntry::fromJson(const Json& map) {
    FileEntry e;
    e.name = caps::cut(textAt(map, "name"), caps::line);
    e.path = textAt(map, "path");
    e.dir = isTrue(map, "dir");
    e.text = isTrue(map, "text");
    e.size = optWhole(map, "size");
    return e;
}

FileRecord FileRecord::fromJson(const Json& map) {
    return {textAt(map, "path"), textAt(map, "content")};
}

SavedTool SavedTool::fromJson(const Json& map) {
    SavedTool t;
    t.name = caps::cut(textAt(map, "name"), caps::line);
    t.description = caps::cut(textAt(map, "description"), caps::paragraph);
    t.language = textAt(map, "language");
    t.uses = optWhole(map, "uses").value_or(0);
    t.lastRunAt = optTextAt(map, "last_run_at");
    t.lastExitCode = optWhole(map, "last_exit_code");
    const Json& args = valueAt(map, "args");
    if (args.is_object())
        for (const auto& [name, about] : args.items())
            t.args.append({json::toQString(name), about.is_string()
                                                      ? json::toQString(about.get<std::string>())
                                                      : json::valueText(about)});
    return t;
}

ToolScript ToolScript::fromJson(const Json& map) {
    return {textAt(map, "entry"), textAt(map, "script")};
}

ToolRun ToolRun::fromJson(const Json& map) {
    ToolRun r;
    r.exitCode = optWhole(map, "exit_code").value_or(0);
    r.durationMs = optWhole(map, "duration_ms").value_or(0);
    r.stdoutText = textAt(map, "stdout");
    r.stderrText = textAt(map, "stderr");
    return r;
}
