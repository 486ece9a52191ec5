#pragma once

#include <QObject>
#include <QRegularExpression>
#include <QTest>

// Base of every test class: any Qt warning that a test does not expect with
// QTest::ignoreMessage fails that test. Derived classes put per-test set-up in initEach()
// and must not declare a slot named init().
class TestCase : public QObject {
    Q_OBJECT
protected:
    virtual void initEach() {}
private Q_SLOTS:
    void init() {
        QTest::failOnWarning(QRegularExpression(QStringLiteral(".*")));
        initEach();
    }
};
