/*
 * Runs the updater from the announcement through download, signature check and unpacking to the
 * swap of the install folder, against a fake HTTP service. releaseEntries() and zipOf() build an
 * archive, KeyPair signs it, serve() publishes both, and setup() points the installer at a
 * throwaway install folder. The hooks in setup() record exits and opened links instead of carrying
 * them out, while the swap script really runs. The script waits for the process `sleeper`, so a
 * test decides when the "running program" ends. Refused updates are judged by comparing snapshot()
 * before and after.
 */
#include "services/UpdateArchive.h"
#include "services/UpdateDownload.h"
#include "services/UpdateInstaller.h"
#include "services/Updater.h"
#include "support/StateSetup.h"
#include "support/StateTestBed.h"
#include "support/TestCase.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QNetworkAccessManager>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <archive.h>
#include <archive_entry.h>
#include <sodium.h>

namespace {

// zipOf() derives the kind of entry from these fields: a link when `link` is set, otherwise a
// folder when the path ends in "/", otherwise a regular file. `mode` counts just for regular
// files, which is why the link entries below can pass 0.
struct Entry {
    QString path;
    QByteArray data;
    int mode = 0644;
    QString link; // a symbolic link to this target when not empty

    Entry(const QString& p, const QByteArray& d, int m = 0644, const QString& l = {})
        : path(p)
        , data(d)
        , mode(m)
        , link(l) {}
};

// Bytes that do not compress.
QByteArray noise(int size) {
    QByteArray out(size, Qt::Uninitialized);
    // A xorshift generator with a fixed start value, so each run gets the same bytes. The start
    // must not be 0, because shifting and xoring 0 gives 0 for ever.
    quint32 x = 2463534242u;
    for (char& c : out) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        c = char(x);
    }
    return out;
}

// A ZIP archive of the given entries (folders end in "/").
QByteArray zipOf(const QList<Entry>& entries) {
    // The archive is written to a file and read back before this folder is removed at the end of
    // the function.
    QTemporaryDir dir;
    const QByteArray file = QFile::encodeName(dir.filePath(QStringLiteral("a.zip")));
    archive* writer = archive_write_new();
    archive_write_set_format_zip(writer);
    archive_write_open_filename(writer, file.constData());
    for (const Entry& e : entries) {
        archive_entry* entry = archive_entry_new();
        archive_entry_set_pathname(entry, e.path.toUtf8().constData());
        // The link case comes first, so an entry with a target becomes a link whatever its path
        // looks like.
        if (!e.link.isEmpty()) {
            archive_entry_set_filetype(entry, AE_IFLNK);
            archive_entry_set_symlink(entry, e.link.toUtf8().constData());
            archive_entry_set_perm(entry, 0777);
        } else if (e.path.endsWith(QLatin1Char('/'))) {
            archive_entry_set_filetype(entry, AE_IFDIR);
            archive_entry_set_perm(entry, 0755);
        } else {
            archive_entry_set_filetype(entry, AE_IFREG);
            archive_entry_set_perm(entry, e.mode);
            // The size belongs to the entry's header, so it is set before the header is written
            // and before any data follows.
            archive_entry_set_size(entry, e.data.size());
        }
        archive_write_header(writer, entry);
        if (!e.data.isEmpty()) archive_write_data(writer, e.data.constData(), e.data.size());
        archive_entry_free(entry);
    }
    // Closing writes the archive's central directory, so the file is complete only after this and
    // must not be read earlier.
    archive_write_close(writer);
    archive_write_free(writer);
    QFile f(QFile::decodeName(file));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A fresh Ed25519 pair from libsodium for each object. The "other key" case relies on a second
// object having different keys.
struct KeyPair {
    QByteArray publicKey{crypto_sign_PUBLICKEYBYTES, '\0'};
    QByteArray secretKey{crypto_sign_SECRETKEYBYTES, '\0'};
    KeyPair() {
        crypto_sign_keypair(reinterpret_cast<unsigned char*>(publicKey.data()),
                            reinterpret_cast<unsigned char*>(secretKey.data()));
    }
    // Makes a detached signature, separate from the message, as serve() publishes it. The buffer
    // has the fixed signature size, so the length output is skipped with nullptr.
    QByteArray sign(const QByteArray& message) const {
        QByteArray sig(crypto_sign_BYTES, '\0');
        crypto_sign_detached(reinterpret_cast<unsigned char*>(sig.data()), nullptr,
                             reinterpret_cast<const unsigned char*>(message.constData()), message.size(),
                             reinterpret_cast<const unsigned char*>(secretKey.constData()));
        return sig;
    }
};

// Every file below `folder` with a hash of its content (links by their target).
QMap<QString, QByteArray> snapshot(const QString& folder) {
    QMap<QString, QByteArray> out;
    // Hidden is needed to see the marker file, whose name starts with a dot, and System to list
    // links whose target is missing. Linked folders are listed but not entered.
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QFileInfo info(path);
        // Links are recognised before files, because isFile() follows a link and would describe
        // its target instead.
        QByteArray value = info.isSymLink() ? info.symLinkTarget().toUtf8() : QByteArray("dir");
        if (info.isFile() && !info.isSymLink()) {
            QFile f(path);
            if (f.open(QIODevice::ReadOnly))
                value = QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
        }
        // Keys are relative to the folder, so two snapshots compare directly and entries can be
        // picked by the start of their path.
        out.insert(QDir(folder).relativeFilePath(path), value);
    }
    return out;
}

// The content of a file, empty while it is missing.
QByteArray contentOf(const QString& path) {
    // readAll() reads until the end and does not trust the reported size, so this also works for
    // the files in /proc, which report 0 bytes.
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Whether a `sleep` runs as a child of process `pid`: the swap script is inside its wait.
bool sleepsBelow(qint64 pid) {
    // /proc also has folders that are no processes. Their stat cannot be read as a file, so it
    // comes back empty and the search for parentheses skips them.
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& entry : entries) {
        // "pid (comm) state ppid ...", where comm may hold blanks and parentheses.
        const QByteArray stat = contentOf(QStringLiteral("/proc/%1/stat").arg(entry));
        // The first opening and the last closing parenthesis enclose the name even when the name
        // contains some itself.
        const qsizetype open = stat.indexOf('(');
        const qsizetype close = stat.lastIndexOf(')');
        if (open < 0 || close < open) continue;
        // Skips the parenthesis and the blank after it. For "812 (sleep) S 800 ..." the rest
        // starts with "S" and "800", so index 1 is the parent process.
        const QList<QByteArray> rest = stat.mid(close + 2).split(' ');
        if (stat.mid(open + 1, close - open - 1) == "sleep" && rest.value(1).toLongLong() == pid) return true;
    }
    return false;
}

// Creates missing parent folders first. Returns false when the file cannot be opened, is written
// short or refuses the permissions; without `perms` the defaults stay.
bool writeFile(const QString& path, const QByteArray& data, QFile::Permissions perms = {}) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(data) != data.size()) return false;
    // Closing flushes the data and ends write access, which matters for scripts, since Linux
    // refuses to run a file that is still open for writing.
    f.close();
    return !perms || f.setPermissions(perms);
}

// Writes a ZIP archive of `count` files of `bytesEach` zero bytes to `path`, each packed as it is
// fed, so an archive that unpacks to GiBs takes a few MB on disk and never GiBs in memory.
bool writeZeros(const QString& path, int count, qint64 bytesEach) {
    archive* writer = archive_write_new();
    archive_write_set_format_zip(writer);
    // The first failure turns `ok` false, which ends both loops, while the entry and the writer
    // are still released.
    bool ok = archive_write_open_filename(writer, QFile::encodeName(path).constData()) == ARCHIVE_OK;
    const QByteArray zeros(1 << 20, '\0');
    for (int i = 0; ok && i < count; ++i) {
        archive_entry* entry = archive_entry_new();
        archive_entry_set_pathname(entry, QStringLiteral("morvik/lib/f%1").arg(i).toUtf8().constData());
        archive_entry_set_filetype(entry, AE_IFREG);
        archive_entry_set_perm(entry, 0644);
        archive_entry_set_size(entry, bytesEach);
        ok = archive_write_header(writer, entry) == ARCHIVE_OK;
        // Feeds the same 1 MiB block again and again and cuts the last one to what is left. A size
        // of 512 MiB + 1 takes 512 full blocks and one of a single byte; a size of 0 writes no
        // data.
        for (qint64 left = bytesEach; ok && left > 0; left -= zeros.size())
            ok = archive_write_data(writer, zeros.constData(), size_t(std::min<qint64>(left, zeros.size()))) >
                 0;
        archive_entry_free(entry);
    }
    // The close stands before `ok` in the expression, so it runs even after an earlier failure.
    ok = archive_write_close(writer) == ARCHIVE_OK && ok;
    archive_write_free(writer);
    return ok;
}

// Makes every entry of the ZIP archive at `path` claim `size` unpacked bytes, in its local header
// and in the central directory; false when no size could be changed.
bool claimSizes(const QString& path, quint32 size) {
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite)) return false;
    QByteArray bytes = file.readAll();
    // Overwrites four bytes at `offset` after each match of the signature, lowest byte first as
    // ZIP stores numbers: 1024 becomes 00 04 00 00. Returns how many headers it changed.
    const auto patch = [&](const QByteArray& signature, int offset) {
        int patched = 0;
        for (qsizetype at = bytes.indexOf(signature); at >= 0; at = bytes.indexOf(signature, at + 4)) {
            // Stops when the field would reach past the end of the data.
            if (at + offset + 4 > bytes.size()) break;
            for (int i = 0; i < 4; ++i)
                bytes[at + offset + i] = char((size >> (8 * i)) & 0xFF);
            ++patched;
        }
        return patched;
    };
    // In the ZIP format the unpacked size lies 22 bytes into a local header and 24 bytes into a
    // central directory record. Both kinds must be found, or the file stays as it was.
    const bool ok = patch(QByteArray("PK\x03\x04", 4), 22) > 0 && patch(QByteArray("PK\x01\x02", 4), 24) > 0;
    // Reading left the position at the end. The length has not changed, so writing from the start
    // replaces the content exactly.
    return ok && file.seek(0) && file.write(bytes) == bytes.size();
}

const QFile::Permissions executable = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner;

// The new program records the path it was started as next to its install folder's bin/.
const QByteArray newProgram = "#!/bin/sh\nprintf '%s' \"$0\" > \"$(dirname \"$0\")/../started\"\n";

// The archive of a new install folder named `top`, plus `extra` entries.
QList<Entry> releaseEntries(const QString& top, const QList<Entry>& extra = {}) {
    // The order matters: refusedUpdatesTouchNothing() changes or removes the marker file by its
    // index 1. Its "build 2" matches the build the tests announce.
    QList<Entry> entries{{top + QStringLiteral("/"), {}},
                         {top + QStringLiteral("/.morvik-install"), "Morvik install folder\nbuild 2\n"},
                         {top + QStringLiteral("/bin/"), {}},
                         {top + QStringLiteral("/bin/morvik"), newProgram, 0755},
                         {top + QStringLiteral("/lib/new.txt"), "new"}};
    entries << extra;
    return entries;
}

} // namespace

// The update announcement, the download and the self-installer against the fake service.
class TstUpdates : public TestCase, public StateTestBed {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> base;
    QString installed; // B, below a folder whose name the shell would love to interpret
    // The public half goes to the installer through setup(), and the secret half signs what
    // serve() publishes.
    KeyPair keys;
    QProcess sleeper;     // stands in for the running program the swap waits for
    // Filled in by the startDetached hook in setup(); 0 means that no script has run.
    qint64 scriptPid = 0; // the swap script, once started
    // Addresses the installer asked to open, recorded instead of starting a browser.
    QStringList opened;
    // Exit codes the installer asked for. Really exiting would end the test run.
    QList<int> exits;

    void initEach() override {
        QVERIFY(sodium_init() >= 0);
        QVERIFY(start());
        makeState();
        base = std::make_unique<QTemporaryDir>();
        installed = base->filePath(QStringLiteral("it's a \"quoted\" $HOME `id` \\ dir/morvik"));
        // The marker tells the installer that it may replace this folder; the "no marker" case
        // removes it and expects a refusal.
        QVERIFY(writeFile(installed + QStringLiteral("/.morvik-install"), "Morvik install folder\n"));
        QVERIFY(writeFile(installed + QStringLiteral("/bin/morvik"), "#!/bin/sh\nexit 0\n", executable));
        // Exists only in the old version, as lib/new.txt does in the new one, so the two files
        // tell which version a folder holds.
        QVERIFY(writeFile(installed + QStringLiteral("/lib/old.txt"), "old"));
        // One test object serves all tests, so records left by the previous row have to be
        // cleared.
        opened.clear();
        scriptPid = 0;
        exits.clear();
        sleeper.start(QStringLiteral("sleep"), {QStringLiteral("60")});
        // The process id is valid only once the process has started, and setup() reads it.
        QVERIFY(sleeper.waitForStarted());
    }

    // Call it after initEach() has started the sleeper and made the folder, because the process id
    // and the paths are copied here. The hooks keep a pointer to this object.
    UpdateInstaller::Setup setup(const QString& executablePath) {
        UpdateInstaller::Setup s;
        s.executable = executablePath;
        s.publicKey = keys.publicKey;
        // The fake service speaks plain http, which the download refuses without this switch.
        s.httpAllowed = true;
        s.pid = sleeper.processId();
        s.tempRoot = base->path();
        // Starts the real script detached, as it has to outlive the program it replaces, and keeps
        // its process id for sleepsBelow().
        s.startDetached = [this](const QString& program, const QStringList& arguments) {
            return QProcess::startDetached(program, arguments, QString(), &scriptPid);
        };
        s.exit = [this](int status) { exits << status; };
        s.openLink = [this](const QString& url) {
            opened << url;
            return true;
        };
        return s;
    }

    // Serves the archive and its signature under /dl/ (no signature: 404).
    QString serve(const QByteArray& archive, const std::optional<QByteArray>& signature) {
        service->route("GET", QStringLiteral("/dl/morvik-linux.zip"),
                       FakeReply::text(archive, 200, "application/zip"));
        // The signature is served at the archive's address plus ".sig". An absent signature gives
        // 404, which differs from an empty one.
        service->route("GET", QStringLiteral("/dl/morvik-linux.zip.sig"),
                       signature ? FakeReply::text(*signature, 200, "application/octet-stream")
                                 : FakeReply::json(Json{{"detail", "Not Found"}}, 404));
        return service->baseUrl() + QStringLiteral("/dl/morvik-linux.zip");
    }

    // An archive of `count` files of `bytesEach` zero bytes, made once per test run: the large
    // ones take seconds to pack.
    QString zerosArchive(int count, qint64 bytesEach) {
        // Static, so the archives last for the whole run and are removed at its end.
        static QTemporaryDir made;
        // The name carries both numbers, for example zeros-40-1048576.zip, so rows with equal
        // numbers share a file. Callers must therefore change a copy only.
        const QString path = made.filePath(QStringLiteral("zeros-%1-%2.zip").arg(count).arg(bytesEach));
        if (!QFileInfo::exists(path) && !writeZeros(path, count, bytesEach)) return {};
        return path;
    }

    QStringList leftoverTempFolders() const {
        return QDir(base->path()).entryList({QStringLiteral("quenfold-update-*")}, QDir::Dirs | QDir::Hidden);
    }

private Q_SLOTS:
    // The override goes first, since its hooks point into this object. The base folder goes last,
    // when the sleeper has ended and the test bed is stopped.
    void cleanup() {
        UpdateInstaller::overrideSetup(std::nullopt);
        sleeper.kill();
        sleeper.waitForFinished();
        stop();
        base.reset();
    }

    void clientTag_data() {
        QTest::addColumn<QString>("version");
        QTest::addColumn<QString>("build");
        QTest::addColumn<QString>("tag");
        QTest::newRow("with build") << "1.4.2"
                                    << "57"
                                    << "linux/1.4.2+57";
        // A build that is not set counts as 0, so the tag keeps its form.
        QTest::newRow("empty build") << "1.4.2"
                                     << ""
                                     << "linux/1.4.2+0";
    }
    void clientTag() {
        QFETCH(QString, version);
        QFETCH(QString, build);
        QFETCH(QString, tag);
        QCOMPARE(Updater::tagFor(version, build), tag);
        // Test mode (on for every test here) sends no tag at all.
        QCOMPARE(Updater::clientTag(), std::nullopt);
        QCOMPARE(state->api()->clientTag(), std::nullopt);
    }

    void onlyHttpsArchivesAreOffers_data() {
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("offered");
        QTest::newRow("https") << "https://cdn.example/morvik-linux.zip" << true;
        QTest::newRow("empty") << "" << false;
        QTest::newRow("plain http") << "http://cdn.example/morvik-linux.zip" << false;
        QTest::newRow("file") << "file:///tmp/morvik-linux.zip" << false;
        QTest::newRow("no host") << "https:///morvik-linux.zip" << false;
    }
    void onlyHttpsArchivesAreOffers() {
        QFETCH(QString, url);
        QFETCH(bool, offered);
        // Something is held first, so "no offer" must replace it.
        StateSetup::availableUpdate(*state) =
            AppUpdate{QStringLiteral("1"), 1, QStringLiteral("https://x/y.zip"), {}, false};
        // The answer says "update" is true in each row, so the address alone decides whether it
        // counts as an offer.
        service->enqueue("GET", QStringLiteral("/api/public/app-update"),
                         FakeReply::json({{"update", true}, {"url", url.toStdString()}, {"build", 9}}));
        bool done = false;
        state->checkForUpdate([&] { done = true; });
        QTRY_VERIFY(done);
        QCOMPARE(state->availableUpdate().has_value(), offered);
        // An accepted address must arrive unchanged.
        if (offered) QCOMPARE(state->availableUpdate()->url, url);
    }

    void download_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("error"); // empty: succeeds with the body
        QTest::addColumn<bool>("progress");
        QTest::newRow("announced length") << "length"
                                          << "" << true;
        QTest::newRow("redirect") << "redirect"
                                  << "" << true;
        QTest::newRow("not found") << "404"
                                   << "download failed (404)" << false;
        // A missing length is no error. It just leaves nothing to compute a fraction from, so no
        // progress is reported.
        QTest::newRow("no length") << "chunked"
                                   << "" << false;
        // Never followed: the redirect's own status ends it.
        QTest::newRow("redirect to another scheme") << "insecure redirect"
                                                    << "download failed (301)" << false;
        // The cap holds whether or not the answer announces its length.
        QTest::newRow("announced length past the cap")
            << "length, small cap" << UpdateDownload::tooLargeText << false;
        QTest::newRow("no length, past the cap")
            << "chunked, small cap" << UpdateDownload::tooLargeText << false;
    }
    void download() {
        QFETCH(QString, kind);
        QFETCH(QString, error);
        QFETCH(bool, progress);
        // 300 * 1024 + 3 = 307,203 bytes: above the small cap of 102,400 and below the normal one
        // of 1,048,576. The different ending reveals a file that was cut short.
        const QByteArray body = QByteArray(300 * 1024, 'z') + "end";
        const QString archive = QStringLiteral("/files/a.zip");
        service->route("GET", archive, FakeReply::text(body, 200, "application/zip"));
        QString path = archive;
        if (kind == QLatin1String("redirect") || kind == QLatin1String("insecure redirect")) {
            // The http start is the test seam's; where the redirect leads is checked on its own.
            const QByteArray to = kind == QLatin1String("redirect") ? (service->baseUrl() + archive).toUtf8()
                                                                    : QByteArray("ftp://127.0.0.1/a.zip");
            path = QStringLiteral("/moved");
            service->route("GET", path, FakeReply::text({}, 301).header("Location", to));
        } else if (kind == QLatin1String("404")) {
            path = QStringLiteral("/missing.zip");
            service->route("GET", path, FakeReply::json(Json{{"detail", "Not Found"}}, 404));
        } else if (kind.startsWith(QLatin1String("chunked"))) {
            // Replaces the route above with a streamed reply that sends the same body in two
            // parts, split after 1000 bytes.
            service->route("GET", archive, FakeReply::sse({{body.left(1000), 0}, {body.mid(1000), 20}}));
        }

        QNetworkAccessManager manager;
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("update.zip"));
        QList<double> reported;
        // The outer optional tells whether the callback has run, the inner one whether it brought
        // an error. A plain optional could not tell success from still waiting.
        std::optional<std::optional<QString>> result;
        // The `true` permits plain http; httpNeedsTheSeam() passes false in the same place.
        UpdateDownload::start(
            &manager, QUrl(service->baseUrl() + path), file, true,
            kind.endsWith(QLatin1String("small cap")) ? 100 * 1024 : 1 << 20,
            [&](double f) { reported << f; }, [&](auto e) { result = e; });
        QTRY_VERIFY(result.has_value());
        // Success has no error text and becomes an empty string, which is how the data rows write
        // it.
        QCOMPARE(result->value_or(QString()), error);
        QCOMPARE(!reported.isEmpty(), progress);
        if (progress) {
            QCOMPARE(reported.last(), 1.0);
            // Progress may repeat a value but must not go back.
            QVERIFY(std::is_sorted(reported.begin(), reported.end()));
        }
        if (error.isEmpty()) {
            QFile got(file);
            QVERIFY(got.open(QIODevice::ReadOnly));
            QCOMPARE(got.readAll(), body);
        } else {
            // A failed download leaves no file behind.
            QVERIFY(!QFileInfo::exists(file));
        }
        // The first request is the one to the address given, before any redirect.
        const auto sent = service->requests();
        QVERIFY(!sent.isEmpty());
        QVERIFY(!sent.first().hasHeader("Authorization"));
        QVERIFY(!sent.first().hasHeader("X-Kelto-Client"));
    }

    void httpNeedsTheSeam() {
        QNetworkAccessManager manager;
        QTemporaryDir dir;
        std::optional<std::optional<QString>> result;
        UpdateDownload::start(&manager, QUrl(service->baseUrl() + QStringLiteral("/a.zip")),
                              dir.filePath(QStringLiteral("u")), false, 1 << 20, {},
                              [&](auto e) { result = e; });
        // A refusal also arrives through the callback, so callers have one path for every failure.
        QTRY_VERIFY(result.has_value());
        QCOMPARE(*result, std::optional<QString>(UpdateDownload::insecureText));
        // The address is refused before anything goes out on the network.
        QCOMPARE(service->requests().size(), 0);
    }

    void shellQuoting_data() {
        QTest::addColumn<QString>("text");
        QTest::newRow("blanks") << "/tmp/a b  c";
        QTest::newRow("single quotes") << "/tmp/it's 'here'";
        QTest::newRow("double quotes and dollar") << "/tmp/\"$HOME\" ${PATH} $(id)";
        QTest::newRow("backquotes and backslash") << "/tmp/`id` \\n \\";
        // Unquoted, the star would expand, and the newline, the semicolon and the ampersand would
        // each end the command.
        QTest::newRow("glob and newline") << "/tmp/* ?\nnext; rm -rf x &";
    }
    // Lets a real shell judge the quoting. printf '%s' prints its argument untouched, but repeats
    // the format for further arguments: "/tmp/a b  c" split into three words would come back as
    // "/tmp/abc".
    void shellQuoting() {
        QFETCH(QString, text);
        QProcess sh;
        sh.start(QStringLiteral("/bin/sh"),
                 {QStringLiteral("-c"), QStringLiteral("printf '%s' ") + UpdateInstaller::shellQuoted(text)});
        QVERIFY(sh.waitForFinished());
        QCOMPARE(QString::fromUtf8(sh.readAllStandardOutput()), text);
    }

    void installSwapsAndRestarts_data() {
        QTest::addColumn<QString>("top");    // the archive's install folder
        QTest::addColumn<bool>("nameTaken"); // something already bears that name beside B
        QTest::addColumn<QString>("endsAs"); // where the new version lives afterwards
        QTest::newRow("same name") << "morvik" << false << "morvik";
        QTest::newRow("new name") << "morvik-2" << false << "morvik-2";
        // The new folder cannot take a name in use, so the new version moves in under the old name
        // instead.
        QTest::newRow("new name taken") << "morvik-2" << true << "morvik";
    }
    void installSwapsAndRestarts() {
        QFETCH(QString, top);
        QFETCH(bool, nameTaken);
        QFETCH(QString, endsAs);
        const QString parent = QFileInfo(installed).absolutePath();
        // A plain file is enough to occupy the name, and the last check makes sure it was left
        // alone.
        if (nameTaken) QVERIFY(writeFile(parent + QLatin1Char('/') + top, "taken"));
        // The leftover holds a subfolder, so the swap cannot just rename the old version over it.
        QVERIFY(QDir().mkpath(installed + QStringLiteral(".old/stale"))); // an earlier attempt's leftover
        const QByteArray archive = zipOf(releaseEntries(top));
        const QString url = serve(archive, keys.sign(archive));

        // Through the state, so its progress is what the views show.
        UpdateInstaller::overrideSetup(setup(installed + QStringLiteral("/bin/morvik")));
        // The state creates the installer by itself, so the override above is the way to give it
        // the test's setup.
        StateSetup::availableUpdate(*state) = AppUpdate{QStringLiteral("2.0"), 2, url, {}, true};
        QList<double> progress;
        // Collects the fraction at each change of the state, skipping changes made while no
        // install is running.
        connect(state.get(), &AppState::changed, this, [&] {
            if (state->installProgress()) progress << *state->installProgress();
        });
        state->installUpdate();
        // Exit code 0 is recorded once the script has been started, the point at which the real
        // program would end.
        QTRY_COMPARE(exits, QList<int>{0});
        QVERIFY(!state->installError());
        QCOMPARE(progress.first(), 0.0);
        QCOMPARE(progress.last(), 1.0);
        QCOMPARE(leftoverTempFolders().size(), 1); // T lives on for the script

        // The script waits for the program to end before it touches anything.
        QVERIFY(scriptPid > 0);
        // Waits until the script is seen sleeping. Only then does the old file still being there
        // prove that the script holds back.
        QTRY_VERIFY_WITH_TIMEOUT(sleepsBelow(scriptPid), 30000);
        QVERIFY(QFile::exists(installed + QStringLiteral("/lib/old.txt")));
        sleeper.kill();
        // Collects the ended process. A killed child keeps its process id until its parent does
        // so, and the script could take it for still running.
        sleeper.waitForFinished();

        const QString now = parent + QLatin1Char('/') + endsAs;
        // The new program's shell creates the file before it writes the path into it.
        QTRY_COMPARE_WITH_TIMEOUT(QString::fromUtf8(contentOf(now + QStringLiteral("/started"))),
                                  now + QStringLiteral("/bin/morvik"), 30000);
        QVERIFY(QFile::exists(now + QStringLiteral("/lib/new.txt")));
        QVERIFY(!QFile::exists(now + QStringLiteral("/lib/old.txt")));
        QVERIFY(!QFileInfo::exists(installed + QStringLiteral(".old")));
        // The script removes its own folder, possibly after the new program has started, so this
        // check retries.
        QTRY_VERIFY(leftoverTempFolders().isEmpty());
        // When the new version has its own name, the old folder must be gone and not merely
        // emptied.
        if (endsAs != QFileInfo(installed).fileName()) QVERIFY(!QFileInfo::exists(installed));
        if (nameTaken) QVERIFY(QFileInfo(parent + QLatin1Char('/') + top).isFile());
    }

    // Archives that unpack to far more than any update, or hold far more entries, are refused
    // before anything is written, and the refusal stops unpacking at the bound.
    void unpackBounds_data() {
        QTest::addColumn<int>("count");
        QTest::addColumn<qint64>("bytesEach");
        QTest::addColumn<bool>("sizesLie"); // the entries claim 1 KB each
        QTest::addColumn<bool>("accepted");
        const qint64 gib = 1024LL * 1024 * 1024;
        QTest::newRow("2 GiB of zeros") << 1 << 2 * gib << false << false;
        // Here the headers promise little, so the bound holds only if the bytes are counted while
        // unpacking.
        QTest::newRow("2 GiB of zeros claiming 1 KB") << 1 << 2 * gib << true << false;
        // Each file has 512 MiB + 1 byte, together 1 GiB + 2 bytes. Neither is too large alone, so
        // the bound has to apply to the sum.
        QTest::newRow("past the size bound over two files") << 2 << gib / 2 + 1 << false << false;
        QTest::newRow("20,000 entries") << 20000 << qint64(0) << false << false;
        QTest::newRow("one entry past the entry bound")
            << UpdateArchive::maxEntries + 1 << qint64(0) << false << false;
        // The bound itself is still allowed; one entry more, as in the row above, is not.
        QTest::newRow("as many entries as allowed")
            << UpdateArchive::maxEntries << qint64(0) << false << true;
        QTest::newRow("a real update's size") << 40 << qint64(1 << 20) << false << true;
    }
    void unpackBounds() {
        QFETCH(int, count);
        QFETCH(qint64, bytesEach);
        QFETCH(bool, sizesLie);
        QFETCH(bool, accepted);
        const QString archive = zerosArchive(count, bytesEach);
        QVERIFY(!archive.isEmpty());
        // The packed file stays below 8 MiB even when it holds 2 GiB, so its size on disk gives no
        // warning of what it unpacks to.
        QVERIFY(QFileInfo(archive).size() < 8 * 1024 * 1024);
        QTemporaryDir dir;
        QString unpacked = archive;
        if (sizesLie) {
            unpacked = dir.filePath(QStringLiteral("lying.zip"));
            // Works on a copy, because zerosArchive() hands the same file to other rows.
            QVERIFY(QFile::copy(archive, unpacked));
            QVERIFY(claimSizes(unpacked, 1024));
        }
        const QString folder = dir.filePath(QStringLiteral("new"));
        QVERIFY(QDir().mkpath(folder));

        // A default setup, so the test uses the limits the installer has when nobody changes them.
        const UpdateInstaller::Setup limits{};
        const std::optional<QString> error =
            UpdateArchive::unpack(unpacked, folder, limits.maxUnpackedBytes, limits.maxEntries);
        if (accepted) {
            QVERIFY2(!error, qPrintable(error.value_or(QString())));
            // The archive has no folder entries, so unpacking must also create morvik/lib by
            // itself.
            QCOMPARE(QDir(folder + QStringLiteral("/morvik/lib")).entryList(QDir::Files).size(), count);
            return;
        }
        QCOMPARE(error, std::optional<QString>(UpdateArchive::failedText));
        QVERIFY(QDir(folder).isEmpty());
    }

    void refusedUpdatesTouchNothing_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("error");
        const QString unpack = QStringLiteral("could not unpack the update");
        // Shown when the installer cannot even begin. These cases open the archive's address for
        // the user, as the end of the test checks.
        const QString cannotReplace = QStringLiteral(
            "This copy of Morvik cannot replace itself here; the installer is downloading instead.");
        QTest::newRow("tampered archive") << "tampered" << UpdateInstaller::signatureText;
        QTest::newRow("other key") << "other key" << UpdateInstaller::signatureText;
        QTest::newRow("no signature") << "no signature" << UpdateInstaller::signatureText;
        QTest::newRow("dot-dot entry") << "dotdot" << unpack;
        QTest::newRow("absolute entry") << "absolute" << unpack;
        QTest::newRow("link leaving the folder") << "link" << unpack;
        QTest::newRow("no install folder inside") << "no marker inside" << UpdateInstaller::noAppText;
        QTest::newRow("not a zip") << "garbage" << unpack;
        QTest::newRow("installed without marker") << "no marker" << cannotReplace;
        // A build made without an update key cannot check any archive.
        QTest::newRow("built without a key") << "no key" << cannotReplace;
        // A link through another link: by its path it stays inside, by where it ends it leaves.
        QTest::newRow("link through a link") << "link chain" << unpack;
        // A validly signed older archive offered as the announced build.
        QTest::newRow("older signed archive") << "older" << UpdateInstaller::notNewerText;
        QTest::newRow("same build as running") << "same build" << UpdateInstaller::notNewerText;
        QTest::newRow("archive past its cap") << "large archive" << UpdateDownload::tooLargeText;
        QTest::newRow("unpacks past its cap") << "large unpacked" << unpack;
    }
    void refusedUpdatesTouchNothing() {
        QFETCH(QString, kind);
        QFETCH(QString, error);
        // Lies inside the base folder, so a file that escapes to it also shows up in the
        // snapshots.
        const QString escape = base->filePath(QStringLiteral("escaped"));
        QList<Entry> entries = releaseEntries(QStringLiteral("morvik"));
        // The first ".." cancels "morvik", and the other three climb above the folder being
        // unpacked into.
        if (kind == QLatin1String("dotdot"))
            entries << Entry{QStringLiteral("morvik/../../../../escaped"), "x"};
        if (kind == QLatin1String("absolute")) entries << Entry{escape, "x"};
        if (kind == QLatin1String("link"))
            entries << Entry{
                QStringLiteral("morvik/lib/out"), {}, 0, QStringLiteral("../../../../..") + escape};
        if (kind == QLatin1String("no marker inside")) entries.removeAt(1);
        if (kind == QLatin1String("link chain")) {
            // "up" leads from lib to morvik. Read as text, "up/../../.." from lib ends at the
            // unpacking folder itself. Followed through the link it starts at morvik and ends two
            // levels above that folder.
            entries << Entry{QStringLiteral("morvik/lib/up"), {}, 0, QStringLiteral("..")}
                    << Entry{QStringLiteral("morvik/lib/out"), {}, 0, QStringLiteral("up/../../..")};
        }
        // The archive is signed after this change, so the signature is valid and only the build
        // number speaks against it.
        if (kind == QLatin1String("older")) entries[1].data = "Morvik install folder\nbuild 1\n";
        // Highly compressible: small to fetch, large once unpacked.
        if (kind == QLatin1String("large unpacked"))
            entries << Entry{QStringLiteral("morvik/lib/big"), QByteArray(3 << 20, '0')};
        if (kind == QLatin1String("large archive"))
            entries << Entry{QStringLiteral("morvik/lib/noise"), noise(256 * 1024)};
        QByteArray archive =
            kind == QLatin1String("garbage") ? QByteArray("not a zip at all") : zipOf(entries);
        // Signs the bytes as they are now. The "garbage" case thus passes the signature check and
        // fails at unpacking, while "tampered" changes the archive afterwards.
        QByteArray signature = keys.sign(archive);
        // Flips one bit in the middle, the smallest change a signature must notice.
        if (kind == QLatin1String("tampered"))
            archive[archive.size() / 2] = char(archive[archive.size() / 2] ^ 1);
        if (kind == QLatin1String("other key")) signature = KeyPair().sign(archive);
        const QString url =
            serve(archive, kind == QLatin1String("no signature") ? std::nullopt : std::optional(signature));
        if (kind == QLatin1String("no marker"))
            QVERIFY(QFile::remove(installed + QStringLiteral("/.morvik-install")));

        // Taken after the case has been prepared, so the removed marker does not count as a change
        // made by the installer.
        const auto before = snapshot(base->path());
        std::optional<QString> failed;
        UpdateInstaller::Setup limits = setup(installed + QStringLiteral("/bin/morvik"));
        // The running build equals the announced build 2, and an equal build is not newer.
        if (kind == QLatin1String("same build")) limits.build = 2;
        if (kind == QLatin1String("no key")) limits.publicKey.clear();
        // 128 KiB packed and 1 MiB unpacked. The 256 KiB of noise exceeds the first; the 3 MiB of
        // one repeated character packs far below it and exceeds the second.
        limits.maxArchiveBytes = 128 * 1024;
        limits.maxUnpackedBytes = 1 << 20;
        auto* installer = new UpdateInstaller(AppUpdate{QStringLiteral("2.0"), 2, url, {}, false}, limits, {},
                                              [&](const QString& e) { failed = e; });
        installer->start(this);
        QTRY_VERIFY(failed.has_value());
        QCOMPARE(*failed, error);
        QVERIFY(exits.isEmpty());
        QVERIFY(!QFileInfo::exists(escape));

        // The install folder and its surroundings are as they were; only T was added.
        auto after = snapshot(base->path());
        // Keys start with the temporary folder's name, so this drops the folder and its content.
        // erase() returns the next entry, so the iterator moves on by itself just for entries that
        // stay.
        for (auto it = after.begin(); it != after.end();)
            it = it.key().startsWith(QLatin1String("quenfold-update-")) ? after.erase(it) : std::next(it);
        QCOMPARE(after, before);
        // A failed attempt leaves no temporary folder behind.
        QVERIFY2(leftoverTempFolders().isEmpty(), qPrintable(leftoverTempFolders().join(QLatin1Char(' '))));
        if (kind == QLatin1String("no marker") || kind == QLatin1String("no key")) {
            // Nothing is fetched; the user gets the archive's address instead.
            QCOMPARE(opened, QStringList{url});
            QCOMPARE(service->requests().size(), 0);
            QVERIFY(leftoverTempFolders().isEmpty());
        } else {
            // In the other cases the user gets the error alone and is not sent to the archive that
            // was refused.
            QVERIFY(opened.isEmpty());
        }
    }
};

// Nothing here needs a widget, so a QCoreApplication is enough and the tests run without a
// display.
QTEST_GUILESS_MAIN(TstUpdates)
#include "tst_updates.moc"
