#include "UpdateArchive.h"

#include <QFile>
#include <algorithm>
#include <archive.h>
#include <archive_entry.h>
#include <memory>

namespace {

struct ReaderDeleter {
    void operator()(archive* a) const { archive_read_free(a); }
};
struct WriterDeleter {
    void operator()(archive* a) const { archive_write_free(a); }
};
using Reader = std::unique_ptr<archive, ReaderDeleter>;
using Writer = std::unique_ptr<archive, WriterDeleter>;

Reader openZip(const QString& path) {
    Reader reader(archive_read_new());
    if (!reader) return {};
    archive_read_support_format_zip(reader.get());
    if (archive_read_open_filename(reader.get(), QFile::encodeName(path).constData(), 64 * 1024) !=
        ARCHIVE_OK)
        return {};
    return reader;
}

QString entryPath(archive_entry* entry) {
    const char* utf8 = archive_entry_pathname_utf8(entry);
    if (utf8) return QString::fromUtf8(utf8);
    const char* raw = archive_entry_pathname(entry);
    return raw ? QFile::decodeName(raw) : QString();
}

bool entryAllowed(archive_entry* entry, const QHash<QString, QString>& links) {
    const QString path = entryPath(entry);
    if (!UpdateArchive::safePath(path)) return false;
    switch (archive_entry_filetype(entry)) {
    case AE_IFREG:
    case AE_IFDIR:
        break;
    case AE_IFLNK: {
        const char* target = archive_entry_symlink(entry);
        if (!target || !UpdateArchive::safeLinkTarget(path, QFile::decodeName(target), links)) return false;
        break;
    }
    default:
        return false;
    }
    // A hard link names another entry of the archive, so its target is a path like any other.
    const char* hardlink = archive_entry_hardlink(entry);
    return !hardlink || UpdateArchive::safePath(QFile::decodeName(hardlink));
}

// The archive's links, by their path without a trailing "/"; none when it cannot be read or
// holds more than `maxEntries` entries.
std::optional<QHash<QString, QString>> linksOf(const QString& path, int maxEntries) {
    Reader reader = openZip(path);
    if (!reader) return std::nullopt;
    QHash<QString, QString> links;
    archive_entry* entry = nullptr;
    int entries = 0;
    int status;
    while ((status = archive_read_next_header(reader.get(), &entry)) == ARCHIVE_OK) {
        if (++entries > maxEntries) return std::nullopt;
        const char* target = archive_entry_symlink(entry);
        if (archive_entry_filetype(entry) == AE_IFLNK && target) {
            const QStringList parts = entryPath(entry).split(QLatin1Char('/'), Qt::SkipEmptyParts);
            links.insert(parts.join(QLatin1Char('/')), QFile::decodeName(target));
        }
    }
    if (status != ARCHIVE_EOF) return std::nullopt;
    return links;
}

// Copies one entry's data into `writer`, or only unpacks it when there is none; false when it
// fails or the bytes unpacked so far pass `left`, which the copy counts down. It stops at the
// bound, so a bomb costs no more than the bound's worth of work.
bool copyData(archive* reader, archive* writer, qint64& left) {
    const void* block = nullptr;
    size_t size = 0;
    la_int64_t offset = 0;
    for (;;) {
        const int status = archive_read_data_block(reader, &block, &size, &offset);
        if (status == ARCHIVE_EOF) return true;
        if (status != ARCHIVE_OK) return false;
        left -= qint64(size);
        if (left < 0) return false;
        if (writer && archive_write_data_block(writer, block, size, offset) != ARCHIVE_OK) return false;
    }
}

// First pass: nothing is written until the archive holds at most `maxEntries` entries, every one
// of them has been checked, and their data, unpacked, fits in `maxBytes`. The sizes the entries
// declare refuse early; the unpacked bytes decide, since a declared size may lie.
bool allEntriesAllowed(const QString& path, qint64 maxBytes, int maxEntries) {
    const auto links = linksOf(path, maxEntries);
    if (!links) return false;
    Reader reader = openZip(path);
    if (!reader) return false;
    archive_entry* entry = nullptr;
    qint64 declared = 0;
    qint64 left = maxBytes;
    int status;
    while ((status = archive_read_next_header(reader.get(), &entry)) == ARCHIVE_OK) {
        if (!entryAllowed(entry, *links)) return false;
        declared += std::max<qint64>(0, archive_entry_size(entry));
        if (declared > maxBytes) return false;
        if (archive_entry_filetype(entry) == AE_IFREG && !copyData(reader.get(), nullptr, left)) return false;
    }
    return status == ARCHIVE_EOF;
}

} // namespace

const QString UpdateArchive::failedText = QStringLiteral("could not unpack the update");

bool UpdateArchive::safePath(const QString& path) {
    if (path.isEmpty() || path.startsWith(QLatin1Char('/')) || path.contains(QLatin1Char('\\')) ||
        path.contains(QChar(0)))
        return false;
    const auto parts = path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    if (parts.isEmpty()) return false;
    for (const QString& part : parts)
        if (part == QLatin1String("..")) return false;
    return true;
}

bool UpdateArchive::safeLinkTarget(const QString& entryPath, const QString& target,
                                   const QHash<QString, QString>& links) {
    if (target.isEmpty() || target.startsWith(QLatin1Char('/'))) return false;
    // Walk from the link's own folder; the walk may never climb above the unpack folder. A part
    // that is itself a link of the archive is replaced by that link's target, walked from the
    // link's folder; a chain that long is refused rather than followed.
    QStringList at = entryPath.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    if (!at.isEmpty()) at.removeLast();
    QStringList rest = target.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    int followed = 0;
    while (!rest.isEmpty()) {
        const QString part = rest.takeFirst();
        if (part == QLatin1String(".")) continue;
        if (part == QLatin1String("..")) {
            if (at.isEmpty()) return false;
            at.removeLast();
            continue;
        }
        at.append(part);
        const auto link = links.constFind(at.join(QLatin1Char('/')));
        if (link == links.constEnd()) continue;
        if (++followed > 40 || link->isEmpty() || link->startsWith(QLatin1Char('/'))) return false;
        at.removeLast();
        rest = link->split(QLatin1Char('/'), Qt::SkipEmptyParts) + rest;
    }
    return true;
}

std::optional<QString> UpdateArchive::unpack(const QString& archivePath, const QString& folder,
                                             qint64 maxBytes, int maxEntries) {
    if (!allEntriesAllowed(archivePath, maxBytes, maxEntries)) return failedText;

    Reader reader = openZip(archivePath);
    Writer writer(archive_write_disk_new());
    if (!reader || !writer) return failedText;
    // The entries were checked already; libarchive's own guards stay on as a second line. Modes
    // (the program's execute bit) are kept under the user's umask.
    archive_write_disk_set_options(writer.get(), ARCHIVE_EXTRACT_TIME | ARCHIVE_EXTRACT_SECURE_NODOTDOT |
                                                     ARCHIVE_EXTRACT_SECURE_SYMLINKS);
    const QByteArray root = QFile::encodeName(folder) + '/';
    archive_entry* entry = nullptr;
    qint64 left = maxBytes;
    int status;
    while ((status = archive_read_next_header(reader.get(), &entry)) == ARCHIVE_OK) {
        archive_entry_set_pathname(entry, (root + QFile::encodeName(entryPath(entry))).constData());
        if (const char* hardlink = archive_entry_hardlink(entry))
            archive_entry_set_hardlink(entry, (root + hardlink).constData());
        if (archive_write_header(writer.get(), entry) != ARCHIVE_OK) return failedText;
        if (archive_entry_size(entry) > 0 && !copyData(reader.get(), writer.get(), left)) return failedText;
        if (archive_write_finish_entry(writer.get()) != ARCHIVE_OK) return failedText;
    }
    if (status != ARCHIVE_EOF || archive_write_close(writer.get()) != ARCHIVE_OK) return failedText;
    return std::nullopt;
}
