// The fake service as a program: serves the routes of a JSON file on 127.0.0.1 and prints the
// chosen port on one line, so a script can start the real client against it.
#include "support/FakeService.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <cstdio>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    const QCommandLineOption portOption(QStringLiteral("port"), QStringLiteral("Port to listen on (0: any)."),
                                        QStringLiteral("N"), QStringLiteral("0"));
    const QCommandLineOption routesOption(QStringLiteral("routes"), QStringLiteral("JSON file of routes."),
                                          QStringLiteral("FILE"));
    parser.addOption(portOption);
    parser.addOption(routesOption);
    parser.process(app);

    FakeService service;
    // A demo answers what its routes do not know with a quiet 404.
    service.setStrict(false);
    if (parser.isSet(routesOption)) {
        QFile file(parser.value(routesOption));
        if (!file.open(QIODevice::ReadOnly)) {
            std::fprintf(stderr, "cannot read %s\n", qPrintable(file.fileName()));
            return 2;
        }
        QString error;
        if (!service.loadRoutes(file.readAll(), &error)) {
            std::fprintf(stderr, "bad routes: %s\n", qPrintable(error));
            return 2;
        }
    }
    bool ok = false;
    const uint port = parser.value(portOption).toUInt(&ok);
    if (!ok || port > 65535 || !service.listen(quint16(port))) {
        std::fprintf(stderr, "cannot listen on port %s\n", qPrintable(parser.value(portOption)));
        return 1;
    }
    std::printf("%u\n", unsigned(service.port()));
    std::fflush(stdout);
    return app.exec();
}
