/*
 * Checks two sides of the avatar view with tables of cases: the colour worked out from a text's
 * first character, and what is shown for different forms of avatar address. The second test builds
 * a real view and waits for loading to end before it asks whether a picture, a letter or neither
 * came out.
 */
#include "support/TestCase.h"
#include "support/TestImages.h"
#include "ui/UserAvatar.h"

class TstUserAvatar : public TestCase {
    Q_OBJECT

private Q_SLOTS:
    void letterColour_data() {
        QTest::addColumn<QString>("letter");
        QTest::addColumn<int>("hue");
        QTest::newRow("A") << "A" << 245; // 65 × 37 mod 360
        QTest::newRow("U") << "U" << 265;
        // Z is 90, and 90 × 37 = 3330 leaves 90 after nine turns of 360; the letters behind it
        // must not count.
        QTest::newRow("first unit only") << "Zed" << (90 * 37) % 360;
    }
    void letterColour() {
        QFETCH(QString, letter);
        QFETCH(int, hue);
        const QColor c = UserAvatar::colorFor(letter);
        QCOMPARE(c.hslHue(), hue);
        QCOMPARE(qRound(c.hslSaturationF() * 100), 45);
        QCOMPARE(qRound(c.lightnessF() * 100), 60);
    }

    void avatarForms_data() {
        QTest::addColumn<QString>("avatar");
        QTest::addColumn<bool>("picture");
        QTest::addColumn<bool>("letter");
        const QString png = QString::fromLatin1(solidPng(QColor(200, 40, 40)).toBase64());
        QTest::newRow("data address") << "data:image/png;base64," + png << true << false;
        // A data address that can't be read ends with neither form: the letter stands in for a web
        // address or no avatar, not for this.
        QTest::newRow("data address without comma") << "data:" + png << false << false;
        QTest::newRow("broken Base64") << "data:image/png;base64,@@@" << false << false;
        QTest::newRow("web address") << "https://example.com/me.png" << false << true;
        QTest::newRow("none") << "" << false << true;
    }
    void avatarForms() {
        QFETCH(QString, avatar);
        QFETCH(bool, picture);
        QFETCH(bool, letter);
        UserAvatar view(16, avatar.isEmpty() ? std::nullopt : std::optional<QString>(avatar),
                        QStringLiteral("M"));
        QCOMPARE(view.size(), QSize(32, 32));
        QTRY_VERIFY(!view.loading());
        QCOMPARE(view.showsPicture(), picture);
        QCOMPARE(view.showsLetter(), letter);
    }
};

QTEST_MAIN(TstUserAvatar)
#include "tst_user_avatar.moc"
